#pragma once

#include <cstddef>
#include <cstdint>

namespace vornith::dsp
{
/** The master output level: a new target is reached by a linear 10 ms ramp that
    lands exactly on it. */
class MasterGain
{
public:
    void prepare (double sampleRate) noexcept;
    void reset() noexcept;
    void setTargetLinearGain (float gain) noexcept;
    void processBlock (float* left, float* right, std::size_t n) noexcept;

private:
    friend struct MasterGainInspector;

    float current = 1.0f;
    float target = 1.0f;
    std::int32_t remaining = 0;
    float step = 0.0f;
    std::int32_t rampSamples = 480;
    float requestedTarget = 1.0f;
    double sampleRate = 48000.0;
};
} // namespace vornith::dsp
