/*
 * Turns pressure, bend and mod-wheel messages into state for the audio thread, and mirrors the two
 * wheel positions into atomics for other threads. Reset sets everything to rest with a given
 * wheel; release does the same but leaves the mod wheel alone.
 */
#include "Engine/PerformanceInput.h"

#include <cmath>

namespace vornith::engine
{
namespace
{
// The 14-bit centre 8192 has 8192 steps below it and 8191 above, so each side has its own divisor:
// 0 gives -1 and 16383 gives exactly 1.
float normalisedBend (int value) noexcept
{
    return value < 8192 ? (float) (value - 8192) / 8192.0f : (float) (value - 8192) / 8191.0f;
}
} // namespace

PerformanceInput::PerformanceInput (const RuntimeParameterReader::CellLookup& cells)
    : pitchBendUpCell (cells ("pitchbend.range.up")),
      pitchBendDownCell (cells ("pitchbend.range.down"))
{
}

void PerformanceInput::applyPerformanceMessage (const juce::MidiMessageMetadata& event) noexcept
{
    const auto* data = event.data;
    const int status = data[0] & 0xF0;
    const auto channel = (size_t) (data[0] & 0x0F);

    // Handled before the size check because a channel pressure message has only two bytes.
    if (status == 0xD0)
    {
        channelPressure[channel] = (std::uint8_t) (data[1] & 0x7F);
        return;
    }
    if (event.numBytes < 3)
        return;

    if (status == 0xE0)
    {
        // The low seven bits come first: bytes 0 and 64 give 64 << 7 = 8192, the centre.
        const int value = ((data[2] & 0x7F) << 7) | (data[1] & 0x7F);
        pitchBend = normalisedBend (value);
        // The range is read only when a bend arrives, so a changed range takes hold at the next
        // bend message.
        const auto* rangeCell = pitchBend >= 0.0f ? pitchBendUpCell : pitchBendDownCell;
        float range = rangeCell != nullptr ? rangeCell->load (std::memory_order_relaxed) : 2.0f;
        if (! std::isfinite (range))
            range = 2.0f;
        // A bend of -0.5 with a down range of 12 gives -6 semitones.
        pitchBendSemitones = juce::jlimit (0.0f, 24.0f, range) * pitchBend;
        pitchWheelPosition.store (0.5f * pitchBend + 0.5f, std::memory_order_relaxed);
    }
    else if (status == 0xB0 && (data[1] & 0x7F) == 1)
    {
        modWheel = (float) (data[2] & 0x7F) / 127.0f;
        performanceModWheel.store (modWheel, std::memory_order_relaxed);
    }
    else if (status == 0xA0)
    {
        polyPressureSeen[channel] = true;
        polyPressure[channel][(size_t) (data[1] & 0x7F)] = (std::uint8_t) (data[2] & 0x7F);
    }
}

void PerformanceInput::reset (float wheel) noexcept
{
    channelPressure.fill (0);
    polyPressureSeen.fill (false);
    for (auto& row : polyPressure)
        row.fill (0);
    modWheel = wheel;
    pitchBend = pitchBendSemitones = 0.0f;
    pitchBendSeen = false;
    pitchWheelPosition.store (0.5f, std::memory_order_relaxed);
    performanceModWheel.store (wheel, std::memory_order_relaxed);
}

void PerformanceInput::release() noexcept
{
    pitchBendSeen = false;
    channelPressure.fill (0);
    // Poly pressure counts again only once the channel sends it anew.
    polyPressureSeen.fill (false);
    pitchBend = pitchBendSemitones = 0.0f;
    pitchWheelPosition.store (0.5f, std::memory_order_relaxed);
}
} // namespace vornith::engine
