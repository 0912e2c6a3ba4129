/*
 * Gathers output blocks in a ring and, once enough new samples have arrived, copies the ring in
 * time order into a slot for the reader. push drives appendToRing and publish; takeFrame collects
 * the result. Successive frames can overlap, because publishing resets the count of new samples
 * but not the ring.
 */
#include "DSP/OutputScope.h"

#include <algorithm>
#include <cstring>

namespace vornith::dsp
{
void OutputScope::push (const float* left, const float* right, std::size_t n) noexcept
{
    if (n == 0 || left == nullptr || right == nullptr || ! consumerActive.load (std::memory_order_acquire))
        return;

    const auto loadedEpoch = epoch.load (std::memory_order_acquire);
    if (loadedEpoch != producerEpoch)
    {
        // The old samples need no clearing: with ringFill at zero, publish copies only what is
        // written from here on.
        producerEpoch = loadedEpoch;
        ringWritePosition = ringFill = samplesSincePublish = 0;
    }

    appendToRing (left, right, n);

    // Capping n before adding keeps a huge block from overflowing the sum. Two blocks of 64 reach
    // 128, so the second one publishes.
    const auto total = samplesSincePublish + std::min<std::uint64_t> (n, ringSize);
    samplesSincePublish = std::min<std::uint64_t> (total, ringSize);
    if (total < minimumNewSamples)
        return;

    publish (loadedEpoch);
}

void OutputScope::appendToRing (const float* left, const float* right, std::size_t n) noexcept
{
    if (n >= ringSize)
    {
        std::memcpy (ringLeft.data(), left + (n - ringSize), ringSize * sizeof (float));
        std::memcpy (ringRight.data(), right + (n - ringSize), ringSize * sizeof (float));
        ringWritePosition = 0;
        ringFill = ringSize;
        return;
    }

    // From position 1000, a block of 100 puts 24 samples at the end and 76 at the front, leaving
    // the position at 76.
    const auto first = std::min<std::size_t> (n, ringSize - (std::size_t) ringWritePosition);
    std::memcpy (ringLeft.data() + ringWritePosition, left, first * sizeof (float));
    std::memcpy (ringRight.data() + ringWritePosition, right, first * sizeof (float));
    std::memcpy (ringLeft.data(), left + first, (n - first) * sizeof (float));
    std::memcpy (ringRight.data(), right + first, (n - first) * sizeof (float));
    ringWritePosition = (ringWritePosition + n) % ringSize;
    ringFill = std::min<std::uint64_t> (ringSize, ringFill + n);
}

void OutputScope::publish (std::uint32_t frameEpoch) noexcept
{
    auto& slot = slots[writeSlot];
    samplesSincePublish = 0;
    slot.frame.count = ringFill;
    slot.frame.sampleRate = (double) sampleRate;

    // Adding ringSize first keeps the unsigned subtraction from wrapping. With position 76 and a
    // full ring, the copy takes 948 samples from index 76, then 76 from the front.
    const auto start = (std::size_t) ((ringWritePosition + ringSize - ringFill) % ringSize);
    const auto first = std::min<std::size_t> ((std::size_t) ringFill, ringSize - start);
    std::memcpy (slot.frame.left.data(), ringLeft.data() + start, first * sizeof (float));
    std::memcpy (slot.frame.right.data(), ringRight.data() + start, first * sizeof (float));
    std::memcpy (slot.frame.left.data() + first, ringLeft.data(), ((std::size_t) ringFill - first) * sizeof (float));
    std::memcpy (slot.frame.right.data() + first, ringRight.data(), ((std::size_t) ringFill - first) * sizeof (float));
    slot.epoch = frameEpoch;

    // The exchange hands the filled slot over and orders its writes before the
    // consumer's reads; the slot we get back is no longer the consumer's.
    const auto old = indexWord.exchange (writeSlot | freshBit, std::memory_order_acq_rel);
    // The mask strips freshBit, which is still set when the previous frame was never taken.
    writeSlot = old & 3u;
}

void OutputScope::setConsumerActive (bool active) noexcept
{
    if (consumerActive.exchange (active, std::memory_order_acq_rel) != active)
        epoch.fetch_add (1, std::memory_order_acq_rel);
}

const OutputScopeSnapshot* OutputScope::takeFrame() noexcept
{
    if ((indexWord.load (std::memory_order_acquire) & freshBit) == 0)
        return nullptr;

    const auto old = indexWord.exchange (readSlot, std::memory_order_acq_rel);
    readSlot = old & 3u;

    const auto& slot = slots[readSlot];
    if (! consumerActive.load (std::memory_order_acquire) || slot.epoch != epoch.load (std::memory_order_acquire))
        return nullptr;
    // The pointer holds until a later call swaps this slot back to the producer.
    return &slot.frame;
}
} // namespace vornith::dsp
