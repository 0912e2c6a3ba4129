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

    /** Stores `n` frames (fewer than the capacity) one after the other, as `n` pushes
        would, and returns the slot of the first; the write position ends after the last. */
    std::size_t pushBlock (const float* leftFrames, const float* rightFrames, std::size_t n) noexcept;
    /** The forward read `pushAndRead` gives, for a frame already stored at `slot` by
        `pushBlock`. Valid while no later frame of the block has overwritten what the
        read reaches back to. With `tagsCurrent` the caller knows every slot the read
        can reach holds a current tag, so the tags are not looked at. */
    template <bool tagsCurrent>
    float readForwardAt (std::size_t channel, std::size_t slot, double delay) const noexcept;
    /** How many of the newest slots (up to the capacity) were written since the ring
        was last emptied: every one of them carries the current tag. */
    std::size_t filledSlots() const noexcept { return filled; }

private:
    float readBehind (std::size_t channel, double delay) const noexcept;
    void countWrite() noexcept { filled += filled < capacity ? 1 : 0; }

    std::vector<float> left, right;
    std::vector<std::uint64_t> tags;
    std::size_t capacity = 0;
    std::size_t writeIndex = 0;
    std::size_t filled = 0;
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
    countWrite();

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
    countWrite();
    const Frame out { readBehind (0, forwardLeft), readBehind (1, forwardRight) };
    writeIndex = writeIndex + 1 == capacity ? 0 : writeIndex + 1;
    return out;
}

inline std::size_t StabilityDelayLine::pushBlock (const float* leftFrames, const float* rightFrames,
                                                  std::size_t n) noexcept
{
    const std::size_t first = writeIndex;
    std::size_t slot = writeIndex;
    for (std::size_t done = 0; done < n;)
    {
        const std::size_t run = std::min (n - done, capacity - slot);
        std::copy (leftFrames + done, leftFrames + done + run, left.data() + slot);
        std::copy (rightFrames + done, rightFrames + done + run, right.data() + slot);
        std::fill (tags.data() + slot, tags.data() + slot + run, tagGeneration);
        done += run;
        slot = slot + run == capacity ? 0 : slot + run;
    }
    writeIndex = slot;
    filled = std::min (capacity, filled + n);
    return first;
}

template <bool tagsCurrent>
inline float StabilityDelayLine::readForwardAt (std::size_t channel, std::size_t slot, double delay) const noexcept
{
    // The same steps as `readBehind`, with `slot` in place of the write position.
    const double clamped = std::clamp (delay, 0.0, (double) capacity - 2.0);
    // Not negative here, so the signed conversion truncates the same way and is cheaper.
    const auto whole = (std::size_t) (std::int64_t) clamped;
    const float fraction = (float) (clamped - (double) whole);
    const std::size_t newer = slot >= whole ? slot - whole : slot + capacity - whole;
    const std::size_t older = newer == 0 ? capacity - 1 : newer - 1;
    const float* samples = channel == 0 ? left.data() : right.data();
    float a, b;
    if constexpr (tagsCurrent)
    {
        a = samples[newer];
        b = samples[older];
    }
    else
    {
        a = tags[newer] == tagGeneration ? samples[newer] : 0.0f;
        b = tags[older] == tagGeneration ? samples[older] : 0.0f;
    }
    return a + fraction * (b - a);
}
} // namespace oskel::dsp::stability
