#pragma once

#include <array>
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
} // namespace oskel::dsp::stability
