/*
 * Writes short arpeggio figures into the scene's third part, each fitted to the pitches its
 * harmonic cell allows. pattern9 draws the motif and the figure settings, then visits the cells in
 * order: figureOffsets gives the places, collectFigure makes the notes, retuneLast may change the
 * last pitch, and shapeLengths limits the sounding time. Each figure is appended before the next
 * is collected, because the next one reads the part's last note to stay within an octave of it.
 */
#include "engine/Versions.h"

#include "engine/Harmony.h"
#include "engine/PartTools.h"
#include "engine/data/Primary7.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace tralvek
{
namespace
{
struct Pending
{
    int start;
    int length;
    int pitch;
    float velocity;
};

// The settings drawn once per call and shared by all figures; motif points into the corpus table
// and is not owned.
struct Figure
{
    const arp9corpus::Motif* motif;
    int style, rate, rotation, lift;
    float gate;
    int perFigure;
};

// The pool must not be empty. It is built in ascending order, so on a tie the lower pitch stays.
int nearestInPool (const std::vector<int>& pool, int target)
{
    int best = pool.front();
    for (int p : pool)
        if (std::abs (p - target) < std::abs (best - target))
            best = p;
    return best;
}

/** Moves a pitch by octaves into previous - 12 .. previous + 12. */
int nearPrevious (int pitch, int previous)
{
    // Pitch 2 with previous 30 goes to 14 and then 26. A move never passes previous, so two
    // pitches within 0..36 give a result within 0..36.
    while (pitch < previous - 12)
        pitch += 12;
    while (pitch > previous + 12)
        pitch -= 12;
    return pitch;
}

int lastPartPitch (const Part& part, int fallback) { return part.count > 0 ? part.notes[part.count - 1].pitch : fallback; }

std::vector<int> figureOffsets (const HarmonicCell& cell, int halfBarMask)
{
    std::vector<int> offsets;
    if (cell.length <= 0)
        return offsets;
    offsets.push_back (0);
    // The first 3840 ticks of a cell get a figure in any case; later ones need their bit in the
    // mask. For a cell starting at 3840, offset 3840 lands on tick 7680, which tests bit 4.
    for (int offset = 3840; offset < cell.length; offset += 3840)
        if ((halfBarMask >> (((cell.start + offset) / 1920) % 8)) & 1)
            offsets.push_back (offset);
    return offsets;
}

std::vector<Pending> collectFigure (const Figure& f, const std::vector<int>& pool, const Part& part, int window, int tail)
{
    const auto& m = *f.motif;
    const int steps = std::min ({ m.count, f.perFigure, f.style == 5 ? 4 : 8 });
    std::vector<Pending> figure;
    for (int k = 0; k < steps; ++k)
    {
        const auto& event = m.events[k];
        const int onset = (event.start / m.division) * f.rate;
        // Leaving the loop here relies on the motif's events being in order of start.
        if (onset >= window - tail)
            break;
        // Only the degrees are reordered; the rhythm still comes from event k. Style 2 reads them
        // backwards, and a rotation of 2 in a motif of 5 reads 2, 3, 4, 0, 1.
        const int degreeIndex = f.style == 2 ? m.count - 1 - k : (f.rotation + k) % m.count;
        const int target = degreePitch (m.events[degreeIndex].degree) + f.lift;
        const int z = nearestInPool (pool, target);
        // With no earlier note at all, z serves as its own predecessor and stays where it is.
        const int previous = figure.empty() ? lastPartPitch (part, z) : figure.back().pitch;
        int length = (int) ((double) f.rate * event.length / m.division * f.gate);
        if (length < 25)
            length = 24;
        float velocity = (float) event.velocity / 127.0f * 0.82f + (k == 0 ? 0.04f : 0.0f);
        velocity = std::clamp (velocity, 0.35f, 0.72f);
        figure.push_back ({ onset, length, nearPrevious (z, previous), velocity });
    }
    return figure;
}

// Aims the last note an octave above the cell's degree, or in style 4 an octave above its own
// pitch, then brings it within an octave of the note before. The figure must not be empty.
void retuneLast (std::vector<Pending>& figure, const Figure& f, const std::vector<int>& pool, const Part& part, int degree)
{
    auto& last = figure.back();
    const int base = f.style == 4 ? last.pitch : degreePitch (degree);
    const int z = nearestInPool (pool, base + 12);
    const int previous = figure.size() > 1 ? figure[figure.size() - 2].pitch : lastPartPitch (part, z);
    last.pitch = nearPrevious (z, previous);
}

void shapeLengths (std::vector<Pending>& figure, const Figure& f, int window, int tail)
{
    const int gap = std::max (f.rate / 24, 8);
    long long sum = 0;
    for (size_t i = 0; i < figure.size(); ++i)
    {
        auto& p = figure[i];
        // Each note ends a gap before the next one, and the last ends before the tail. Where the
        // room is under 2 ticks or negative, the length becomes 1.
        const int room = i + 1 < figure.size() ? figure[i + 1].start - gap - p.start : window - tail - p.start;
        p.length = std::min (p.length, room);
        if (p.length < 2)
            p.length = 1;
        sum += p.length;
    }
    // The notes together may sound for about 54 percent of the window: 2073 of 3840 ticks.
    const int budget = (int) (window * 0.54);
    if (f.style == 5)
    {
        auto& last = figure.back();
        int ending = std::max (window / 4, (int) (f.rate * 1.8));
        // Style 5 gives the last note its share first. With window 3840 and rate 480 it asks for
        // 960 ticks, if there is room, and the other notes are scaled down to the remaining 1113.
        ending = std::min ({ ending, window - tail - last.start, (int) (budget * 0.72) });
        const long long rest = sum - last.length;
        // The size test also keeps the division below from a rest of 0, since every earlier note
        // is at least 1 tick long.
        if (figure.size() > 1 && budget - ending < rest)
        {
            const double scale = (double) (budget - ending) / (double) rest;
            for (size_t i = 0; i + 1 < figure.size(); ++i)
                figure[i].length = std::max (1, (int) (figure[i].length * scale));
        }
        last.length = ending < 2 ? 1 : ending;
    }
    else if (sum > budget)
    {
        const double scale = (double) budget / (double) sum;
        for (auto& p : figure)
            p.length = std::max (1, (int) (p.length * scale));
    }
}
} // namespace

void pattern9 (Scene& scene, Rng& rng)
{
    Part& part = scene.parts[2];
    part.count = 0;
    part.lo = 0;
    part.hi = 36;
    scene.pattern = (int) rng.pick (primary7::patternCount);
    std::vector<int> rows;
    for (int i = 0; i < arp9corpus::motifCount; ++i)
        if (arp9corpus::motifs[i].group == scene.pattern)
            rows.push_back (i);
    scene.motif = rows[rng.pick ((std::uint32_t) rows.size())];
    const auto& motif = arp9corpus::motifs[scene.motif];
    const int v = (int) rng.pick (12);
    // Style 0 comes up for 7 of the 12 values, styles 1 to 5 for one each.
    scene.patternStyle = v < 6 ? 0 : v - 6;
    scene.patternRate = pattern8model::rates[rng.pick (39)];

    Figure f { &motif, scene.patternStyle, scene.patternRate, 0, 0, 0.0f, 0 };
    // A motif with one event skips the draw, which would otherwise pick from a range of 0.
    if (f.style == 1)
        f.rotation = motif.count == 1 ? 1 : (int) rng.pick ((std::uint32_t) motif.count - 1) + 1;
    f.lift = (rng.next() & 1u) != 0 ? 12 : 0;
    f.gate = 0.62f + 0.18f * rng.unit();

    const int halfBars = primary7::patterns[scene.pattern][9];
    int places = 0;
    for (int c = 0; c < scene.cellCount; ++c)
        places += (int) figureOffsets (scene.cells[c], halfBars).size();
    // Shares about 48 notes among the places, with at least 2 per figure: 8 places give 6 each.
    // collectFigure caps this further at 8, or at 4 in style 5.
    f.perFigure = std::max (48 / std::max (places, 1), 2);

    for (int c = 0; c < scene.cellCount; ++c)
    {
        const auto& cell = scene.cells[c];
        std::vector<int> pool;
        for (int p = 0; p <= 36; ++p)
            if (maskHas (cell.mask, p))
                pool.push_back (p);
        if (pool.empty())
            continue;
        for (int offset : figureOffsets (cell, halfBars))
        {
            const int window = std::min (cell.length - offset, 3840);
            int tail = std::min (window / 8, f.rate / 2);
            if (tail < 41)
                tail = 40;
            auto figure = collectFigure (f, pool, part, window, tail);
            if (figure.empty())
                continue;
            // Late notes go first, so that the long ending starts in the first half of the window.
            // This must precede the retuning and shaping, which both work on whichever note is
            // last.
            if (f.style == 5)
                while (figure.size() > 1 && figure.back().start > window / 2)
                    figure.pop_back();
            if (cell.start >= 7680 && (f.style == 3 || f.style == 4 || f.style == 5))
                retuneLast (figure, f, pool, part, cell.degree);
            shapeLengths (figure, f, window, tail);
            for (const auto& p : figure)
            {
                const int start = cell.start + offset + p.start;
                if (part.count >= maxNotes || p.length <= 0 || start >= maxPhraseTicks)
                    continue;
                appendNote (part, start, std::min (p.length, maxPhraseTicks - start), p.pitch,
                            std::clamp (p.velocity, 0.05f, 1.0f));
            }
        }
    }
    if (part.count > 0)
        normalize (part);
}
} // namespace tralvek
