#pragma once

#include "engine/SceneTypes.h"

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

/** The mood streams carry the category as their index after the purpose text. */
std::uint64_t moodStreamState (std::uint64_t seed, std::uint64_t afterPurpose, int category);
} // namespace tralvek
