/*
 * Buffer setup for the reverb's delay lines, the one-pole coefficient, and a linear smoother that
 * is reset first, then given targets and advanced by whole blocks.
 */
#include "ReverbCore.h"

#include <algorithm>
#include <cmath>

namespace vornith::dsp::fx
{
void ReverbCore::DelayLine::setMaxSize (std::size_t capacity, std::int32_t nominal)
{
    const std::size_t storage = std::max<std::size_t> (4, capacity);
    if (buffer.size() != storage)
        std::vector<float> (storage, 0.0f).swap (buffer);
    else
        std::fill (buffer.begin(), buffer.end(), 0.0f);
    nominalLength = std::max (4, nominal);
    storageSize = (std::int32_t) buffer.size();
    readLimit = (float) (std::min (nominalLength, storageSize) - 2);
    writeIndex = 0;
    wrapped = false;
}

float ReverbCore::OnePoleLowpass::coefficientFor (float cutoffHz, double rate) noexcept
{
    if (! std::isfinite (cutoffHz) || ! std::isfinite (rate) || rate <= 0.0)
        return 0.0f;
    const float f = std::clamp (cutoffHz, 10.0f, (float) (0.45 * rate));
    // Lower cutoffs give coefficients nearer 1.
    return std::exp (-2.0f * 3.14159265f * f / (float) rate);
}

void ReverbCore::Smoother::reset (double seconds, double rate, float value) noexcept
{
    const double samples = std::ceil (seconds * rate);
    rampSamples = (std::isfinite (samples) && samples >= 1.0) ? (std::uint32_t) std::min (samples, 4294967295.0) : 1;
    snap (value);
}

void ReverbCore::Smoother::setTarget (float value) noexcept
{
    // Repeating the same target must not restart a ramp under way; a new one starts a full-length
    // ramp from the current value.
    if (value == target || std::isnan (value))
        return;
    target = value;
    step = (value - current) / (float) rampSamples;
    remaining = rampSamples;
}

void ReverbCore::Smoother::advance (std::size_t n) noexcept
{
    const auto k = (std::uint32_t) std::min<std::size_t> (n, remaining);
    current += (float) k * step;
    remaining -= k;
    // Lands exactly on the target, whatever rounding the steps gathered, even when n overshoots
    // the ramp.
    if (remaining == 0)
        current = target;
}

void ReverbCore::Smoother::snap (float value) noexcept
{
    current = target = value;
    step = 0.0f;
    remaining = 0;
}
} // namespace vornith::dsp::fx
