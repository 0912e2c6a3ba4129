/*
 * Builds MIDI sequences for offline rendering, from a fixed chord table or from a file. Both ways
 * compute times in seconds and round them to samples at the given rate, then add a tail so that
 * releases can sound.
 */
#include "NoteSequences.h"

namespace quarmelo::host
{
NoteSequence demoChordProgression (double sampleRate)
{
    // Voicings kept close together, as a player would voice-lead them.
    static constexpr int chords[4][4] = {
        { 45, 57, 60, 64 }, // A minor
        { 41, 57, 60, 65 }, // F major
        { 48, 55, 60, 64 }, // C major
        { 43, 55, 59, 62 }, // G major
    };

    const double barSeconds = 2.0; // 4/4 at 120 BPM
    const double gateSeconds = 1.85;
    const double tailSeconds = 2.0;

    NoteSequence sequence;
    for (int bar = 0; bar < 4; ++bar)
    {
        // At 48 kHz bar 1 starts at 96000 and is released at 184800, before bar 2 starts at
        // 192000. The gap lets a note shared by two chords end before it is struck again.
        const int on = (int) std::lround (bar * barSeconds * sampleRate);
        const int off = (int) std::lround ((bar * barSeconds + gateSeconds) * sampleRate);
        for (int note : chords[bar])
        {
            sequence.events.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), on);
            sequence.events.addEvent (juce::MidiMessage::noteOff (1, note), off);
        }
    }

    sequence.lengthInSamples = (int) std::lround ((4 * barSeconds + tailSeconds) * sampleRate);
    return sequence;
}

NoteSequence sequenceFromMidiFile (const juce::File& file, double sampleRate, double tailSeconds,
                                   juce::String& error)
{
    NoteSequence sequence;
    juce::FileInputStream stream (file);
    juce::MidiFile midiFile;

    // On failure the returned sequence is empty with length 0, and `error` says why.
    if (! stream.openedOk() || ! midiFile.readFrom (stream))
    {
        error = "Cannot read the MIDI file " + file.getFullPathName();
        return sequence;
    }

    // This applies the file's tempo events, so the loop below can drop them with the other meta
    // events.
    midiFile.convertTimestampTicksToSeconds();

    double lastSeconds = 0.0;
    for (int t = 0; t < midiFile.getNumTracks(); ++t)
    {
        for (const auto* holder : *midiFile.getTrack (t))
        {
            const auto& message = holder->message;
            if (message.isMetaEvent() || message.isSysEx())
                continue;
            const double seconds = message.getTimeStamp();
            // Only messages that are kept extend the length; a late end-of-track marker does not.
            lastSeconds = juce::jmax (lastSeconds, seconds);
            sequence.events.addEvent (message, (int) std::lround (seconds * sampleRate));
        }
    }

    sequence.lengthInSamples = (int) std::lround ((lastSeconds + tailSeconds) * sampleRate);
    return sequence;
}
} // namespace quarmelo::host
