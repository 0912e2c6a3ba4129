/*
 * Moves the wheel, pressure and four macro values toward their targets in ticks, and maps notes
 * and random states into 0 to 1. prepare derives the coefficients that smooth uses from the sample
 * rate; clear resets values and targets but leaves those coefficients alone.
 */
#include "Plugin/Modulation/ModSourceBank.h"

#include "DSP/Common/SplitMix64.h"

#include <algorithm>
#include <cmath>

namespace vornith::dsp::mod
{

float ModSourceBank::tickCoefficient (double seconds, double rate) noexcept
{
    // One-pole smoothing: after `seconds` worth of ticks a value has covered about 63% of its way.
    // Zero seconds gives exp(-infinity) = 0 and so a coefficient of 1, a jump straight to the
    // target.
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
    const auto follow = [] (float& value, float target, float c) noexcept
    {
        value += (target - value) * c;
        if (! std::isfinite (value))
            value = target;
    };
    for (std::size_t t = 0; t < ticks; ++t)
    {
        follow (values[modWheel], wheelTarget, wheelCoefficient);
        follow (values[aftertouch], pressureTarget, pressureCoefficient);
        for (std::size_t m = 0; m < 4; ++m)
            follow (values[macro1 + m], macroTargets[m], macroCoefficient);
    }
}

float ModSourceBank::keytrackFor (int note, int centre) noexcept
{
    // Forty-eight semitones span the full range with the centre at 0.5: 12 above gives 0.75, 24 or
    // more above gives 1.
    return std::clamp ((float) (note - centre) / 48.0f + 0.5f, 0.0f, 1.0f);
}

float ModSourceBank::randomFor (std::uint64_t state) noexcept
{
    // The top 24 bits fit a float exactly, so scaling by 2^-24 stays below 1.
    return (float) (SplitMix64::step (state) >> 40) * (1.0f / 16777216.0f);
}

} // namespace vornith::dsp::mod
