#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace vornith::dsp
{
/** A user wavetable: 1..256 frames, each stored as ten band-limited levels of
    2049 values (the last repeats the first), laid out as
    data[(frame * 10 + level) * 2049 + i]. Immutable once built and shared by
    every voice through pointers. */
struct CustomWavetable
{
    static constexpr std::size_t frameSize = 2048;
    static constexpr std::size_t guardedSize = frameSize + 1;
    static constexpr std::size_t levelCount = 10;
    static constexpr std::size_t maxFrames = 256;

    std::uint64_t frames = 0;
    std::vector<float> data;

    const float* level (std::size_t frame, std::size_t levelIndex) const noexcept
    {
        return data.data() + (frame * levelCount + levelIndex) * guardedSize;
    }

    /** Builds the band-limited levels from 2048 x k raw values (k = 1..256,
        each finite with magnitude at most 64). Null for bad input or a
        silent table. */
    static std::shared_ptr<const CustomWavetable> create (std::span<const float> frameData);

private:
    static std::shared_ptr<const CustomWavetable> build (std::span<const float> frameData);
};
} // namespace vornith::dsp
