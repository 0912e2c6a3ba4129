/*
 * Checks SaturationCore from its static parameter functions up to processed audio. Sanitising and
 * derived gains are compared with tables, while the other tests prepare a core and inspect its
 * output or, through SaturationCoreInspector, its oversampling, latency and fade position.
 * Parameters are set before prepare so that a core starts on them directly; a model change made
 * after prepare starts a cross-fade instead.
 */
#include "DSP/Effects/Saturation/SaturationCore.h"
#include "EffectsTestSupport.h"
#include "SaturationCoreInspector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace vornith::dsp::fx;
using quarmelo::effects_test::Stereo;
using vornith::dsp::fx::SaturationCoreInspector;

namespace
{
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();

// The argument order differs from the field order: mix comes before tone here, but tone is stored
// before mix. The defaults give a fully wet signal with flat tone and unity output gain.
SaturationParameters satRecord (int type, float drive, float mix = 100.0f, float tone = 0.0f, float outputDb = 0.0f)
{
    return { type, drive, tone, mix, outputDb };
}
} // namespace

TEST (SaturationParameters, SanitisingTable)
{
    struct Case
    {
        SaturationParameters in, expected;
    };
    // Rows list type, drive, tone, mix and output in dB. An unknown type falls back to 0 and is
    // not clamped, so 7 becomes 0 and not 1. NaN takes the field's default, and finite values are
    // clamped, for example 40 dB to 12 and -90 dB to -24.
    const Case cases[] = {
        { { 7, notANumber, notANumber, notANumber, notANumber }, { 0, 30, 0, 100, 0 } },
        { { 1, 150, -300, -5, 40 }, { 1, 100, -100, 0, 12 } },
        { { -1, -5, 300, 500, -90 }, { 0, 0, 100, 100, -24 } },
    };
    for (const auto& c : cases)
    {
        const auto out = SaturationCore::sanitizeParameters (c.in);
        EXPECT_EQ (out.type, c.expected.type);
        EXPECT_EQ (out.drive, c.expected.drive);
        EXPECT_EQ (out.tone, c.expected.tone);
        EXPECT_EQ (out.mix, c.expected.mix);
        EXPECT_EQ (out.outputDb, c.expected.outputDb);
    }
}

TEST (SaturationParameters, DerivedGainsWorkedNumbers)
{
    struct Case
    {
        SaturationParameters p;
        float driveGain, makeup, outputGain, toneLow, toneHigh;
    };
    // Drive adds 0.36 dB per percent: 30 gives 10.8 dB, a gain of 3.467, and 100 gives 36 dB, a
    // gain of 63.1. Full tone tilts the bands by 6 dB in opposite directions, so +100 halves the
    // lows and doubles the highs, roughly.
    const Case cases[] = {
        { satRecord (0, 0), 1.0f, 1.0003417f, 1.0f, 1.0f, 1.0f },
        { satRecord (0, 30), 3.4673685f, 0.42050799f, 1.0f, 1.0f, 1.0f },
        { satRecord (0, 100), 63.095734f, 0.095760989f, 1.0f, 1.0f, 1.0f },
        { satRecord (1, 50, 100, 100, -6), 7.9432823f, 0, 0.50118723f, 0.50118723f, 1.9952623f },
        { satRecord (1, 50, 100, -100, 12), 7.9432823f, 0, 3.9810717f, 1.9952623f, 0.50118723f },
    };
    for (const auto& c : cases)
    {
        const auto t = SaturationCore::derivedTargetsFor (c.p);
        EXPECT_NEAR (t.driveGain, c.driveGain, 1e-4f * c.driveGain);
        // A makeup of 0 in the table marks the type 1 rows, where this value is not checked.
        if (c.makeup > 0.0f)
        {
            EXPECT_NEAR (t.makeup, c.makeup, 2e-6f);
        }
        EXPECT_NEAR (t.outputGain, c.outputGain, 1e-5f);
        EXPECT_NEAR (t.toneLowGain, c.toneLow, 1e-5f);
        EXPECT_NEAR (t.toneHighGain, c.toneHigh, 1e-5f);
        EXPECT_FLOAT_EQ (t.driveAmount, c.p.drive / 100.0f);
    }
}

TEST (SaturationOversampling, FactorAndLatencyPerRate)
{
    struct Case
    {
        double rate;
        SaturationCore::Oversampling request;
        std::uint64_t factor, latency;
    };
    // The factor falls as the host rate rises, so the three oversampled cases run the model at
    // 176.4 or 192 kHz. Where the factor is 1 there is no added latency.
    const Case cases[] = { { 44100, SaturationCore::oversampled, 4, 5 }, { 96000, SaturationCore::oversampled, 2, 4 },
                           { 192000, SaturationCore::oversampled, 1, 0 }, { 48000, SaturationCore::none, 1, 0 } };
    for (const auto& c : cases)
    {
        SaturationCore core;
        ASSERT_TRUE (core.prepare (c.rate, 256, c.request));
        EXPECT_EQ (SaturationCoreInspector::oversamplingFactor (core), c.factor) << c.rate;
        EXPECT_EQ (SaturationCoreInspector::latencySamples (core), c.latency) << c.rate;
    }
    SaturationCore core;
    EXPECT_FALSE (core.prepare (7999, 256, SaturationCore::none));
    EXPECT_FALSE (core.prepare (48000, 0, SaturationCore::none));
    EXPECT_FALSE (core.prepare (768001, 64, SaturationCore::none));
}

TEST (SaturationMix, ZeroReturnsTheSanitisedDryDelayedByTheLatency)
{
    for (auto request : { SaturationCore::none, SaturationCore::oversampled })
    {
        SaturationCore core;
        // Set before prepare so that a mix of 0 applies from the first sample. A ramp from another
        // mix would break the exact comparison below.
        core.setParameters (satRecord (1, 80, 0));
        ASSERT_TRUE (core.prepare (44100, 256, request));
        auto buffer = Stereo::noise (2000, 3);
        buffer.left[50] = notANumber;
        buffer.left[60] = 20000.0f;
        auto reference = buffer;
        reference.left[50] = 0.0f;
        // Dry samples are limited to 10000 in magnitude, so the 20000 written above must come out
        // as 10000.
        reference.left[60] = 10000.0f;
        quarmelo::effects_test::processInBlocks (core, buffer, 256);
        const std::size_t latency = SaturationCoreInspector::latencySamples (core);
        // The first outputs precede the delayed input and are skipped. With a latency of 5, output
        // 55 must equal input 50, the NaN that was turned into 0.
        for (std::size_t i = latency; i < buffer.size(); ++i)
        {
            ASSERT_EQ (buffer.left[i], reference.left[i - latency]) << i;
            ASSERT_EQ (buffer.right[i], reference.right[i - latency]) << i;
        }
    }
}

TEST (SaturationModels, BothModelsColourASineAndStayBounded)
{
    for (int type : { 0, 1 })
    {
        for (float drive : { 0.0f, 30.0f, 100.0f })
        {
            SaturationCore core;
            core.setParameters (satRecord (type, drive));
            ASSERT_TRUE (core.prepare (48000, 512, SaturationCore::none));
            auto buffer = Stereo::sine (48000, 110.0, 48000.0, 1.0f);
            quarmelo::effects_test::processInBlocks (core, buffer, 512);
            EXPECT_TRUE (buffer.allFinite());
            const float peak = buffer.peak();
            EXPECT_GT (peak, 0.05f) << type << " " << drive;
            EXPECT_LT (peak, 16.0f) << type << " " << drive;
            // The output is not a scaled copy of the input: the model adds harmonics.
            double correlation = 0, energyIn = 0, energyOut = 0;
            const auto input = Stereo::sine (48000, 110.0, 48000.0, 1.0f);
            // Skips the first half second so that start-up effects do not count. The remaining
            // 24000 samples hold exactly 55 cycles of 110 Hz.
            for (std::size_t i = 24000; i < 48000; ++i)
            {
                correlation += (double) input.left[i] * buffer.left[i];
                energyIn += (double) input.left[i] * input.left[i];
                energyOut += (double) buffer.left[i] * buffer.left[i];
            }
            // Equals 1 when the output is the input times any constant other than zero, so gain
            // alone cannot lower it. Content at other frequencies raises energyOut without raising
            // the correlation and pulls the value down.
            const double coherence = correlation * correlation / (energyIn * energyOut);
            // Gentler drives may stay almost linear, so the colouring is required only at full
            // drive.
            if (drive >= 100.0f)
            {
                EXPECT_LT (coherence, 0.99) << type;
            }
        }
    }
}

TEST (SaturationModelChange, CrossfadeRunsTenMillisecondsAndReversesWhenChangedAgain)
{
    SaturationCore core;
    core.setParameters (satRecord (0, 40));
    ASSERT_TRUE (core.prepare (48000, 64, SaturationCore::none));
    EXPECT_TRUE (core.isSilent());
    core.setParameters (satRecord (1, 40));
    EXPECT_TRUE (core.isCrossfading());
    EXPECT_FALSE (core.isSilent()); // never silent while cross-fading, even with silence in

    Stereo silence (120);
    core.process (silence.left.data(), silence.right.data(), silence.size());
    // 10 ms at 48 kHz is 480 samples, so 120 samples bring the fade to 0.25.
    EXPECT_NEAR (SaturationCoreInspector::crossfadePosition (core), 0.25f, 1e-5f);
    core.setParameters (satRecord (0, 40)); // back to tape: the fade reverses from where it stands
    // The models swap roles, so the position becomes 1 - 0.25 = 0.75 and the mixture heard does
    // not jump. The remaining quarter takes 120 samples, which is why 119 leave the fade running
    // and one more ends it.
    EXPECT_NEAR (SaturationCoreInspector::crossfadePosition (core), 0.75f, 1e-5f);
    Stereo more (119);
    core.process (more.left.data(), more.right.data(), more.size());
    EXPECT_TRUE (core.isCrossfading());
    Stereo last (1);
    core.process (last.left.data(), last.right.data(), last.size());
    EXPECT_FALSE (core.isCrossfading());
    Stereo settle (96000);
    quarmelo::effects_test::processInBlocks (core, settle, 64);
    EXPECT_TRUE (core.isSilent()); // the freshly cleared model settles back to rest
    EXPECT_EQ (core.tailSeconds(), 0.05);

    SaturationCore unprepared;
    // Without a successful prepare, a change of type starts no fade.
    unprepared.setParameters (satRecord (1, 40));
    EXPECT_FALSE (unprepared.isCrossfading());
}
