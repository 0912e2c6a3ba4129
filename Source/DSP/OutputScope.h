#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace vornith::dsp
{
/** One frame of the output scope: the most recent output samples, oldest first. */
struct OutputScopeSnapshot
{
    static constexpr std::size_t capacity = 1024;

    std::array<float, capacity> left {};
    std::array<float, capacity> right {};
    std::uint64_t count = 0;
    double sampleRate = 48000.0;
};

/** Hands the latest stereo output from the audio thread to the editor's scope.

    A triple buffer: the producer fills the slot it owns and swaps it into one
    shared index word; the consumer swaps its own slot out of that word. The
    three slot numbers are always a permutation of 0, 1, 2, so neither side ever
    reads a slot the other writes, and neither ever waits. The epoch, advanced
    by a new preparation and whenever the consumer switches on or off, empties
    the producer's ring and makes frames of an older epoch worthless. */
class OutputScope
{
public:
    static constexpr std::size_t ringSize = OutputScopeSnapshot::capacity;
    static constexpr std::uint32_t freshBit = 4;
    static constexpr std::uint64_t minimumNewSamples = 128;

    struct Slot
    {
        OutputScopeSnapshot frame;
        std::uint32_t epoch = 0;
    };

    //==============================================================================
    // Producer (audio thread).
    void push (const float* left, const float* right, std::size_t n) noexcept;

    // Preparation (the audio thread is stopped).
    void setSampleRate (float rate) noexcept { sampleRate = rate; }
    void advanceEpoch() noexcept { epoch.fetch_add (1, std::memory_order_acq_rel); }

    //==============================================================================
    // Consumer (message thread).
    /** Switches the consumer on or off; a change starts a new epoch. */
    void setConsumerActive (bool active) noexcept;
    bool isConsumerActive() const noexcept { return consumerActive.load (std::memory_order_acquire); }

    /** Takes the newest unseen frame; null when there is none or it is stale. */
    const OutputScopeSnapshot* takeFrame() noexcept;

    //==============================================================================
    std::uint32_t currentEpoch() const noexcept { return epoch.load (std::memory_order_acquire); }

private:
    friend struct OutputScopeInspector;

    void appendToRing (const float* left, const float* right, std::size_t n) noexcept;
    void publish (std::uint32_t frameEpoch) noexcept;

    std::array<Slot, 3> slots {};
    std::array<float, ringSize> ringLeft {}, ringRight {};
    std::atomic<std::uint32_t> indexWord { 1 };
    std::atomic<std::uint32_t> epoch { 0 };
    float sampleRate = 48000.0f;
    std::atomic<bool> consumerActive { false };

    // Producer only.
    std::uint32_t writeSlot = 0;
    std::uint32_t producerEpoch = 0;
    std::uint64_t ringWritePosition = 0;
    std::uint64_t ringFill = 0;
    std::uint64_t samplesSincePublish = 0;

    // Consumer only.
    std::uint32_t readSlot = 2;
};
} // namespace vornith::dsp
