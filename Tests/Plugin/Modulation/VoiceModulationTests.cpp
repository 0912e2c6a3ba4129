/*
 * Plays short MIDI blocks through a plugin instance and reads the engine's per-voice values back
 * to check how modulation reaches each voice. A test sets parameters and routes on a rig, sends
 * notes, finds the voice that took a note through voiceFor, then compares that voice's values with
 * numbers worked out by hand. Later tests cover when an LFO counts as smooth, how closely
 * light-CPU interpolation tracks full evaluation and which routes rule it out. The last one counts
 * allocations inside processBlock. The timing figures rest on 512-sample blocks at 48 kHz.
 */
#include "ModulationRig.h"

#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

using quarmelo::test::ModulationRig;
using quarmelo::test::plainValue;

namespace
{
// Destination numbers count from 0 along the matrix destination list; 73 lies past that list's 61
// entries, among the layered targets.
constexpr int cutoff = 0, pan = 4, osc1Level = 7, delayMix = 16, lfo2Rate = 73;
constexpr int velocity = 6, keytrack = 7, modWheel = 8, aftertouch = 9, lfo1 = 1;

/** The voice (0..7) holding `note`, or -1. */
int voiceFor (ModulationRig& rig, int note)
{
    // The idle check comes first, so a voice that has finished is passed over even if its bank
    // still names the note. With two voices on one note the lower index wins.
    for (int v = 0; v < 8; ++v)
        if (! rig.p->getEngine().getVoice (v).isIdle() && rig.p->getEngine().getVoiceSourceBank (v).note == note)
            return v;
    return -1;
}

juce::MidiBuffer notes (std::initializer_list<std::pair<int, int>> noteVelocity)
{
    juce::MidiBuffer midi;
    // Every event lands on sample 0 of channel 1. The juce::uint8 cast picks the noteOn overload
    // that takes 0..127; a float would mean 0..1.
    for (const auto& [note, vel] : noteVelocity)
        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) vel), 0);
    return midi;
}
} // namespace

TEST (VoiceModulation, VelocityAndKeytrackRoutesDifferPerVoice)
{
    ModulationRig rig;
    rig.p.set ("filter.frequency", 500.0f);
    rig.p.set ("keytrack.center", 60.0f);
    rig.route (0, velocity, cutoff, 50.0f);  // up to +2 octaves
    rig.route (1, keytrack, pan, 100.0f);    // note 84 pans fully right, 36 stays centred
    rig.p.set ("osc1.pan", 0.0f);
    rig.play (notes ({ { 84, 127 }, { 36, 32 } }), 2);

    const int high = voiceFor (rig, 84), low = voiceFor (rig, 36);
    ASSERT_GE (high, 0);
    ASSERT_GE (low, 0);
    const auto& a = rig.p->getEngine().getVoiceParameters (high);
    const auto& b = rig.p->getEngine().getVoiceParameters (low);
    EXPECT_NEAR (a.filterFrequency, 500.0 * 4.0, 1e-2);
    // Velocity 32 gives 2 x 32/127 = 0.504 octaves, about 709 Hz, while 127 gives the full 2
    // octaves and 2000 Hz.
    EXPECT_NEAR (b.filterFrequency, 500.0 * std::exp2 (2.0 * (32.0 / 127.0)), 1e-2);
    EXPECT_NEAR (a.rows[0].pan, 1.0, 1e-6);
    EXPECT_NEAR (b.rows[0].pan, 0.0, 1e-6) << "keytrack 0 adds nothing";
    // Note 84 is 24 semitones above the centre of 60 and reads 1; note 36, 24 below it, reads 0
    // and not -1.
    EXPECT_FLOAT_EQ (rig.p->getEngine().getVoiceSourceBank (high).values[keytrack], 1.0f);
    EXPECT_FLOAT_EQ (rig.p->getEngine().getVoiceSourceBank (low).values[keytrack], 0.0f);
}

TEST (VoiceModulation, WheelAndPressureFollowTheirMidiSmoothly)
{
    ModulationRig rig;
    rig.route (0, modWheel, osc1Level, 100.0f);   // up to +0.5
    rig.route (1, aftertouch, cutoff, 100.0f);    // up to +4 octaves
    rig.p.set ("osc1.level", 0.2f);
    rig.p.set ("filter.frequency", 300.0f);
    rig.p.set ("aftertouch.amount", 100.0f);
    rig.play (notes ({ { 60, 100 } }));
    const int v = voiceFor (rig, 60);
    ASSERT_GE (v, 0);
    // Taken while the wheel is still at 0, so the later check measures the added 0.5 alone,
    // whatever the voice makes of a level parameter of 0.2.
    const double restLevel = rig.p->getEngine().getVoiceParameters (v).rows[0].level;
    EXPECT_NEAR (rig.p->getEngine().getVoiceParameters (v).filterFrequency, 300.0, 1e-3);

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, 127), 0);
    midi.addEvent (juce::MidiMessage::channelPressureChange (1, 127), 0);
    rig.play (midi);
    // One block lasts 10.7 ms, about half the smoothing time, so only a rise is checked here and
    // not its size.
    const double early = rig.p->getEngine().getVoiceParameters (v).rows[0].level;
    EXPECT_GT (early, restLevel) << "the wheel moves within the block";
    rig.play (20);  // ~200 ms: far past the 20 ms smoothing
    EXPECT_NEAR (rig.p->getEngine().getVoiceParameters (v).rows[0].level, restLevel + 0.5, 1e-3);
    EXPECT_NEAR (rig.p->getEngine().getVoiceParameters (v).filterFrequency, 300.0 * 16.0, 1.0);

    // Half the aftertouch amount halves the pressure source.
    rig.p.set ("aftertouch.amount", 50.0f);
    // Amount 50 leaves a source of 0.5: half of 4 octaves is 2, and 300 x 4 = 1200 Hz. The note is
    // still held, so v names the same voice.
    rig.play (20);
    EXPECT_NEAR (rig.p->getEngine().getVoiceParameters (v).filterFrequency, 300.0 * 4.0, 0.5);
}

TEST (VoiceModulation, LfoOnCutoffMovesEachVoiceAcrossTheBlock)
{
    ModulationRig rig;
    rig.p.set ("filter.frequency", 1000.0f);
    rig.lfo (0, 4.0f, 100.0f, cutoff);
    rig.play (notes ({ { 60, 100 } }));
    const int v = voiceFor (rig, 60);
    ASSERT_GE (v, 0);

    // Full depth swings the cutoff 4 octaves each way, from 62.5 Hz to 16000 Hz. The bounds sit
    // one octave inside that, because one reading per block can miss the peaks.
    double lowest = 1e9, highest = 0.0;
    for (int b = 0; b < 30; ++b) // 0.32 s: more than a cycle at 4 Hz
    {
        rig.play();
        const double f = rig.p->getEngine().getVoiceParameters (v).filterFrequency;
        lowest = std::min (lowest, f);
        highest = std::max (highest, f);
    }
    EXPECT_LT (lowest, 1000.0 / 8.0) << "down close to 4 octaves";
    EXPECT_GT (highest, 1000.0 * 8.0);
}

TEST (VoiceModulation, PitchBendSlewsAtFourSemitonesPerTwentyMilliseconds)
{
    ModulationRig rig;
    rig.p.set ("pitchbend.range.up", 12.0f);
    rig.play (notes ({ { 60, 100 } }));
    EXPECT_EQ (rig.p->getEngine().getSlewedPitchBend(), 0.0f);

    juce::MidiBuffer bend;
    bend.addEvent (juce::MidiMessage::pitchWheel (1, 16383), 0);
    rig.play (bend);
    // The block start is 32 ticks (512 samples) after the last evaluation:
    // 32 x 16 / 960 x 4 = 2.13 semitones; then one tick per 16-sample chunk.
    const float perTick = 16.0f / 960.0f * 4.0f;
    EXPECT_NEAR (rig.p->getEngine().getSlewedPitchBend(), 32.0f * perTick + 31.0f * perTick, 1e-3);
    // The bend stands at 63 / 15 = 4.2 semitones. Four blocks of 32 ticks can add 8.53, which
    // passes 12, so equality also shows that the slew stops on its target; three blocks would
    // reach only 10.6.
    rig.play (4);
    EXPECT_FLOAT_EQ (rig.p->getEngine().getSlewedPitchBend(), 12.0f);
}

TEST (VoiceModulation, LfoSmoothnessFollowsRateShapeSyncAndControlRoutes)
{
    struct Case { const char* what; float rate; int shape; float sync; float phaseMode; bool rowOnRate; bool smooth; };
    // The rate limit is inclusive: 5 Hz still counts, 5.01 Hz does not. Each later case spoils one
    // property of a 2 Hz LFO that would otherwise pass.
    const Case cases[] {
        { "5 Hz sine", 5.0f, 0, 0.0f, 0.0f, false, true },
        { "2 Hz triangle", 2.0f, 1, 0.0f, 0.0f, false, true },
        { "5.01 Hz", 5.01f, 0, 0.0f, 0.0f, false, false },
        { "saw", 2.0f, 2, 0.0f, 0.0f, false, false },
        { "synced", 2.0f, 0, 1.0f, 0.0f, false, false },
        { "restarting", 2.0f, 0, 0.0f, 1.0f, false, false },
        { "a row on an LFO rate", 2.0f, 0, 0.0f, 0.0f, true, false },
    };
    for (const auto& c : cases)
    {
        ModulationRig rig;
        rig.lfo (0, c.rate, 50.0f, cutoff, c.shape);
        rig.p.set ("lfo1.sync", c.sync);
        rig.p.set ("lfo1.phase.mode", c.phaseMode);
        if (c.rowOnRate)
            rig.route (0, lfo1, lfo2Rate, 0.0f);
        // The row has depth 0 and aims at LFO 2, yet LFO 1 stops counting as smooth: the presence
        // of the route decides, not its size. No note is needed for the flag to be set.
        rig.play();
        EXPECT_EQ (rig.p->getEngine().isLfoSmooth (0), c.smooth) << c.what;
    }
}

TEST (VoiceModulation, SlowTargetsInLightCpuModeFollowFullEvaluationClosely)
{
    // Same patch, same notes: full evaluation against the 64-sample
    // interpolation of light-CPU mode. A 2 Hz sine moving the cutoff by
    // +-2 octaves changes at most ~25 octaves/s; one grid step behind
    // (1.3 ms) that is 0.034 octaves, so 0.05 octaves is the bound.
    ModulationRig full (false), light (true);
    for (auto* rig : { &full, &light })
    {
        rig->p.set ("filter.frequency", 1000.0f);
        rig->lfo (0, 2.0f, 50.0f, cutoff);
        rig->route (0, lfo1, pan, 40.0f);
        rig->play (notes ({ { 60, 100 } }));
    }
    ASSERT_EQ (light.p->getEngine().getLightCpuApplied(), 1);
    const int v = voiceFor (full, 60);
    // v indexes both engines below, so the note has to sit in the same voice of each.
    ASSERT_EQ (v, voiceFor (light, 60));

    double worstOctaves = 0.0, worstPan = 0.0;
    bool interpolated = false;
    for (int b = 0; b < 60; ++b)
    {
        full.play();
        light.play();
        interpolated = interpolated || light.p->getEngine().getSlowTargets (v).isValid();
        // The log2 of the cutoff ratio is the distance in octaves, and abs treats lag and lead
        // alike. The 60 blocks span 0.64 s, more than one 0.5 s cycle of the LFO.
        worstOctaves = std::max (worstOctaves, std::abs (std::log2 (light.p->getEngine().getVoiceParameters (v).filterFrequency
                                                                     / full.p->getEngine().getVoiceParameters (v).filterFrequency)));
        worstPan = std::max (worstPan, std::abs (light.p->getEngine().getVoiceParameters (v).rows[0].pan
                                                 - full.p->getEngine().getVoiceParameters (v).rows[0].pan));
    }
    std::printf ("light-CPU against full evaluation: cutoff within %.4f octaves, pan within %.5f\n",
                 worstOctaves, worstPan);
    EXPECT_TRUE (interpolated) << "light-CPU mode used the interpolator";
    EXPECT_FALSE (full.p->getEngine().getSlowTargets (v).isValid());
    EXPECT_LT (worstOctaves, 0.05);
    // At depth 40 the pan changes by at most 0.4 x 2 pi x 2 Hz = 5.03 per second, or 0.0067 in one
    // 1.33 ms grid step.
    EXPECT_LT (worstPan, 0.01);
    EXPECT_GT (worstOctaves, 0.0) << "the two paths are really different";
}

TEST (VoiceModulation, IneligibleRoutesUseFullEvaluationInLightCpuMode)
{
    // A rowSource of 0 adds no matrix row, so the first four cases differ only in LFO rate and
    // destination; destination 3 is pitch.
    struct Case { const char* what; int lfoRate; int lfoDestination; int rowSource; int rowDestination; bool eligible; };
    const Case cases[] {
        { "2 Hz sine on cutoff", 2, cutoff, 0, 0, true },
        { "6 Hz on cutoff", 6, cutoff, 0, 0, false },
        { "2 Hz sine on pitch", 2, 3, 0, 0, false },
        { "global destination does not matter", 6, delayMix, 0, 0, true },
        { "velocity row on cutoff", 2, cutoff, velocity, cutoff, false },
    };
    for (const auto& c : cases)
    {
        ModulationRig rig (true);
        rig.lfo (0, (float) c.lfoRate, 50.0f, c.lfoDestination);
        if (c.rowSource > 0)
            rig.route (0, c.rowSource, c.rowDestination, 30.0f);
        // A smooth LFO 2 on the cutoff keeps per-voice modulation on.
        rig.lfo (1, 1.0f, 0.0f, cutoff, 0);
        // Source 2 is LFO 2. It takes slot 1 so that the row under test in slot 0 stays in place.
        rig.route (1, 2, cutoff, 10.0f);
        rig.play (notes ({ { 60, 100 } }), 3);
        const int v = voiceFor (rig, 60);
        ASSERT_GE (v, 0) << c.what;
        EXPECT_EQ (rig.p->getEngine().getSlowTargets (v).isValid(), c.eligible) << c.what;
    }
}

TEST (VoiceModulation, EveryRouteAndLfoAtOnceNeverAllocates)
{
    ModulationRig rig (true);
    // Sources run from 1 to 18 and start again at 1 for slot 18. Destinations step by 5 up to 105
    // at slot 21, then wrap to 0 and 5 for the last two slots.
    for (int slot = 0; slot < 24; ++slot)
        rig.route (slot, 1 + slot % 18, (slot * 5) % 110, 40.0f, (slot & 1) != 0);
    rig.lfo (0, 3.0f, 60.0f, cutoff, 0);
    rig.lfo (1, 0.7f, 40.0f, delayMix, 5);
    rig.lfo (2, 9.0f, 30.0f, osc1Level, 6);

    juce::MidiBuffer midi;
    // Event storage is reserved up front and clear() keeps it. The counter starts after the
    // block's events are added, so it measures processBlock alone.
    midi.ensureSize (4096);
    juce::AudioBuffer<float> buffer (2, 512);
    // The first block is counted as well, so nothing may be left to allocate on first use. The
    // wheel values 0, 4000, 8000 and 12000 fall on both sides of the centre, 8192.
    for (int b = 0; b < 4; ++b)
    {
        midi.clear();
        midi.addEvent (juce::MidiMessage::noteOn (1, 48 + 7 * b, (juce::uint8) 90), 17 * b);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, 30 * b), 100);
        midi.addEvent (juce::MidiMessage::pitchWheel (1, 4000 * b), 200);
        quarmelo::test::ScopedAllocationCounter counter;
        rig.p->processBlock (buffer, midi);
        EXPECT_EQ (counter.allocations(), 0u) << "block " << b;
    }
    // The buffer is reused, so this looks at the output of the fourth block. ASSERT stops at the
    // first bad sample instead of reporting up to 1024 of them.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 512; ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (c, i)));
}
