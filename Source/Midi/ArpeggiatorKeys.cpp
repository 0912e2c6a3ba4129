// Key tracking of the arpeggiator: held and sustained keys per channel and
// pitch, the performance key of each pitch, and the hand-over of held keys
// when the arpeggiator is switched on or off.

#include "Midi/Arpeggiator.h"

namespace vornith::midi
{
namespace
{
int slotOf (int channel, int pitch) noexcept
{
    return (channel - 1) * 128 + pitch;
}
} // namespace

void Arpeggiator::pressKey (int channel, int pitch, int velocity, bool active, Settings settings) noexcept
{
    const bool asPlayed = settings.mode == modeAsPlayed;

    if (active && settings.latch && ! anyKeyHeld())
    {
        // The first key of a new latched chord replaces the old chord and
        // starts the pattern again at once.
        keys.fill (Key {});
        stepCounter = 0;
        nextStepTime = position;
    }

    const int slot = slotOf (channel, pitch);
    sustained[(size_t) slot] = Key {};

    auto& key = held[(size_t) slot];

    if (key.count < 0xFFFF)
    {
        if (key.count == 0)
            key.order = ++pressCounter;

        ++key.count;
    }

    key.velocity = velocity;
    key.channel = channel;

    // Latched "AS PLAYED" keeps a pitch at the place of its first press.
    auto& entry = keys[(size_t) pitch];
    const bool keepEarlier = asPlayed && settings.latch && entry.count > 0 && entry.order <= key.order;

    if (! keepEarlier)
        entry = key;

    if (active)
    {
        rebuild (settings);

        if (! running && patternLength > 0)
        {
            running = true;
            stepCounter = 0;
            nextStepTime = position;
        }
    }
}

void Arpeggiator::releaseKey (int channel, int pitch, int q, bool active, Settings settings) noexcept
{
    const int slot = slotOf (channel, pitch);
    auto& key = held[(size_t) slot];

    if (key.count > 0 && key.channel == channel)
    {
        --key.count;

        if (key.count == 0 && pedal[(size_t) (channel - 1)] >= 64)
        {
            auto& kept = sustained[(size_t) slot];
            kept = key;
            kept.count = 1;
        }
    }

    if (! settings.latch)
        keys[(size_t) pitch] = performanceKey (pitch, settings.mode == modeAsPlayed);

    if (active)
        rebuildOrStop (settings, q);
}

void Arpeggiator::handlePedal (int channel, int controller, int value, int q, bool active,
                               Settings settings) noexcept
{
    const auto channelIndex = (size_t) (channel - 1);
    const bool pedalDown = controller == 64 && value > 63;
    pedal[channelIndex] = controller == 64 ? value : 0;

    if (! pedalDown)
    {
        const auto first = sustained.begin() + (std::ptrdiff_t) (channelIndex * numPitches);
        std::fill (first, first + numPitches, Key {});
    }

    if (! settings.latch)
        recomputeKeys (settings);

    if (active)
        rebuildOrStop (settings, q);
}

void Arpeggiator::switchOver (bool switchingOn, Settings settings) noexcept
{
    stop (0);
    running = false;
    stepCounter = 0;

    if (switchingOn)
    {
        // The voices let go of everything the player holds; from now on the
        // pattern plays those keys.
        for (int channel = 1; channel <= numChannels; ++channel)
            if (pedal[(size_t) (channel - 1)] >= 64)
                emit (juce::MidiMessage::controllerEvent (channel, 64, 0), 0);

        for (int slot = 0; slot < numSlots; ++slot)
            if (held[(size_t) slot].count > 0)
                emit (juce::MidiMessage::noteOff (slot / numPitches + 1, slot % numPitches), 0);

        recomputeKeys (settings);
        rebuild (settings);

        if (patternLength > 0)
        {
            running = true;
            nextStepTime = position;
        }
        return;
    }

    // Switching off: the voices take over the keys still held or sustained.
    for (int channel = 1; channel <= numChannels; ++channel)
    {
        const int value = pedal[(size_t) (channel - 1)];
        if (value >= 64)
            emit (juce::MidiMessage::controllerEvent (channel, 64, value), 0);
    }

    for (int slot = 0; slot < numSlots; ++slot)
    {
        const int pitch = slot % numPitches;
        const auto& down = held[(size_t) slot];
        const auto& kept = sustained[(size_t) slot];

        if (down.count > 0)
        {
            emit (juce::MidiMessage::noteOn (down.channel, pitch, (juce::uint8) down.velocity), 0);
        }
        else if (kept.count > 0)
        {
            // Released under the pedal: sounding, but only until the pedal lifts.
            emit (juce::MidiMessage::noteOn (kept.channel, pitch, (juce::uint8) kept.velocity), 0);
            emit (juce::MidiMessage::noteOff (kept.channel, pitch), 0);
        }
    }
}

void Arpeggiator::recomputeKeys (Settings settings) noexcept
{
    const bool asPlayed = settings.mode == modeAsPlayed;

    for (int pitch = 0; pitch < numPitches; ++pitch)
        keys[(size_t) pitch] = performanceKey (pitch, asPlayed);
}

void Arpeggiator::clearKeyTables() noexcept
{
    held.fill (Key {});
    keys.fill (Key {});
    sustained.fill (Key {});
    pedal.fill (0);
    patternLength = 0;
    running = false;
}

bool Arpeggiator::anyKeyHeld() const noexcept
{
    for (const auto& key : held)
        if (key.count > 0)
            return true;

    return false;
}

void Arpeggiator::rebuildOrStop (Settings settings, int sample) noexcept
{
    rebuild (settings);

    if (patternLength == 0)
    {
        stop (sample);
        running = false;
    }
}
} // namespace vornith::midi
