/*
 * Writes one chord per harmonic cell into part 0, picking the cheapest of several generated
 * voicings. voicingsFor turns a cell's pitch-class mask into shapes that fit the range, roughness
 * prices a shape on its own, and leadingCost prices the move from the chord before. Each choice
 * becomes the reference for the next cell, so a changed cost can alter the rest of the phrase. The
 * random draws act directly on the first chord only.
 */
#include "engine/Versions.h"

#include "engine/PartTools.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace tralvek
{
namespace
{
using Voicing = std::vector<int>;

std::vector<Voicing> voicingsFor (std::uint32_t mask)
{
    std::vector<int> pcs;
    for (int pc = 0; pc < 12; ++pc)
        if ((mask >> pc) & 1u)
            pcs.push_back (pc);
    const int n = (int) pcs.size();
    std::vector<Voicing> candidates;
    for (int j = 0; j < n; ++j)
        for (int octave : { -1, 0 })
            for (int spread = 0; spread < 3; ++spread)
            {
                if (spread == 1 && n < 3)
                    continue; // only chords of three or more notes open their second note downward
                Voicing v;
                // Rotates the pitch classes by j and lifts the wrapped ones an octave: 0, 3, 7
                // with j = 1 and octave -1 gives -9, -5, 0, and spread 2 then raises the top to
                // 12.
                for (int k = 0; k < n; ++k)
                    v.push_back (12 * octave + pcs[(j + k) % n] + (j + k >= n ? 12 : 0));
                if (spread == 1)
                    v[1] -= 12;
                if (spread == 2)
                    v[n - 1] += 12;
                std::sort (v.begin(), v.end());
                if (v.front() >= -12 && v.back() <= 18)
                    candidates.push_back (std::move (v));
            }
    return candidates;
}

double roughness (const Voicing& v)
{
    double cost = 0.0;
    // Needs sorted pitches, since only neighbours are compared. The upper note decides the price
    // of a semitone: -2 with -1 costs 12, but -1 with 0 costs 2.
    for (size_t i = 1; i < v.size(); ++i)
        if (v[i] - v[i - 1] == 1)
            cost += v[i] < 0 ? 12.0 : 2.0;
    const int span = v.back() - v.front();
    if (span > 24)
        cost += 0.5 * (span - 24);
    return cost;
}

double leadingCost (const Voicing& v, const Voicing& previous)
{
    // Both voicings must be non-empty. Moving from 0, 3, 7 to 0, 3, 8 costs 1 for the nearest-note
    // distance plus 0.4 for the top voice, so 1.4.
    double cost = 0.0;
    for (int pitch : v)
    {
        int nearest = 100;
        for (int p : previous)
            nearest = std::min (nearest, std::abs (pitch - p));
        cost += std::min (nearest, 100);
    }
    cost += 0.4 * std::abs (v.front() - previous.front()) + 0.4 * std::abs (v.back() - previous.back());
    return cost;
}
} // namespace

void chords7 (Scene& scene, Rng& rng)
{
    Part& part = scene.parts[0];
    part.count = 0;
    part.lo = -12;
    part.hi = 18;
    const int a = (int) rng.pick (5);
    const int b = (int) rng.pick (3);
    const int preferred = 3 * a + b;

    Voicing previous;
    for (int c = 0; c < scene.cellCount; ++c)
    {
        const auto& cell = scene.cells[c];
        const auto candidates = voicingsFor (cell.mask);
        if (candidates.empty())
            throw std::runtime_error ("V7 no voicing");
        const int count = (int) candidates.size();
        int best = 0;
        double bestCost = 0.0;
        for (int i = 0; i < count; ++i)
        {
            // With no chord to lead from, distance from a drawn index decides: preferred 13 among
            // 10 candidates favours index 3, and index 5 pays 0.7.
            double cost = previous.empty() ? std::abs ((preferred % count) - i) * 0.35
                                           : leadingCost (candidates[i], previous);
            cost += roughness (candidates[i]);
            // The strict comparison keeps the earlier candidate on a tie, so the order voicingsFor
            // builds them in affects the result.
            if (i == 0 || cost < bestCost)
            {
                best = i;
                bestCost = cost;
            }
        }
        const auto& chosen = candidates[best];
        if (cell.start < maxPhraseTicks && cell.length > 0)
            for (int pitch : chosen)
                appendNote (part, cell.start, std::min (cell.length, maxPhraseTicks - cell.start), pitch, 0.57f);
        previous = chosen;
    }
    normalize (part);
}
} // namespace tralvek
