#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace quarmelo::host
{
/** A timed MIDI sequence with its length in samples. */
struct NoteSequence
{
    juce::MidiBuffer events;
    int lengthInSamples = 0;
};

/** The built-in demo: a four-chord progression (Am - F - C - G, one bar each at
    120 BPM) with a short release tail. */
NoteSequence demoChordProgression (double sampleRate);

/** A Standard MIDI File, all tracks merged, converted to sample positions with
    the file's own tempo map; `tailSeconds` is added after the last event. */
NoteSequence sequenceFromMidiFile (const juce::File& file, double sampleRate, double tailSeconds,
                                   juce::String& error);
} // namespace quarmelo::host
