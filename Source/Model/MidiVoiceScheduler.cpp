/*
 * Assigns MIDI notes to a fixed set of voice slots and follows each note until its slot is free
 * again. A note-on makes a slot keyDown; key-up makes it sustained if the channel's pedal is down,
 * otherwise releasing, and a finished tail frees it. Stealing and all-sound-off cut that path
 * short. Starts, key-ups and trace events are stamped from one sample clock that advances in
 * advanceVoices, so time must be passed up to an event before the event is applied. State changes
 * made by MIDI events and finished tails are also written to a bounded trace.
 */
#include "MidiVoiceScheduler.h"

#include "SchedulerLimits.h"
#include "SchedulerMidiIntake.h"

#include <algorithm>

namespace vornith::model
{
MidiVoiceScheduler::MidiVoiceScheduler() noexcept = default;

bool MidiVoiceScheduler::validChannelAndNote (int channel, int note) noexcept
{
    return isValidChannel (channel) && isValidNote (note);
}

//==============================================================================
void MidiVoiceScheduler::prepare (double sampleRate, int) noexcept
{
    prepareReleaseLengths (sampleRate);
    releaseResources();
}

void MidiVoiceScheduler::releaseResources() noexcept
{
    // The slots are emptied along with the clock reset, so no slot keeps a start or key-up time
    // from the old time line.
    clearSlotsAndPedals();
    resetClockAndCounters();
    voiceIdCounter = 0;
}

// Serials and voice ids can start again because the slots are emptied first, leaving no old serial
// to compare with a new one. With resetClock false the clock runs on, so later trace times still
// follow the earlier ones.
void MidiVoiceScheduler::clearAllState (bool resetClock) noexcept
{
    clearSlotsAndPedals();
    serialCounter = 0;
    voiceIdCounter = 0;

    if (resetClock)
        clock = 0;
}

void MidiVoiceScheduler::clearSlotsAndPedals() noexcept
{
    slots.fill (VoiceSlot {});
    sustainDown.fill (false);
}

//==============================================================================
// A new release length restarts the tails it governs, so a slot is never freed
// (and its voice reset) before the longest release the new settings allow.
void MidiVoiceScheduler::setRuntimeReleaseSamples (std::uint32_t samples) noexcept
{
    // The tails take the length handed back by the store call, not the raw argument. Releasing
    // slots on all channels get it, and their keyUpSample stays as it was, so restarting a tail
    // does not change which voice chooseVoice would steal first.
    const auto length = storeRuntimeReleaseSamples (samples);

    for (auto& slot : slots)
    {
        if (slot.state == SlotState::releasing)
        {
            slot.releaseStartSample = clock;
            slot.releaseRemaining = length;
        }
    }
}

void MidiVoiceScheduler::setChannelReleaseSamples (int channel, std::uint32_t samples) noexcept
{
    // An invalid channel is turned away before anything is stored. A valid one restarts the tails
    // of that channel alone.
    if (! isValidChannel (channel))
        return;

    const auto length = storeChannelReleaseSamples (channel, samples);

    for (auto& slot : slots)
    {
        if (slot.state == SlotState::releasing && slot.channel == channel)
        {
            slot.releaseStartSample = clock;
            slot.releaseRemaining = length;
        }
    }
}

//==============================================================================
void MidiVoiceScheduler::processBlock (int numSamples, juce::MidiBuffer& midi) noexcept
{
    // The first callback lets time pass, the second applies one event at the clock value reached
    // by then. Both work directly on this object's slots, so a note-off sees the tails already
    // shortened or freed by the samples before it.
    SchedulerMidiIntake::run (numSamples, midi, lateEventCount,
                              [this] (int samples) { advanceVoices (samples); },
                              [this] (const juce::MidiMessageMetadata& event) { applyMidiEvent (event); });
}

// Jumps from one tail end to the next rather than stepping sample by sample,
// so every tail is reported at exactly the sample where it ends.
void MidiVoiceScheduler::advanceVoices (int samples) noexcept
{
    // With 100 samples to pass and tails of 30 and 250 left, the first round steps 30 and frees
    // the first slot; the second steps the remaining 70 and leaves 150 on the other tail.
    while (samples > 0)
    {
        std::uint32_t step = 0;
        bool anyReleasing = false;

        for (const auto& slot : slots)
        {
            if (slot.state == SlotState::releasing)
            {
                step = anyReleasing ? std::min (step, slot.releaseRemaining) : slot.releaseRemaining;
                anyReleasing = true;
            }
        }

        // Without a tail nothing can end in the rest of the span, so the clock takes it in one
        // jump.
        if (! anyReleasing)
        {
            clock += (std::uint64_t) samples;
            return;
        }

        // The lower bound of 1 keeps the loop moving: a tail with 0 samples left would give a step
        // of 0, and samples would never run down.
        step = std::max<std::uint32_t> (std::min (step, (std::uint32_t) samples), 1u);

        for (auto& slot : slots)
            if (slot.state == SlotState::releasing)
                slot.releaseRemaining -= std::min (step, slot.releaseRemaining);

        // The clock moves before the finished tails are collected, because their trace events are
        // stamped with it and must carry the end time, not the start of the step.
        clock += step;
        finishReleaseTails();
        samples -= (int) step;
    }
}

void MidiVoiceScheduler::finishReleaseTails() noexcept
{
    for (std::size_t i = 0; i < numSlots; ++i)
    {
        if (slots[i].state == SlotState::releasing && slots[i].releaseRemaining == 0)
        {
            // Recorded before the slot is wiped, since the event copies channel, note, velocity
            // and voice id from the slot.
            recordSlotEvent (TraceKind::ReleaseFinished, i);
            slots[i] = VoiceSlot {};
        }
    }
}

void MidiVoiceScheduler::applyMidiEvent (const juce::MidiMessageMetadata& event) noexcept
{
    const auto message = SchedulerMidiIntake::decode (event);

    switch (message.type)
    {
        case SchedulerMessage::Type::noteOn:
            startVoice (chooseVoice(), message.channel, message.note, (float) message.value / 127.0f);
            break;
        case SchedulerMessage::Type::noteOff:
            handleNoteOff (message.channel, message.note);
            break;
        case SchedulerMessage::Type::sustain:
            handleSustain (message.channel, message.value);
            break;
        case SchedulerMessage::Type::allSoundOff:
            handleAllSoundOff (message.channel);
            break;
        case SchedulerMessage::Type::allNotesOff:
            handleAllNotesOff (message.channel);
            break;
        case SchedulerMessage::Type::ignored:
            break;
    }
}

//==============================================================================
void MidiVoiceScheduler::handleNoteOn (int channel, int note, std::uint8_t velocity) noexcept
{
    if (! validChannelAndNote (channel, note))
        return;

    // A velocity above the 7-bit range would push the voice past full level.
    const auto sevenBit = std::min<std::uint8_t> (velocity, 127);
    // A velocity of 200 is cut to 127 and starts the voice at 1.0; 64 gives about 0.504.
    startVoice (chooseVoice(), channel, note, (float) sevenBit / 127.0f);
}

void MidiVoiceScheduler::handleNoteOff (int channel, int note) noexcept
{
    if (! validChannelAndNote (channel, note))
        return;

    // Slots already sustained or releasing do not match, so a second note-off for a single note-on
    // ends up counted as unknown.
    const auto index = findOldestKeyDownGeneration (channel, note);

    if (index == noSlot)
    {
        countUnknownNoteOff (channel, note);
        return;
    }

    if (sustainDown[(std::size_t) channelIndex (channel)])
    {
        slots[index].state = SlotState::sustained;
        // This is when the key rose, not when the note was let go. It ranks the slot for stealing,
        // and the later pedal-up leaves it unchanged.
        slots[index].keyUpSample = clock;
        recordSlotEvent (TraceKind::KeyUpSustained, index);
        return;
    }

    releaseVoice (index);
}

void MidiVoiceScheduler::countUnknownNoteOff (int channel, int note) noexcept
{
    saturatingIncrement (unknownNoteOffCount);
    recordTrace (TraceKind::UnknownNoteOff, noSlot, clampedChannel (channel), clampedNote (note), 0.0f, 0);
}

void MidiVoiceScheduler::handleSustain (int channel, std::uint8_t value) noexcept
{
    if (! isValidChannel (channel))
        return;

    // The pedal switches between 63 (up) and 64 (down). The trace below still receives the
    // controller value itself.
    const bool down = value >= 64;
    sustainDown[(std::size_t) channelIndex (channel)] = down;
    recordTrace (down ? TraceKind::SustainDown : TraceKind::SustainUp, noSlot, channel, 0, 0.0f, value);

    // A pedal-up lets go of the sustained notes even when no pedal-down was seen.
    if (! down)
        for (std::size_t i = 0; i < numSlots; ++i)
            if (slots[i].state == SlotState::sustained && slots[i].channel == channel)
                beginReleaseTail (i);
}

void MidiVoiceScheduler::handleAllNotesOff (int channel) noexcept
{
    if (! isValidChannel (channel))
        return;

    // The pedal flag is cleared too, so note-offs that follow release at once until a new
    // pedal-down arrives.
    sustainDown[(std::size_t) channelIndex (channel)] = false;
    recordTrace (TraceKind::AllNotesOff, noSlot, channel, 0, 0.0f, 0);

    // Free slots need no test here because releaseVoice ignores them. It also ignores releasing
    // slots, so a tail already running is not restarted.
    for (std::size_t i = 0; i < numSlots; ++i)
        if (slots[i].channel == channel)
            releaseVoice (i);
}

void MidiVoiceScheduler::handleAllSoundOff (int channel) noexcept
{
    if (! isValidChannel (channel))
        return;

    sustainDown[(std::size_t) channelIndex (channel)] = false;
    recordTrace (TraceKind::AllSoundOff, noSlot, channel, 0, 0.0f, 0);

    // Unlike all-notes-off, this frees the slots without a tail, including those already
    // releasing.
    for (std::size_t i = 0; i < numSlots; ++i)
    {
        if (slots[i].state != SlotState::free && slots[i].channel == channel)
        {
            recordSlotEvent (TraceKind::SlotClearedBySoundOff, i);
            slots[i] = VoiceSlot {};
        }
    }
}

//==============================================================================
void MidiVoiceScheduler::startVoice (std::size_t index, int channel, int note, float velocity) noexcept
{
    if (index >= numSlots || ! validChannelAndNote (channel, note))
        return;

    // Counted after the checks, so a refused note uses up neither a voice id nor a serial.
    saturatingIncrement (voiceIdCounter);
    saturatingIncrement (serialCounter);

    auto& slot = slots[index];
    // A copy, not a reference: the slot is overwritten next, and the steal event still needs the
    // old note, channel and voice id.
    const auto former = slot;

    slot = VoiceSlot {};
    slot.state = SlotState::keyDown;
    slot.startSample = clock;
    slot.serial = serialCounter;
    slot.voiceId = voiceIdCounter;
    slot.velocity = velocity;
    slot.channel = (std::uint8_t) channel;
    slot.note = (std::uint8_t) note;

    // By now the slot holds the new voice, so the trace reads the new id from it, while the stolen
    // voice is passed in separately.
    if (former.state == SlotState::free)
        recordTrace (TraceKind::StartFree, index, channel, note, velocity, slot.voiceId);
    else
        recordTraceAt (clock, TraceKind::StartSteal, index, channel, note, velocity, slot.voiceId,
                       former.channel, former.note, former.voiceId);
}

void MidiVoiceScheduler::releaseVoice (std::size_t index) noexcept
{
    if (index >= numSlots)
        return;

    auto& slot = slots[index];

    // Only a key still down gets its key-up time here. A sustained slot keeps the earlier time at
    // which its key really rose, and a free or releasing slot is left untouched.
    if (slot.state == SlotState::keyDown)
        slot.keyUpSample = clock;
    else if (slot.state != SlotState::sustained)
        return;

    beginReleaseTail (index);
}

void MidiVoiceScheduler::beginReleaseTail (std::size_t index) noexcept
{
    auto& slot = slots[index];
    slot.state = SlotState::releasing;
    slot.releaseStartSample = clock;
    // The length is looked up as the tail begins, so a note held through a change of settings
    // releases with the new value.
    slot.releaseRemaining = releaseLengthForChannel (slot.channel);
    recordSlotEvent (TraceKind::Release, index);
}

// Free slot first; then the note whose key went up first, whether the pedal
// still holds it or it already releases; only then the oldest held key.
std::size_t MidiVoiceScheduler::chooseVoice() const noexcept
{
    for (std::size_t i = 0; i < numSlots; ++i)
        if (slots[i].state == SlotState::free)
            return i;

    auto best = noSlot;

    for (std::size_t i = 0; i < numSlots; ++i)
    {
        const auto& slot = slots[i];
        const bool keyUp = slot.state == SlotState::sustained || slot.state == SlotState::releasing;

        // Age counts from key-up, not from the start of the tail: a sustained note whose key rose
        // at sample 500 is taken before a releasing one whose key rose at 800. On a tie the lower
        // index wins.
        if (keyUp && (best == noSlot || slot.keyUpSample < slots[best].keyUpSample))
            best = i;
    }

    if (best != noSlot)
        return best;

    // Reached when all slots have their keys down, with best still at noSlot. Notes started on the
    // same sample are taken in index order.
    for (std::size_t i = 0; i < numSlots; ++i)
        if (slots[i].state == SlotState::keyDown
            && (best == noSlot || slots[i].startSample < slots[best].startSample))
            best = i;

    return best;
}

// Each note-on of a held key has a slot of its own; a note-off lets go of the
// oldest copy first.
std::size_t MidiVoiceScheduler::findOldestKeyDownGeneration (int channel, int note) const noexcept
{
    // Serials are compared instead of start samples because two note-ons on the same sample share
    // a start time. With copies numbered 5 and 9, the first note-off lets go of 5.
    auto best = noSlot;

    for (std::size_t i = 0; i < numSlots; ++i)
    {
        const auto& slot = slots[i];

        if (slot.state == SlotState::keyDown && slot.channel == channel && slot.note == note
            && (best == noSlot || slot.serial < slots[best].serial))
            best = i;
    }

    return best;
}

//==============================================================================
void MidiVoiceScheduler::recordSlotEvent (TraceKind kind, std::size_t index) noexcept
{
    const auto& slot = slots[index];
    recordTrace (kind, index, slot.channel, slot.note, slot.velocity, slot.voiceId);
}

void MidiVoiceScheduler::recordTrace (TraceKind kind, std::size_t voiceIndex, int channel, int note,
                                      float velocity, std::uint32_t value) noexcept
{
    recordTraceAt (clock, kind, voiceIndex, channel, note, velocity, value, 0, 0, 0);
}

void MidiVoiceScheduler::recordTraceAt (std::uint64_t sampleTime, TraceKind kind, std::size_t voiceIndex,
                                        int channel, int note, float velocity, std::uint32_t value,
                                        int previousChannel, int previousNote,
                                        std::uint32_t previousVoiceId) noexcept
{
    // Once the trace is full the new event is dropped and the recorded ones stay; the voices
    // themselves are not affected.
    if (dropIfTraceFull (traceCapacity))
        return;

    // Pedal, channel-wide and unknown note-off events pass noSlot, and are stored with voice id 0
    // and noVoiceIndex.
    const bool hasSlot = voiceIndex < numSlots;

    TraceEvent event;
    event.sampleTime = sampleTime;
    event.kind = kind;
    event.voiceId = hasSlot ? slots[voiceIndex].voiceId : 0;
    event.previousVoiceId = previousVoiceId;
    event.value = value;
    event.velocity = velocity;
    event.voiceIndex = hasSlot ? (std::uint8_t) voiceIndex : noVoiceIndex;
    event.channel = clampedChannel (channel);
    event.note = clampedNote (note);
    event.previousChannel = clampedChannel (previousChannel);
    event.previousNote = clampedNote (previousNote);

    trace[(std::size_t) traceCount++] = event;
}

//==============================================================================
int MidiVoiceScheduler::getActiveVoiceCount() const noexcept
{
    // Releasing slots count as active, since they stay occupied until their tail ends.
    return (int) std::count_if (slots.begin(), slots.end(),
                                [] (const VoiceSlot& s) { return s.state != SlotState::free; });
}

int MidiVoiceScheduler::getKeyDownVoiceCount() const noexcept
{
    return (int) std::count_if (slots.begin(), slots.end(),
                                [] (const VoiceSlot& s) { return s.state == SlotState::keyDown; });
}

int MidiVoiceScheduler::getSustainedVoiceCount() const noexcept
{
    return (int) std::count_if (slots.begin(), slots.end(),
                                [] (const VoiceSlot& s) { return s.state == SlotState::sustained; });
}

// Repeated note-ons of one key each hold a slot, so the result can exceed 1; it is also the number
// of note-offs still to be matched.
int MidiVoiceScheduler::getKeyDownGenerationCount (int channel, int note) const noexcept
{
    if (! validChannelAndNote (channel, note))
        return 0;

    return (int) std::count_if (slots.begin(), slots.end(), [channel, note] (const VoiceSlot& s)
    {
        return s.state == SlotState::keyDown && s.channel == channel && s.note == note;
    });
}

VoiceSnapshot MidiVoiceScheduler::getVoiceSnapshot (std::size_t index) const noexcept
{
    // An index past the last slot yields a default snapshot.
    return index < numSlots ? slots[index] : VoiceSnapshot {};
}

void MidiVoiceScheduler::discardReleasingVoicesForPromotion() noexcept
{
    // Slots with a key down or held by the pedal stay as they are. The tails vanish without a
    // ReleaseFinished event in the trace.
    for (auto& slot : slots)
        if (slot.state == SlotState::releasing)
            slot = VoiceSlot {};
}

// Frees one slot without a trace event or a change to the pedals. A later note-off for that note
// finds no match unless another copy is down.
void MidiVoiceScheduler::clearVoice (std::size_t index) noexcept
{
    if (index < numSlots)
        slots[index] = VoiceSlot {};
}
} // namespace vornith::model
