/*
 * Checks the modulation effect, whose type 0 is the flux (a modulated delay) and type 1 the
 * phaser, from its settings to its sound. Settings are cleaned up, turned into rates, gains and
 * tail lengths, and then smoothed while audio runs, so many tests feed silence just to move the
 * LFO and the smoothers before reading them. Setting parameters before prepare starts a core with
 * them in place; later changes, such as a new host tempo, take effect over the blocks that follow.
 * Cores are prepared for blocks of up to 256 samples, and no test feeds longer ones.
 */
#include "DSP/Effects/Modulation/ModulationCore.h"
#include "EffectsTestSupport.h"
#include "ModulationCoreInspector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace vornith::dsp::fx;
using quarmelo::effects_test::Stereo;
using vornith::dsp::fx::ModulationCoreInspector;

namespace
{
constexpr double rate = 48000.0;

// Fields not named here keep the struct's defaults, among them the free rate of 0.5 Hz that the
// rate tests expect.
ModulationParameters modRecord (int type, float feedback = 0.0f, float mix = 50.0f)
{
    ModulationParameters p;
    p.type = type;
    p.feedback = feedback;
    p.mix = mix;
    return p;
}

// Silence still advances the LFO and the smoothed controls. A length under 256 goes through as a
// single short block, which the tests use to step 16 samples at a time.
void runSilence (ModulationCore& core, std::size_t n)
{
    Stereo silence (n);
    quarmelo::effects_test::processInBlocks (core, silence, 256);
}
} // namespace

TEST (ModulationParameters, SanitisingTable)
{
    // Two rules show in the expected values. Continuous settings are clamped to their nearest
    // limit, as -200 becomes -90, while a selector outside its list falls back to a default, as
    // division 11 becomes 3 and type 5 becomes 0. A NaN also takes the default.
    ModulationParameters raw;
    raw.type = 5;
    raw.rateHz = 100.0f;
    raw.depth = std::nanf ("");
    raw.feedback = -200.0f;
    raw.mix = std::nanf ("");
    raw.fluxRange = 7;
    raw.fluxTime = -1.0f;
    raw.fluxShape = 9;
    raw.fluxDrive = 300.0f;
    raw.fluxStereo = 2;
    raw.fluxSync = 3;
    raw.fluxDivision = 11;
    const auto p = ModulationCore::sanitizeParameters (raw);
    EXPECT_EQ (p.type, 0);
    EXPECT_EQ (p.rateHz, 50.0f);
    EXPECT_EQ (p.depth, 50.0f);
    EXPECT_EQ (p.feedback, -90.0f);
    EXPECT_EQ (p.mix, 50.0f);
    EXPECT_EQ (p.fluxRange, 1);
    EXPECT_EQ (p.fluxTime, 0.0f);
    EXPECT_EQ (p.fluxShape, 0);
    EXPECT_EQ (p.fluxDrive, 100.0f);
    EXPECT_EQ (p.fluxStereo, 0);
    EXPECT_EQ (p.fluxSync, 0);
    EXPECT_EQ (p.fluxDivision, 3);
}

TEST (ModulationRate, SyncedRatesFollowTheHostTempoInFluxOnly)
{
    struct Case
    {
        int type, division;
        double expectedHz;
    };
    // At 120 BPM there are two beats a second. Division 3 is one cycle a beat, so 2 Hz; division 7
    // takes 16 beats, so 0.125 Hz; division 0 fits 8 cycles into a beat, so 16 Hz. The phaser
    // ignores the sync setting and keeps its free 0.5 Hz.
    const Case cases[] = { { 0, 3, 2.0 }, { 0, 7, 0.125 }, { 0, 0, 16.0 }, { 1, 3, 0.5 } };
    for (const auto& c : cases)
    {
        ModulationCore core;
        ASSERT_TRUE (core.prepare (rate, 256));
        auto p = modRecord (c.type);
        p.fluxSync = 1;
        p.fluxDivision = c.division;
        core.setParameters (p);
        core.setTransport (120.0, 0.0, false);
        EXPECT_DOUBLE_EQ (core.effectiveRateTarget(), c.expectedHz) << c.type << " " << c.division;
    }
    ModulationCore unsynced;
    ASSERT_TRUE (unsynced.prepare (rate, 256));
    auto p = modRecord (0);
    p.fluxSync = 1;
    unsynced.setParameters (p);
    unsynced.observeHostBpm (-5.0);
    EXPECT_DOUBLE_EQ (unsynced.effectiveRateTarget(), 0.5); // no usable tempo: the free rate
}

TEST (ModulationRate, SmoothedRateMovesToANewTempoWithoutNewSettings)
{
    // Settled controls are left alone until something changes their targets: a new host
    // tempo is such a change even when no new settings arrive.
    ModulationCore core;
    auto p = modRecord (0);
    p.fluxSync = 1;
    p.fluxDivision = 3; // one cycle a beat
    core.setParameters (p);
    core.setTransport (120.0, 0.0, false);
    ASSERT_TRUE (core.prepare (rate, 256));
    runSilence (core, 48000);
    // This makes sure the rate has settled at 2 Hz first; otherwise the move to 1 Hz could be the
    // tail of the earlier smoothing.
    ASSERT_NEAR (ModulationCoreInspector::smoothedRateHz (core), 2.0f, 1.0e-4f);

    // Only the tempo changes here, from 120 to 60 BPM, which halves the target rate.
    core.observeHostBpm (60.0);
    runSilence (core, 48000);
    // (The float smoothing can stall a few millionths short of its target.)
    EXPECT_NEAR (ModulationCoreInspector::smoothedRateHz (core), 1.0f, 1.0e-4f);
}

TEST (ModulationFeedback, LoopGainTailsAndNoise)
{
    struct Case
    {
        float feedbackPercent, gain;
        bool nearUnity;
    };
    // The gain is not proportional to the setting: 45 is half of the maximum 90 but gives 0.5 *
    // 0.75 * 1.02 = 0.3825, less than half of 1.02. The sign carries over to the gain.
    const Case cases[] = { { 90, 1.02f, true }, { -90, -1.02f, true }, { 45, 0.5f * (0.25f + 0.5f) * 1.02f, false }, { 0, 0.0f, false } };
    for (const auto& c : cases)
    {
        ModulationCore core;
        core.setParameters (modRecord (0, c.feedbackPercent));
        ASSERT_TRUE (core.prepare (rate, 256));
        EXPECT_NEAR (ModulationCoreInspector::fluxFeedbackGain (core), c.gain, 1e-6f) << c.feedbackPercent;
        EXPECT_EQ (ModulationCoreInspector::isNearUnityFeedback (core), c.nearUnity);
    }

    struct TailCase
    {
        double gain, seconds, expected;
    };
    // The tail is the time the repeats take to fall to a thousandth, delay * ln(1000) /
    // ln(1/gain), kept between 0.1 and 6 s. Gain 0.5 with 20 ms gives about 0.199 s. Gain 0.9 with
    // 0.1 ms gives only about 0.0066 s and is raised to 0.1. A gain of 1.02 does not decay at all,
    // so it gets the upper limit.
    const TailCase tails[] = { { 0.0005, 0.01, 0.1 }, { 0.5, 0.02, 0.02 * 6.907755278982137 / std::log (2.0) },
                               { 1.02, 0.05, 6.0 }, { 0.9, 0.0001, 0.1 } };
    for (const auto& t : tails)
        EXPECT_NEAR (ModulationCore::fluxTailSeconds (t.gain, t.seconds), t.expected, 1e-9) << t.gain;

    ModulationCore phaser;
    phaser.setParameters (modRecord (1, 45));
    ASSERT_TRUE (phaser.prepare (rate, 256));
    // The phaser's tail grows with its feedback as a share of 90: 45 is half, so 0.1 + 0.15 = 0.25
    // s. The general tail must then be that of the selected type.
    EXPECT_NEAR (phaser.phaserTailSeconds(), 0.1 + 0.3 * 0.5, 1e-6);
    EXPECT_NEAR (phaser.tailSeconds(), 0.25, 1e-6);
}

TEST (ModulationSizes, BuffersAtFortyEightKilohertz)
{
    ModulationCore core;
    ASSERT_TRUE (core.prepare (rate, 256));
    // 2504 samples are about 52 ms, enough for the longest chorus delay of 50 ms, which is 2400
    // samples, with some to spare.
    EXPECT_EQ (ModulationCoreInspector::delayLength (core), 2504u);
    EXPECT_EQ (ModulationCoreInspector::controlWindowLength (core), 152u);
    // 7999 Hz lies just under the lowest rate accepted; a later test prepares a core at 8000.
    EXPECT_FALSE (ModulationCore().prepare (7999, 256));
    EXPECT_FALSE (ModulationCore().prepare (rate, 0));
}

TEST (ModulationShapes, ValuesAtKnownPhases)
{
    // The arguments are shape, phase within the cycle, cycle number and channel seed. The shapes
    // up to 4 are given cycle and seed 0, since only their phase is of interest here.
    EXPECT_NEAR (ModulationCore::shapeValue (0, 0.25, 0, 0), 1.0f, 1e-4f);
    EXPECT_NEAR (ModulationCore::shapeValue (0, 0.75, 0, 0), -1.0f, 1e-4f);
    EXPECT_NEAR (ModulationCore::shapeValue (0, 0.0, 0, 0), 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ (ModulationCore::shapeValue (1, 0.25, 0, 0), 1.0f);
    EXPECT_FLOAT_EQ (ModulationCore::shapeValue (1, 0.5, 0, 0), 0.0f);
    EXPECT_FLOAT_EQ (ModulationCore::shapeValue (2, 0.0, 0, 0), 1.0f);
    EXPECT_FLOAT_EQ (ModulationCore::shapeValue (3, 0.0, 0, 0), -1.0f);
    EXPECT_FLOAT_EQ (ModulationCore::shapeValue (4, 0.49, 0, 0), 1.0f);
    // The square flips exactly at half a cycle: 0.49 still gives 1, and 0.5 already belongs to the
    // low half.
    EXPECT_FLOAT_EQ (ModulationCore::shapeValue (4, 0.5, 0, 0), -1.0f);
    // Sample and hold: one value per cycle, different per channel seed, within -1..1.
    const float a = ModulationCore::shapeValue (5, 0.1, 3, ModulationCore::fluxSampleHoldSeeds[0]);
    EXPECT_EQ (a, ModulationCore::shapeValue (5, 0.9, 3, ModulationCore::fluxSampleHoldSeeds[0]));
    EXPECT_NE (a, ModulationCore::shapeValue (5, 0.1, 3, ModulationCore::fluxSampleHoldSeeds[1]));
    EXPECT_NE (a, ModulationCore::shapeValue (5, 0.1, 4, ModulationCore::fluxSampleHoldSeeds[0]));
    EXPECT_EQ (ModulationCore::shapeValue (5, 1.1, 3, 7), ModulationCore::shapeValue (5, 0.1, 4, 7)); // phase past 1 is the next cycle
    // Smooth glides from this cycle's value to the next one's.
    EXPECT_EQ (ModulationCore::shapeValue (6, 0.0, 3, 7), ModulationCore::sampleHoldValue (3, 7));
    // Halfway through the cycle the glide must stand at the mean of the two held values.
    EXPECT_NEAR (ModulationCore::shapeValue (6, 0.5, 3, 7),
                 0.5f * (ModulationCore::sampleHoldValue (3, 7) + ModulationCore::sampleHoldValue (4, 7)), 1e-6f);
    for (std::int64_t cycle = 0; cycle < 1000; ++cycle)
    {
        const float v = ModulationCore::sampleHoldValue (cycle, 0xC2B2AE35u);
        ASSERT_GE (v, -1.0f);
        // The range is half open: -1 may occur, 1 may not.
        ASSERT_LT (v, 1.0f);
    }
}

TEST (ModulationRanges, FlangeAndChorusDelayBounds)
{
    struct Case
    {
        int range;
        float time;
        double minimumMs, maximumMs;
    };
    // FLANGE at time 0 swings only upward from 0.6 ms; CHORUS at time 100 only downward from 50 ms.
    const Case cases[] = { { 0, 0.0f, 0.6, 10.0 }, { 1, 100.0f, 5.0, 50.0 }, { 1, 50.0f, 5.0, 50.0 } };
    for (const auto& c : cases)
    {
        ModulationCore core;
        auto p = modRecord (0, 0, 100);
        p.fluxRange = c.range;
        p.fluxTime = c.time;
        p.depth = 100.0f;
        p.rateHz = 5.0f;
        core.setParameters (p);
        ASSERT_TRUE (core.prepare (rate, 256));
        // The extremes start beyond any real delay, so the first reading replaces both.
        double lowest = 1e9, highest = 0;
        // 3000 steps of 16 samples make one second, which is five LFO cycles at 5 Hz. The delay is
        // read after every step, so both ends of the swing are seen.
        for (int block = 0; block < 3000; ++block)
        {
            runSilence (core, 16);
            lowest = std::min (lowest, ModulationCoreInspector::fluxDelaySeconds (core) * 1000.0);
            highest = std::max (highest, ModulationCoreInspector::fluxDelaySeconds (core) * 1000.0);
        }
        EXPECT_GE (lowest, c.minimumMs - 0.01) << c.range << " " << c.time;
        EXPECT_LE (highest, c.maximumMs + 0.01);
        if (c.time == 0.0f)
        {
            // The bounds alone would also pass for a delay that never moved. At time 0 it must
            // therefore climb above 1.2 ms, and at time 100 it must drop below 25 ms.
            EXPECT_GT (highest, 2.0 * c.minimumMs);
        }
        if (c.time == 100.0f)
        {
            EXPECT_LT (lowest, 0.5 * c.maximumMs);
        }
    }
}

TEST (ModulationMix, ZeroPassesTheDryInputExactly)
{
    for (int type : { 0, 1 })
    {
        ModulationCore core;
        // Feedback is set to 60 so that the wet path is at work, yet none of it may reach the
        // output, not even as rounding in the mix.
        core.setParameters (modRecord (type, 60, 0));
        ASSERT_TRUE (core.prepare (rate, 256));
        auto buffer = Stereo::noise (4000, 9);
        const auto reference = buffer;
        quarmelo::effects_test::processInBlocks (core, buffer, 100);
        EXPECT_EQ (buffer.left, reference.left);
        EXPECT_EQ (buffer.right, reference.right);
    }
}

TEST (ModulationSilence, HeldForTheTailAfterALoudChunk)
{
    ModulationCore core;
    core.setParameters (modRecord (0, 0, 50));
    ASSERT_TRUE (core.prepare (rate, 256));
    EXPECT_TRUE (core.isSilent());
    auto loud = Stereo::noise (16, 1, 0.5f);
    core.process (loud.left.data(), loud.right.data(), loud.size());
    EXPECT_FALSE (core.isSilent());
    const auto hold = ModulationCoreInspector::silenceHoldSamples (core);
    // The hold is the tail with a quarter added, rounded up to whole samples. A tail of exactly
    // 0.1 s would give 6000 samples.
    EXPECT_EQ (hold, (std::uint64_t) std::ceil (core.tailSeconds() * 1.25 * rate));
    std::size_t quiet = 0;
    // The limit of ten seconds ends the loop if silence is never reported, and the upper bound
    // below then fails.
    while (! core.isSilent() && quiet < 48000 * 10)
    {
        runSilence (core, 16);
        quiet += 16;
    }
    // The wet path rings for a moment after the input stops, so silence comes a little later.
    EXPECT_GE (quiet, hold);
    // The extra allowance is 0.1 s, twice the longest flux delay.
    EXPECT_LE (quiet, hold + 4800);
}

TEST (ModulationSync, PhaseLocksToTheHostPositionAndThenFreeRuns)
{
    ModulationCore core;
    auto p = modRecord (0);
    p.fluxSync = 1;
    p.fluxDivision = 3; // one beat per cycle
    core.setParameters (p);
    ASSERT_TRUE (core.prepare (rate, 256));
    core.setTransport (120.0, 0.5, true);
    runSilence (core, 16);
    // One beat is one cycle, so the phase starts at the host's 0.5 and has advanced when it is
    // read: 16 samples at 120 BPM are about 0.00067 beats.
    const double expected = (16.0 * 120.0 / (rate * 60.0)) + 0.5;
    EXPECT_NEAR (ModulationCoreInspector::lfoPhase (core), expected, 1e-12);

    // The next block's host position agrees with the free-running phase: no jump.
    core.setTransport (120.0, 0.5 + 16.0 * 120.0 / (rate * 60.0), true);
    runSilence (core, 16);
    const double increment = 2.0 * 16.0 / rate;
    EXPECT_NEAR (ModulationCoreInspector::lfoPhase (core), expected + increment, 1e-9);

    // A position far from the running phase snaps it.
    core.setTransport (120.0, 3.2, true);
    runSilence (core, 16);
    // Only the fraction of the host position counts: beat 3.2 puts the phase at 0.2, plus the
    // advance of one block.
    EXPECT_NEAR (ModulationCoreInspector::lfoPhase (core), 0.2 + 16.0 * 120.0 / (rate * 60.0), 1e-9);
}

TEST (ModulationPrepare, PreparedAgainAtAnotherRateSoundsLikeAFreshCore)
{
    // Values the flux path keeps from one control block to the next (its averaging
    // window, its gains) belong to the rate they were worked out at.
    auto settings = modRecord (0, 40, 60);
    settings.fluxDrive = 50.0f;
    settings.fluxTime = 30.0f;
    // The new rates lie on both sides of the first one, so every rate-dependent length has to
    // shrink once and grow once.
    for (double newRate : { 8000.0, 96000.0 })
    {
        ModulationCore reused;
        reused.setParameters (settings);
        ASSERT_TRUE (reused.prepare (rate, 256));
        // The warm-up fills the delay and moves the smoothers at 48 kHz. Anything prepare failed
        // to clear or work out again would be heard below.
        auto warmUp = Stereo::noise (9600, 4, 0.5f);
        quarmelo::effects_test::processInBlocks (reused, warmUp, 256);
        ASSERT_TRUE (reused.prepare (newRate, 256));

        ModulationCore fresh;
        fresh.setParameters (settings);
        ASSERT_TRUE (fresh.prepare (newRate, 256));

        auto a = Stereo::noise (9600, 5, 0.5f);
        auto b = a;
        quarmelo::effects_test::processInBlocks (reused, a, 256);
        quarmelo::effects_test::processInBlocks (fresh, b, 256);
        // Both cores get the same noise, so exact equality is expected; a small leftover from the
        // old rate is already an error.
        EXPECT_EQ (a.left, b.left) << newRate;
        EXPECT_EQ (a.right, b.right) << newRate;
    }
}
