#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace vornith::engine
{
/** One note the editor's keyboard left for the audio thread. */
struct PendingUiMidiEvent
{
    std::uint8_t note = 0;
    std::uint8_t velocity = 0; // 1..127 for a note-on, 0 for a note-off
    std::uint8_t flags = 0;    // bit 0: note-on
};

/** The editor's on-screen notes and wheels on their way to the audio thread.

    Notes travel through a single-producer, single-consumer ring of 64 slots
    with one slot always free; each index is written by one side only and
    published with release order after the slot it covers. A note-off that
    finds the ring full becomes an All Sound Off request, so no key can hang.
    The wheels are single words exchanged by the audio thread, so each value is
    taken exactly once and a newer one simply waits for the next block. */
class UiNoteRing
{
public:
    static constexpr std::uint32_t slotCount = 64;

    //==============================================================================
    // Message thread.
    bool push (PendingUiMidiEvent event) noexcept;
    void enqueueNoteOn (std::uint8_t note, float velocity) noexcept;
    void enqueueNoteOff (std::uint8_t note) noexcept;
    /** Stores the 14-bit bend for a wheel position 0..1; returns the position kept. */
    float setPitchWheel (float position) noexcept;
    /** Stores the 7-bit controller value for a wheel position 0..1; returns the position kept. */
    float setModWheel (float position) noexcept;

    static std::int32_t pitchWheelValue (float position) noexcept;
    static std::int32_t modWheelValue (float position) noexcept;

    //==============================================================================
    // Audio thread.
    /** Calls `take` with each waiting event in order, then frees their slots. */
    template <typename Consumer>
    void drain (Consumer&& take) noexcept
    {
        auto read = readIndex.load (std::memory_order_relaxed);
        const auto write = writeIndex.load (std::memory_order_acquire);
        while (read != write)
        {
            take (slots[read]);
            read = (read + 1) % slotCount;
        }
        readIndex.store (read, std::memory_order_release);
    }

    /** Forgets every waiting note and request (a runtime reset). */
    void discardPending() noexcept;

    bool takeAllSoundOffRequest() noexcept { return allSoundOffRequest.exchange (false, std::memory_order_acq_rel); }
    std::int32_t takePitchWheel() noexcept { return pitchWheelWord.exchange (-1, std::memory_order_acq_rel); }
    std::int32_t takeModWheel() noexcept { return modWheelWord.exchange (-1, std::memory_order_acq_rel); }

    bool isFull() const noexcept;
    bool allSoundOffRequested() const noexcept { return allSoundOffRequest.load (std::memory_order_acquire); }
    std::int32_t pendingPitchWheel() const noexcept { return pitchWheelWord.load (std::memory_order_acquire); }
    std::int32_t pendingModWheel() const noexcept { return modWheelWord.load (std::memory_order_acquire); }

private:
    std::array<PendingUiMidiEvent, slotCount> slots {};
    std::atomic<std::uint32_t> readIndex { 0 };
    std::atomic<std::uint32_t> writeIndex { 0 };
    std::atomic<bool> allSoundOffRequest { false };
    std::atomic<std::int32_t> pitchWheelWord { -1 };
    std::atomic<std::int32_t> modWheelWord { -1 };
};
} // namespace vornith::engine
