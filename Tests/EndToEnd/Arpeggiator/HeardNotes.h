#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace quarmelo::test
{
/** One note found in rendered audio: where the sound starts and ends (the
    first and last sample that is not exactly zero, with silence on either
    side) and the pitch measured from the zero crossings in between. */
struct HeardNote
{
    long long start = 0;
    long long end = 0;          // last sounding sample
    double frequencyHz = 0.0;
    int midiNote = -1;          // nearest MIDI note, -1 when no pitch was found
};

/** Splits `left` into notes. A note ends where at least `gap` samples in a
    row are exactly zero; the patch must therefore release into true silence
    before the next note starts. `offset` is added to every position. */
std::vector<HeardNote> findNotes (const float* left, long long numSamples, double sampleRate,
                                  long long offset = 0, int gap = 24);

/** The frequency of a sine-like signal between two samples, from the first
    and last upward zero crossings (linear interpolation); 0 when fewer than
    two crossings lie in the range. */
double frequencyBetween (const float* samples, long long from, long long to, double sampleRate);

/** Nearest MIDI note of a frequency (A4 = 440 Hz). */
int nearestMidiNote (double frequencyHz);
double midiNoteFrequency (double note);
} // namespace quarmelo::test
