/*
 * Plays the instrument through a loaded bundle and checks, from the rendered audio alone, that
 * modulation routes reach the sound. Each test starts from a neutral patch with a steady tone,
 * switches on just the routes it needs and renders timed MIDI. Cutoff routes are judged by the
 * spectral centroid, which rises as the low-pass opens, and the pan route by the energy in each
 * channel. The checks compare ratios within a session, or against an unmodulated one, so they do
 * not depend on absolute level.
 */
#include "BundleFixture.h"
#include "PatchSettings.h"
#include "SpectrumProbe.h"

#include <gtest/gtest.h>

#include <string>

namespace quarmelo::test
{
namespace
{
constexpr double rate = 48000.0;
constexpr int block = 512;

host::PatchSettings neutralPatch()
{
    // Full sustain, no filter envelope and a low cutoff of 500 keep a held note's spectrum steady
    // with room to brighten, so a moving centroid points to the route under test.
    host::PatchSettings patch {
        { "delay.active", 0.0f }, { "reverb.active", 0.0f }, { "sat.active", 0.0f }, { "lofi.active", 0.0f },
        { "mod.active", 0.0f }, { "osc1.type", 1.0f }, { "osc1.level", 0.8f }, { "osc2.level", 0.0f },
        { "osc3.level", 0.0f }, { "osc1.pan", 0.0f }, { "filter.frequency", 500.0f }, { "filter.resonance", 0.1f },
        { "filter.env.amount", 0.0f }, { "amp.attack", 0.005f }, { "amp.sustain", 1.0f }, { "amp.release", 0.05f },
        { "keytrack.center", 60.0f },
    };
    // Clears every source, destination and depth field of all 24 rows, so a test that sets only
    // source, dest and depth of a row is not bent by a leftover extended field.
    for (int slot = 1; slot <= 24; ++slot)
    {
        // Builds a two-digit number: slot 7 gives "matrix07", slot 24 gives "matrix24".
        const std::string prefix = std::string ("matrix") + (char) ('0' + slot / 10) + (char) ('0' + slot % 10);
        for (const auto* field : { ".source", ".source.filterB", ".source.extended046", ".dest", ".dest.extended",
                                   ".dest.filter3", ".dest.semitone", ".dest.modulator", ".dest.aftertouch", ".depth" })
            patch.push_back ({ prefix + field, 0.0f });
    }
    for (const auto* lfo : { "lfo1", "lfo2", "lfo3" })
        patch.push_back ({ std::string (lfo) + ".depth", 0.0f });
    return patch;
}

// The note-off sits at sample `length`, one past the last sample of a render of that length, so
// the note stays held throughout such a render.
juce::MidiBuffer heldNote (int note, int velocity, int length)
{
    juce::MidiBuffer events;
    events.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) velocity), 0);
    events.addEvent (juce::MidiMessage::noteOff (1, note), length);
    return events;
}

double centroidBetween (const juce::AudioBuffer<float>& audio, double fromSeconds, double toSeconds, int channel = 0)
{
    // Seconds become sample positions at the file's fixed rate, so 0.1 s is sample 4800; sessions
    // must be loaded at that same rate.
    return mean (centroidTrack (audio, channel, rate, (int) (fromSeconds * rate), (int) (toSeconds * rate), 512));
}
} // namespace

// Tests must check the returned session for null before using it, since a failed load or patch
// ends in nullptr.
class BundleModulation : public BundleTest
{
protected:
    /** A fresh instance playing one bright saw through the ladder low-pass, no
        effects, no matrix row and no LFO depth, plus the given settings. */
    static std::unique_ptr<host::HostSession> patchedSession (const host::PatchSettings& extra)
    {
        auto session = loadFresh (rate, block);
        if (session == nullptr)
            return nullptr;
        auto patch = neutralPatch();
        // The extra settings follow the neutral ones, so an id can occur twice: "lfo1.depth" is
        // first 0 and then 100 in the LFO test. The order has to stay this way for the test's
        // value to come last.
        patch.insert (patch.end(), extra.begin(), extra.end());
        juce::String error;
        if (! host::applyPatch (*session, patch, error))
        {
            // ASSERT_ macros need a void function, so the failure is recorded here and the
            // caller's own null check stops the test.
            ADD_FAILURE() << error;
            return nullptr;
        }
        return session;
    }
};

TEST_F (BundleModulation, LfoOnCutoffSweepsTheSpectrumAtTheLfoRate)
{
    auto still = patchedSession ({});
    auto swept = patchedSession ({ { "lfo1.rate", 2.0f }, { "lfo1.depth", 100.0f }, { "lfo1.shape", 0.0f },
                                   { "lfo1.dest", 0.0f } });
    ASSERT_NE (still, nullptr);
    ASSERT_NE (swept, nullptr);

    const int length = (int) (3.0 * rate);
    const auto dry = still->render (heldNote (45, 100, length), length, block);
    const auto wet = swept->render (heldNote (45, 100, length), length, block);

    const int hop = 256;
    // Measuring starts at 0.2 s to leave out the attack; the 2.7 s that remain hold over five
    // cycles of a 2 Hz sweep.
    const auto flat = centroidTrack (dry, 0, rate, (int) (0.2 * rate), (int) (2.9 * rate), hop);
    const auto moving = centroidTrack (wet, 0, rate, (int) (0.2 * rate), (int) (2.9 * rate), hop);
    const auto [flatLow, flatHigh] = std::minmax_element (flat.begin(), flat.end());
    const auto [low, high] = std::minmax_element (moving.begin(), moving.end());

    EXPECT_LT (*flatHigh / *flatLow, 1.1) << "without the LFO the centroid stays put";
    EXPECT_GT (*high / *low, 2.0) << "the LFO sweeps it: " << *low << " .. " << *high << " Hz";
    // The track has one value per hop, so its own sampling rate is 48000 / 256 = 187.5 values per
    // second.
    EXPECT_NEAR (dominantRateHz (moving, rate / hop, 0.5, 8.0), 2.0, 0.2);
}

TEST_F (BundleModulation, VelocityAndKeytrackRoutesActPerVoice)
{
    // Velocity opens the filter; keytrack pans: 24 semitones above the centre
    // is fully right, 24 below stays centred.
    auto session = patchedSession ({ { "matrix01.source", 6.0f }, { "matrix01.dest", 0.0f }, { "matrix01.depth", 100.0f },
                                     { "matrix02.source", 7.0f }, { "matrix02.dest", 4.0f }, { "matrix02.depth", 100.0f } });
    ASSERT_NE (session, nullptr);

    const int length = (int) (1.6 * rate);
    juce::MidiBuffer events;
    // Both notes are 60, the keytrack centre, so the keytrack row adds no offset and velocity
    // alone sets them apart. The 0.1 s gap outlasts the 0.05 s release, and each window below
    // starts 0.1 s into its note.
    events.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127), 0);
    events.addEvent (juce::MidiMessage::noteOff (1, 60), (int) (0.5 * rate));
    events.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 15), (int) (0.6 * rate));
    events.addEvent (juce::MidiMessage::noteOff (1, 60), (int) (1.1 * rate));
    const auto audio = session->render (events, length, block);
    EXPECT_GT (centroidBetween (audio, 0.1, 0.45), 1.5 * centroidBetween (audio, 0.7, 1.05))
        << "the loud note is brighter";

    // Two voices at once: the high note sounds on the right only, the low
    // note on both sides.
    auto panned = patchedSession ({ { "matrix02.source", 7.0f }, { "matrix02.dest", 4.0f }, { "matrix02.depth", 100.0f },
                                    { "filter.frequency", 12000.0f } });
    ASSERT_NE (panned, nullptr);
    juce::MidiBuffer chord;
    chord.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100), 0);
    chord.addEvent (juce::MidiMessage::noteOn (1, 84, (juce::uint8) 100), 0);
    const auto both = panned->render (chord, (int) (0.5 * rate), block);
    const int from = (int) (0.1 * rate), to = (int) (0.5 * rate);
    // Notes 84 and 36 have fundamentals of 1046.5 and 65.41 Hz. The low saw's 16th harmonic also
    // lands near 1046.5 Hz, at roughly 1/256 of its fundamental's power, so the left channel is
    // not empty there even with the high note fully right.
    const double highLeft = energyAt (both, 0, rate, 1046.5, from, to), highRight = energyAt (both, 1, rate, 1046.5, from, to);
    const double lowLeft = energyAt (both, 0, rate, 65.41, from, to), lowRight = energyAt (both, 1, rate, 65.41, from, to);
    EXPECT_GT (highRight, 100.0 * highLeft);
    EXPECT_NEAR (lowLeft / lowRight, 1.0, 0.2);
}

TEST_F (BundleModulation, WheelAndAftertouchRoutesFollowTheirMidi)
{
    struct Case { const char* what; float source; juce::MidiMessage move; };
    const Case cases[] {
        { "mod wheel", 8.0f, juce::MidiMessage::controllerEvent (1, 1, 127) },
        { "channel aftertouch", 9.0f, juce::MidiMessage::channelPressureChange (1, 127) },
        { "poly aftertouch", 9.0f, juce::MidiMessage::aftertouchChange (1, 45, 127) },
    };
    for (const auto& c : cases)
    {
        // A new session per case keeps one controller's position from carrying over into the next.
        auto session = patchedSession ({ { "matrix05.source", c.source }, { "matrix05.dest", 0.0f },
                                         { "matrix05.depth", 100.0f }, { "aftertouch.amount", 100.0f } });
        ASSERT_NE (session, nullptr);
        const int length = (int) (1.2 * rate);
        auto events = heldNote (45, 100, length);
        // MidiBuffer orders events by sample position, so this one plays before the note-off added
        // earlier.
        events.addEvent (c.move, (int) (0.6 * rate));
        const auto audio = session->render (events, length, block);
        EXPECT_GT (centroidBetween (audio, 0.75, 1.15), 2.0 * centroidBetween (audio, 0.15, 0.55)) << c.what;
    }
}

TEST_F (BundleModulation, MacroFollowsItsAssignedController)
{
    // The controller a learn would bind is stored in "macro1.midi.cc"; the
    // macro then follows it and moves the cutoff through the matrix.
    auto session = patchedSession ({ { "macro1.midi.cc", 74.0f }, { "macro1.value", 0.0f },
                                     { "matrix03.source", 11.0f }, { "matrix03.dest", 0.0f }, { "matrix03.depth", 100.0f } });
    ASSERT_NE (session, nullptr);
    const int length = (int) (1.8 * rate);
    auto events = heldNote (45, 100, length);
    events.addEvent (juce::MidiMessage::controllerEvent (1, 74, 127), (int) (0.6 * rate));
    // Coming 10 samples after the bound controller's 127, a zero that reached the macro would
    // close the filter again and fail the `raised` check.
    events.addEvent (juce::MidiMessage::controllerEvent (1, 75, 0), (int) (0.6 * rate) + 10); // not bound: no effect
    events.addEvent (juce::MidiMessage::controllerEvent (1, 74, 0), (int) (1.2 * rate));
    const auto audio = session->render (events, length, block);

    const double before = centroidBetween (audio, 0.15, 0.55);
    const double raised = centroidBetween (audio, 0.75, 1.15);
    const double after = centroidBetween (audio, 1.35, 1.75);
    EXPECT_GT (raised, 2.0 * before);
    // Returning controller 74 to 0 must bring the centroid back within 15 percent of its start,
    // which shows the macro follows downwards too.
    EXPECT_NEAR (after / before, 1.0, 0.15);
}
} // namespace quarmelo::test
