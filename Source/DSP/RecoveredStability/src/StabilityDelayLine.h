#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace oskel::dsp::stability
{
/** The tape loop: a 200 ms stereo ring whose slots carry a tag, so that raising the
    tag generation empties the whole ring at once without touching its memory. */
class StabilityDelayLine
{
public:
    using Frame = std::array<float, 2>;

    bool prepare (double sampleRate);
    void reset() noexcept;
    void releaseResources() noexcept;

    float taggedSample (std::size_t channel, std::size_t index) const noexcept;
    float readFractional (std::size_t channel, double delay) const noexcept;
    Frame pushAndRead (Frame frame, std::array<double, 2> forward, std::array<double, 2> backward,
                       std::array<double, 2> backMix) noexcept;
    /** `pushAndRead` with the overtaking read closed on both channels. */
    Frame pushAndReadForward (Frame frame, double forwardLeft, double forwardRight) noexcept;

    std::size_t getCapacity() const noexcept { return capacity; }

private:
    float readBehind (std::size_t channel, double delay) const noexcept;

    std::vector<float> left, right;
    std::vector<std::uint64_t> tags;
    std::size_t capacity = 0;
    std::size_t writeIndex = 0;
    std::uint64_t tagGeneration = 1;
};

// Per-sample operations, kept here so they inline into the transport's loop.
inline float StabilityDelayLine::taggedSample (std::size_t channel, std::size_t index) const noexcept
{
    if (index >= capacity || tags[index] != tagGeneration)
        return 0.0f;
    return channel == 0 ? left[index] : right[index];
}

inline float StabilityDelayLine::readBehind (std::size_t channel, double delay) const noexcept
{
    // Delay 0 is the slot written last (writeIndex has not advanced yet).
    const double clamped = std::clamp (delay, 0.0, (double) capacity - 2.0);
    const auto whole = (std::size_t) clamped;
    const float fraction = (float) (clamped - (double) whole);
    const std::size_t newer = writeIndex >= whole ? writeIndex - whole : writeIndex + capacity - whole;
    const std::size_t older = newer == 0 ? capacity - 1 : newer - 1;
    const float a = taggedSample (channel, newer);
    const float b = taggedSample (channel, older);
    return a + fraction * (b - a);
}

inline StabilityDelayLine::Frame StabilityDelayLine::pushAndRead (Frame frame, std::array<double, 2> forward,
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
    writeIndex = writeIndex + 1 == capacity ? 0 : writeIndex + 1;
    return out;
}

inline StabilityDelayLine::Frame StabilityDelayLine::pushAndReadForward (Frame frame, double forwardLeft,
                                                                  double forwardRight) noexcept
{
    if (capacity < 2)
        return { 0.0f, 0.0f };
    left[writeIndex] = frame[0];
    right[writeIndex] = frame[1];
    tags[writeIndex] = tagGeneration;
    const Frame out { readBehind (0, forwardLeft), readBehind (1, forwardRight) };
    writeIndex = writeIndex + 1 == capacity ? 0 : writeIndex + 1;
    return out;
}
} // namespace oskel::dsp::stability
