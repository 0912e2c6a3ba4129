#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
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
    /** `readForwardAt<true>` for `n` frames stored one after the other from `firstSlot`,
        frame i read at `std::max (delays[i], 0.0)`, four frames at a time. */
    void readForwardRun (std::size_t channel, std::size_t firstSlot, const double* delays, std::size_t n,
                         float* out) const noexcept;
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

inline void StabilityDelayLine::readForwardRun (std::size_t channel, std::size_t firstSlot, const double* delays,
                                                std::size_t n, float* out) const noexcept
{
    // Lanes are four consecutive frames, each with the steps of `readForwardAt`: the
    // clamp and the split into whole and fraction in doubles, the slot arithmetic in
    // 32-bit integers (a ring holds far fewer slots than that reaches), the two reads
    // one by one and the interpolation in floats.
    using Double4 = double __attribute__ ((vector_size (32)));
    using Int4 = std::int32_t __attribute__ ((vector_size (16)));
    using Float4 = float __attribute__ ((vector_size (16)));
    const float* samples = channel == 0 ? left.data() : right.data();
    const auto size = (std::int32_t) capacity;
    const Double4 zero {}, limit = zero + ((double) capacity - 2.0);
    const Int4 sizes = Int4 {} + size;
    auto slot = (std::int32_t) firstSlot;
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4)
    {
        Double4 delay;
        std::memcpy (&delay, delays + i, sizeof (delay));
        delay = delay < zero ? zero : delay;
        const Double4 clamped = delay < zero ? zero : (limit < delay ? limit : delay);
        const Int4 whole = __builtin_convertvector (clamped, Int4);
        const Float4 fraction = __builtin_convertvector (clamped - __builtin_convertvector (whole, Double4), Float4);
        Int4 slots = Int4 { slot, slot + 1, slot + 2, slot + 3 };
        slots = slots >= sizes ? slots - sizes : slots;
        const Int4 newer = slots >= whole ? slots - whole : slots + sizes - whole;
        const Int4 older = newer == 0 ? sizes - 1 : newer - 1;
        const Float4 a { samples[newer[0]], samples[newer[1]], samples[newer[2]], samples[newer[3]] };
        const Float4 b { samples[older[0]], samples[older[1]], samples[older[2]], samples[older[3]] };
        const Float4 value = a + fraction * (b - a);
        std::memcpy (out + i, &value, sizeof (value));
        slot += 4;
        slot = slot >= size ? slot - size : slot;
    }
    for (; i < n; ++i)
    {
        out[i] = readForwardAt<true> (channel, (std::size_t) slot, std::max (delays[i], 0.0));
        slot = slot + 1 == size ? 0 : slot + 1;
    }
}
} // namespace oskel::dsp::stability
