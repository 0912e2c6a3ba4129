#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace vornith::midi
{
/** Appends a MIDI message to `buffer` at `sample`.

    Producers on the audio thread (the phrase engine, the arpeggiator) write
    their events mostly in time order. While they do, a complete two- or
    three-byte channel message is written straight onto the end of the
    buffer's storage, in constant time, instead of searching for its place.
    Anything else (system messages, or a message earlier than one already
    appended) goes through MidiBuffer::addEvent, which inserts it in time
    order. `lastSample` carries the latest position appended so far; start it
    at the smallest int for an empty buffer. */
void appendOrderedEvent (juce::MidiBuffer& buffer, const juce::MidiMessage& message,
                         int sample, int& lastSample);

/** The same for raw bytes, so that events passed on from another buffer need
    no MidiMessage copy (a long system-exclusive message would allocate). */
void appendOrderedEvent (juce::MidiBuffer& buffer, const juce::uint8* bytes, int numBytes,
                         int sample, int& lastSample);
} // namespace vornith::midi
