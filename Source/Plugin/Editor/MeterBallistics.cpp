/*
 * Converts peaks to bar positions and moves the bar one tick at a time, reporting whether it
 * visibly changed.
 */
#include "Plugin/Editor/MeterBallistics.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vornith::plugin
{
float MeterBallistics::positionOfPeak (float peak) noexcept
{
    // The negated comparison also catches NaN, for which every ordering test is false.
    if (! (peak > 0.0f) || ! std::isfinite (peak))
        return 0.0f;
    const float decibels = std::max (20.0f * std::log10 (peak), -60.0f);
    // A peak of 0.5 is about -6.02 dB and gives 0.90.
    return std::clamp ((decibels + 60.0f) / 60.0f, 0.0f, 1.0f);
}

bool MeterBallistics::advance (float peak) noexcept
{
    const float before = level;
    const float target = positionOfPeak (peak);
    // An equal peak also lands here and renews the hold.
    if (target >= level)
    {
        level = target;
        hold = target > 0.0f ? holdTicks : 0;
    }
    else if (hold > 0)
    {
        --hold;
    }
    else
    {
        level = std::max (level - fallPerTick, target);
    }
    return ! nearlyEqualFloats (before, level);
}

bool nearlyEqualFloats (float a, float b) noexcept
{
    // Lets equal infinities match before the finite check rejects them.
    if (a == b)
        return true;
    if (! std::isfinite (a) || ! std::isfinite (b))
        return false;
    const float difference = std::abs (a - b);
    return difference <= std::numeric_limits<float>::min()
        || difference <= std::numeric_limits<float>::epsilon() * std::max (std::abs (a), std::abs (b));
}
} // namespace vornith::plugin
