/*
 * Rates how parts 1 and 2 of a scene share rhythm, from their stored notes alone. phraseMetrics
 * asks arpLike about each part, then measures shared onsets, the weight of long notes and the gaps
 * between the two parts. The scene is only read, and note counts pass through countOf so that a
 * count outside the array cannot drive a loop beyond it.
 */
#include "engine/Analysis.h"

#include "engine/Harmony.h"

#include <algorithm>

namespace tralvek
{
namespace
{
// Compares only the last two gaps with d, because arpLike takes d from the first gap.
bool evenWindow (const Note* n, int d)
{
    return n[2].start - n[1].start == d && n[3].start - n[2].start == d
        && n[0].length <= 480 && n[1].length <= 480 && n[2].length <= 480 && n[3].length <= 480;
}

int countOf (const Part& part) { return std::clamp (part.count, 0, maxNotes); }
} // namespace

bool arpLike (const Part& part)
{
    const int count = countOf (part);
    if (count < 4)
        return false;
    for (int a = 0; a + 4 <= count; ++a)
    {
        const Note* n = part.notes + a;
        const int d = n[1].start - n[0].start;
        if (d < 1 || d > 480 || ! evenWindow (n, d))
            continue;
        const int pa = pitchClass (n[0].pitch), pb = pitchClass (n[1].pitch);
        const int pc = pitchClass (n[2].pitch), pd = pitchClass (n[3].pitch);
        // The fourth note must return to the first pitch class over three different ones: pitches
        // 0, 4, 7, 12 give classes 0, 4, 7, 0 and pass.
        if (pa == pd && pa != pb && pb != pc && pa != pc)
            return true;
        // Six evenly spaced notes pass whatever their pitches are.
        if (a + 6 <= count && n[4].start - n[3].start == d && n[5].start - n[4].start == d
            && n[4].length <= 480 && n[5].length <= 480)
            return true;
    }
    return false;
}

PhraseMetrics phraseMetrics (const Scene& scene)
{
    PhraseMetrics metrics;
    const Part& b = scene.parts[1];
    const Part& c = scene.parts[2];
    metrics.arpeggio = arpLike (b) || arpLike (c);

    // Each slot is 480 ticks wide, 15360 in all; starts outside that span are counted in the first
    // or last slot.
    bool slotsB[32] {}, slotsC[32] {};
    for (int i = 0; i < countOf (b); ++i)
        slotsB[std::clamp (b.notes[i].start / 480, 0, 31)] = true;
    for (int i = 0; i < countOf (c); ++i)
        slotsC[std::clamp (c.notes[i].start / 480, 0, 31)] = true;
    int both = 0, either = 0;
    for (int s = 0; s < 32; ++s)
    {
        both += (slotsB[s] && slotsC[s]) ? 1 : 0;
        either += (slotsB[s] || slotsC[s]) ? 1 : 0;
    }
    // Slots 0 and 2 against 2 and 4 give 1/3; two empty parts count as full overlap, which also
    // avoids dividing by zero.
    metrics.overlap = either == 0 ? 1.0 : (double) both / (double) either;

    double longSum = 0.0, allSum = 0.0;
    for (const Part* part : { &b, &c })
        for (int i = 0; i < countOf (*part); ++i)
        {
            allSum += part->notes[i].length;
            if (part->notes[i].length >= 960)
                longSum += part->notes[i].length;
        }
    metrics.sustainShare = allSum == 0.0 ? 0.0 : longSum / allSum;

    for (int i = 0; i < countOf (b); ++i)
        for (int j = 0; j < countOf (c); ++j)
        {
            const Note& nb = b.notes[i];
            const Note& nc = c.notes[j];
            const int gap = nc.start - (nb.start + nb.length);
            if (gap < 0 || gap > 960)
                continue;
            // Both starts must fall in the same half, so a pair straddling tick 7680 counts in
            // neither total.
            if (nb.start >= -7679 && nb.start <= 7679 && nc.start >= -7679 && nc.start <= 7679)
                ++metrics.answersEarly;
            if (nb.start >= 7680 && nb.start <= 15359 && nc.start >= 7680 && nc.start <= 15359)
                ++metrics.answersLate;
        }
    return metrics;
}
} // namespace tralvek
