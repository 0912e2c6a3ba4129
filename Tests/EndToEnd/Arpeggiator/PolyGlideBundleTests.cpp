#include "BundleArpRig.h"

#include <algorithm>
#include <cmath>

namespace quarmelo::test
{
namespace
{
constexpr double rate = 48000.0;
constexpr int glideSamples = 24000;     // "voice.glide" 50: 2 x 0.5^2 = 0.5 s

/** One note of a chord change: when it starts, the pitch it glides from and
    the pitch it ends on (MIDI numbers). */
struct GlidingNote
{
    int start;
    double from;
    double to;
};

/** The pitch of a note at sample t: a glide is a straight line in semitones
    over exactly `length` samples. */
double pitchAt (const GlidingNote& note, double t, int length = glideSamples)
{
    const double fraction = std::clamp ((t - note.start) / length, 0.0, 1.0);
    return note.from + (note.to - note.from) * fraction;
}

/** The `count` strongest spectral peaks (MIDI pitch, ascending) of `length`
    samples from `from`, Hann windowed, searched on a fine frequency grid. */
std::vector<double> strongestPitches (const float* samples, int from, int length, int count)
{
    std::vector<double> magnitude;
    std::vector<double> pitch;
    for (double p = 64.0; p <= 92.0; p += 0.02)
    {
        const double w = 2.0 * juce::MathConstants<double>::pi * midiNoteFrequency (p) / rate;
        double re = 0.0, im = 0.0;
        for (int i = 0; i < length; ++i)
        {
            const double hann = 0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * i / (length - 1));
            const double x = samples[from + i] * hann;
            re += x * std::cos (w * i);
            im -= x * std::sin (w * i);
        }
        magnitude.push_back (std::hypot (re, im));
        pitch.push_back (p);
    }

    std::vector<std::pair<double, double>> peaks; // magnitude, pitch
    for (std::size_t i = 1; i + 1 < magnitude.size(); ++i)
        if (magnitude[i] > magnitude[i - 1] && magnitude[i] >= magnitude[i + 1])
            peaks.emplace_back (magnitude[i], pitch[i]);
    std::sort (peaks.begin(), peaks.end(), [] (auto& a, auto& b) { return a.first > b.first; });

    std::vector<double> result;
    for (std::size_t i = 0; i < peaks.size() && (int) i < count; ++i)
        result.push_back (peaks[i].second);
    std::sort (result.begin(), result.end());
    return result;
}

struct GlideCase
{
    const char* name;
    host::PatchSettings patch;
    std::vector<std::pair<int, int>> first;     // {note, start} of the previous chord
    std::vector<std::pair<int, int>> second;    // {note, start} of the new chord
    std::vector<double> origins;                // per note of `second`: where it glides from
    bool allNotesOffBetween = false;
};

class BundlePolyGlide : public BundleTest
{
};

TEST_F (BundlePolyGlide, NewChordsGlideNoteByNoteInRankOrder)
{
    const host::PatchSettings on { { "voice.poly.glide", 1.0f }, { "voice.glide", 50.0f } };
    const host::PatchSettings off { { "voice.poly.glide", 0.0f }, { "voice.glide", 50.0f } };
    constexpr int change = 20000;

    const std::vector<GlideCase> cases {
        { "C-E-G to D-F-A: each note from its own rank", on,
          { { 72, 100 }, { 76, 100 }, { 79, 100 } }, { { 74, change }, { 77, change }, { 81, change } },
          { 72, 76, 79 } },
        { "two notes after four: lowest and highest origin", on,
          { { 72, 100 }, { 76, 100 }, { 79, 100 }, { 84, 100 } }, { { 74, change }, { 81, change } },
          { 72, 84 } },
        { "four notes after two: origins 0, 0, 1, 1", on,
          { { 72, 100 }, { 84, 100 } }, { { 70, change }, { 74, change }, { 79, change }, { 86, change } },
          { 72, 72, 84, 84 } },
        { "late notes within 30 ms (1440 samples) take the free origins", on,
          { { 72, 100 }, { 76, 100 }, { 79, 100 } },
          { { 74, change }, { 77, change + 700 }, { 81, change + 1440 } }, { 72, 76, 79 } },
        // The new chord's origin is the first note where its glide has got
        // to: 72 + 2 x 1441 / 24000 semitones.
        { "a note 1441 samples late starts a new chord from where the last note is", on,
          { { 72, 100 }, { 76, 100 }, { 79, 100 } },
          { { 74, change }, { 81, change + 1441 } }, { 72, 72.0 + 2.0 * 1441.0 / glideSamples } },
        { "poly glide off: every note starts on its own pitch", off,
          { { 72, 100 }, { 76, 100 }, { 79, 100 } }, { { 74, change }, { 77, change }, { 81, change } },
          { 74, 77, 81 } },
        { "all notes off between the chords forgets the previous chord", on,
          { { 72, 100 }, { 76, 100 }, { 79, 100 } }, { { 74, change }, { 77, change }, { 81, change } },
          { 74, 77, 81 }, true },
    };

    for (const auto& c : cases)
    {
        auto session = loadFresh (rate, 256);
        ASSERT_NE (session, nullptr);
        juce::String error;
        auto patch = isolatedSinePatch();
        patch.insert (patch.end(), c.patch.begin(), c.patch.end());
        ASSERT_TRUE (host::applyPatch (*session, patch, error)) << error;

        juce::MidiBuffer events;
        for (const auto& [note, start] : c.first)
        {
            events.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), start);
            events.addEvent (juce::MidiMessage::noteOff (1, note), change - 2000);
        }
        if (c.allNotesOffBetween)
            events.addEvent (juce::MidiMessage::allNotesOff (1), change - 1000);
        for (const auto& [note, start] : c.second)
            events.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), start);

        const auto audio = session->render (events, change + 2 * glideSamples, 256);

        std::vector<GlidingNote> notes;
        for (std::size_t i = 0; i < c.second.size(); ++i)
            notes.push_back ({ c.second[i].second, c.origins[i], (double) c.second[i].first });

        // Half way through the glide, and once every glide has ended.
        for (const int at : { change + 2000 + glideSamples / 2, change + glideSamples + 6000 })
        {
            constexpr int window = 4096;   // short enough that a gliding note stays one peak
            const auto heard = strongestPitches (audio.getReadPointer (0), at - window / 2, window,
                                                 (int) notes.size());
            std::vector<double> expected;
            for (const auto& note : notes)
                expected.push_back (pitchAt (note, at));
            std::sort (expected.begin(), expected.end());

            ASSERT_EQ (heard.size(), expected.size()) << c.name;
            for (std::size_t i = 0; i < expected.size(); ++i)
                EXPECT_NEAR (heard[i], expected[i], 0.1) << c.name << ", sample " << at << ", note " << i;
        }
    }
}

TEST_F (BundlePolyGlide, ASingleNoteGlidesFromThePreviousNoteInExactlyTheGlideTime)
{
    // One voice at a time, so the pitch can be followed cycle by cycle.
    for (const float glide : { 50.0f, 20.0f })
    {
        const double seconds = 2.0 * (glide / 100.0) * (glide / 100.0);
        const int samples = (int) std::lround (seconds * rate);

        auto session = loadFresh (rate, 512);
        ASSERT_NE (session, nullptr);
        juce::String error;
        auto patch = isolatedSinePatch();
        patch.push_back ({ "voice.poly.glide", 1.0f });
        patch.push_back ({ "voice.glide", glide });
        ASSERT_TRUE (host::applyPatch (*session, patch, error)) << error;

        juce::MidiBuffer events;
        events.addEvent (juce::MidiMessage::noteOn (1, 72, (juce::uint8) 100), 100);
        events.addEvent (juce::MidiMessage::noteOff (1, 72), 10000);
        constexpr int start = 12000;
        events.addEvent (juce::MidiMessage::noteOn (1, 79, (juce::uint8) 100), start);
        const auto audio = session->render (events, start + samples + 12000, 512);
        const auto* left = audio.getReadPointer (0);

        const GlidingNote note { start, 72.0, 79.0 };
        const auto pitchAround = [&] (int centre)
        {
            return 69.0 + 12.0 * std::log2 (frequencyBetween (left, centre - 300, centre + 300, rate) / 440.0);
        };

        // Measured against the settled pitch, so the oscillator's own fine
        // tuning does not count: the glide is a straight line in semitones
        // that arrives exactly after the glide time and stays there.
        const double settled = pitchAround (start + samples + 6000);
        EXPECT_NEAR (settled, 79.0, 0.15) << "glide " << glide;
        for (const double fraction : { 0.1, 0.3, 0.5, 0.7, 0.9, 0.97, 1.03, 1.2 })
        {
            const int centre = start + (int) std::lround (fraction * samples);
            EXPECT_NEAR (pitchAround (centre) - settled, pitchAt (note, centre, samples) - 79.0, 0.1)
                << "glide " << glide << " at " << fraction;
        }
    }
}
} // namespace
} // namespace quarmelo::test
