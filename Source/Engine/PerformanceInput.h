#pragma once

#include "Engine/RuntimeParameterReader.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>

namespace vornith::engine
{
/** What the player's hands say through the block's MIDI: pitch bend, mod
    wheel, channel and poly pressure. The audio thread applies the messages
    and reads the state; the wheel positions it publishes are read from any
    thread, and a state load may set the mod wheel's from the message thread. */
class PerformanceInput
{
public:
    /** Reads the bend ranges from "pitchbend.range.up" and "pitchbend.range.down". */
    explicit PerformanceInput (const RuntimeParameterReader::CellLookup& cells);

    /** Audio thread: one pressure, bend or mod-wheel message of the block. */
    void applyPerformanceMessage (const juce::MidiMessageMetadata& event) noexcept;
    /** A new block has not seen a bend yet; any source of bends marks it. */
    void forgetPitchBendSeen() noexcept { pitchBendSeen = false; }
    void notePitchBendSeen() noexcept { pitchBendSeen = true; }
    /** Runtime reset: no pressure, no bend, the wheel at 0..1 `wheel`. */
    void reset (float wheel) noexcept;
    /** Release: no pressure or bend; the wheel position is kept for the
        next preparation to restore. */
    void release() noexcept;

    /** Pressure 0..127 for a note 0..127 (or any other) on channel index 0..15:
        the note's own once the channel sent poly pressure, else the channel's. */
    int pressureValue (std::size_t channelIndex, int note) const noexcept
    {
        return (note >= 0 && note < 128 && polyPressureSeen[channelIndex]) ? polyPressure[channelIndex][(size_t) note]
                                                                           : channelPressure[channelIndex];
    }

    // Any thread.
    float getPitchWheelPosition() const noexcept { return pitchWheelPosition.load (std::memory_order_relaxed); }
    float getPerformanceModWheel() const noexcept { return performanceModWheel.load (std::memory_order_relaxed); }
    void setPitchWheelPosition (float position) noexcept { pitchWheelPosition.store (position, std::memory_order_relaxed); }
    void setPerformanceModWheel (float position) noexcept { performanceModWheel.store (position, std::memory_order_relaxed); }

    // Audio thread, and read-only views for tests and tools.
    float getModWheel() const noexcept { return modWheel; }
    float getPitchBend() const noexcept { return pitchBend; }
    float getPitchBendSemitones() const noexcept { return pitchBendSemitones; }
    bool wasPitchBendSeen() const noexcept { return pitchBendSeen; }
    std::uint8_t getChannelPressure (int channel) const noexcept { return channelPressure[(std::size_t) ((channel - 1) & 15)]; }

private:
    RuntimeParameterReader::Cell pitchBendUpCell = nullptr;
    RuntimeParameterReader::Cell pitchBendDownCell = nullptr;
    std::atomic<float> pitchWheelPosition { 0.5f };
    std::atomic<float> performanceModWheel { 0.0f };
    float modWheel = 0.0f;
    float pitchBend = 0.0f;
    float pitchBendSemitones = 0.0f;
    bool pitchBendSeen = false;
    std::array<std::uint8_t, 16> channelPressure {};
    std::array<bool, 16> polyPressureSeen {};
    std::array<std::array<std::uint8_t, 128>, 16> polyPressure {};
};
} // namespace vornith::engine
