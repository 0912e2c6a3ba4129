#pragma once

#include "SchedulerBookkeeping.h"
#include "TraceEvent.h"
#include "VoiceSlot.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstddef>
#include <cstdint>

namespace vornith::model
{
/** Decides, in POLY mode, which of the eight voices plays which note.

    It reads the MIDI of one audio segment, keeps one record per voice slot and
    writes a time-stamped list of events that the processor applies to the
    voices at their exact samples; it never touches audio itself. Everything
    lives in fixed arrays inside the object (the trace alone is about 2.6 MB),
    so it never allocates, and it must never be placed on a thread's stack.

    Audio thread only. The owner reads `trace`, `traceCount` and `clock`
    directly after each `processBlock`. */
class MidiVoiceScheduler : public SchedulerBookkeeping
{
public:
    static constexpr std::size_t numSlots = 8;
    static constexpr std::size_t traceCapacity = 65536;
    static constexpr std::size_t noSlot = SIZE_MAX;

    MidiVoiceScheduler() noexcept;

    static bool validChannelAndNote (int channel, int note) noexcept;
    static int channelIndex (int channel) noexcept { return channel - 1; }

    //==============================================================================
    void prepare (double sampleRate, int maximumBlockSize) noexcept;
    void releaseResources() noexcept;
    void reset() noexcept { releaseResources(); }
    void clearAllState (bool resetClock) noexcept;

    void setRuntimeReleaseSamples (std::uint32_t samples) noexcept;
    void setChannelReleaseSamples (int channel, std::uint32_t samples) noexcept;

    /** Applies the segment's MIDI (positions relative to its start), advances
        the clock by numSamples and empties the buffer. */
    void processBlock (int numSamples, juce::MidiBuffer& midi) noexcept;

    //==============================================================================
    void handleNoteOn (int channel, int note, std::uint8_t velocity) noexcept;
    void handleNoteOff (int channel, int note) noexcept;
    void handleSustain (int channel, std::uint8_t value) noexcept;
    void handleAllNotesOff (int channel) noexcept;
    void handleAllSoundOff (int channel) noexcept;

    void startVoice (std::size_t index, int channel, int note, float velocity) noexcept;
    void releaseVoice (std::size_t index) noexcept;
    std::size_t chooseVoice() const noexcept;
    std::size_t findOldestKeyDownGeneration (int channel, int note) const noexcept;
    void countUnknownNoteOff (int channel, int note) noexcept;

    void recordTrace (TraceKind kind, std::size_t voiceIndex, int channel, int note,
                      float velocity, std::uint32_t value) noexcept;
    void recordTraceAt (std::uint64_t sampleTime, TraceKind kind, std::size_t voiceIndex,
                        int channel, int note, float velocity, std::uint32_t value,
                        int previousChannel, int previousNote, std::uint32_t previousVoiceId) noexcept;

    //==============================================================================
    int getActiveVoiceCount() const noexcept;
    int getKeyDownVoiceCount() const noexcept;
    int getSustainedVoiceCount() const noexcept;
    int getKeyDownGenerationCount (int channel, int note) const noexcept;
    VoiceSnapshot getVoiceSnapshot (std::size_t index) const noexcept;

    /** At a switch into POLY: release tails learnt during the fade-out end at
        the silent point, without events. */
    void discardReleasingVoicesForPromotion() noexcept;
    void clearVoice (std::size_t index) noexcept;

    //==============================================================================
    std::array<VoiceSlot, numSlots> slots {};
    std::array<TraceEvent, traceCapacity> trace {};
    std::uint32_t voiceIdCounter = 0;

private:
    void advanceVoices (int samples) noexcept;
    void applyMidiEvent (const juce::MidiMessageMetadata& event) noexcept;

    void beginReleaseTail (std::size_t index) noexcept;
    void finishReleaseTails() noexcept;
    void recordSlotEvent (TraceKind kind, std::size_t index) noexcept;
    void clearSlotsAndPedals() noexcept;
};
} // namespace vornith::model
