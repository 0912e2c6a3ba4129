#include "UI/Panels/ScopeDisplay.h"

#include <algorithm>
#include <cmath>

namespace vornith::ui::orbelisk
{
namespace
{
constexpr double releaseSeconds = 1.5;
constexpr float sampleCeiling = 16.0f;
constexpr float levelFloor = 0.05f;

float peakOf (const dsp::OutputScopeSnapshot& frame)
{
    if (frame.count < 2)
        return 0.0f;
    const auto n = (std::size_t) std::min<std::uint64_t> (frame.count, dsp::OutputScopeSnapshot::capacity);
    float peak = 0.0f;
    for (std::size_t i = 0; i < n; ++i)
        for (const float x : { frame.left[i], frame.right[i] })
            if (std::isfinite (x))
                peak = std::max (peak, std::min (std::abs (x), sampleCeiling));
    return peak;
}
} // namespace

float Display::levelGain (const dsp::OutputScopeSnapshot& frame, std::uint64_t frameNumber, double nowMs)
{
    if (frameNumber != levelFrame)
    {
        double dt = 1.0 / 30.0;
        if (std::isfinite (nowMs) && levelTime > 0.0)
            dt = std::clamp ((nowMs - levelTime) / 1000.0, 0.0, 0.1);

        const float peak = peakOf (frame);
        if (peak >= level)
            level = peak;
        else
            level = peak + (float) std::exp (-dt / releaseSeconds) * (level - peak);

        levelFrame = frameNumber;
        levelTime = std::isfinite (nowMs) ? nowMs : 0.0;
    }
    return 1.0f / std::max (level, levelFloor);
}
} // namespace vornith::ui::orbelisk
