#include "engine/Review20261114.h"

#include <algorithm>
#include <array>

namespace vornith::onenote::review20261114
{
namespace
{
constexpr std::array<int, 20> withdrawn { 2130, 2136, 2137, 2150, 2151, 2174, 2178, 2180, 2183, 2184,
                                          2185, 2213, 2243, 2258, 2279, 2301, 2327, 2338, 2341, 2347 };

/** Orders the notes by start (equal starts keep their order) and ends every note no later
    than the next one starts, so a re-struck line never overlaps itself. */
void separateOverlaps (tralvek::Part& part) noexcept
{
    const int count = std::clamp (part.count, 0, tralvek::maxNotes);
    std::stable_sort (part.notes, part.notes + count,
                      [] (const tralvek::Note& a, const tralvek::Note& b) { return a.start < b.start; });
    for (int i = 0; i + 1 < count; ++i)
        part.notes[i].length = std::min (part.notes[i].length, part.notes[i + 1].start - part.notes[i].start);
}

void raiseOctave (tralvek::Part& part) noexcept
{
    for (int i = 0; i < std::clamp (part.count, 0, tralvek::maxNotes); ++i)
        part.notes[i].pitch += 12;
}

/** Snaps every start to the nearest eighth note (halves upwards); lengths are kept. */
void quantiseStarts (tralvek::Part& part) noexcept
{
    for (int i = 0; i < std::clamp (part.count, 0, tralvek::maxNotes); ++i)
        part.notes[i].start = (part.notes[i].start + 240) / 480 * 480;
}
} // namespace

bool available (int index) noexcept
{
    return std::find (withdrawn.begin(), withdrawn.end(), index) == withdrawn.end();
}

void apply (int index, tralvek::Part& part) noexcept
{
    switch (index)
    {
        case 2220: case 2255: case 2281: case 2282: separateOverlaps (part); break;
        case 2262: case 2272: case 2305:            raiseOctave (part); break;
        case 2342:                                  quantiseStarts (part); break;
        default: break;
    }
}
} // namespace vornith::onenote::review20261114
