/*
 * Drives the ladder filter one sample at a time and checks its limits, its small-signal response,
 * its oscillation, its fault latch and its parameter glides. The order of calls matters: a ladder
 * refuses parameters until it is prepared, and a reset then puts its glides on their targets. The
 * response tests feed it a tiny impulse and read magnitudes from the result, while the time-domain
 * tests run it sample by sample. The last test runs it beside the plain model and demands
 * identical bits.
 */
#include "DSP/TembraV2/Ladder.h"
#include "FrequencyResponse.h"
#include "LadderInspector.h"
#include "LadderPlainModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using vornith::dsp::tembra_v2::Ladder;
using vornith::dsp::tembra_v2::LadderInspector;
using vornith::dsp::tembra_v2::LadderParameters;
using namespace quarmelo::test;

namespace
{
constexpr double rate = 48000.0;
// Small enough that every tanh of the ladder works in its linear region.
constexpr double smallSignal = 1.0e-4;

// Built with EXPECT because the ASSERT macros return without a value and so cannot be used in a
// function that returns one.
Ladder makeLadder (double cutoff, double resonance, double driveDb = 0.0)
{
    Ladder ladder;
    EXPECT_TRUE (ladder.prepare (rate));
    EXPECT_TRUE (ladder.setParameters ({ cutoff, resonance, driveDb }));
    // Without this the filter would still be gliding from its earlier settings while a test
    // measures it.
    ladder.reset();
    return ladder;
}

// The default length is 32768 samples, about 0.68 s at 48 kHz, which gives a 100 Hz cutoff ample
// time to die away.
std::vector<double> responseOf (double cutoff, double resonance, int length = 1 << 15)
{
    auto ladder = makeLadder (cutoff, resonance);
    return impulseResponse ([&] (double x) { return ladder.processSample (x); }, length, smallSignal);
}
} // namespace

TEST (Ladder, PrepareAcceptsOnlyTheSupportedRates)
{
    Ladder ladder;
    EXPECT_FALSE (ladder.prepare (7999.0));
    EXPECT_FALSE (ladder.healthy());
    EXPECT_FALSE (ladder.prepare (768001.0));
    EXPECT_FALSE (ladder.healthy());
    // NaN compares false with any bound, so a range check written as "below the minimum or above
    // the maximum" would let it through.
    EXPECT_FALSE (ladder.prepare (std::nan ("")));
    // The same object is used again on purpose: a refused prepare must not stop a later valid one
    // from restoring health.
    EXPECT_TRUE (ladder.prepare (768000.0));
    EXPECT_TRUE (ladder.healthy());
    EXPECT_EQ (ladder.processSample (0.0), 0.0);
}

TEST (Ladder, RefusesParametersOutsideTheirRanges)
{
    Ladder ladder;
    // The cutoff ceiling depends on the rate, so there is no valid range to check against before
    // prepare.
    EXPECT_FALSE (ladder.setParameters ({ 1000.0, 0.0, 0.0 })) << "unprepared";
    ASSERT_TRUE (ladder.prepare (rate));

    struct Case
    {
        LadderParameters p;
        bool accepted;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Values lie on and just outside the edges: 20 to 20000 Hz, resonance 0 to 1, drive -12 to 36
    // dB. NaN and both infinities follow for each field.
    const Case cases[] = {
        { { 19.9, 0.0, 0.0 }, false },   { { 20.0, 0.0, 0.0 }, true },    { { 20000.0, 0.0, 0.0 }, true },
        { { 20000.01, 0.0, 0.0 }, false }, { { 1000.0, 1.01, 0.0 }, false }, { { 1000.0, -0.01, 0.0 }, false },
        { { 1000.0, 1.0, 36.0 }, true }, { { 1000.0, 0.0, 37.0 }, false }, { { 1000.0, 0.0, -12.0 }, true },
        { { 1000.0, 0.0, -12.5 }, false }, { { nan, 0.0, 0.0 }, false },   { { 1000.0, nan, 0.0 }, false },
        { { 1000.0, 0.0, nan }, false },
        { { inf, 0.0, 0.0 }, false },     { { -inf, 0.0, 0.0 }, false },   { { 1000.0, inf, 0.0 }, false },
        { { 1000.0, -inf, 0.0 }, false }, { { 1000.0, 0.0, inf }, false },  { { 1000.0, 0.0, -inf }, false },
    };
    for (const Case& c : cases)
    {
        // Read afresh for each case, since accepted cases move the target. After 20000 Hz is
        // accepted, the refused { 1000, 1.01, 0 } must leave 20000 in place, so a set that stored
        // the cutoff before checking the resonance would fail here.
        const LadderParameters before = ladder.targetParameters();
        EXPECT_EQ (ladder.setParameters (c.p), c.accepted) << c.p.cutoffHz << " " << c.p.resonance << " " << c.p.driveDb;
        if (! c.accepted)
        {
            EXPECT_EQ (ladder.targetParameters().cutoffHz, before.cutoffHz);
        }
    }

    Ladder slow;
    ASSERT_TRUE (slow.prepare (32000.0));
    // The ceiling is 0.45 of the rate, capped at 20000 Hz: 0.45 * 32000 = 14400, while 0.45 *
    // 48000 = 21600 is cut to 20000.
    EXPECT_TRUE (slow.setParameters ({ 14400.0, 0.0, 0.0 }));
    EXPECT_FALSE (slow.setParameters ({ 14400.5, 0.0, 0.0 }));

    // Prepared again at a lower rate, the ceiling follows the new rate.
    ASSERT_TRUE (ladder.prepare (32000.0));
    EXPECT_FALSE (ladder.setParameters ({ 14400.5, 0.0, 0.0 }));
    EXPECT_TRUE (ladder.setParameters ({ 14400.0, 0.0, 0.0 }));
}

TEST (Ladder, PrepareReplacesAnUnusableCutoffTarget)
{
    Ladder ladder;
    ASSERT_TRUE (ladder.prepare (192000.0));
    ASSERT_TRUE (ladder.setParameters ({ 20000.0, 0.0, 0.0 }));
    ASSERT_TRUE (ladder.prepare (rate / 4.0)); // ceiling 5400 Hz
    // A target above the new ceiling falls back to 1000 Hz; it is not clamped to 5400.
    EXPECT_EQ (ladder.targetParameters().cutoffHz, 1000.0);
}

TEST (Ladder, LawsOfFeedbackAndDrive)
{
    EXPECT_EQ (Ladder::resonanceToFeedback (1.0), 4.5);
    EXPECT_EQ (Ladder::resonanceToFeedback (std::nan ("")), 0.0);
    // The gain is 10^(dB / 20), with the decibels held to -12 to 36 first, so 50 dB gives the gain
    // of 36 and -20 dB that of -12. NaN gives unity gain.
    EXPECT_EQ (Ladder::driveDbToGain (36.0), 63.09573444801933);
    EXPECT_EQ (Ladder::driveDbToGain (50.0), 63.09573444801933);
    EXPECT_EQ (Ladder::driveDbToGain (-20.0), 0.251188643150958);
    EXPECT_NEAR (Ladder::driveDbToGain (-12.0), 0.251188643150958, 1.0e-15);
    EXPECT_EQ (Ladder::driveDbToGain (std::nan ("")), 1.0);
    EXPECT_EQ (Ladder::cutoffCeiling (48000.0), 20000.0);
    EXPECT_EQ (Ladder::cutoffCeiling (32000.0), 14400.0);
    EXPECT_EQ (Ladder::cutoffCeiling (0.0), 0.0);

    auto ladder = makeLadder (1000.0, 1.0, 36.0);
    // Reset has already carried the resonance through to the feedback, with no sample processed.
    EXPECT_EQ (LadderInspector::feedbackAmount (ladder), 4.5);
    EXPECT_EQ (ladder.inputDriveGain(), 63.09573444801933);
}

// Small signals see four equal one-pole stages: the cutoff is 12 dB down and the
// slope 24 dB per octave.
TEST (Ladder, CutoffMatchesTheDesignAtSeveralSettings)
{
    // The input held over both internal steps and their average add a little
    // roll-off of their own, which only shows near the top of the range.
    struct Case
    {
        double cutoff;
        double tolerance;
    };
    for (const Case c : { Case { 100.0, 0.1 }, Case { 1000.0, 0.1 }, Case { 4000.0, 0.3 }, Case { 10000.0, 1.2 } })
    {
        const auto h = responseOf (c.cutoff, 0.0);
        EXPECT_NEAR (decibels (magnitudeAt (h, 0.0, rate)), 0.0, 0.01) << c.cutoff;
        // Each one-pole stage is 3.01 dB down at its cutoff, and four of them make 12.04.
        EXPECT_NEAR (decibels (magnitudeAt (h, c.cutoff, rate)), -12.04, c.tolerance) << c.cutoff;
    }
    // The slope is taken two to three octaves above the cutoff, where it has nearly reached its
    // limit: four ideal poles give about -49.2 dB at 1600 Hz and -72.5 dB at 3200 Hz, a difference
    // of -23.3.
    const auto h = responseOf (400.0, 0.0);
    const double slope = decibels (magnitudeAt (h, 3200.0, rate)) - decibels (magnitudeAt (h, 1600.0, rate));
    EXPECT_NEAR (slope, -24.0, 1.0);
}

TEST (Ladder, ResonancePeakGrowsWithResonance)
{
    // Measured against the passband, which the feedback lowers by 1 + k.
    double previousPeak = 0.0;
    for (const double r : { 0.5, 0.7, 0.8, 0.9 })
    {
        const auto h = responseOf (1000.0, r);
        const double passband = magnitudeAt (h, 0.0, rate);
        EXPECT_NEAR (passband, 1.0 / (1.0 + Ladder::resonanceToFeedback (r)), 1.0e-3) << r;
        const Peak peak = peakOf (h, rate, 100.0, 5000.0);
        // Starting from zero, the first resonance passes with any positive peak; each later one
        // must beat the one before by 20 percent.
        EXPECT_GT (peak.gain / passband, previousPeak * 1.2) << r;
        // With less feedback the peak is broad and sits further below the cutoff, so its place is
        // checked only from 0.8 up.
        if (r >= 0.8)
        {
            EXPECT_NEAR (peak.hz, 1000.0, 150.0) << r;
        }
        previousPeak = peak.gain / passband;
    }
    // After the loop this holds the ratio for resonance 0.9; 12 dB is a factor of about 4.
    EXPECT_GT (decibels (previousPeak), 12.0);
}

TEST (Ladder, SelfOscillatesNearCutoffAtFullResonance)
{
    // At the cutoff the four stages together turn the phase by 180 degrees and pass a quarter of
    // the level, so a small signal sustains itself from k = 4. Full resonance gives 4.5, and the
    // tanh then limits the growth.
    for (const double cutoff : { 500.0, 2000.0 })
    {
        auto ringing = makeLadder (cutoff, 1.0);
        auto settled = makeLadder (cutoff, 0.8);
        std::vector<double> tail, settledTail;
        for (int n = 0; n < 96000; ++n)
        {
            // A short kick is needed, because a ladder at rest with zero input stays at zero
            // however high its feedback.
            const double x = n < 10 ? 0.1 : 0.0;
            const double y = ringing.processSample (x);
            const double z = settled.processSample (x);
            // The first second is left out so that only what survives it is measured.
            if (n >= 48000)
            {
                tail.push_back (y);
                settledTail.push_back (z);
            }
        }
        EXPECT_GT (rms (tail, 0, tail.size()), 0.05) << "k = 4.5 keeps ringing a second later";
        EXPECT_LT (rms (settledTail, 0, settledTail.size()), 1.0e-6) << "below the oscillation point it dies away";
        EXPECT_NEAR (oscillationFrequency (tail, rate), cutoff, 0.15 * cutoff);
        EXPECT_TRUE (ringing.healthy());
    }
}

TEST (Ladder, NonFiniteOrRunawayInputLatchesUntilReset)
{
    // The last two are finite but too large. The limit lies between 16, which the loud case below
    // accepts, and 17.
    for (const double bad : { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1.0e6, -17.0 })
    {
        auto ladder = makeLadder (1000.0, 0.5);
        // Fills the stages first, so that the comparison after the reset would show any state left
        // behind.
        for (int n = 0; n < 64; ++n)
            ladder.processSample (0.25);
        EXPECT_EQ (ladder.processSample (bad), 0.0);
        EXPECT_FALSE (ladder.healthy()) << bad;
        for (int n = 0; n < 64; ++n)
            ASSERT_EQ (ladder.processSample (0.25), 0.0);

        ladder.reset();
        EXPECT_TRUE (ladder.healthy());
        auto fresh = makeLadder (1000.0, 0.5);
        for (int n = 0; n < 64; ++n)
            ASSERT_EQ (ladder.processSample (0.25), fresh.processSample (0.25));
    }
    // A 480 Hz square wave at full level: 16 times the drive gain of 63.1 puts about 1010 into the
    // first tanh.
    auto loud = makeLadder (1000.0, 1.0, 36.0);
    for (int n = 0; n < 4800; ++n)
        loud.processSample (n % 100 < 50 ? 16.0 : -16.0);
    EXPECT_TRUE (loud.healthy()) << "the loudest legal input saturates but does not latch";
}

TEST (Ladder, DecayEndsInExactZeroesRatherThanDenormals)
{
    auto ladder = makeLadder (300.0, 0.2);
    ladder.processSample (0.5);
    double y = 1.0;
    int n = 0;
    // The cap of 4000000 samples, about 83 s, only keeps a decay that never reaches zero from
    // hanging the test.
    for (; n < 4000000 && y != 0.0; ++n)
    {
        y = ladder.processSample (0.0);
        ASSERT_TRUE (y == 0.0 || std::abs (y) >= 1.0e-30) << n;
    }
    EXPECT_EQ (y, 0.0);
    auto quiet = makeLadder (300.0, 0.0);
    // An input below the 1e-30 threshold must come out as exact zero too.
    EXPECT_EQ (quiet.processSample (1.0e-31), 0.0);
}

TEST (Ladder, ParameterGlidesHaveNoStep)
{
    // A cutoff jump of five octaves while a low tone plays: the output moves no
    // faster than the tone itself allows.
    auto ladder = makeLadder (200.0, 0.5);
    std::vector<double> output;
    for (int n = 0; n < 9600; ++n)
    {
        if (n == 4800)
        {
            ASSERT_TRUE (ladder.setParameters ({ 6400.0, 0.9, 12.0 }));
        }
        output.push_back (ladder.processSample (0.5 * std::sin (2.0 * 3.141592653589793 * 110.0 * n / rate)));
    }
    const std::vector<double> after (output.begin() + 4800, output.end());
    // The input tone itself moves by at most 0.5 * 2 pi * 110 / 48000, about 0.0072 per sample,
    // and 12 dB of drive makes that about 0.029.
    EXPECT_LT (largestStep (after), 0.05);

    auto glide = makeLadder (100.0, 0.0);
    ASSERT_TRUE (glide.setParameters ({ 10000.0, 0.0, 0.0 }));
    for (int n = 0; n < 240; ++n)
        glide.processSample (0.0);
    // After 240 samples, one time constant, 1/e of the logarithmic distance remains, which puts
    // the cutoff near 1840 Hz. A glide linear in hertz would already be near 6360.
    EXPECT_NEAR (std::log (10000.0 / glide.currentCutoffHz()) / std::log (100.0), std::exp (-1.0), 0.01)
        << "5 ms in the log domain";
}

// Glides that have arrived, or stall a few ulps short, stop their work; that
// must give the very samples that stepping them on every sample gives, through
// jumps, a retarget mid-glide, one-ulp moves after a long rest, one target at a
// time (each while the others rest), unchanged targets handed over again, and
// the range's extremes.
TEST (Ladder, GlidesAtRestGiveTheSameSamplesAsSteppingEverySample)
{
    struct Change
    {
        // Sample index of the change. Entries must be in strictly rising order, because the loop
        // waits for one entry at a time and matches its index exactly.
        int at;
        LadderParameters targets;
    };
    const Change changes[] = {
        { 100, { 3000.0, 0.4, 6.0 } },
        { 150, { 2990.0, 0.41, 6.5 } },
        { 20000, { std::nextafter (2990.0, 1.0e9), 0.41, 6.5 } },
        { 22000, { 2990.0, 0.41, 6.5 } },
        { 24000, { 2990.0, 0.9, 6.5 } },
        { 30000, { 2990.0, 0.9, -12.0 } },
        { 30001, { 2990.0, 0.9, -12.0 } },
        { 50000, { 1200.0, 0.9, -12.0 } },
        { 60000, { Ladder::minimumCutoffHz, 1.0, Ladder::maximumInputDriveDb } },
        { 62000, { Ladder::cutoffCeiling (rate), 0.0, Ladder::minimumInputDriveDb } },
    };
    auto ladder = makeLadder (500.0, 0.2, 0.0);
    // Same rate and starting targets as the ladder, both already at rest on them, so the two start
    // from equal state.
    LadderPlainModel model (rate, { 500.0, 0.2, 0.0 });
    std::size_t next = 0;
    for (int n = 0; n < 66000; ++n)
    {
        if (next < std::size (changes) && changes[next].at == n)
        {
            // Both get the new targets before the same sample; one sample apart and every later
            // bit could differ.
            ASSERT_TRUE (ladder.setParameters (changes[next].targets));
            model.setTargets (changes[next].targets);
            ++next;
        }
        const double x = 0.7 * std::sin (0.011 * n) + 0.25 * std::sin (0.3 * n);
        const double expected = model.process (x);
        const double actual = ladder.processSample (x);
        // Comparing bytes also tells 0.0 from -0.0, which == does not. The test stops at the first
        // difference, as later ones would only follow from it.
        ASSERT_EQ (std::memcmp (&actual, &expected, sizeof actual), 0) << "sample " << n;
    }
    EXPECT_TRUE (ladder.healthy());
}
