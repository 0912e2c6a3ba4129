#pragma once

#include "engine/Rng.h"
#include "engine/SceneTypes.h"

#include <cstdlib>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace tralvek
{
/** Lays a source phrase's harmonic cells pass after pass over the scene's bars
    (harmony11, harmony12, harmony13 and harmony15 differ only in their table and message). */
template <typename Record>
void harmonyFromSource (Scene& scene, const Record& record, int id, const char* capacityMessage)
{
    scene.harmony = id;
    scene.cellCount = 0;
    scene.colorCell = -1;
    scene.sourceBars = record.bars;
    const int pass = record.bars * ticksPerBar;
    if (scene.bars <= 0 || record.cellCount <= 0 || pass <= 0)
        return;
    for (int offset = 0; offset < scene.bars * ticksPerBar; offset += pass)
        for (int i = 0; i < record.cellCount; ++i)
        {
            if (scene.cellCount >= maxCells)
                throw std::runtime_error (capacityMessage);
            HarmonicCell cell = record.cells[i];
            cell.start += offset;
            scene.cells[scene.cellCount++] = cell;
        }
}

/** The whole-octave shift that keeps a source inside lo..hi nearest the target register
    (choice 1 takes the second nearest when there is one). */
int registerShift (const SourceNote* notes, int count, int lo, int hi, int target, int choice, const char* message);

/** Writes a chord source's notes pass after pass, moved by shift, clipped at eight bars. */
void performChords (Part& part, const SourceNote* notes, int count, int bars, int shift, float minimumVelocity,
                    const char* capacityMessage);

/** Where a chord source may sound: lo..hi, whole octaves nearest the target register. */
struct ChordRegister
{
    int lo, hi, target;
};

struct ChordSourceMessages
{
    const char* registerMessage;
    const char* capacityMessage;
};

/** Part A plays the chord source afresh in its register (`choice` as registerShift takes it). */
template <typename Record>
void playChordSource (Part& part, const Record& chords, const ChordRegister& where, int choice,
                      float minimumVelocity, const ChordSourceMessages& messages)
{
    part.count = 0;
    part.lo = where.lo;
    part.hi = where.hi;
    const int shift = registerShift (chords.notes, chords.noteCount, where.lo, where.hi, where.target, choice,
                                     messages.registerMessage);
    performChords (part, chords.notes, chords.noteCount, chords.bars, shift, minimumVelocity, messages.capacityMessage);
}

/** The pitch in lo..hi nearest target that `usable` accepts, the lowest of equals; a pitch below
    12 counts a little further, so a tie goes up. Empty when no pitch is usable. */
template <typename Usable>
std::optional<int> nearestUsablePitch (int lo, int hi, int target, Usable&& usable)
{
    std::optional<int> best;
    int bestCost = 0;
    for (int q = lo; q <= hi; ++q)
    {
        if (! usable (q))
            continue;
        const int cost = 4 * std::abs (q - target) + (q < 12 ? 1 : 0);
        if (! best || cost < bestCost)
        {
            best = q;
            bestCost = cost;
        }
    }
    return best;
}

/** One of the source ids, drawn on rng; throws when there is none. */
int pickSource (const std::vector<int>& ids, Rng& rng);

/** A source note of the pattern as it sounds in the scene. */
struct HeldGesture
{
    int start;
    int end;
    int pitch;
    int velocity;
    int voice; // the part note currently sounding the gesture, -1 before its first
};

struct HeldGestureMessages
{
    const char* polyphony;
    const char* capacity;
};

/** Plays each gesture as one held voice across the harmony: at every boundary it keeps its
    pitch when the pitch still fits the cell, otherwise it moves to the nearest free chord tone. */
void placeHeldGestures (Scene& scene, Part& part, std::vector<HeldGesture>& gestures, const HeldGestureMessages& messages);

/** True when part C has a note starting before the previous one ends (it then plays polyphonically). */
bool hasOverlaps (const Part& part);

/** Part C plays mono unless its notes overlap; then it plays polyphonically, its level scaled. */
void monoUnlessOverlapping (Part& pattern, float polyphonicLevelScale);

/** What a mood performance version accepts: its categories and the messages that refuse a request. */
struct MoodSceneRules
{
    int version;
    int lowestCategory, highestCategory;
    const char* categoryMessage;
    const char* barsMessage;
    const char* fixedRolesMessage;
};

/** Checks a mood performance request (a category in range, eight bars, the category of a locked
    scene kept, the fixed roles) and starts its eight-bar scene. The scene is large: it lives on
    the heap. */
std::unique_ptr<Scene> startMoodScene (const Request& request, const MoodSceneRules& rules);

/** The mood scene's effects, drawn on its category's effects stream, with short tails. */
EffectsRecipe moodEffects (const Scene& scene, std::uint64_t seed, std::uint64_t effectsMask);

/** The mood streams carry the category as their index after the purpose text. */
std::uint64_t moodStreamState (std::uint64_t seed, std::uint64_t afterPurpose, int category);
} // namespace tralvek
