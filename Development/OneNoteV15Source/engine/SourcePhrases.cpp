/*
 * Turns source phrase tables and held gestures into notes of a part, and supplies the common start
 * of a mood scene: request checks, effects, source choice and random streams. Chord sources are
 * moved by whole octaves and repeated to the phrase limit. Held gestures are cut at harmony
 * changes and moved to free chord pitches. Requests that cannot be met, ranges that do not fit and
 * full parts are reported by throwing runtime_error, mostly with the caller's text.
 */
#include "engine/SourcePhrases.h"

#include "engine/Harmony.h"
#include "engine/LockRules.h"
#include "engine/PartTools.h"
#include "engine/Rng.h"
#include "engine/Sounds.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tralvek
{
// Collects the octave shifts from -60 to 60 that keep the whole phrase within lo and hi, then
// ranks them by how close the shifted mean lands to target. With pitches 0 to 14, mean 7, range
// -12 to 38 and target 12, the shifts -12, 0, 12 and 24 fit; an even choice gives 0 and an odd one
// 12. choice is expected to be zero or more.
int registerShift (const SourceNote* notes, int count, int lo, int hi, int target, int choice, const char* message)
{
    int lowest = 127, highest = -127;
    double sum = 0.0;
    for (int i = 0; i < count; ++i)
    {
        lowest = std::min (lowest, notes[i].pitch);
        highest = std::max (highest, notes[i].pitch);
        sum += notes[i].pitch;
    }
    const double mean = count > 0 ? sum / count : 0.0;
    std::vector<int> shifts;
    for (int s = -60; s <= 60; s += 12)
        if (lowest + s >= lo && highest + s <= hi)
            shifts.push_back (s);
    if (shifts.empty())
        throw std::runtime_error (message);
    // The shifts are in ascending order, so the stable sort resolves equal distances to the lower
    // one.
    std::stable_sort (shifts.begin(), shifts.end(), [&] (int a, int b)
                      { return std::fabs (mean + a - target) < std::fabs (mean + b - target); });
    return shifts.size() >= 2 ? shifts[(std::size_t) (choice % 2)] : shifts.front();
}

void performChords (Part& part, const SourceNote* notes, int count, int bars, int shift, float minimumVelocity,
                    const char* capacityMessage)
{
    const int pass = bars * ticksPerBar;
    // A four-bar source starts at 0 and 15360; a three-bar source starts a third pass at 23040
    // that is cut at 30720. A bar count of zero or less adds nothing instead of looping forever.
    for (int offset = 0; pass > 0 && offset < maxPhraseTicks; offset += pass)
        for (int i = 0; i < count; ++i)
        {
            // Tested before the note is examined, so a full part throws even if the next source
            // note would be skipped.
            if (part.count >= maxNotes)
                throw std::runtime_error (capacityMessage);
            const auto& n = notes[i];
            const int start = n.start + offset;
            if (n.length > 0 && start < maxPhraseTicks)
                appendNote (part, start, std::min (n.length, maxPhraseTicks - start), n.pitch + shift,
                            std::clamp ((float) n.velocity / 127.0f * 0.74f, minimumVelocity, 1.0f));
        }
    if (part.count > 0)
        normalize (part);
}

namespace
{
std::uint32_t maskAt (const Scene& scene, int tick)
{
    for (int i = 0; i < scene.cellCount; ++i)
    {
        const auto& cell = scene.cells[i];
        if (cell.start <= tick && tick < (long long) cell.start + cell.length)
            return cell.mask;
    }
    // Outside all cells the empty mask allows no pitch, so a gesture sounding there cannot be
    // placed.
    return 0;
}

// Returns each start and end once, in order. Between two neighbouring bounds no gesture or cell
// begins or ends, so one mask and one set of active gestures hold for the whole slice.
std::vector<int> boundariesOf (const Scene& scene, const std::vector<HeldGesture>& gestures)
{
    std::vector<int> bounds;
    for (const auto& g : gestures)
    {
        bounds.push_back (g.start);
        bounds.push_back (g.end);
    }
    for (int i = 0; i < scene.cellCount; ++i)
    {
        bounds.push_back (scene.cells[i].start);
        bounds.push_back (scene.cells[i].start + scene.cells[i].length);
    }
    std::sort (bounds.begin(), bounds.end());
    bounds.erase (std::unique (bounds.begin(), bounds.end()), bounds.end());
    return bounds;
}

/** Pitches -60..60 of part notes sounding during (a, b). */
void markSounding (const Part& part, int a, int b, bool (&busy)[121])
{
    std::fill (std::begin (busy), std::end (busy), false);
    for (int i = 0; i < part.count; ++i)
    {
        const Note& n = part.notes[i];
        // Strict comparisons leave out notes that only touch the slice, so a voice ending at a
        // does not block its own pitch.
        if (n.start < b && (long long) n.start + n.length > a && n.pitch >= -60 && n.pitch <= 60)
            busy[n.pitch + 60] = true;
    }
}

bool voiceFits (const Part& part, const HeldGesture& g, std::uint32_t mask)
{
    return g.voice >= 0 && g.voice < part.count && maskHas (mask, part.notes[g.voice].pitch);
}
} // namespace

// Walks the slices in time order, giving each active gesture a pitch that is in the chord and not
// already sounding. A gesture on 7 across two 1920-tick cells becomes one 3840-tick note if both
// chords hold 7 and it is free; otherwise the second half moves to the nearest usable pitch as a
// new note. The voice field of each gesture is updated to its latest note.
void placeHeldGestures (Scene& scene, Part& part, std::vector<HeldGesture>& gestures, const HeldGestureMessages& messages)
{
    const auto bounds = boundariesOf (scene, gestures);
    bool busy[121];
    std::vector<HeldGesture*> active;
    for (std::size_t k = 0; k + 1 < bounds.size(); ++k)
    {
        const int a = bounds[k], b = bounds[k + 1];
        const auto mask = maskAt (scene, a);
        active.clear();
        for (auto& g : gestures)
            if (g.start <= a && b <= g.end)
                active.push_back (&g);
        // Voices whose current pitch still fits go first, so they can keep it before a moving
        // voice takes it. The rest of the order is from low to high gesture pitch.
        std::stable_sort (active.begin(), active.end(), [&] (const HeldGesture* x, const HeldGesture* y)
        {
            const bool fx = voiceFits (part, *x, mask), fy = voiceFits (part, *y, mask);
            if (fx != fy)
                return fx;
            return x->pitch < y->pitch;
        });
        markSounding (part, a, b, busy);
        for (auto* g : active)
        {
            if (part.hi < part.lo)
                throw std::runtime_error (messages.polyphony);
            const bool voiced = g->voice >= 0 && g->voice < part.count;
            // Aims at the pitch last played rather than the gesture's original one, so a voice
            // moves as little as possible between chords.
            const int target = voiced ? part.notes[g->voice].pitch : g->pitch;
            // The range is limited to -60 to 60 because busy holds just those 121 pitches, with
            // -60 at index 0.
            const auto nearest = nearestUsablePitch (std::max (part.lo, -60), std::min (part.hi, 60), target,
                                                     [&] (int q) { return maskHas (mask, q) && ! busy[q + 60]; });
            if (! nearest)
                throw std::runtime_error (messages.polyphony);
            const int best = *nearest;
            // Extends the note only when it ends exactly where this slice begins, which avoids a
            // new attack on an unchanged pitch.
            if (voiced && part.notes[g->voice].pitch == best
                && part.notes[g->voice].start + part.notes[g->voice].length == a)
            {
                part.notes[g->voice].length += b - a;
            }
            else
            {
                if (part.count >= maxNotes)
                    throw std::runtime_error (messages.capacity);
                // Taken before the append, when the count is the index expected for the new note.
                // Past the phrase limit nothing is appended and the gesture reads as unvoiced in
                // the next slice.
                g->voice = part.count;
                if (a < maxPhraseTicks)
                    appendNote (part, a, std::min (b - a, maxPhraseTicks - a), best,
                                std::clamp ((float) g->velocity / 127.0f * 0.84f, 0.001f, 1.0f));
            }
            // Stops a later gesture in the same slice from doubling this pitch.
            busy[best + 60] = true;
        }
    }
}

// Checking neighbours is enough only when notes are in start order. A note that starts exactly
// where the previous one ends is no overlap.
bool hasOverlaps (const Part& part)
{
    for (int i = 1; i < part.count; ++i)
        if (part.notes[i].start < (long long) part.notes[i - 1].start + part.notes[i - 1].length)
            return true;
    return false;
}

void monoUnlessOverlapping (Part& pattern, float polyphonicLevelScale)
{
    pattern.sound.mono = true;
    if (pattern.count > 0 && hasOverlaps (pattern))
    {
        pattern.sound.mono = false;
        // Overlapping notes need polyphony, and the scale adjusts the level for it. Each call on
        // such a part scales the level again.
        pattern.sound.level *= polyphonicLevelScale;
    }
}

// Checks the request before building anything, then returns a fresh eight-bar scene with only its
// identity fields set. Bars may be 0 or 8, and an existing scene must have the same category; its
// contents are not copied here.
std::unique_ptr<Scene> startMoodScene (const Request& request, const MoodSceneRules& rules)
{
    const int category = request.category;
    if (category < rules.lowestCategory || category > rules.highestCategory)
        throw std::runtime_error (rules.categoryMessage);
    if (request.bars != 0 && request.bars != 8)
        throw std::runtime_error (rules.barsMessage);
    if (request.scene != nullptr && request.scene->category != category)
        throw std::runtime_error ("Unlock before changing category");
    requireFixedRoles (request, rules.fixedRolesMessage);
    auto scene = std::make_unique<Scene>();
    scene->seed = request.seed;
    scene->version = rules.version;
    scene->bars = 8;
    scene->category = category;
    scene->profile = 0;
    return scene;
}

// Reads the scene's category and pocket, so both must be set first. The 0.7 scale brings the
// feedback to at most about 0.4.
EffectsRecipe moodEffects (const Scene& scene, std::uint64_t seed, std::uint64_t effectsMask)
{
    Rng rng (moodStreamState (seed, effectsMask, scene.category));
    return shortTailEffects (scene.pocket, rng, 0.7f);
}

int pickSource (const std::vector<int>& ids, Rng& rng)
{
    // Needed because pick returns 0 for an empty list, which would index a missing element. A
    // single-entry list still uses up a draw.
    if (ids.empty())
        throw std::runtime_error ("No sources for category");
    return ids[rng.pick ((std::uint32_t) ids.size())];
}

std::uint64_t moodStreamState (std::uint64_t seed, std::uint64_t afterPurpose, int category)
{
    // Folding the category into the hash gives the same seed a different stream per category.
    return seed ^ fnv1aIndex (afterPurpose, category);
}
} // namespace tralvek
