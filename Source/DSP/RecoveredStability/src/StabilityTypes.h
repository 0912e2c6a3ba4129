#pragma once

#include <cmath>
#include <cstdint>

namespace oskel::dsp::stability
{
/** The tape transport's controls, all in percent. */
struct Parameters
{
    float drift = 0.0f;   ///< depth of the motion; 0 switches the motion off
    float rate = 80.0f;   ///< speed of the motion, 15..100
    float mix = 100.0f;   ///< share of the processed signal
    float spread = 0.0f;  ///< stereo offset of the right channel's motion
    float colour = 0.0f;  ///< strength of the colour stage; 0 switches it off
};

/** A saved transport: seed and settings. */
struct State
{
    std::uint32_t version = 1;
    std::uint32_t revision = 6;
    std::uint64_t seed = 0;
    Parameters parameters;
};

/** A linear parameter ramp: a new target restarts a full-length ramp from where the
    value stands, and the last step lands exactly on the target. Shared by the delay
    and the tape transport so their controls glide the same way. */
struct LinearSmoother
{
    float current = 0.0f;
    float target = 0.0f;
    float step = 0.0f;
    std::uint32_t remaining = 0;
    std::uint32_t length = 1;

    static std::uint32_t lengthFor (double seconds, double sampleRate) noexcept
    {
        const double exact = std::ceil (std::fmax (seconds * sampleRate, 1.0));
        if (! std::isfinite (exact) || exact >= 4294967295.0)
            return 4294967295u;
        return (std::uint32_t) exact;
    }

    void reset (double seconds, double sampleRate, float value) noexcept
    {
        length = lengthFor (seconds, sampleRate);
        snap (value);
    }

    void snap (float value) noexcept
    {
        current = target = value;
        step = 0.0f;
        remaining = 0;
    }

    void setTarget (float value) noexcept
    {
        if (value == target)
            return;
        target = value;
        remaining = length;
        step = (value - current) / (float) length;
    }

    float next() noexcept
    {
        if (remaining == 0)
            return current;
        --remaining;
        current = remaining == 0 ? target : current + step;
        return current;
    }
};

inline float finiteOrZero (float value) noexcept { return std::isfinite (value) ? value : 0.0f; }

inline float suppressDenormal (float value) noexcept
{
    return (value < 1.0e-20f && value > -1.0e-20f) ? 0.0f : value;
}
} // namespace oskel::dsp::stability
