#include "StabilityDelayLine.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace oskel::dsp::stability
{
bool StabilityDelayLine::prepare (double sampleRate)
{
    const std::size_t wanted = std::max<std::size_t> (8, (std::size_t) std::ceil (0.2 * sampleRate));
    try
    {
        std::vector<float> newLeft (wanted, 0.0f), newRight (wanted, 0.0f);
        std::vector<std::uint64_t> newTags (wanted, 0);
        left.swap (newLeft);
        right.swap (newRight);
        tags.swap (newTags);
    }
    catch (...)
    {
        left.clear();
        right.clear();
        tags.clear();
        capacity = 0;
        writeIndex = 0;
        return false;
    }
    capacity = wanted;
    writeIndex = 0;
    tagGeneration = 1;
    return true;
}

void StabilityDelayLine::reset() noexcept
{
    writeIndex = 0;
    if (tagGeneration == std::numeric_limits<std::uint64_t>::max())
    {
        std::fill (tags.begin(), tags.end(), 0);
        tagGeneration = 1;
        return;
    }
    ++tagGeneration;
}

void StabilityDelayLine::releaseResources() noexcept
{
    reset();
    capacity = 0;
    writeIndex = 0;
    tagGeneration = 1;
    std::fill (tags.begin(), tags.end(), 0);
}

float StabilityDelayLine::taggedSample (std::size_t channel, std::size_t index) const noexcept
{
    if (index >= capacity || tags[index] != tagGeneration)
        return 0.0f;
    return channel == 0 ? left[index] : right[index];
}

float StabilityDelayLine::readBehind (std::size_t channel, double delay) const noexcept
{
    // Delay 0 is the slot written last (writeIndex has not advanced yet).
    const double clamped = std::clamp (delay, 0.0, (double) capacity - 2.0);
    const auto whole = (std::size_t) clamped;
    const float fraction = (float) (clamped - (double) whole);
    const std::size_t newer = (writeIndex + capacity - whole) % capacity;
    const std::size_t older = (newer + capacity - 1) % capacity;
    const float a = taggedSample (channel, newer);
    const float b = taggedSample (channel, older);
    return a + fraction * (b - a);
}

float StabilityDelayLine::readFractional (std::size_t channel, double delay) const noexcept
{
    if (capacity < 2)
        return 0.0f;
    if (delay < 0.0)
        delay += (double) capacity;
    return readBehind (channel, delay);
}

StabilityDelayLine::Frame StabilityDelayLine::pushAndRead (Frame frame, std::array<double, 2> forward,
                                                           std::array<double, 2> backward,
                                                           std::array<double, 2> backMix) noexcept
{
    if (capacity < 2)
        return { 0.0f, 0.0f };
    left[writeIndex] = frame[0];
    right[writeIndex] = frame[1];
    tags[writeIndex] = tagGeneration;

    Frame out {};
    for (std::size_t ch = 0; ch < 2; ++ch)
    {
        float value = readBehind (ch, forward[ch]);
        const double mix = std::min (backMix[ch], 1.0);
        if (mix > 0.0)
        {
            const float far = readBehind (ch, backward[ch] + (double) capacity);
            value = value + (far - value) * (float) mix;
        }
        out[ch] = value;
    }
    writeIndex = (writeIndex + 1) % capacity;
    return out;
}
} // namespace oskel::dsp::stability
