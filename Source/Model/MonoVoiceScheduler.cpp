/*
 * Turns the MIDI of a segment into time-stamped events for one voice. The intake drives two
 * callbacks from processBlock: one moves the clock and runs down a release tail, the other decodes
 * a message and calls its handler. Handlers change the key ledger and, once the sounding key is no
 * longer held, pick the newest held key or begin the tail. While the voice sounds, activeRecord
 * names its key; during a tail or silence it is noRecord. Events take their time from the clock,
 * so it must reach a message's position before the message is applied.
 */
#include "MonoVoiceScheduler.h"

#include "SchedulerLimits.h"
#include "SchedulerMidiIntake.h"

#include <algorithm>
#include <limits>

namespace vornith::model
{
MonoVoiceScheduler::MonoVoiceScheduler() noexcept = default;

// Maps a key to its place in a flat table of 128 notes per channel: channel 2, note 60 gives 128 +
// 60 = 188, which recordChannel and recordNote turn back into 2 and 60. Out-of-range input gives
// noRecord, which equals numRecords, so a test for index < numRecords rejects it too.
std::size_t MonoVoiceScheduler::recordIndex (int channel, int note) noexcept
{
    if (! isValidChannel (channel) || ! isValidNote (note))
        return noRecord;

    return (std::size_t) (channel - 1) * 128 + (std::size_t) note;
}

//==============================================================================
void MonoVoiceScheduler::prepare (double sampleRate, int) noexcept
{
    prepareReleaseLengths (sampleRate);
    releaseResources();
}

void MonoVoiceScheduler::releaseResources() noexcept
{
    clearRecordsAndPedals();
    activeRecord = noRecord;
    tailRemaining = 0;
    voiceState = MonoVoiceState::silent;
    tailChannel = 0;
    resetClockAndCounters();
}

// Keeps the trace, the release lengths and the late and unknown note-off counts. Restarting the
// serials at zero works only because the records are wiped with them: an old record with a high
// serial would otherwise beat newer notes in findNewestEligible.
void MonoVoiceScheduler::clearLedger (bool resetClock) noexcept
{
    clearRecordsAndPedals();
    activeRecord = noRecord;
    serialCounter = 0;
    tailRemaining = 0;
    voiceState = MonoVoiceState::silent;

    if (resetClock)
        clock = 0;
}

void MonoVoiceScheduler::clearRecordsAndPedals() noexcept
{
    records.fill (KeyRecord {});
    sustainDown.fill (false);
}

//==============================================================================
// A new release length restarts a running tail, so the voice is never reset
// before the longest release the new settings allow.
void MonoVoiceScheduler::setRuntimeReleaseSamples (std::uint32_t samples) noexcept
{
    const auto length = storeRuntimeReleaseSamples (samples);

    if (voiceState == MonoVoiceState::tail)
        tailRemaining = length;
}

void MonoVoiceScheduler::setChannelReleaseSamples (int channel, std::uint32_t samples) noexcept
{
    if (! isValidChannel (channel))
        return;

    const auto length = storeChannelReleaseSamples (channel, samples);

    if (voiceState == MonoVoiceState::tail && tailChannel == channel)
        tailRemaining = length;
}

//==============================================================================
void MonoVoiceScheduler::processBlock (int numSamples, juce::MidiBuffer& midi) noexcept
{
    SchedulerMidiIntake::run (numSamples, midi, lateEventCount,
                              [this] (int samples) { advanceVoice (samples); },
                              [this] (const juce::MidiMessageMetadata& event) { applyMidiEvent (event); });
}

// The end of a tail is reported at exactly the sample where it runs out, even
// in the middle of a stretch.
void MonoVoiceScheduler::advanceVoice (int samples) noexcept
{
    if (samples <= 0)
        return;

    const auto stretch = (std::uint32_t) samples;

    if (voiceState != MonoVoiceState::tail)
    {
        clock += stretch;
        return;
    }

    // A tail of 100 samples in a stretch of 256 moves the clock by 100, records TailFinished
    // there, then moves it by the other 156. A tail of exactly 256 also ends within this stretch,
    // with nothing left to add.
    const auto toTailEnd = std::min (stretch, tailRemaining);
    const bool tailEnds = tailRemaining <= stretch;
    tailRemaining -= toTailEnd;
    clock += toTailEnd;

    if (tailEnds)
    {
        recordTrace (MonoTraceKind::TailFinished, noRecord, noRecord, 0);
        voiceState = MonoVoiceState::silent;
        tailChannel = 0;
    }

    clock += stretch - toTailEnd;
}

void MonoVoiceScheduler::applyMidiEvent (const juce::MidiMessageMetadata& event) noexcept
{
    const auto message = SchedulerMidiIntake::decode (event);

    switch (message.type)
    {
        case SchedulerMessage::Type::noteOn:      handleNoteOn (message.channel, message.note, message.value); break;
        case SchedulerMessage::Type::noteOff:     handleNoteOff (message.channel, message.note); break;
        case SchedulerMessage::Type::sustain:     handleSustain (message.channel, message.value); break;
        case SchedulerMessage::Type::allSoundOff: handleAllSoundOff (message.channel); break;
        case SchedulerMessage::Type::allNotesOff: handleAllNotesOff (message.channel); break;
        case SchedulerMessage::Type::ignored:     break;
    }
}

//==============================================================================
void MonoVoiceScheduler::handleNoteOn (int channel, int note, std::uint8_t velocity) noexcept
{
    const auto index = recordIndex (channel, note);

    if (index == noRecord)
        return;

    auto& record = records[index];

    // Rather than wrap a count or a serial, stop the voice and start afresh;
    // the note that met the limit is dropped.
    if (record.keyDownCount == std::numeric_limits<std::uint32_t>::max()
        || serialCounter == std::numeric_limits<std::uint64_t>::max())
    {
        hardStopAndClearForCounterFailSafe();
        return;
    }

    // Both values must be read before activeRecord is overwritten; afterwards the new key itself
    // would look like the held one, and a first note would count as a legato move. Striking the
    // sounding key again is also a LegatoTransfer, with that same key as the previous one.
    const auto kind = activeIsHeld() ? MonoTraceKind::LegatoTransfer : MonoTraceKind::Start;
    const auto previous = activeRecord;

    // A velocity above the 7-bit range would push the voice past full level.
    const auto sevenBit = std::min<std::uint8_t> (velocity, 127);

    ++record.keyDownCount;
    record.sustained = false;
    record.velocity = (float) sevenBit / 127.0f;
    ++serialCounter;
    record.serial = serialCounter;

    activeRecord = index;
    startSelected (index, kind, previous);
}

void MonoVoiceScheduler::handleNoteOff (int channel, int note) noexcept
{
    const auto index = recordIndex (channel, note);

    if (index == noRecord)
        return;

    auto& record = records[index];

    // A key that only the pedal holds has a count of zero too, so a second note-off for it is
    // reported as unknown and leaves it sustained.
    if (record.keyDownCount == 0)
    {
        saturatingIncrement (unknownNoteOffCount);
        recordTrace (MonoTraceKind::UnknownNoteOff, index, activeRecord, 0);
        return;
    }

    // Two note-ons for the same key need two note-offs: the count goes 2, 1, 0, and only the last
    // step lets go of the key or hands it to the pedal.
    if (--record.keyDownCount > 0)
        return;

    record.sustained = sustainDown[(std::size_t) (channel - 1)];

    // Letting go of a key that is not sounding changes nothing else.
    if (! record.sustained && index == activeRecord)
        reconcileActiveAfterRemoval (index);
}

void MonoVoiceScheduler::handleSustain (int channel, std::uint8_t value) noexcept
{
    if (! isValidChannel (channel))
        return;

    const bool down = value >= 64;
    sustainDown[(std::size_t) (channel - 1)] = down;
    recordTrace (down ? MonoTraceKind::SustainDown : MonoTraceKind::SustainUp, noRecord, activeRecord, value);

    if (down)
        return;

    const auto first = recordIndex (channel, 0);

    // The channel's 128 records lie in one run, for channel 2 from 128 to 255. The whole run is
    // finished before the voice is reconciled; otherwise it could move to a key that is about to
    // be let go as well.
    for (std::size_t i = first; i < first + 128; ++i)
        if (records[i].keyDownCount == 0)
            records[i].sustained = false;

    reconcileIfActiveLetGo();
}

void MonoVoiceScheduler::handleAllNotesOff (int channel) noexcept
{
    if (! isValidChannel (channel))
        return;

    // Recorded before the ledger changes, so the event names the key that was sounding when the
    // message came, and a transfer or release it causes follows it in the trace.
    recordTrace (MonoTraceKind::AllNotesOff, noRecord, activeRecord, 0);

    // With the pedal down, held keys become sustained ones; the pedal stays.
    const bool pedalDown = sustainDown[(std::size_t) (channel - 1)];
    const auto first = recordIndex (channel, 0);

    for (std::size_t i = first; i < first + 128; ++i)
    {
        auto& record = records[i];

        if (pedalDown)
        {
            if (record.keyDownCount > 0)
            {
                record.keyDownCount = 0;
                record.sustained = true;
            }
        }
        else
        {
            record.keyDownCount = 0;
            record.sustained = false;
        }
    }

    reconcileIfActiveLetGo();
}

void MonoVoiceScheduler::handleAllSoundOff (int channel) noexcept
{
    if (! isValidChannel (channel))
        return;

    recordTrace (MonoTraceKind::AllSoundOff, noRecord, activeRecord, 0);

    const bool activeOnChannel = activeRecord < numRecords && recordChannel (activeRecord) == channel;
    const auto cleared = activeRecord;
    // Built before the records are wiped, because makeEvent reads the serial and velocity from the
    // ledger. It is appended only if the sounding key was on this channel.
    const auto clearedEvent = makeEvent (MonoTraceKind::ActiveClearedBySoundOff, cleared, cleared, 0);

    sustainDown[(std::size_t) (channel - 1)] = false;
    const auto first = recordIndex (channel, 0);
    std::fill (records.begin() + (std::ptrdiff_t) first, records.begin() + (std::ptrdiff_t) (first + 128), KeyRecord {});

    if (! activeOnChannel)
        return;

    // Hard stop without a tail; a key still held on another channel restarts.
    appendEvent (clearedEvent);
    activeRecord = noRecord;
    voiceState = MonoVoiceState::silent;
    tailRemaining = 0;

    if (const auto newest = findNewestEligible(); newest != noRecord)
    {
        activeRecord = newest;
        startSelected (newest, MonoTraceKind::Start, cleared);
    }
}

//==============================================================================
void MonoVoiceScheduler::reconcileIfActiveLetGo() noexcept
{
    if (activeRecord < numRecords && ! records[activeRecord].isHeld())
        reconcileActiveAfterRemoval (activeRecord);
}

// The sounding key was let go: move legato back to the newest key still held,
// or release when none is.
void MonoVoiceScheduler::reconcileActiveAfterRemoval (std::size_t removedIndex) noexcept
{
    // With three keys held under serials 1, 2 and 3, letting go of 3 moves the voice to 2. If 2
    // had already gone, it would move to 1.
    if (const auto newest = findNewestEligible(); newest != noRecord)
    {
        activeRecord = newest;
        startSelected (newest, MonoTraceKind::LegatoTransfer, removedIndex);
        return;
    }

    // Cleared so that a note-on during the tail is recorded as a Start rather than a legato move.
    activeRecord = noRecord;

    if (voiceState != MonoVoiceState::silent)
        startRelease (removedIndex);
}

// Scans the whole ledger, so the cost is 2048 records however few keys are down. Note-ons take
// distinct serials, so two held records cannot tie.
std::size_t MonoVoiceScheduler::findNewestEligible() const noexcept
{
    auto best = noRecord;

    for (std::size_t i = 0; i < numRecords; ++i)
        if (records[i].isHeld() && (best == noRecord || records[i].serial > records[best].serial))
            best = i;

    return best;
}

// Callers set activeRecord themselves before this call. Zeroing the tail cuts short one in
// progress without a TailFinished event; the Start that follows marks the change instead.
void MonoVoiceScheduler::startSelected (std::size_t index, MonoTraceKind kind, std::size_t previousIndex) noexcept
{
    if (index >= numRecords)
        return;

    voiceState = MonoVoiceState::sounding;
    tailRemaining = 0;
    recordTrace (kind, index, previousIndex, 0);
}

// The record keeps its serial and velocity after the key is let go, so the Release event can still
// name the note it ends. The tail takes the length of that key's channel.
void MonoVoiceScheduler::startRelease (std::size_t index) noexcept
{
    const bool known = index < numRecords;
    voiceState = MonoVoiceState::tail;
    tailChannel = known ? recordChannel (index) : 0;
    tailRemaining = known ? releaseLengthForChannel (tailChannel) : runtimeReleaseSamples;
    recordTrace (MonoTraceKind::Release, index, index, 0);
}

void MonoVoiceScheduler::hardStopAndClearForCounterFailSafe() noexcept
{
    // Must come first: the event takes its key, serial and velocity from the records that the next
    // step wipes.
    recordTrace (MonoTraceKind::CounterFailSafeStop, activeRecord, activeRecord, 0);
    clearRecordsAndPedals();
    activeRecord = noRecord;
    serialCounter = 0;
    tailRemaining = 0;
    voiceState = MonoVoiceState::silent;
}

//==============================================================================
MonoTraceEvent MonoVoiceScheduler::makeEvent (MonoTraceKind kind, std::size_t index,
                                              std::size_t previousIndex, std::uint32_t value) const noexcept
{
    MonoTraceEvent event;
    event.sampleTime = clock;
    event.kind = kind;
    event.value = value;

    if (index < numRecords)
    {
        event.serial = records[index].serial;
        event.velocity = records[index].velocity;
        event.channel = (std::uint8_t) recordChannel (index);
        event.note = (std::uint8_t) recordNote (index);
    }

    if (previousIndex < numRecords)
    {
        event.previousChannel = (std::uint8_t) recordChannel (previousIndex);
        event.previousNote = (std::uint8_t) recordNote (previousIndex);
    }

    return event;
}

void MonoVoiceScheduler::appendEvent (const MonoTraceEvent& event) noexcept
{
    if (dropIfTraceFull (traceCapacity))
        return;

    trace[(std::size_t) traceCount++] = event;
}

void MonoVoiceScheduler::recordTrace (MonoTraceKind kind, std::size_t index, std::size_t previousIndex,
                                      std::uint32_t value) noexcept
{
    appendEvent (makeEvent (kind, index, previousIndex, value));
}

//==============================================================================
bool MonoVoiceScheduler::activeIsHeld() const noexcept
{
    return activeRecord < numRecords && records[activeRecord].isHeld();
}

RecordSnapshot MonoVoiceScheduler::snapshotOf (std::size_t index) const noexcept
{
    const auto& record = records[index];
    RecordSnapshot snapshot;
    snapshot.keyDownCount = record.keyDownCount;
    snapshot.serial = record.serial;
    snapshot.velocity = record.velocity;
    snapshot.channel = (std::uint8_t) recordChannel (index);
    snapshot.note = (std::uint8_t) recordNote (index);
    snapshot.sustained = record.sustained;
    return snapshot;
}

bool MonoVoiceScheduler::hasActiveRecord() const noexcept
{
    return activeIsHeld();
}

RecordSnapshot MonoVoiceScheduler::getActiveRecordSnapshot() const noexcept
{
    return activeIsHeld() ? snapshotOf (activeRecord) : RecordSnapshot {};
}

RecordSnapshot MonoVoiceScheduler::getRecordSnapshot (int channel, int note) const noexcept
{
    const auto index = recordIndex (channel, note);
    return index == noRecord ? RecordSnapshot {} : snapshotOf (index);
}

// Counts keys, not presses: a key struck twice without a note-off adds one, and a key held only by
// the pedal adds none.
int MonoVoiceScheduler::getPhysicalKeyCount() const noexcept
{
    return (int) std::count_if (records.begin(), records.end(),
                                [] (const KeyRecord& r) { return r.keyDownCount > 0; });
}

int MonoVoiceScheduler::getEligibleRecordCount() const noexcept
{
    return (int) std::count_if (records.begin(), records.end(),
                                [] (const KeyRecord& r) { return r.isHeld(); });
}

// A sounding voice is left alone. The ledger needs no change, since no record is active during a
// tail.
void MonoVoiceScheduler::discardReleaseTailForPromotion() noexcept
{
    if (voiceState != MonoVoiceState::tail)
        return;

    voiceState = MonoVoiceState::silent;
    tailRemaining = 0;
}
} // namespace vornith::model
