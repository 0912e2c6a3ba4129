/*
 * Plays scheduled MIDI through an arpeggiator block by block and gathers what comes out. Messages
 * wait in a time-ordered queue; run cuts the requested span into blocks, and runBlock moves the
 * due messages into the buffer, has it processed in place and stores the result with absolute
 * times before the clock advances. Settings and block conditions are changed between runs.
 * SoundingNotes then replays the collected output to find which notes would still be heard.
 */
#include "ArpeggiatorRig.h"

#include <algorithm>
#include <cassert>
#include <stdexcept>

namespace quarmelo::test::arp
{
// The draw modulo 10 picks the class: 0 and 1 give 1 to 31 samples, 2 to 8 give 32 to 1024, and 9
// gives 1025 to 4096. Each call advances the state, so a seed fixes the whole sequence.
int VariedBlockSizes::operator()()
{
    const auto r = splitMix64 (state++);
    const auto pick = r % 10;

    if (pick < 2)
        return 1 + (int) ((r >> 8) % 31);       // very short blocks
    if (pick < 9)
        return 32 + (int) ((r >> 8) % 993);     // typical host blocks
    return 1025 + (int) ((r >> 8) % 3072);      // long blocks
}

ArpeggiatorRig::ArpeggiatorRig (double sampleRate)
    : arp (std::make_unique<Arpeggiator>())
{
    arp->prepare (sampleRate);
    // The processor reserves its combined buffer as large as the
    // arpeggiator's output, since the two are swapped every block.
    block.ensureSize ((size_t) Arpeggiator::outputReserveBytes);
}

void ArpeggiatorRig::setSettings (const Arpeggiator::Settings& settings)
{
    arp->packedSettings.store (Arpeggiator::pack (settings));
}

void ArpeggiatorRig::schedule (std::int64_t time, const juce::MidiMessage& message)
{
    if (time < clock)
        throw std::logic_error ("scheduled in the past");

    // upper_bound places a message behind those of equal time, so messages for one sample are
    // played in the order they were scheduled.
    const auto place = std::upper_bound (pending.begin(), pending.end(), time,
                                         [] (std::int64_t t, const TimedMessage& m) { return t < m.time; });
    pending.insert (place, TimedMessage { time, message });
}

void ArpeggiatorRig::noteOn (std::int64_t time, int pitch, int velocity, int channel)
{
    schedule (time, juce::MidiMessage::noteOn (channel, pitch, (juce::uint8) velocity));
}

void ArpeggiatorRig::noteOff (std::int64_t time, int pitch, int channel)
{
    schedule (time, juce::MidiMessage::noteOff (channel, pitch));
}

void ArpeggiatorRig::controller (std::int64_t time, int number, int value, int channel)
{
    schedule (time, juce::MidiMessage::controllerEvent (channel, number, value));
}

void ArpeggiatorRig::run (std::int64_t samples)
{
    // The end is exclusive. max keeps the loop moving if a replaced blockSizes returns 0 or less,
    // and min shortens the last block to land on the end.
    const auto end = clock + samples;

    while (clock < end)
        runBlock ((int) std::min<std::int64_t> (std::max (1, blockSizes()), end - clock));
}

void ArpeggiatorRig::runBlock (int samples)
{
    block.clear();
    auto next = pending.begin();

    // Positions in the buffer count from the block's start: an event at 7000 in a block that
    // starts at 6800 goes in at 200.
    for (; next != pending.end() && next->time < clock + samples; ++next)
        block.addEvent (next->message, (int) (next->time - clock));

    pending.erase (pending.begin(), next);

    arp->process (block, samples, bpm, phraseActive, sync, freeRateHz);

    // The clock must still be at the block's start here, or the stored times would be one block
    // late.
    for (const auto event : block)
        output.push_back ({ clock + event.samplePosition, event.getMessage() });

    clock += samples;
}

std::vector<TimedMessage> ArpeggiatorRig::noteOns() const
{
    std::vector<TimedMessage> result;
    std::copy_if (output.begin(), output.end(), std::back_inserter (result),
                  [] (const TimedMessage& m) { return m.isNoteOn(); });
    return result;
}

std::vector<TimedMessage> ArpeggiatorRig::noteOffs() const
{
    std::vector<TimedMessage> result;
    std::copy_if (output.begin(), output.end(), std::back_inserter (result),
                  [] (const TimedMessage& m) { return m.isNoteOff(); });
    return result;
}

// from is included and to is not, so 5000 to 5001 covers one sample and adjoining ranges return no
// message twice.
std::vector<TimedMessage> ArpeggiatorRig::outputBetween (std::int64_t from, std::int64_t to) const
{
    std::vector<TimedMessage> result;
    std::copy_if (output.begin(), output.end(), std::back_inserter (result),
                  [=] (const TimedMessage& m) { return m.time >= from && m.time < to; });
    return result;
}

std::vector<int> ArpeggiatorRig::noteOnPitches() const
{
    std::vector<int> result;
    for (const auto& m : noteOns())
        result.push_back (m.message.getNoteNumber());
    return result;
}

void SoundingNotes::apply (const juce::MidiMessage& message)
{
    const auto channel = (size_t) (message.getChannel() - 1);

    if (message.isNoteOn())
    {
        // A new press takes over from the pedal, so the next note-off decides afresh whether the
        // note is held.
        down[channel][(size_t) message.getNoteNumber()] = true;
        sustainedByPedal[channel][(size_t) message.getNoteNumber()] = false;
    }
    else if (message.isNoteOff (true))
    {
        const auto pitch = (size_t) message.getNoteNumber();
        // The check for down keeps a stray note-off from making a silent note sound under the
        // pedal.
        if (down[channel][pitch] && pedal[channel])
            sustainedByPedal[channel][pitch] = true;
        down[channel][pitch] = false;
    }
    else if (message.isSustainPedalOn())
    {
        pedal[channel] = true;
    }
    else if (message.isSustainPedalOff() || message.isResetAllControllers())
    {
        pedal[channel] = false;
        sustainedByPedal[channel].fill (false);
    }
    else if (message.isAllNotesOff() || message.isAllSoundOff())
    {
        // Silences pedal-held notes as well but leaves the pedal state alone, so later notes can
        // still be sustained.
        down[channel].fill (false);
        sustainedByPedal[channel].fill (false);
    }
}

void SoundingNotes::apply (const std::vector<TimedMessage>& messages)
{
    for (const auto& m : messages)
        apply (m.message);
}

int SoundingNotes::count() const
{
    int n = 0;
    // Counts channel and pitch pairs; a note struck twice without a note-off still counts once.
    for (size_t c = 0; c < 16; ++c)
        for (size_t p = 0; p < 128; ++p)
            n += (down[c][p] || sustainedByPedal[c][p]) ? 1 : 0;
    return n;
}

bool SoundingNotes::isSounding (int channel, int pitch) const
{
    const auto c = (size_t) (channel - 1);
    return down[c][(size_t) pitch] || sustainedByPedal[c][(size_t) pitch];
}

std::int64_t ceilDiv (std::int64_t numerator, std::int64_t denominator)
{
    assert (numerator >= 0 && denominator > 0);
    // Adding denominator - 1 rounds up only when there is a remainder: 7 / 2 gives 8 / 2 = 4,
    // while 6 / 2 gives 7 / 2 = 3. This relies on the signs asserted above, and the sum must fit
    // in 64 bits.
    return (numerator + denominator - 1) / denominator;
}

// Keeps no state: the same counter gives the same value, and callers step the counter themselves.
// The products wrap modulo 2^64, which is well defined for unsigned types.
std::uint64_t splitMix64 (std::uint64_t c)
{
    std::uint64_t z = c + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
} // namespace quarmelo::test::arp
