/*
 * Checks the four-pole low-pass through its public calls: which settings it accepts, how it
 * responds in frequency, and how it behaves on bad or vanishing signals. The response tests take
 * an impulse response from a freshly built filter and hand it to the measuring helpers, so they
 * rest on the filter being linear, which has a test of its own. The remaining tests step the
 * filter sample by sample and watch its output and its healthy flag.
 */
#include "DSP/Vintage/ProphetSsm2040FourPole.h"
#include "FrequencyResponse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using zarni::tembra_filters::ProphetSsm2040FourPole;
using namespace quarmelo::test;

namespace
{
constexpr double rate = 48000.0;

ProphetSsm2040FourPole makeFourPole (double cutoff, double resonance)
{
    // The order matters: setParameters is refused until prepare has succeeded, and reset comes
    // last so that the filter starts at the wanted cutoff instead of gliding to it. The glide test
    // below relies on starting from 100 Hz.
    ProphetSsm2040FourPole filter;
    EXPECT_TRUE (filter.prepare (rate));
    EXPECT_TRUE (filter.setParameters ({ cutoff, resonance, 0.0 }));
    filter.reset();
    return filter;
}

// The default length of 32768 samples is about 0.68 s at 48 kHz. The resonance test checks that
// the tail has died away by then, so cutting the response there does not distort the measurements.
std::vector<double> responseOf (double cutoff, double resonance, int length = 1 << 15)
{
    auto filter = makeFourPole (cutoff, resonance);
    return impulseResponse ([&] (double x) { return filter.processSample (x); }, length);
}
} // namespace

TEST (FourPole, DescribesItselfAndRefusesAnyDrive)
{
    ProphetSsm2040FourPole filter;
    const zarni::tembra_filters::IFilterEngine& engine = filter;
    EXPECT_EQ (engine.engineId(), "zarni.tembra.filter.audition.prophet5_rev12_ssm2040_four_pole_lp.v1");
    EXPECT_EQ (engine.engineId().size(), 67u);
    EXPECT_EQ (engine.publicLabel().size(), 70u);
    EXPECT_EQ (engine.kind(), zarni::tembra_filters::EngineKind::auditionCandidate);
    EXPECT_EQ (engine.latencySamples(), 0);
    EXPECT_EQ (engine.declaredTailSeconds(), 10.0);
    EXPECT_TRUE (engine.capabilities().zeroDelayFeedback);
    EXPECT_FALSE (engine.capabilities().drive);
    EXPECT_FALSE (engine.healthy()) << "unprepared";

    EXPECT_FALSE (filter.setParameters ({ 1000.0, 0.5, 0.0 })) << "unprepared";
    ASSERT_TRUE (filter.prepare (rate));
    EXPECT_FALSE (filter.setParameters ({ 1000.0, 0.5, 0.5 }));
    EXPECT_TRUE (filter.setParameters ({ 1000.0, 0.5, 0.0 }));
    EXPECT_FALSE (filter.setParameters ({ 19.9, 0.5, 0.0 }));
    EXPECT_FALSE (filter.setParameters ({ 20000.1, 0.5, 0.0 }));
    EXPECT_FALSE (filter.setParameters ({ 1000.0, 1.01, 0.0 }));
    EXPECT_FALSE (filter.setParameters ({ std::nan (""), 0.5, 0.0 }));
    // The refused sets above, including the one with resonance 1.01, must leave the last accepted
    // target in place.
    EXPECT_EQ (filter.targetParameters().resonance, 0.5);
}

TEST (FourPole, PrepareAcceptsOnlyTheSupportedRates)
{
    ProphetSsm2040FourPole filter;
    EXPECT_FALSE (filter.prepare (7999.0));
    EXPECT_FALSE (filter.healthy());
    EXPECT_FALSE (filter.prepare (768001.0));
    EXPECT_FALSE (filter.prepare (std::numeric_limits<double>::infinity()));
    // A good rate makes the same object healthy again after the refusals. The upper limit of
    // 768000 Hz is itself allowed.
    EXPECT_TRUE (filter.prepare (768000.0));
    EXPECT_TRUE (filter.healthy());
}

TEST (FourPole, FeedbackLawReachesThreePointSix)
{
    // The feedback follows 3.6 * r^2, so half resonance gives 0.9 and not 1.8. Values above 1 are
    // held at the maximum, and NaN gives no feedback at all.
    EXPECT_DOUBLE_EQ (ProphetSsm2040FourPole::resonanceToFeedback (1.0), 3.6);
    EXPECT_DOUBLE_EQ (ProphetSsm2040FourPole::resonanceToFeedback (0.5), 0.9);
    EXPECT_EQ (ProphetSsm2040FourPole::resonanceToFeedback (2.0), 3.6);
    EXPECT_EQ (ProphetSsm2040FourPole::resonanceToFeedback (std::nan ("")), 0.0);
}

// Four equal one-pole stages put the cutoff 12 dB down (each stage 3 dB) and roll
// off at 24 dB per octave.
TEST (FourPole, CutoffSitsTwelveDecibelsDownAtSeveralSettings)
{
    for (const double cutoff : { 100.0, 1000.0, 5000.0, 12000.0 })
    {
        const auto h = responseOf (cutoff, 0.0);
        EXPECT_NEAR (decibels (magnitudeAt (h, 0.0, rate)), 0.0, 0.01) << cutoff;
        EXPECT_NEAR (decibels (magnitudeAt (h, cutoff, rate)), -12.04, 0.1) << cutoff;
    }
    const auto h = responseOf (500.0, 0.0);
    // From 2000 to 4000 Hz is one octave, starting two octaves above the cutoff. The ideal
    // analogue slope there is still only about 23.3 dB, hence the tolerance of a full decibel.
    const double slope = decibels (magnitudeAt (h, 4000.0, rate)) - decibels (magnitudeAt (h, 2000.0, rate));
    EXPECT_NEAR (slope, -24.0, 1.0);
}

// Feedback lowers the passband (by 1 + k) and raises a peak near the cutoff; the
// peak measured against the passband grows with resonance.
TEST (FourPole, ResonancePeakGrowsButNeverSelfOscillates)
{
    double previousPeak = 0.0;
    for (const double r : { 0.5, 0.7, 0.85, 1.0 })
    {
        const auto h = responseOf (1000.0, r);
        const double passband = magnitudeAt (h, 0.0, rate);
        EXPECT_NEAR (passband, 1.0 / (1.0 + ProphetSsm2040FourPole::resonanceToFeedback (r)), 1.0e-6) << r;
        const Peak peak = peakOf (h, rate, 100.0, 5000.0);
        // Each step in resonance has to raise the relative peak by at least a fifth. The first one
        // is compared with zero and so passes with any peak.
        EXPECT_GT (peak.gain / passband, previousPeak * 1.2) << r;
        // With less feedback the peak lies further from the cutoff, so its place is checked only
        // from 0.85 upwards, where the feedback is about 2.6.
        if (r >= 0.85)
        {
            EXPECT_NEAR (peak.hz, 1000.0, 150.0) << r;
        }
        previousPeak = peak.gain / passband;
        // The impulse response dies away: k = 3.6 stays below the oscillation point of 4.
        EXPECT_LT (rms (h, h.size() - 4096, h.size()), 1.0e-9) << r;
    }
    EXPECT_GT (decibels (previousPeak), 6.0);
}

TEST (FourPole, IsLinearAtConstantParameters)
{
    auto one = makeFourPole (800.0, 0.7);
    auto two = makeFourPole (800.0, 0.7);
    for (int n = 0; n < 2000; ++n)
    {
        const double x = std::sin (n * 0.05) + 0.3 * std::sin (n * 0.31);
        const double a = one.processSample (x);
        const double b = two.processSample (2.0 * x);
        // The tolerance is relative for outputs above 1 and absolute below, so samples near a zero
        // crossing do not fail on rounding.
        ASSERT_NEAR (b, 2.0 * a, 1.0e-12 * std::max (1.0, std::abs (b)));
    }
}

TEST (FourPole, NonFiniteInputLatchesUntilReset)
{
    auto filter = makeFourPole (1000.0, 0.3);
    for (int n = 0; n < 100; ++n)
        filter.processSample (0.5);
    EXPECT_EQ (filter.processSample (std::numeric_limits<double>::quiet_NaN()), 0.0);
    EXPECT_FALSE (filter.healthy());
    for (int n = 0; n < 100; ++n)
        ASSERT_EQ (filter.processSample (0.5), 0.0);

    filter.reset();
    EXPECT_TRUE (filter.healthy());
    // A fresh filter gives the reference, and exact equality shows that nothing from before the
    // NaN survives the reset.
    auto fresh = makeFourPole (1000.0, 0.3);
    for (int n = 0; n < 100; ++n)
        ASSERT_EQ (filter.processSample (0.5), fresh.processSample (0.5)) << "runs again from zero states";
}

TEST (FourPole, StateBeyondTheBoundLatches)
{
    auto filter = makeFourPole (1000.0, 0.0);
    double last = 0.0;
    // The loop stops as soon as the filter latches, so last holds the output of the very sample
    // that broke the bound, and that must already be zero. It may take a few samples, since the
    // input has to build up in the stages.
    for (int n = 0; n < 4 && filter.healthy(); ++n)
        last = filter.processSample (1.0e7);
    EXPECT_FALSE (filter.healthy());
    EXPECT_EQ (last, 0.0);

    auto quiet = makeFourPole (1000.0, 0.0);
    for (int n = 0; n < 48000; ++n)
        quiet.processSample (5.0e5);
    EXPECT_TRUE (quiet.healthy()) << "half the bound is still a signal";
}

TEST (FourPole, DecayEndsInExactZeroesRatherThanDenormals)
{
    auto filter = makeFourPole (200.0, 0.0);
    filter.processSample (1.0);
    double y = 1.0;
    int n = 0;
    // The count only keeps a filter that never reaches zero from looping forever. On the way down,
    // an output is either exactly zero or at least 1e-30 in size.
    for (; n < 4000000 && y != 0.0; ++n)
    {
        y = filter.processSample (0.0);
        ASSERT_TRUE (y == 0.0 || std::abs (y) >= 1.0e-30) << n;
    }
    EXPECT_EQ (y, 0.0);
    EXPECT_EQ (filter.processSample (1.0e-31), 0.0) << "an input under the threshold produces nothing audible";
}

TEST (FourPole, CutoffGlidesInTheLogDomain)
{
    auto filter = makeFourPole (100.0, 0.0);
    ASSERT_TRUE (filter.setParameters ({ 10000.0, 0.0, 0.0 }));
    // 5 ms time constant: after 240 samples e^-1 of the log distance is left.
    for (int n = 0; n < 240; ++n)
        filter.processSample (0.0);
    // This is the share of the log distance from 100 to 10000 Hz still to go. At e^-1 the cutoff
    // stands near 1838 Hz; a glide linear in hertz would already be near 6358 Hz and leave only
    // about 0.1.
    const double remaining = std::log (10000.0 / filter.currentCutoffHz()) / std::log (100.0);
    EXPECT_NEAR (remaining, std::exp (-1.0), 0.01);
}
