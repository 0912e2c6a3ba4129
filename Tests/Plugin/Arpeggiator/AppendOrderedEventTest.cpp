// The ordered append shared by the phrase engine and the arpeggiator.

#include "Midi/AppendOrderedEvent.h"

#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

namespace
{
using vornith::midi::appendOrderedEvent;

// Holds its own copy of an event's time and raw bytes, so that a whole buffer can be compared with
// one EXPECT_EQ, order included.
struct Stored
{
    int sample;
    std::vector<juce::uint8> bytes;
    bool operator== (const Stored&) const = default;
};

std::vector<Stored> contents (const juce::MidiBuffer& buffer)
{
    std::vector<Stored> result;
    for (const auto event : buffer)
        result.push_back ({ event.samplePosition, { event.data, event.data + event.numBytes } });
    return result;
}

// The lowest int stands for nothing appended yet, so that even a first event at sample -5 does not
// count as late.
constexpr int start = std::numeric_limits<int>::min();

TEST (AppendOrderedEvent, InOrderMessagesAreStoredExactlyAsTheBufferWouldStoreThem)
{
    const juce::MidiMessage messages[] = {
        juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100),
        juce::MidiMessage::controllerEvent (2, 64, 127),
        juce::MidiMessage::programChange (3, 5),                 // two bytes
        juce::MidiMessage::channelPressureChange (4, 50),        // two bytes
        juce::MidiMessage::pitchWheel (16, 12000),
        juce::MidiMessage::noteOff (1, 60),
    };
    // The times never decrease but include a negative one and ties, so last has to follow every
    // message.
    const int samples[] = { -5, 0, 0, 17, 17, 4000 };

    juce::MidiBuffer fast, reference;
    int last = start;

    for (size_t i = 0; i < std::size (messages); ++i)
    {
        appendOrderedEvent (fast, messages[i], samples[i], last);
        reference.addEvent (messages[i], samples[i]);
        EXPECT_EQ (last, samples[i]);
    }

    // The sizes have to match first, or memcmp could read past the shorter buffer. Comparing the
    // raw storage also covers the time and size kept with each message.
    ASSERT_EQ (fast.data.size(), reference.data.size());
    EXPECT_EQ (0, std::memcmp (fast.data.begin(), reference.data.begin(), (size_t) fast.data.size()));
}

TEST (AppendOrderedEvent, LateOrSystemMessagesStillLandInTimeOrder)
{
    juce::MidiBuffer buffer;
    int last = start;

    appendOrderedEvent (buffer, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 10, last);
    appendOrderedEvent (buffer, juce::MidiMessage::noteOn (1, 62, (juce::uint8) 100), 30, last);
    // Earlier than the last one: inserted after the events at or before 20.
    appendOrderedEvent (buffer, juce::MidiMessage::noteOn (1, 61, (juce::uint8) 100), 20, last);
    // last keeps the latest time, not that of the late message. Were it set back to 20, an event
    // at 25 would look in order and be appended behind the one at 30.
    EXPECT_EQ (last, 30);
    // Equal time: after the one already there.
    appendOrderedEvent (buffer, juce::MidiMessage::noteOff (1, 61), 20, last);
    // A system-exclusive message goes by the buffer's own insertion.
    const juce::uint8 sysex[] = { 0xF0, 0x7D, 0x01, 0x02, 0x03, 0xF7 };
    appendOrderedEvent (buffer, juce::MidiMessage (sysex, (int) sizeof (sysex)), 15, last);
    EXPECT_EQ (last, 30);
    appendOrderedEvent (buffer, juce::MidiMessage::noteOff (1, 62), 40, last);
    EXPECT_EQ (last, 40);

    const std::vector<Stored> expected = {
        { 10, { 0x90, 60, 100 } },
        { 15, { sysex, sysex + sizeof (sysex) } },
        { 20, { 0x90, 61, 100 } },
        { 20, { 0x80, 61, 0 } },
        { 30, { 0x90, 62, 100 } },
        { 40, { 0x80, 62, 0 } },
    };
    EXPECT_EQ (contents (buffer), expected);
}

TEST (AppendOrderedEvent, AReservedBufferTakesABlockOfEventsWithoutAllocating)
{
    juce::MidiBuffer buffer;
    // A stored three-byte message takes nine bytes, so 14000 of them need 126000 of the 131072
    // reserved. The reservation and the message are made before the counter starts, so neither is
    // counted.
    buffer.ensureSize (0x20000);
    int last = start;
    const auto note = juce::MidiMessage::noteOn (5, 64, (juce::uint8) 90);

    {
        quarmelo::test::ScopedAllocationCounter counter;
        // i / 3 puts three events on each sample, so both ties and steps forward in time run under
        // the counter.
        for (int i = 0; i < 14000; ++i)
            appendOrderedEvent (buffer, note, i / 3, last);
        EXPECT_EQ (counter.allocations(), 0u);
    }

    EXPECT_EQ (buffer.getNumEvents(), 14000);
    EXPECT_EQ (buffer.getLastEventTime(), 13999 / 3);
}
} // namespace
