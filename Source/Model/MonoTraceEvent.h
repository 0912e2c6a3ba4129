#pragma once

#include <cstdint>

namespace vornith::model
{
/** What happened to the single MONO voice, or which channel message arrived. */
enum class MonoTraceKind : std::uint8_t
{
    Start = 0,                   // a note starts (voice silent or tail running), or restarts after all-sound-off
    LegatoTransfer = 1,          // the voice moves to another held note without restarting
    Release = 2,                 // nothing is held any more: the release tail begins
    TailFinished = 3,            // the release tail ran out
    ActiveClearedBySoundOff = 4, // all-sound-off on the sounding note's channel
    SustainDown = 5,
    SustainUp = 6,
    AllNotesOff = 7,
    AllSoundOff = 8,
    UnknownNoteOff = 9,          // a note-off for a key that is not down
    CounterFailSafeStop = 10     // a counter was about to overflow: voice stopped, ledger cleared
};

/** One time-stamped MONO scheduler event; the processor applies it to voice 0
    at `sampleTime`. Fields a kind does not name are 0. */
struct MonoTraceEvent
{
    std::uint64_t sampleTime = 0;
    std::uint64_t serial = 0;          // note serial of the event's key
    MonoTraceKind kind = MonoTraceKind::Start;
    float velocity = 0.0f;
    std::uint32_t value = 0;           // pedal value for kinds 5 and 6
    std::uint8_t channel = 0;
    std::uint8_t note = 0;
    std::uint8_t previousChannel = 0;  // the related earlier key
    std::uint8_t previousNote = 0;
};
} // namespace vornith::model
