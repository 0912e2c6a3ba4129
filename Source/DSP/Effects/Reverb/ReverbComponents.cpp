#include "ReverbCore.h"

#include <algorithm>
#include <cmath>

namespace vornith::dsp::fx
{
namespace
{
float flush (float value) noexcept
{
    return (value < 1.0e-25f && value > -1.0e-25f) ? 0.0f : value;
}
} // namespace

void ReverbCore::DelayLine::setMaxSize (std::size_t capacity, std::int32_t nominal)
{
    const std::size_t storage = std::max<std::size_t> (4, capacity);
    if (buffer.size() != storage)
        std::vector<float> (storage, 0.0f).swap (buffer);
    else
        std::fill (buffer.begin(), buffer.end(), 0.0f);
    nominalLength = std::max (4, nominal);
    writeIndex = 0;
    wrapped = false;
}

void ReverbCore::DelayLine::push (float x) noexcept
{
    if (buffer.empty())
        return;
    buffer[(std::size_t) writeIndex] = x;
    if (++writeIndex >= (std::int32_t) buffer.size())
    {
        writeIndex = 0;
        wrapped = true;
    }
}

float ReverbCore::DelayLine::read (float delay, std::int32_t clock) const noexcept
{
    if (nominalLength < 4 || buffer.size() < 4)
        return 0.0f;
    const auto storage = (std::int32_t) buffer.size();
    // Clamped to the storage too, so an over-long request can never index outside it.
    const float longest = (float) (std::min (nominalLength, storage) - 2);
    float d = delay >= 1.0f ? delay : 1.0f;
    d = std::min (d, longest);

    float p = (float) clock - d;
    if (p < 0.0f)
        p += (float) nominalLength;
    const auto whole = (std::int32_t) p;
    const float fraction = p - (float) whole;

    std::int32_t offset = whole - clock;
    if (whole >= nominalLength)
        offset -= nominalLength;
    if (offset >= 0)
        offset -= nominalLength;
    std::int32_t older = offset + writeIndex;
    while (older < 0)
        older += storage;
    const std::int32_t newer = older + 1 >= storage ? 0 : older + 1;

    auto cell = [this] (std::int32_t index) noexcept
    { return (! wrapped && index >= writeIndex) ? 0.0f : buffer[(std::size_t) index]; };
    const float a = cell (older);
    return a + fraction * (cell (newer) - a);
}

float ReverbCore::OnePoleLowpass::coefficientFor (float cutoffHz, double rate) noexcept
{
    if (! std::isfinite (cutoffHz) || ! std::isfinite (rate) || rate <= 0.0)
        return 0.0f;
    const float f = std::clamp (cutoffHz, 10.0f, (float) (0.45 * rate));
    return std::exp (-2.0f * 3.14159265f * f / (float) rate);
}

float ReverbCore::OnePoleLowpass::process (float x) noexcept
{
    state = flush ((1.0f - coefficient) * x + coefficient * state);
    return state;
}

float ReverbCore::LoopFilter::process (float x, const LoopFilterCoefficients& c) noexcept
{
    const float y = c.b0 * x + z1;
    z1 = flush (c.b1 * x - c.a1 * y + z2);
    z2 = flush (c.b2 * x - c.a2 * y);
    return y;
}

void ReverbCore::Smoother::reset (double seconds, double rate, float value) noexcept
{
    const double samples = std::ceil (seconds * rate);
    rampSamples = (std::isfinite (samples) && samples >= 1.0) ? (std::uint32_t) std::min (samples, 4294967295.0) : 1;
    snap (value);
}

void ReverbCore::Smoother::setTarget (float value) noexcept
{
    if (value == target || std::isnan (value))
        return;
    target = value;
    step = (value - current) / (float) rampSamples;
    remaining = rampSamples;
}

float ReverbCore::Smoother::next() noexcept
{
    if (remaining > 0)
    {
        current += step;
        if (--remaining == 0)
            current = target;
    }
    return current;
}

void ReverbCore::Smoother::advance (std::size_t n) noexcept
{
    const auto k = (std::uint32_t) std::min<std::size_t> (n, remaining);
    current += (float) k * step;
    remaining -= k;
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
