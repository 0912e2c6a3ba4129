/*
 * Carries on-screen notes and wheel moves from the message thread to the audio thread without
 * locks. Notes are limited to MIDI ranges and queued by push, which fills a slot before publishing
 * writeIndex. Each wheel keeps just its latest value in an atomic word, where -1 means nothing is
 * waiting.
 */
#include "Engine/UiNoteRing.h"

#include <algorithm>
#include <cmath>

namespace vornith::engine
{
bool UiNoteRing::isFull() const noexcept
{
    // Equal indices mean empty, so full is tested one slot ahead: with write at 63 and read at 0,
    // (63 + 1) % 64 is 0, and 63 events are waiting.
    const auto write = writeIndex.load (std::memory_order_relaxed);
    return (write + 1) % slotCount == readIndex.load (std::memory_order_acquire);
}

bool UiNoteRing::push (PendingUiMidiEvent event) noexcept
{
    const auto write = writeIndex.load (std::memory_order_relaxed);
    if ((write + 1) % slotCount == readIndex.load (std::memory_order_acquire))
    {
        // A lost note-off would leave a key hanging: ask for silence instead.
        if ((event.flags & 1u) == 0)
            allSoundOffRequest.store (true, std::memory_order_release);
        return false;
    }

    slots[write] = event;
    // Release order after the slot write lets drain's acquire load see the finished event.
    writeIndex.store ((write + 1) % slotCount, std::memory_order_release);
    return true;
}

void UiNoteRing::enqueueNoteOn (std::uint8_t note, float velocity) noexcept
{
    const float v = std::isfinite (velocity) ? std::clamp (velocity, 0.0f, 1.0f) : 0.0f;
    // Velocity stays at least 1, since a MIDI note-on with velocity 0 means note-off; 0.5 gives
    // 63.5, rounded to 64.
    const auto scaled = std::clamp<long> (std::lroundf (127.0f * v), 1, 127);
    push ({ std::min<std::uint8_t> (note, 127), (std::uint8_t) scaled, 1 });
}

void UiNoteRing::enqueueNoteOff (std::uint8_t note) noexcept
{
    push ({ std::min<std::uint8_t> (note, 127), 0, 0 });
}

std::int32_t UiNoteRing::pitchWheelValue (float position) noexcept
{
    const float p = std::isfinite (position) ? std::clamp (position, 0.0f, 1.0f) : 0.5f;
    // Two slopes put the centre exactly at 8192 and the top at 16383 (8191 + 8192).
    if (p <= 0.5f)
        return (std::int32_t) std::lroundf (16384.0f * p);
    return (std::int32_t) std::lroundf ((p - 0.5f) * 16382.0f) + 8192;
}

std::int32_t UiNoteRing::modWheelValue (float position) noexcept
{
    const float p = std::isfinite (position) ? std::clamp (position, 0.0f, 1.0f) : 0.0f;
    return (std::int32_t) std::lroundf (127.0f * p);
}

float UiNoteRing::setPitchWheel (float position) noexcept
{
    pitchWheelWord.store (pitchWheelValue (position), std::memory_order_release);
    return std::isfinite (position) ? std::clamp (position, 0.0f, 1.0f) : 0.5f;
}

float UiNoteRing::setModWheel (float position) noexcept
{
    modWheelWord.store (modWheelValue (position), std::memory_order_release);
    return std::isfinite (position) ? std::clamp (position, 0.0f, 1.0f) : 0.0f;
}

void UiNoteRing::discardPending() noexcept
{
    // This moves the consumer's own index, so it must not overlap drain.
    readIndex.store (writeIndex.load (std::memory_order_acquire), std::memory_order_release);
    allSoundOffRequest.store (false, std::memory_order_release);
    pitchWheelWord.store (-1, std::memory_order_release);
    modWheelWord.store (-1, std::memory_order_release);
}
} // namespace vornith::engine
