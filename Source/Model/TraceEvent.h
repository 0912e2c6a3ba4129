#pragma once

#include <cstdint>

namespace vornith::model
{
/** What happened to a POLY voice slot, or which channel message arrived. */
enum class TraceKind : std::uint8_t
{
    StartFree = 0,             // a note-on took a free slot
    StartSteal = 1,            // a note-on took a busy slot
    KeyUpSustained = 2,        // key up while the channel's pedal is down
    Release = 3,               // the slot's release tail began
    ReleaseFinished = 4,       // the tail ran out; the slot is free again
    SustainDown = 5,
    SustainUp = 6,
    AllNotesOff = 7,
    AllSoundOff = 8,
    SlotClearedBySoundOff = 9, // a slot freed at once by all-sound-off
    UnknownNoteOff = 10        // a note-off found no key-down slot
};

/** One time-stamped POLY scheduler event. The processor renders the voices up
    to `sampleTime` and then applies the event to voice `voiceIndex`. */
struct TraceEvent
{
    std::uint64_t sampleTime = 0;     // scheduler clock when it happened
    TraceKind kind = TraceKind::StartFree;
    std::uint32_t voiceId = 0;        // the slot's note id, 0 without a slot
    std::uint32_t previousVoiceId = 0;
    std::uint32_t value = 0;          // note id again, or the pedal value
    float velocity = 0.0f;
    std::uint8_t voiceIndex = 255;    // 255: the event concerns no slot
    std::uint8_t channel = 0;         // 0..16
    std::uint8_t note = 0;            // 0..127
    std::uint8_t previousChannel = 0;
    std::uint8_t previousNote = 0;
};

inline constexpr std::uint8_t noVoiceIndex = 255;
} // namespace vornith::model
