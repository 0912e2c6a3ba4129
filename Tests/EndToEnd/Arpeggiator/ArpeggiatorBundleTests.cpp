#include "BundleArpRig.h"

#include <cmath>
#include <sstream>

namespace quarmelo::test
{
namespace
{
class BundleArpeggiator : public BundleTest
{
protected:
    static std::unique_ptr<host::HostSession> open (double bpm, int block, const host::PatchSettings& extra = {})
    {
        auto session = loadFresh (48000.0, block);
        if (session == nullptr)
            return session;
        session->playHead().setTempo (bpm);
        juce::String error;
        auto patch = isolatedSinePatch();
        patch.insert (patch.end(), extra.begin(), extra.end());
        if (! host::applyPatch (*session, patch, error))
            ADD_FAILURE() << error;
        return session;
    }

    static juce::MidiBuffer press (const std::vector<int>& keys, int at, int channel = 1)
    {
        juce::MidiBuffer events;
        for (const int key : keys)
            events.addEvent (juce::MidiMessage::noteOn (channel, key, (juce::uint8) 100), at);
        return events;
    }

    static void release (juce::MidiBuffer& events, const std::vector<int>& keys, int at, int channel = 1)
    {
        for (const int key : keys)
            events.addEvent (juce::MidiMessage::noteOff (channel, key), at);
    }

    /** Compares heard notes with the expected onsets and pitches; the text
        names the first difference, empty when all match. */
    static std::string compare (const std::vector<HeardNote>& heard, const std::vector<std::int64_t>& onsets,
                                const std::vector<int>& pitches)
    {
        std::ostringstream out;
        if (heard.size() != onsets.size())
            out << "heard " << heard.size() << " notes, expected " << onsets.size() << "; ";
        for (std::size_t c = 0; c < std::min (heard.size(), onsets.size()); ++c)
            if (heard[c].start != onsets[c] || heard[c].midiNote != pitches[c])
            {
                out << "step " << c << ": heard " << heard[c].midiNote << " at " << heard[c].start
                    << ", expected " << pitches[c] << " at " << onsets[c];
                break;
            }
        return out.str();
    }
};

// Keys pressed in this order at one sample: "AS PLAYED" keeps it.
const std::vector<int> chordKeys { 76, 72, 79 };

TEST_F (BundleArpeggiator, EveryModeAndOctaveRangeAtEverySyncedRateFollowsItsPatternOnTheGrid)
{
    constexpr double bpm = 300.0;                   // 9600 samples a beat at 48 kHz
    constexpr std::int64_t samplesPerBeat = 9600;
    constexpr int pressAt = 257;

    auto session = open (bpm, 4096);
    ASSERT_NE (session, nullptr);

    for (int rate = 0; rate < 8; ++rate)
    {
        const auto beats = rateBeats (rate);

        for (int mode = 0; mode <= 4; ++mode)
            for (int octaves = 1; octaves <= 4; ++octaves)
            {
                ASSERT_TRUE (setArpeggiator (*session, { true, false, mode, rate, octaves }));

                const auto pattern = expectedPattern (chordKeys, octaves, mode);
                const int steps = 2 * (int) pattern.size() + 1;
                std::vector<std::int64_t> onsets;
                std::vector<int> pitches;
                for (int c = 0; c < steps; ++c)
                {
                    onsets.push_back (pressAt + ceilDiv (c * samplesPerBeat * beats.numerator, beats.denominator));
                    pitches.push_back (expectedPitch (pattern, mode, (std::uint64_t) c));
                }
                const int total = pressAt + (int) ceilDiv (steps * samplesPerBeat * beats.numerator, beats.denominator);

                const auto heard = renderNotes (*session, press (chordKeys, pressAt), total, 4096);
                EXPECT_EQ (compare (heard, onsets, pitches), "")
                    << "rate " << rate << ", mode " << mode << ", octaves " << octaves;
            }
    }
}

TEST_F (BundleArpeggiator, StepsStayOnTheIdealGridOverMinutesOfPlaying)
{
    // 127 BPM: a "1/16T" step is 480000 / 127 samples, never a whole number
    // except every 127th step, so any drift or rounding shows.
    constexpr int pressAt = 1001;
    constexpr int minutes = 3;
    const std::vector<int> keys { 60, 64, 67 };

    for (const int block : { 4096, 1000 })
    {
        auto session = open (127.0, block);
        ASSERT_NE (session, nullptr);
        ASSERT_TRUE (setArpeggiator (*session, { true, false, 0, 6, 2 }));

        const int total = minutes * 60 * 48000;
        auto heard = renderNotes (*session, press (keys, pressAt), total, block);
        const auto pattern = expectedPattern (keys, 2, 0);

        // Every step that starts before the last step's length from the end.
        const std::int64_t lastOnset = total - 4000;
        std::vector<std::int64_t> onsets;
        std::vector<int> pitches;
        for (std::int64_t c = 0; pressAt + ceilDiv (c * 480000, 127) < lastOnset; ++c)
        {
            onsets.push_back (pressAt + ceilDiv (c * 480000, 127));
            pitches.push_back (expectedPitch (pattern, 0, (std::uint64_t) c));
        }
        std::erase_if (heard, [lastOnset] (const HeardNote& note) { return note.start >= lastOnset; });

        ASSERT_GT (onsets.size(), 2280u); // three minutes of steps
        EXPECT_EQ (compare (heard, onsets, pitches), "") << "block " << block;
    }
}

TEST_F (BundleArpeggiator, LatchedChordPlaysOnAfterReleaseUntilANewPressReplacesIt)
{
    auto session = open (120.0, 512);    // "1/16": 6000 samples a step
    ASSERT_NE (session, nullptr);
    ASSERT_TRUE (setArpeggiator (*session, { true, true, 0, 2, 1 }));

    auto events = press ({ 60, 64, 67 }, 100);
    release (events, { 60, 64, 67 }, 20000);
    events.addEvent (juce::MidiMessage::noteOn (1, 72, (juce::uint8) 90), 40333);
    const auto heard = renderNotes (*session, events, 64000, 512);

    // Released at 20000, the chord keeps its steps; the new key starts a new
    // pattern on its own sample, from its first step.
    const std::vector<std::int64_t> onsets { 100, 6100, 12100, 18100, 24100, 30100, 36100, 40333, 46333, 52333, 58333 };
    const std::vector<int> pitches { 60, 64, 67, 60, 64, 67, 60, 72, 72, 72, 72 };
    EXPECT_EQ (compare (heard, onsets, pitches), "");
}

TEST_F (BundleArpeggiator, SustainPedalKeepsReleasedKeysPlayingUntilItLifts)
{
    // A VST3 host hands controllers over as parameter changes, which reach
    // the instrument at the start of their block: the pedal moves on block
    // boundaries here (blocks of 500 samples).
    auto session = open (120.0, 500);
    ASSERT_NE (session, nullptr);
    ASSERT_TRUE (setArpeggiator (*session, { true, false, 0, 2, 1 }));

    auto events = press ({ 60, 64, 67 }, 100);
    events.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), 5000);
    release (events, { 60, 64, 67 }, 10000);
    events.addEvent (juce::MidiMessage::controllerEvent (1, 64, 0), 37000);
    const auto heard = renderNotes (*session, events, 60000, 500);

    // Every note still lasts half a step while the pedal is down (the pedal
    // belongs to the pattern, the voices never hold a note with it), and the
    // note sounding when the pedal lifts ends right there.
    const std::vector<std::int64_t> onsets { 100, 6100, 12100, 18100, 24100, 30100, 36100 };
    const std::vector<int> pitches { 60, 64, 67, 60, 64, 67, 60 };
    ASSERT_EQ (compare (heard, onsets, pitches), "");
    for (std::size_t c = 0; c + 1 < heard.size(); ++c)
        EXPECT_NEAR ((double) heard[c].end, (double) (onsets[c] + 3000), 64.0) << c;
    EXPECT_GE (heard.back().end, 37000);
    EXPECT_LT (heard.back().end, 37000 + 64);
}

TEST_F (BundleArpeggiator, SwitchedOffThePlayedKeysSoundAsAChordAgain)
{
    auto session = open (120.0, 512);
    ASSERT_NE (session, nullptr);
    ASSERT_TRUE (setArpeggiator (*session, { false, false, 0, 2, 1 }));

    // Off: a held chord is one continuous sound from its press to its release.
    auto events = press ({ 60, 64, 67 }, 100);
    release (events, { 60, 64, 67 }, 20000);
    const auto heard = renderNotes (*session, events, 30000, 512);
    ASSERT_EQ (heard.size(), 1u);
    EXPECT_EQ (heard[0].start, 100);
    EXPECT_NEAR ((double) heard[0].end, 20000.0, 64.0);
}
} // namespace
} // namespace quarmelo::test

namespace quarmelo::test
{
TEST_F (BundleArpeggiator, WithTempoSyncOffStepsFollowTheFreeRateWhateverTheTempo)
{
    struct Case { double bpm; float rateHz; double stepSamples; };
    for (const auto& c : { Case { 120.0, 12.0f, 4000.0 }, Case { 90.0, 12.0f, 4000.0 }, Case { 120.0, 2.5f, 19200.0 } })
    {
        auto session = open (c.bpm, 512, { { "arp.sync", 0.0f }, { "arp.rateHz", c.rateHz } });
        ASSERT_NE (session, nullptr);
        ASSERT_TRUE (setArpeggiator (*session, { true, false, 0, 2, 1 }));

        const auto heard = renderNotes (*session, press ({ 60 }, 100), 100000, 512);
        const auto expectedSteps = (std::size_t) std::ceil ((100000.0 - 100.0) / c.stepSamples);
        ASSERT_GE (heard.size() + 1, expectedSteps) << c.bpm << " bpm, " << c.rateHz << " Hz";
        for (std::size_t k = 0; k < heard.size(); ++k)
        {
            // The host's parameter holds the rate to float precision, so a
            // step may land one sample late; steps never drift further.
            const double ideal = 100.0 + (double) k * c.stepSamples;
            EXPECT_NEAR ((double) heard[k].start, ideal, 1.0) << "step " << k << " at " << c.rateHz << " Hz";
            EXPECT_EQ (heard[k].midiNote, 60);
        }
    }
}
}
