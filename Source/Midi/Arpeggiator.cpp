/*
 * Rewrites MIDI one block at a time, either letting it through or replacing held keys with timed
 * steps. process empties output, settles changes of clock, bypass and settings, then alternates
 * render and handleEvent so that steps follow the keys held at that moment. Messages sent on go
 * through emitBytes into output, which finish swaps with the caller's buffer. prepare has to run
 * before the first block because it reserves output's storage.
 */
#include "Midi/Arpeggiator.h"

#include "Midi/AppendOrderedEvent.h"

#include <cmath>

namespace vornith::midi
{
Arpeggiator::Arpeggiator() noexcept = default;

void Arpeggiator::prepare (double newSampleRate)
{
    sampleRate = (std::isfinite (newSampleRate) && newSampleRate >= 8000.0) ? newSampleRate : 48000.0;
    output.ensureSize ((size_t) outputReserveBytes);
    reset();
}

void Arpeggiator::reset() noexcept
{
    clearKeyTables();
    wasActive = false;
    resetPending = false;
    lastSync = true;
    position = 0;
    positionCompensation = 0;
    nextStepTime = 0;
    noteOffTime = 0;
    stepCounter = 0;
    pressCounter = 0;
    lastSettingsWord = 0xFFFFFFFFu;
    // A note still sounding is forgotten here without a note-off.
    soundingNote = -1;
    output.clear();
}

void Arpeggiator::process (juce::MidiBuffer& midi, int numSamples, double bpm, bool phraseActive,
                           bool sync, float freeRateHz) noexcept
{
    if (numSamples <= 0)
        return;

    output.clear();
    // The output is empty again, so the smallest int lets the first event take the quick append
    // path.
    lastOrderedPosition = std::numeric_limits<int>::min();
    overflow = false;
    const auto word = (unsigned int) packedSettings.load (std::memory_order_acquire);

    const auto speed = clockSpeed (bpm, sync, freeRateHz);

    if (sync != lastSync)
        restartClock (sync);

    if (phraseActive)
    {
        bypass (midi, word);
        return;
    }

    const auto settings = unpack (word);
    const bool active = settings.enabled;

    if (resetPending)
    {
        // The phrase engine had the stream; whatever was held then is unknown.
        clearKeyTables();
        position = 0;
        positionCompensation = 0;
    }

    // A bypassed block leaves wasActive false, so an enabled arpeggiator comes back through
    // switchOver, not as a settings change.
    if (active != wasActive)
        switchOver (active, settings);
    else if (active && word != lastSettingsWord)
        applySettingsChange (settings, sync);

    wasActive = active;
    resetPending = false;
    lastSettingsWord = word;

    int previous = 0;

    for (const auto event : midi)
    {
        const int q = juce::jlimit (0, numSamples, event.samplePosition);

        // The pattern is played up to the event before the event changes the keys: in a 512-sample
        // block with events at 100 and 300, the spans are 0 to 100, 100 to 300 and 300 to 512.
        if (active)
            render (previous, q, speed, settings, sync);

        handleEvent (event, q, active, settings);
        previous = q;
    }

    if (active)
        render (previous, numSamples, speed, settings, sync);

    finish (midi);
}

long double Arpeggiator::clockSpeed (double bpm, bool sync, float freeRateHz) const noexcept
{
    if (sync)
    {
        // A tempo outside 20..400 is replaced by 120, not clamped. At 120 bpm and 48000 Hz the
        // clock moves 1/24000 beat per sample.
        const double tempo = (std::isfinite (bpm) && bpm >= 20.0 && bpm <= 400.0) ? bpm : 120.0;
        return (long double) tempo / (60.0L * (long double) sampleRate);
    }

    const double rate = std::isfinite (freeRateHz) ? juce::jlimit (0.1, 40.0, (double) freeRateHz) : 8.0;
    return (long double) rate / (long double) sampleRate;
}

void Arpeggiator::restartClock (bool sync) noexcept
{
    // Beats and free cycles are different units: start the clock again, so a
    // running pattern plays its next step at once.
    stop (0);
    position = 0;
    positionCompensation = 0;
    nextStepTime = 0;
    noteOffTime = 0;
    lastSync = sync;
}

void Arpeggiator::bypass (juce::MidiBuffer& midi, unsigned int word) noexcept
{
    if (wasActive)
        stop (0);

    // The tables are cleared in the first bypassed block only; resetPending then stays set until
    // process resumes normal work.
    if (! resetPending)
        clearKeyTables();

    wasActive = false;
    resetPending = true;
    lastSettingsWord = word;

    // With nothing of its own to send, the block leaves midi untouched and saves the copy.
    if (output.isEmpty())
        return;

    for (const auto event : midi)
        emitBytes (event.data, event.numBytes, event.samplePosition);

    finish (midi);
}

void Arpeggiator::applySettingsChange (Settings settings, bool sync) noexcept
{
    if (! settings.latch)
        recomputeKeys (settings);

    rebuildOrStop (settings, 0);

    // The rate sits in bits 4 to 6: the default word 160 gives 160 >> 4 = 10, and 10 & 7 = 2.
    // process updates lastSettingsWord after this call, so it still holds the previous block's
    // word.
    const int previousRate = (int) ((lastSettingsWord >> 4) & 7u);

    // A new synced rate makes the next step due at once instead of waiting out the old step
    // length.
    if (sync && running && settings.rate != previousRate)
        nextStepTime = position;
}

void Arpeggiator::handleEvent (const juce::MidiMessageMetadata& event, int q, bool active,
                               Settings settings) noexcept
{
    const auto* bytes = event.data;
    const int p = event.samplePosition;

    if (event.numBytes >= 3)
    {
        const int type = bytes[0] & 0xF0;
        const int channel = (bytes[0] & 0x0F) + 1;
        const int data1 = bytes[1] & 0x7F;
        const int data2 = bytes[2] & 0x7F;

        if (type == 0x90 && data2 > 0)
        {
            pressKey (channel, data1, data2, active, settings);
            if (! active)
                emitBytes (bytes, event.numBytes, p);
            return;
        }

        // A 0x90 message gets here only with velocity 0, which MIDI treats as a note-off.
        if (type == 0x80 || type == 0x90)
        {
            releaseKey (channel, data1, q, active, settings);
            if (! active)
                emitBytes (bytes, event.numBytes, p);
            return;
        }

        if (type == 0xB0 && (data1 == 64 || data1 == 121))
        {
            handlePedal (channel, data1, data2, q, active, settings);
            // The pedal belongs to the pattern while active; a controller reset
            // still reaches the voices.
            if (! active || data1 == 121)
                emitBytes (bytes, event.numBytes, p);
            return;
        }

        // Controllers 120 (all sound off) and 123 (all notes off) end the pattern's note and drop
        // the tracked keys, then still go out to the voices. While active they use the clamped
        // position q, the same one given to stop.
        if (type == 0xB0 && (data1 == 120 || data1 == 123))
        {
            stop (q);
            clearKeyTables();
            emitBytes (bytes, event.numBytes, active ? q : p);
            return;
        }
    }

    emitBytes (bytes, event.numBytes, p);
}

void Arpeggiator::finish (juce::MidiBuffer& midi) noexcept
{
    if (overflow)
    {
        // Part of this block's MIDI is lost: silence everything and forget all
        // keys, so nothing sounds that the arpeggiator no longer tracks.
        output.clear();

        for (int channel = 1; channel <= numChannels; ++channel)
            output.addEvent (juce::MidiMessage::allSoundOff (channel), 0);

        clearKeyTables();
        // All sound off has already ended the note, so no later note-off is owed.
        soundingNote = -1;
    }

    output.swapWith (midi);
}

void Arpeggiator::emit (const juce::MidiMessage& message, int sample) noexcept
{
    emitBytes (message.getRawData(), message.getRawDataSize(), sample);
}

void Arpeggiator::emitBytes (const juce::uint8* bytes, int numBytes, int sample) noexcept
{
    // The largest total accepted is 131064 bytes; six more for the event record make 131070,
    // within the 131072 reserved. One refused message sets overflow, and finish then discards the
    // whole block's output.
    if (numBytes + output.data.size() >= outputByteLimit)
    {
        overflow = true;
        return;
    }

    appendOrderedEvent (output, bytes, numBytes, sample, lastOrderedPosition);
}
} // namespace vornith::midi
