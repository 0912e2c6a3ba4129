// The arpeggiator's pattern: which key stands for each pitch, the ordered
// pattern over the octave range, and which entry each step plays.

#include "Midi/Arpeggiator.h"

#include "DSP/Common/SplitMix64.h"

#include <algorithm>

namespace vornith::midi
{
Arpeggiator::Key Arpeggiator::performanceKey (int pitch, bool earliest) const noexcept
{
    if (pitch < 0 || pitch >= numPitches)
        return {};

    if (! earliest)
    {
        // The lowest channel holding the pitch, then the lowest sustaining it.
        for (const auto* table : { &held, &sustained })
            for (int channel = 0; channel < numChannels; ++channel)
            {
                const auto& key = (*table)[(size_t) (channel * numPitches + pitch)];
                if (key.count > 0)
                    return key;
            }

        return {};
    }

    const Key* best = nullptr;

    for (const auto* table : { &held, &sustained })
        for (int channel = 0; channel < numChannels; ++channel)
        {
            const auto& key = (*table)[(size_t) (channel * numPitches + pitch)];
            if (key.count > 0 && (best == nullptr || key.order < best->order))
                best = &key;
        }

    return best != nullptr ? *best : Key {};
}

void Arpeggiator::rebuild (Settings settings) noexcept
{
    const bool asPlayed = settings.mode == modeAsPlayed;
    const int octaves = juce::jlimit (1, 4, settings.octaves);

    // Latched, the remembered keys play; otherwise the keys down right now.
    // Looked up once per pitch, not once per octave.
    std::array<Key, numPitches> source;
    for (int pitch = 0; pitch < numPitches; ++pitch)
        source[(size_t) pitch] = settings.latch ? keys[(size_t) pitch] : performanceKey (pitch, asPlayed);

    patternLength = 0;

    for (int octave = 0; octave < octaves; ++octave)
    {
        // Transposed pitches never leave the MIDI range.
        for (int pitch = 0; pitch <= 127 - 12 * octave; ++pitch)
        {
            const auto& key = source[(size_t) pitch];

            if (key.count > 0)
                pattern[(size_t) patternLength++] = { pitch + 12 * octave, key.velocity, key.channel,
                                                      key.order, octave };
        }
    }

    sortAndCollapse (asPlayed);
}

void Arpeggiator::sortAndCollapse (bool asPlayed) noexcept
{
    const auto first = pattern.begin();
    const auto last = first + patternLength;

    if (asPlayed)
    {
        // Octave by octave, each in the order the keys were pressed.
        std::sort (first, last, [] (const Note& a, const Note& b)
        {
            return a.octave != b.octave ? a.octave < b.octave : a.order < b.order;
        });
    }
    else
    {
        // Equal pitches (key 60 an octave up and key 72) keep the untransposed
        // key, so its velocity and channel do not depend on the sort.
        std::sort (first, last, [] (const Note& a, const Note& b)
        {
            return a.note != b.note ? a.note < b.note : a.octave < b.octave;
        });
    }

    // Each pitch plays once, at its first place.
    std::array<bool, numPitches> seen {};
    int kept = 0;

    for (int i = 0; i < patternLength; ++i)
    {
        const auto& note = pattern[(size_t) i];

        if (seen[(size_t) note.note])
            continue;

        seen[(size_t) note.note] = true;
        pattern[(size_t) kept++] = note;
    }

    patternLength = kept;
}

int Arpeggiator::chooseIndex (std::uint64_t stepCount, int length, int mode) noexcept
{
    const auto count = (std::uint64_t) length;

    switch (mode)
    {
        case modeDown:
            return length - 1 - (int) (stepCount % count);

        case modeUpDown:
        {
            // Ping-pong without playing the ends twice: 0 1 2 1 0 1 2 1 ...
            if (length == 1)
                return 0;

            const auto r = (int) (stepCount % (2 * count - 2));
            return r < length ? r : 2 * length - 2 - r;
        }

        case modeRandom:
            // Depends on the step count only: every restart repeats the choices.
            return (int) (dsp::SplitMix64::step (stepCount) % count);

        case modeUp:
        case modeAsPlayed:
        default:
            return (int) (stepCount % count);
    }
}

long double Arpeggiator::stepBeats (int rate) noexcept
{
    // 1/4, 1/8, 1/16, 1/32, then the same as triplets.
    const long double base = rate < 4 ? 1.0L : 2.0L / 3.0L;
    return base / (long double) (1 << (rate & 3));
}
} // namespace vornith::midi
