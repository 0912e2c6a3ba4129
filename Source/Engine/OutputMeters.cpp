/*
 * Keeps two values per channel: the last block's peak, overwritten by each publish, and a held
 * peak that only rises until take empties it. The two are separate atomics, so reading one does
 * not disturb the other.
 */
#include "Engine/OutputMeters.h"

namespace vornith::engine
{
void OutputMeters::publish (float peakLeft, float peakRight) noexcept
{
    lastPeak[0].store (peakLeft, std::memory_order_relaxed);
    lastPeak[1].store (peakRight, std::memory_order_relaxed);
    raise (0, peakLeft);
    raise (1, peakRight);
}

void OutputMeters::raise (std::size_t channel, float peak) noexcept
{
    auto& word = peakHold[channel];
    auto held = word.load (std::memory_order_acquire);
    // Written as a negation so that a NaN peak also returns here and cannot stick in the held
    // word, where every later comparison with it would fail.
    if (! (peak > held))
        return;
    // Fails only when the editor took the word in between: the new peak is
    // then the largest since that read.
    if (! word.compare_exchange_strong (held, peak, std::memory_order_acq_rel))
        word.store (peak, std::memory_order_release);
}

float OutputMeters::take (std::size_t channel) noexcept
{
    if (channel > 1)
        return 0.0f;
    return peakHold[channel].exchange (0.0f, std::memory_order_acq_rel);
}

std::array<float, 2> OutputMeters::lastBlockPeaks() const noexcept
{
    return { lastPeak[0].load (std::memory_order_relaxed), lastPeak[1].load (std::memory_order_relaxed) };
}

void OutputMeters::clear() noexcept
{
    for (auto& word : peakHold)
        word.store (0.0f, std::memory_order_release);
    for (auto& word : lastPeak)
        word.store (0.0f, std::memory_order_relaxed);
}
} // namespace vornith::engine
