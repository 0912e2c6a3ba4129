#include "DSP/UtilityFilter/UtilityFilter.h"
#include "FrequencyResponse.h"
#include "UtilityFilterInspector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using zarni::dsp::utility_filter::Filter;
using zarni::dsp::utility_filter::Parameters;
using namespace quarmelo::test;
using zarni::dsp::utility_filter::FilterInspector;

namespace
{
constexpr double rate = 48000.0;
constexpr double pi = 3.141592653589793;

Filter makeFilter (double cutoff, double resonance, int mode, double driveDb = 0.0)
{
    Filter filter;
    filter.setParameters ({ cutoff, resonance, driveDb, mode });
    EXPECT_TRUE (filter.prepare (rate));
    return filter;
}

std::vector<double> responseOf (double cutoff, double resonance, int mode, int length = 1 << 15)
{
    auto filter = makeFilter (cutoff, resonance, mode);
    return impulseResponse ([&] (double x) {
        double l = x, r = x;
        filter.processFrame (l, r);
        return l;
    }, length);
}

double gainDb (const std::vector<double>& h, double hz)
{
    return decibels (magnitudeAt (h, hz, rate));
}
} // namespace

TEST (UtilityFilter, ModeNamesFollowTheChoiceList)
{
    EXPECT_EQ (Filter::modeNames[0], "LP 6");
    EXPECT_EQ (Filter::modeNames[2], "LP 24");
    EXPECT_EQ (Filter::modeNames[6], "BP 2-pole");
    EXPECT_EQ (Filter::modeNames[9], "Notch 4-pole");
}

// Every mode's slope one octave band away from the cutoff, measured from the
// impulse response: 6 dB per octave per pole, on the side each mode cuts.
TEST (UtilityFilter, TenModesHaveTheirDesignSlopes)
{
    struct Case
    {
        int mode;
        double cutoff;
        double lowHz, highHz; // one octave apart, in the band where the slope is measured
        double slopeDb;       // change from lowHz to highHz
        double tolerance;
    };
    const Case cases[] = {
        { 0, 300.0, 2400.0, 4800.0, -6.0, 0.6 },   { 1, 300.0, 2400.0, 4800.0, -12.0, 0.8 },
        { 2, 300.0, 2400.0, 4800.0, -24.0, 1.0 },  { 3, 6000.0, 250.0, 500.0, 6.0, 0.3 },
        { 4, 6000.0, 250.0, 500.0, 12.0, 0.3 },    { 5, 6000.0, 250.0, 500.0, 24.0, 0.3 },
        { 6, 1500.0, 50.0, 100.0, 6.0, 0.3 },      { 6, 500.0, 4000.0, 8000.0, -6.0, 1.0 },
        { 7, 1500.0, 50.0, 100.0, 12.0, 0.3 },     { 7, 500.0, 4000.0, 8000.0, -12.0, 1.5 },
    };
    for (const Case& c : cases)
    {
        const auto h = responseOf (c.cutoff, 0.0, c.mode);
        EXPECT_NEAR (gainDb (h, c.highHz) - gainDb (h, c.lowHz), c.slopeDb, c.tolerance) << Filter::modeNames[(std::size_t) c.mode];
    }

    // The notches: flat far away, a deep null at the cutoff, twice as wide with four poles.
    for (const int mode : { 8, 9 })
    {
        const auto h = responseOf (1000.0, 0.0, mode);
        EXPECT_NEAR (gainDb (h, 30.0), 0.0, 0.1) << mode;
        EXPECT_NEAR (gainDb (h, 15000.0), 0.0, 0.5) << mode;
        EXPECT_LT (gainDb (h, 1000.0), -60.0) << mode;
    }
    const auto notch2 = responseOf (1000.0, 0.0, 8);
    const auto notch4 = responseOf (1000.0, 0.0, 9);
    EXPECT_LT (gainDb (notch4, 800.0), gainDb (notch2, 800.0) - 3.0);
}

TEST (UtilityFilter, CutoffIsThreeDecibelsDownAtSeveralSettings)
{
    for (const double cutoff : { 100.0, 1000.0, 5000.0, 12000.0 })
        for (const int mode : { 0, 1, 2, 3, 4, 5 })
        {
            const auto h = responseOf (cutoff, 0.0, mode);
            EXPECT_NEAR (gainDb (h, cutoff), -3.01, 0.05) << Filter::modeNames[(std::size_t) mode] << " at " << cutoff;
        }
    // At resonance 0 the 24 dB pairs are fourth-order Butterworth: maximally flat.
    const auto lp = responseOf (1000.0, 0.0, 2);
    EXPECT_NEAR (gainDb (lp, 2000.0), -24.1, 0.3);
    EXPECT_GT (gainDb (lp, 700.0), -0.5);
    const auto hp = responseOf (1000.0, 0.0, 5);
    EXPECT_NEAR (gainDb (hp, 500.0), -24.1, 0.3);
    EXPECT_GT (gainDb (hp, 1400.0), -0.5);
}

TEST (UtilityFilter, BandPassModesPassTheBand)
{
    for (const double r : { 0.0, 0.4, 0.8, 1.0 })
    {
        const auto h = responseOf (2000.0, r, 6);
        EXPECT_NEAR (gainDb (h, 2000.0), 0.0, 0.05) << "unity at the centre for resonance " << r;
        EXPECT_LT (gainDb (h, 200.0), -12.0) << r;
        EXPECT_LT (gainDb (h, 12000.0), -8.0) << r;
    }
    const auto wide = responseOf (2000.0, 0.0, 6);
    const auto narrow = responseOf (2000.0, 1.0, 6);
    EXPECT_LT (gainDb (narrow, 1000.0), gainDb (wide, 1000.0) - 6.0) << "resonance narrows the band";

    const auto four = responseOf (2000.0, 0.5, 7);
    const Peak peak = peakOf (four, rate, 200.0, 15000.0);
    EXPECT_NEAR (peak.hz, 2000.0, 100.0);
    EXPECT_NEAR (decibels (peak.gain), 0.0, 0.1);
}

TEST (UtilityFilter, ResonancePeakGrowsInTheResonantModes)
{
    for (const int mode : { 1, 2, 4, 5 })
    {
        double previous = 0.0;
        for (const double r : { 0.0, 0.5, 0.8, 1.0 })
        {
            const auto h = responseOf (1000.0, r, mode);
            const double peak = peakOf (h, rate, 100.0, 10000.0).gain;
            EXPECT_GE (peak, previous) << mode << " " << r;
            previous = peak;
        }
        EXPECT_GT (decibels (previous), 6.0) << mode;
    }
}

TEST (UtilityFilter, ClampsInputsAndParameters)
{
    auto filter = makeFilter (30000.0, 2.0, 12, 40.0);
    EXPECT_EQ (filter.targetParameters().cutoffHz, 21600.0);
    EXPECT_EQ (filter.targetParameters().resonance, 1.0);
    EXPECT_EQ (filter.targetParameters().driveDb, 12.0);
    EXPECT_EQ (filter.targetParameters().mode, 9);
    filter.setParameters ({ 5.0, std::nan (""), std::nan (""), -4 });
    EXPECT_EQ (filter.targetParameters().cutoffHz, 20.0);
    EXPECT_EQ (filter.targetParameters().resonance, 0.0);
    EXPECT_EQ (filter.targetParameters().driveDb, 0.0);
    EXPECT_EQ (filter.targetParameters().mode, 0);
    filter.setParameters ({ std::nan (""), 0.0, 0.0, 0 });
    EXPECT_EQ (filter.targetParameters().cutoffHz, 1000.0);

    Filter idle;
    double l = std::numeric_limits<double>::quiet_NaN(), r = 100.0;
    idle.processFrame (l, r);
    EXPECT_EQ (l, 0.0);
    EXPECT_EQ (r, 16.0) << "an unprepared filter passes the sanitised input";

    // Prepared: a NaN is silence, a huge value the same as 16.
    auto a = makeFilter (1000.0, 0.0, 1);
    auto b = makeFilter (1000.0, 0.0, 1);
    for (int n = 0; n < 100; ++n)
    {
        double al = n == 3 ? std::nan ("") : 100.0, ar = al;
        double bl = n == 3 ? 0.0 : 16.0, br = bl;
        a.processFrame (al, ar);
        b.processFrame (bl, br);
        ASSERT_EQ (al, bl);
    }
    EXPECT_FALSE (Filter().prepare (384001.0));
    EXPECT_TRUE (Filter().prepare (384000.0));
}

TEST (UtilityFilter, DriveIsBypassedAtZeroAndSaturatesAtTwelveDecibels)
{
    EXPECT_DOUBLE_EQ (Filter::driveAmount (12.0), (std::pow (10.0, 12.0 / 20.0) - 1.0) / 2.0);
    auto plain = makeFilter (20000.0, 0.0, 0, 0.0);
    auto zero = makeFilter (20000.0, 0.0, 0, 0.0);
    auto driven = makeFilter (20000.0, 0.0, 0, 12.0);
    double peakDriven = 0.0;
    for (int n = 0; n < 2000; ++n)
    {
        const double x = 3.0 * std::sin (2.0 * pi * 100.0 * n / rate);
        double pl = x, pr = x, zl = x, zr = x, dl = x, dr = x;
        plain.processFrame (pl, pr);
        zero.processFrame (zl, zr);
        driven.processFrame (dl, dr);
        ASSERT_EQ (pl, zl);
        peakDriven = std::max (peakDriven, std::abs (dl));
    }
    const double D = Filter::driveAmount (12.0);
    EXPECT_NEAR (peakDriven, 1.0 / D, 0.02) << "tanh(D x) / D never exceeds 1 / D";
}

// Switching 1 -> 7 mid-note: for 5 ms the output is the smoothstep mix of the old
// bank and a freshly cleared bank in the new mode.
TEST (UtilityFilter, ModeChangeFadesToAFreshBankWithSmoothstep)
{
    auto filter = makeFilter (1500.0, 0.3, 1);
    auto oldBank = makeFilter (1500.0, 0.3, 1);
    for (int n = 0; n < 1000; ++n)
    {
        double l = std::sin (n * 0.05), r = l, ol = l, orr = l;
        filter.processFrame (l, r);
        oldBank.processFrame (ol, orr);
    }
    auto newBank = makeFilter (1500.0, 0.3, 7);
    filter.setParameters ({ 1500.0, 0.3, 0.0, 7 });

    std::vector<double> output;
    for (int n = 0; n < 480; ++n)
    {
        const double x = std::sin ((1000 + n) * 0.05);
        double l = x, r = x, ol = x, orr = x, nl = x, nr = x;
        filter.processFrame (l, r);
        oldBank.processFrame (ol, orr);
        newBank.processFrame (nl, nr);
        const double c = std::min (n / 240.0, 1.0);
        const double w = c * c * (3.0 - 2.0 * c);
        const double expected = n < 240 ? ol + (nl - ol) * w : nl;
        ASSERT_NEAR (l, expected, 1.0e-12) << n;
        EXPECT_EQ (FilterInspector::inModeTransition (filter), n < 239) << n;
        output.push_back (l);
    }
    EXPECT_EQ (FilterInspector::activeMode (filter), 7);
    EXPECT_LT (largestStep (output), 0.1);
}

TEST (UtilityFilter, ParameterSmoothingHasNoStep)
{
    // A steady level through the drive stage: switching 0 -> 12 dB of drive
    // lowers it by a tenth of full scale, spread over the 2 ms glide.
    auto filter = makeFilter (20000.0, 0.0, 0);
    std::vector<double> output;
    for (int n = 0; n < 4800; ++n)
    {
        if (n == 2400)
            filter.setParameters ({ 20000.0, 0.0, 12.0, 0 });
        double l = 0.8, r = l;
        filter.processFrame (l, r);
        if (n >= 2000) // the filter has long settled on the level
        {
            output.push_back (l);
        }
    }
    const double D = Filter::driveAmount (12.0);
    const double drop = 0.8 - std::tanh (D * 0.8) / D;
    EXPECT_GT (drop, 0.1);
    EXPECT_NEAR (output.back(), 0.8 - drop, 1.0e-6);
    EXPECT_LT (largestStep (output), drop / 40.0);

    // 2 ms: the tan of the cutoff moves as a one-pole with a 96-sample time
    // constant; an LP 6 impulse reads it back as g / (1 + g).
    auto probe = makeFilter (1000.0, 0.0, 0);
    probe.setParameters ({ 4000.0, 0.0, 0.0, 0 });
    for (int n = 0; n < 96; ++n)
    {
        double l = 0.0, r = 0.0;
        probe.processFrame (l, r);
    }
    double l = 1.0, r = 1.0;
    probe.processFrame (l, r);
    const double from = std::tan (pi * 1000.0 / rate), to = std::tan (pi * 4000.0 / rate);
    const double g = to + (from - to) * std::pow (std::exp (-1.0 / 96.0), 97.0);
    EXPECT_NEAR (l, g / (1.0 + g), 1.0e-9);
}

TEST (UtilityFilter, TinyValuesFlushAtTheUtilityThreshold)
{
    auto filter = makeFilter (300.0, 0.5, 5);
    double l = 1.0, r = 1.0;
    filter.processFrame (l, r);
    double y = 1.0;
    for (int n = 0; n < 4000000 && y != 0.0; ++n)
    {
        l = r = 0.0;
        filter.processFrame (l, r);
        y = l;
        ASSERT_TRUE (y == 0.0 || std::abs (y) >= 1.0e-24) << n;
    }
    EXPECT_EQ (y, 0.0);
    auto quiet = makeFilter (300.0, 0.0, 0);
    l = r = 1.0e-25;
    quiet.processFrame (l, r);
    EXPECT_EQ (l, 0.0);
}

TEST (UtilityFilter, HeldSettingsRenderAsFreshlyAppliedOnes)
{
    // A filter given the same targets every sample (as the voice does) keeps
    // what it derived from them; it must sound exactly like one that is given
    // each change once, including a return to earlier targets, a new rate and
    // every mode (one-pole, sections, four-pole pairs).
    struct Step { Parameters p; int samples; };
    for (int mode = 0; mode < Filter::modeCount; ++mode)
    {
        SCOPED_TRACE (mode);
        const Parameters a { 800.0, 0.6, 3.0, mode };
        const Parameters b { 2500.0, 0.2, 0.0, mode };
        const Parameters c { 800.0, 0.6, 3.0, (mode + 3) % Filter::modeCount };
        const Step steps[] = { { a, 300 }, { b, 200 }, { a, 400 }, { c, 500 }, { a, 300 } };

        Filter heldEverySample, givenOnce;
        ASSERT_TRUE (heldEverySample.prepare (48000.0));
        ASSERT_TRUE (givenOnce.prepare (48000.0));
        bool identical = true;
        int n = 0;
        for (const auto& step : steps)
        {
            givenOnce.setParameters (step.p);
            for (int i = 0; i < step.samples; ++i, ++n)
            {
                heldEverySample.setParameters (step.p);
                double l1 = std::sin (0.05 * n), r1 = std::cos (0.031 * n);
                double l2 = l1, r2 = r1;
                heldEverySample.processFrame (l1, r1);
                givenOnce.processFrame (l2, r2);
                identical = identical && l1 == l2 && r1 == r2;
            }
        }
        EXPECT_TRUE (identical);

        // After a new rate the same request is clamped and derived afresh.
        const Parameters high { 30000.0, 0.5, 0.0, mode };
        Filter moved, fresh;
        ASSERT_TRUE (moved.prepare (48000.0));
        moved.setParameters (high);
        ASSERT_TRUE (moved.prepare (96000.0));
        moved.setParameters (high);
        moved.reset();
        ASSERT_TRUE (fresh.prepare (96000.0));
        fresh.setParameters (high);
        fresh.reset();
        EXPECT_EQ (moved.targetParameters().cutoffHz, fresh.targetParameters().cutoffHz);
        for (int i = 0; i < 64; ++i)
        {
            double l1 = std::sin (0.2 * i), r1 = 0.0, l2 = l1, r2 = 0.0;
            moved.processFrame (l1, r1);
            fresh.processFrame (l2, r2);
            identical = identical && l1 == l2;
        }
        EXPECT_TRUE (identical);
    }
}

// A bank keeps the dampings its resonance and mode give, and forms the
// tuning's part again when only the cutoff moves. Whatever moves from one
// sample to the next (cutoff, resonance, both, the mode, nothing), it renders
// exactly as a bank that derives everything afresh for every sample.
TEST (UtilityFilter, KeptBankCoefficientsEqualFreshOnes)
{
    struct Move { bool tuning; bool resonance; bool mode; };
    const Move moves[] = { { true, false, false }, { false, true, false }, { true, true, false },
                           { false, false, false }, { false, false, true }, { true, false, true } };
    for (int mode = 0; mode < Filter::modeCount; ++mode)
    {
        SCOPED_TRACE (mode);
        Filter::Bank kept;
        kept.mode = mode;
        double g = 0.05, r = 0.3;
        for (int n = 0; n < 600; ++n)
        {
            const Move& move = moves[(n / 7) % std::size (moves)];
            if (move.tuning)
                g *= 1.003;
            if (move.resonance)
                r = 0.5 + 0.45 * std::sin (0.01 * n);
            if (move.mode && n % 7 == 0)
                kept.mode = (kept.mode == mode) ? (mode + 5) % Filter::modeCount : mode;

            Filter::Bank fresh;
            fresh.states = kept.states;
            fresh.mode = kept.mode;
            double l1 = std::sin (0.05 * n), r1 = std::cos (0.031 * n);
            double l2 = l1, r2 = r1;
            Filter::render (kept, l1, r1, g, r);
            Filter::render (fresh, l2, r2, g, r);
            ASSERT_EQ (l1, l2) << "sample " << n;
            ASSERT_EQ (r1, r2) << "sample " << n;
            for (std::size_t s = 0; s < kept.states.size(); ++s)
            {
                ASSERT_EQ (kept.states[s].s1, fresh.states[s].s1);
                ASSERT_EQ (kept.states[s].s2, fresh.states[s].s2);
            }
        }
    }
}
