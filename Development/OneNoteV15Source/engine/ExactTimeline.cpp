/*
 * Turns the written notes of parts 0 and 1 into a row of abutting time slices with a verdict and a
 * cost for each pitch from -60 to 60. boundariesOf finds the times at which a note starts or
 * stops, and timeline asks soundingThrough what is held in each gap between them. The tables are
 * filled once, so the slices must be built again if those two parts change afterwards.
 */
#include "engine/ExactTimeline.h"

#include "engine/Harmony.h"
#include "engine/SceneChecks.h"

#include <algorithm>
#include <cstdlib>

namespace tralvek::exact15
{
namespace
{
std::vector<int> boundariesOf (const Scene& scene)
{
    std::vector<int> bounds { 0, scene.bars * ticksPerBar };
    for (int p = 0; p < 2; ++p)
    {
        const Part& part = scene.parts[p];
        for (int i = 0; i < notesInUse (part); ++i)
        {
            bounds.push_back (part.notes[i].start);
            bounds.push_back (part.notes[i].start + part.notes[i].length);
        }
    }
    std::sort (bounds.begin(), bounds.end());
    // Duplicates must go, since two equal bounds would make a slice of zero length.
    bounds.erase (std::unique (bounds.begin(), bounds.end()), bounds.end());
    return bounds;
}

void soundingThrough (const Part& part, int t0, int t1, std::vector<int>& pitches)
{
    pitches.clear();
    for (int i = 0; i < notesInUse (part); ++i)
    {
        const Note& n = part.notes[i];
        // Slice edges include all note edges, so a note covers a slice fully or not at all, and
        // testing both ends is enough.
        if (n.start <= t0 && (long long) n.start + n.length >= t1)
            pitches.push_back (n.pitch);
    }
}

bool clashes (const std::vector<int>& pitches, int p)
{
    for (int q : pitches)
    {
        const int d = std::abs (q - p);
        if (d == 1 || d == 13)
            return true;
    }
    return false;
}
} // namespace

std::vector<Slice> timeline (const Scene& scene, int key)
{
    const auto bounds = boundariesOf (scene);
    std::vector<Slice> slices;
    if (bounds.size() < 2)
        return slices;
    std::uint32_t scale = 0;
    // pitchClass wraps the sum: key 9 with step 5 gives 14, which sets bit 2.
    for (int step : { 0, 2, 3, 5, 7, 8, 10 })
        scale |= 1u << pitchClass (key + step);
    slices.resize (bounds.size() - 1);
    std::vector<int> chords, bass;
    for (std::size_t k = 0; k + 1 < bounds.size(); ++k)
    {
        Slice& slice = slices[k];
        slice.start = bounds[k];
        slice.end = bounds[k + 1];
        soundingThrough (scene.parts[0], slice.start, slice.end, chords);
        soundingThrough (scene.parts[1], slice.start, slice.end, bass);
        slice.chordMask = 0;
        for (int q : chords)
            slice.chordMask |= 1u << pitchClass (q);
        for (int p = -60; p <= 60; ++p)
        {
            const bool inChord = maskHas (slice.chordMask, p);
            const bool foreign = ! chords.empty() && ! inChord;
            slice.allowed[p + 60] = (maskHas (scale, p) || inChord) ? 1 : 0;
            // Chord tones are excused from clashing with other chord notes, but nothing is excused
            // from clashing with the bass.
            slice.avoid[p + 60] = ((foreign && clashes (chords, p)) || clashes (bass, p)) ? 1 : 0;
            // Over chord 0, 3, 7 the foreign pitch 5 weighs 8 + 2 = 10, as 3 and 7 lie within
            // three semitones, while chord tone 7 weighs 1 for itself. With no chord sounding the
            // weight is 0.
            int weight = foreign ? 8 : 0;
            for (int q : chords)
                if (std::abs (q - p) <= 3)
                    ++weight;
            slice.weight[p + 60] = weight;
        }
    }
    return slices;
}

std::size_t firstSliceEndingAfter (const std::vector<Slice>& slices, int tick)
{
    // Binary search works because slice ends ascend. A slice ending exactly at tick is passed
    // over, and the result equals slices.size() when none ends later.
    return (std::size_t) (std::upper_bound (slices.begin(), slices.end(), tick,
                                            [] (int t, const Slice& s) { return t < s.end; })
                          - slices.begin());
}
} // namespace tralvek::exact15
