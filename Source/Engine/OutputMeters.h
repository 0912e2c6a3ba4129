#pragma once

#include <array>
#include <atomic>
#include <cstddef>

namespace vornith::engine
{
/** Output peak meters: per channel the largest absolute sample since the
    editor last looked. The audio thread only raises a word (compare-and-swap),
    the editor takes it and leaves 0 in one exchange, so a peak raised between
    the two is never lost: it waits in the word for the next read. */
class OutputMeters
{
public:
    /** Audio thread: raises the held peaks to this block's peaks. */
    void publish (float peakLeft, float peakRight) noexcept;

    /** Message thread: channel 0 or 1 returns the held peak and leaves 0. */
    float take (std::size_t channel) noexcept;

    /** The last block's peaks, without resetting anything. */
    std::array<float, 2> lastBlockPeaks() const noexcept;

    void clear() noexcept;

private:
    void raise (std::size_t channel, float peak) noexcept;

    std::array<std::atomic<float>, 2> peakHold { 0.0f, 0.0f };
    std::array<std::atomic<float>, 2> lastPeak { 0.0f, 0.0f };
};
} // namespace vornith::engine
