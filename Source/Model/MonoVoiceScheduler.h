#pragma once

#include "KeyRecord.h"
#include "MonoTraceEvent.h"
#include "SchedulerBookkeeping.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstddef>
#include <cstdint>

namespace vornith::model
{
/** The values of `MonoVoiceScheduler::voiceState`. */
struct MonoVoiceState
{
    static constexpr std::uint8_t silent = 0;
    static constexpr std::uint8_t sounding = 1;  // a record is active
    static constexpr std::uint8_t tail = 2;      // release tail running
};

/** Decides, in MONO mode, which note the single voice (voice 0) plays.

    A ledger counts, for every key of every channel, how often it is down and
    whether the pedal holds it. The newest note-on always sounds; when the
    sounding key is let go the voice moves, legato, to the newest key still
    held, and only when none is held does it release. Like the POLY scheduler
    it writes time-stamped events for the processor and never touches audio.
    Everything lives in fixed arrays inside the object (about 0.6 MB), so it
    never allocates and must not be placed on a thread's stack.

    Audio thread only. The owner reads `trace`, `traceCount` and `clock`
    directly after each `processBlock`. */
class MonoVoiceScheduler : public SchedulerBookkeeping
{
public:
    static constexpr std::size_t numRecords = 16 * 128;
    static constexpr std::size_t noRecord = numRecords;
    static constexpr std::size_t traceCapacity = 16384;

    MonoVoiceScheduler() noexcept;

    static std::size_t recordIndex (int channel, int note) noexcept;
    static int recordChannel (std::size_t index) noexcept { return (int) (index >> 7) + 1; }
    static int recordNote (std::size_t index) noexcept { return (int) (index & 0x7F); }

    //==============================================================================
    void prepare (double sampleRate, int maximumBlockSize) noexcept;
    void releaseResources() noexcept;
    void reset() noexcept { releaseResources(); }
    void clearLedger (bool resetClock) noexcept;

    void setRuntimeReleaseSamples (std::uint32_t samples) noexcept;
    void setChannelReleaseSamples (int channel, std::uint32_t samples) noexcept;

    /** Applies the segment's MIDI (positions relative to its start), advances
        the clock by numSamples and empties the buffer. */
    void processBlock (int numSamples, juce::MidiBuffer& midi) noexcept;
    void advanceVoice (int samples) noexcept;
    void applyMidiEvent (const juce::MidiMessageMetadata& event) noexcept;

    //==============================================================================
    void handleNoteOn (int channel, int note, std::uint8_t velocity) noexcept;
    void handleNoteOff (int channel, int note) noexcept;
    void handleSustain (int channel, std::uint8_t value) noexcept;
    void handleAllNotesOff (int channel) noexcept;
    void handleAllSoundOff (int channel) noexcept;

    void reconcileActiveAfterRemoval (std::size_t removedIndex) noexcept;
    std::size_t findNewestEligible() const noexcept;
    void startSelected (std::size_t index, MonoTraceKind kind, std::size_t previousIndex) noexcept;
    void startRelease (std::size_t index) noexcept;
    void hardStopAndClearForCounterFailSafe() noexcept;

    void recordTrace (MonoTraceKind kind, std::size_t index, std::size_t previousIndex,
                      std::uint32_t value) noexcept;

    //==============================================================================
    bool hasActiveRecord() const noexcept;
    RecordSnapshot getActiveRecordSnapshot() const noexcept;
    RecordSnapshot getRecordSnapshot (int channel, int note) const noexcept;
    int getPhysicalKeyCount() const noexcept;
    int getEligibleRecordCount() const noexcept;

    /** At a switch into MONO: a release tail learnt during the fade-out ends
        at the silent point, without an event. */
    void discardReleaseTailForPromotion() noexcept;

    //==============================================================================
    std::array<KeyRecord, numRecords> records {};
    std::array<MonoTraceEvent, traceCapacity> trace {};
    std::size_t activeRecord = noRecord;
    std::int32_t tailChannel = 0;
    std::uint32_t tailRemaining = 0;
    std::uint8_t voiceState = MonoVoiceState::silent;

private:
    bool activeIsHeld() const noexcept;
    void reconcileIfActiveLetGo() noexcept;
    RecordSnapshot snapshotOf (std::size_t index) const noexcept;
    MonoTraceEvent makeEvent (MonoTraceKind kind, std::size_t index, std::size_t previousIndex,
                              std::uint32_t value) const noexcept;
    void appendEvent (const MonoTraceEvent& event) noexcept;
    void clearRecordsAndPedals() noexcept;
};
} // namespace vornith::model
