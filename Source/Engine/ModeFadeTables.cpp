/*
 * Fills the two fade curves from quarter-turn cosine and sine squares, with their length set by
 * the sample rate.
 */
#include "Engine/ModeFadeTables.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vornith::engine
{
std::size_t ModeFadeTables::lengthForRate (double sampleRate) noexcept
{
    // Rounds up: 44100 Hz gives 110.25, so 111 entries.
    return std::max<std::size_t> (2, (std::size_t) std::ceil (0.0025 * sampleRate));
}

bool ModeFadeTables::build (double sampleRate) noexcept
{
    const auto entries = lengthForRate (sampleRate);
    if (entries > capacity)
        return false;

    length = entries;
    for (std::size_t i = 0; i < entries; ++i)
    {
        // Counting from i + 1 makes the last angle a full quarter turn; with 2 entries fadeOut
        // runs 0.5, 0.
        const double angle = (double) (i + 1) * std::numbers::pi / (2.0 * (double) entries);
        const double c = std::cos (angle);
        const double s = std::sin (angle);
        fadeOut[i] = (float) (c * c);
        fadeIn[i] = (float) (s * s);
    }
    // The hand-over happens on a truly silent sample and ends at full level.
    fadeOut[entries - 1] = 0.0f;
    fadeIn[entries - 1] = 1.0f;
    return true;
}
} // namespace vornith::engine
