/*
 * Cuts rendered audio into notes at runs of exact zeros and measures each note's pitch from its
 * upward zero crossings. findNotes walks the buffer once, hands the middle of each sounding
 * stretch to frequencyBetween and turns the result into a MIDI number with nearestMidiNote. A
 * stretch with too few crossings is still reported, with frequency 0 and note -1.
 */
#include "HeardNotes.h"

#include <cmath>

namespace quarmelo::test
{
double midiNoteFrequency (double note)
{
    return 440.0 * std::exp2 ((note - 69.0) / 12.0);
}

int nearestMidiNote (double frequencyHz)
{
    // The negated test also catches NaN, which a plain <= 0 check would let through to the
    // logarithm.
    if (! (frequencyHz > 0.0))
        return -1;
    return (int) std::lround (69.0 + 12.0 * std::log2 (frequencyHz / 440.0));
}

double frequencyBetween (const float* samples, long long from, long long to, double sampleRate)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;

    for (long long i = from + 1; i < to; ++i)
    {
        const float a = samples[i - 1];
        const float b = samples[i];
        if (a < 0.0f && b >= 0.0f)
        {
            const double at = (double) (i - 1) + (double) (-a) / (double) (b - a);
            if (crossings == 0)
                first = at;
            last = at;
            ++crossings;
        }
    }

    if (crossings < 2 || last <= first)
        return 0.0;
    // n crossings enclose n - 1 cycles: 11 crossings spread over 1000 samples at 48000 Hz give 480
    // Hz.
    return (double) (crossings - 1) * sampleRate / (last - first);
}

std::vector<HeardNote> findNotes (const float* left, long long numSamples, double sampleRate,
                                  long long offset, int gap)
{
    std::vector<HeardNote> notes;
    long long i = 0;

    while (i < numSamples)
    {
        while (i < numSamples && left[i] == 0.0f)
            ++i;
        if (i >= numSamples)
            break;

        const long long start = i;
        long long lastSounding = i;
        int zeros = 0;
        for (; i < numSamples; ++i)
        {
            if (left[i] != 0.0f)
            {
                lastSounding = i;
                // A shorter run of zeros, such as a sample landing exactly on a crossing, does not
                // split the note.
                zeros = 0;
            }
            else if (++zeros >= gap)
            {
                break;
            }
        }

        HeardNote note;
        note.start = start + offset;
        note.end = lastSounding + offset;
        // The attack and the release tail bend the first and last cycles a
        // little; the middle of the note carries the pitch.
        const long long length = lastSounding + 1 - start;
        // A note of 800 samples is measured from start + 100 to start + 700.
        note.frequencyHz = frequencyBetween (left, start + length / 8, lastSounding + 1 - length / 8, sampleRate);
        note.midiNote = nearestMidiNote (note.frequencyHz);
        notes.push_back (note);
    }

    return notes;
}
} // namespace quarmelo::test
