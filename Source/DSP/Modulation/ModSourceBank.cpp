#include "DSP/Modulation/ModSourceBank.h"

#include "DSP/Common/SplitMix64.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace vornith::dsp::mod
{

float ModSourceBank::tickCoefficient (double seconds, double rate) noexcept
{
    const double c = 1.0 - std::exp (-1.0 / (seconds * rate / (double) tickSamples));
    return (float) std::clamp (std::isfinite (c) ? c : 1.0, 0.0, 1.0);
}

void ModSourceBank::prepare (double rate) noexcept
{
    sampleRate = rate;
    wheelCoefficient = tickCoefficient (wheelSeconds, rate);
    pressureCoefficient = tickCoefficient (pressureSeconds, rate);
    macroCoefficient = tickCoefficient (macroSeconds, rate);
    prepared = true;
}

void ModSourceBank::clear() noexcept
{
    values = {};
    macroTargets = {};
    wheelTarget = pressureTarget = 0.0f;
    note = 60;
    randomState = 0;
}

void ModSourceBank::smooth (std::size_t ticks) noexcept
{
    // A tick that leaves every value bit for bit as it was has reached the
    // fixed point of every follower (the target itself, or a step too small to
    // change the float): the ticks after it would repeat it exactly, so they
    // are skipped. A settled wheel, pressure and macros then cost one tick per
    // block instead of one per 16 samples.
    const auto follow = [] (float& value, float target, float c) noexcept
    {
        const auto before = std::bit_cast<std::uint32_t> (value);
        value += (target - value) * c;
        if (! std::isfinite (value))
            value = target;
        return std::bit_cast<std::uint32_t> (value) != before;
    };
    for (std::size_t t = 0; t < ticks; ++t)
    {
        bool moved = follow (values[modWheel], wheelTarget, wheelCoefficient);
        moved = follow (values[aftertouch], pressureTarget, pressureCoefficient) || moved;
        for (std::size_t m = 0; m < 4; ++m)
            moved = follow (values[macro1 + m], macroTargets[m], macroCoefficient) || moved;
        if (! moved)
            return;
    }
}

float ModSourceBank::keytrackFor (int note, int centre) noexcept
{
    return std::clamp ((float) (note - centre) / 48.0f + 0.5f, 0.0f, 1.0f);
}

float ModSourceBank::randomFor (std::uint64_t state) noexcept
{
    return (float) (SplitMix64::step (state) >> 40) * (1.0f / 16777216.0f);
}

} // namespace vornith::dsp::mod
