// The arpeggiator's clock: steps and note ends placed on the exact sample at
// or after their due time, however long the pattern runs.

#include "Midi/Arpeggiator.h"

#include <algorithm>
#include <cmath>

namespace vornith::midi
{
void Arpeggiator::render (int from, int to, long double speed, Settings settings, bool sync) noexcept
{
    if (to <= from)
        return;

    // Compensated summation: the clock stays an exact running total of the
    // block lengths, so step times remain multiples of the step length.
    const long double delta = speed * (long double) (to - from) - positionCompensation;
    const long double end = position + delta;
    positionCompensation = (end - position) - delta;

    if (running)
    {
        const long double limit = end - 1.0e-12L;
        const long double stepLength = sync ? stepBeats (settings.rate) : 1.0L;

        while (patternLength > 0 && ! overflow)
        {
            const bool sounding = soundingNote >= 0;
            const bool noteOffFirst = sounding && noteOffTime <= nextStepTime;
            const long double eventTime = noteOffFirst ? noteOffTime : nextStepTime;

            if (eventTime >= limit)
                break;

            const auto offset = (long double) std::ceil ((eventTime - position) / speed - 1.0e-9L);
            int sample = from + (int) std::max (offset, -1.0L);

            // An event due within the range's last sample belongs on the first
            // sample of the next range, synced or not: pulling it back to the
            // last sample here would move it by one sample wherever the host
            // or another MIDI event happens to split the block.
            if (sample >= to)
                break;

            // Due a hair before the range began (rounding): play it at once.
            if (offset < 0)
                sample = from;

            if (noteOffFirst)
                stop (sample);
            else
                playStep (sample, settings, stepLength);

            if (! running)
                break;
        }
    }

    position = end;
}

void Arpeggiator::playStep (int sample, Settings settings, long double stepLength) noexcept
{
    stop (sample);

    const auto& note = pattern[(size_t) chooseIndex (stepCounter, patternLength, settings.mode)];
    emit (juce::MidiMessage::noteOn (note.channel, note.note, (juce::uint8) (note.velocity & 0xFF)), sample);
    soundingNote = note.note;
    soundingChannel = note.channel;

    ++stepCounter;
    noteOffTime = nextStepTime + stepLength / 2;
    nextStepTime += stepLength;
}

void Arpeggiator::stop (int sample) noexcept
{
    if (soundingNote >= 0)
        emit (juce::MidiMessage::noteOff (soundingChannel, soundingNote), sample);

    soundingNote = -1;
}
} // namespace vornith::midi
