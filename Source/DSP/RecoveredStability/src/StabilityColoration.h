#pragma once

#include "StabilityTypes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace oskel::dsp::stability
{
/** The worn-tape colour: a low-pass that sweeps from 20 kHz down to 4 kHz with the
    colour amount, followed by a gentle level-dependent compression. */
class StabilityColoration
{
public:
    using Frame = std::array<float, 2>;

    void prepare (double sampleRate) noexcept;
    void reset (std::uint64_t seed) noexcept;
    void updateCoefficients (float colour) noexcept;
    float processBiquad (std::size_t channel, float input) noexcept;
    Frame processFrame (Frame frame, float colour, float spread) noexcept;
    static float noiseGainForColorPercent (float colour) noexcept;

private:
    struct ChannelState
    {
        float x1 = 0.0f, x2 = 0.0f, y1 = 0.0f, y2 = 0.0f;
    };

    std::array<ChannelState, 2> states {};
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    float lastColour = -1.0f;
    double sampleRate = 48000.0;
};

// Per-sample operations, kept here so they inline into the transport's loop.
inline float StabilityColoration::processBiquad (std::size_t channel, float x) noexcept
{
    auto& s = states[channel];
    float y = b0 * x + b1 * s.x1 + b2 * s.x2 - a1 * s.y1 - a2 * s.y2;
    y = suppressDenormal (finiteOrZero (y));
    s.x2 = s.x1;
    s.x1 = x;
    s.y2 = s.y1;
    s.y1 = y;
    return y;
}

inline StabilityColoration::Frame StabilityColoration::processFrame (Frame frame, float colour, float) noexcept
{
    colour = std::isfinite (colour) ? std::clamp (colour, 0.0f, 100.0f) : 0.0f;
    const float c = colour / 100.0f;
    if (std::fabs (colour - lastColour) > 0.5f)
        updateCoefficients (colour);

    Frame filtered { processBiquad (0, frame[0]), processBiquad (1, frame[1]) };
    if (c <= 0.0f)
        return frame;

    for (auto& y : filtered)
        y = suppressDenormal (finiteOrZero (y / (1.0f + 0.65f * c * c * std::fabs (y))));
    return filtered;
}
} // namespace oskel::dsp::stability
