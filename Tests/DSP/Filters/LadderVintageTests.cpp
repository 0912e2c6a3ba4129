/*
 * Checks a filter that holds a ladder and a four-pole engine and fades between them when the
 * vintage selection changes. The tests read the blend, which runs from 0 for the ladder alone to 1
 * for the four-pole alone, and copy filters or their engines as references that must then produce
 * the same output. The batch, stereo and stretch calls are held to the single-sample path in the
 * same way. References have to be copied after the selection and before the next sample, or they
 * start from a different state.
 */
#include "DSP/TembraV2/LadderVintage.h"
#include "FrequencyResponse.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>

using vornith::dsp::LadderVintage;
using vornith::dsp::tembra_v2::Ladder;
using zarni::tembra_filters::ProphetSsm2040FourPole;
using namespace quarmelo::test;

namespace
{
constexpr double rate = 48000.0;
constexpr double pi = 3.141592653589793;

// The returned filter plays the ladder alone, with its blend at 0; tests choose the vintage engine
// afterwards.
LadderVintage makeFilter (double cutoff, double resonance, double driveDb = 0.0)
{
    LadderVintage filter;
    EXPECT_TRUE (filter.prepare (rate));
    EXPECT_TRUE (filter.setParameters ({ cutoff, resonance, driveDb }));
    filter.reset();
    return filter;
}

// Two partials peaking at no more than 0.6 together. The steepest step between samples is 2 pi *
// (0.4 * 220 + 0.2 * 1330) / 48000, about 0.046, which the step limit of the fade test builds on.
double tone (int n)
{
    return 0.4 * std::sin (2.0 * pi * 220.0 * n / rate) + 0.2 * std::sin (2.0 * pi * 1330.0 * n / rate);
}

// Stricter than ==, since it tells 0.0 from -0.0.
bool sameBits (double a, double b)
{
    return std::memcmp (&a, &b, sizeof (double)) == 0;
}
} // namespace

TEST (LadderVintage, BlendRisesOverFiveMillisecondsThenStopsTheLadder)
{
    auto filter = makeFilter (1200.0, 0.4);
    for (int n = 0; n < 1000; ++n)
        filter.processSample (tone (n));

    filter.selectVintage (true, false);
    EXPECT_TRUE (filter.vintageSelected());
    // Five milliseconds at 48 kHz are 240 samples, and the blend has already moved when the first
    // one returns: 1/240 after one sample, 0.5 after 120.
    for (int n = 1; n <= 240; ++n)
    {
        filter.processSample (tone (n));
        ASSERT_NEAR (filter.blendAmount(), std::min (n / 240.0, 1.0), 1.0e-12) << n;
    }
    // 240 steps of 1/240 can land an ulp short of 1; the next step settles it.
    filter.processSample (tone (241));
    EXPECT_EQ (filter.blendAmount(), 1.0);

    // A copy, not a reference, so that it keeps the state from before the next 100 samples.
    const Ladder ladderBefore = filter.ladderEngine();
    for (int n = 0; n < 100; ++n)
        filter.processSample (tone (n));
    EXPECT_TRUE (filter.ladderEngine().runtimeExactlyMatches (ladderBefore)) << "the silent ladder is not run";
}

// During the fade the output is exactly the smoothstep mix of the two engines
// that run it, and nothing jumps.
TEST (LadderVintage, CrossFadeIsTheSmoothstepMixOfBothEngines)
{
    auto filter = makeFilter (1500.0, 0.5);
    for (int n = 0; n < 2000; ++n)
        filter.processSample (tone (n));

    filter.selectVintage (true, false);
    // Both engines are copied once the selection is made but before the fade's first sample, so
    // the copies begin exactly where the filter's own engines do.
    Ladder ladder = filter.ladderEngine();
    ProphetSsm2040FourPole fourPole = filter.fourPoleEngine();

    std::vector<double> output;
    for (int n = 1; n <= 400; ++n)
    {
        const double x = tone (2000 + n);
        const double y = filter.processSample (x);
        const double blend = std::min (n / 240.0, 1.0);
        // Smoothstep is flat at both ends, so the fade starts and stops without a corner. At n =
        // 60 the blend is 0.25 and w = 0.0625 * 2.5 = 0.15625.
        const double w = blend * blend * (3.0 - 2.0 * blend);
        // From n = 240 the weight is 1 and only the four-pole is heard, so the ladder copy is no
        // longer stepped.
        const double a = w < 1.0 ? ladder.processSample (x) : 0.0;
        const double b = fourPole.processSample (x);
        ASSERT_NEAR (y, b * w + (1.0 - w) * a, 1.0e-12) << n;
        output.push_back (y);
    }
    // Leaves a little room above the 0.046 that the input itself can move per sample.
    EXPECT_LT (largestStep (output), 0.06);

    filter.selectVintage (false, false);
    // One sample more than the fade's 240, in case the steps down stop an ulp short of zero.
    for (int n = 1; n <= 241; ++n)
        filter.processSample (tone (n));
    EXPECT_EQ (filter.blendAmount(), 0.0);
    EXPECT_FALSE (filter.vintageSelected());
}

TEST (LadderVintage, ImmediateSelectionSwitchesAtOnceAndSelectionUnchangedDoesNothing)
{
    auto filter = makeFilter (1000.0, 0.0);
    filter.selectVintage (false, false);
    EXPECT_EQ (filter.blendAmount(), 0.0);
    filter.selectVintage (true, true);
    EXPECT_EQ (filter.blendAmount(), 1.0);

    // The vintage response is the four-pole engine's: 12 dB down at the cutoff.
    filter.reset();
    // The impulse is kept small so that the soft clip does not bend the measured response.
    const auto h = impulseResponse ([&] (double x) { return filter.processSample (x); }, 1 << 15, 1.0e-3);
    EXPECT_NEAR (decibels (magnitudeAt (h, 1000.0, rate)), -12.04, 0.1);
    // Reset clears the signal state but keeps the selection and its finished blend.
    EXPECT_EQ (filter.blendAmount(), 1.0);
}

TEST (LadderVintage, DriveReachesTheFourPoleAsGainWithSoftClip)
{
    // The 15 kHz cutoff lies far above the 200 Hz test tone, so the gain measured is that of the
    // drive and not of the filter slope.
    auto clean = makeFilter (15000.0, 0.0, 0.0);
    auto driven = makeFilter (15000.0, 0.0, 18.0);
    clean.selectVintage (true, true);
    driven.selectVintage (true, true);
    clean.reset();
    driven.reset();
    EXPECT_NEAR (driven.inputDriveGain(), Ladder::driveDbToGain (18.0), 1.0e-12);

    // A quiet tone comes out louder by the drive gain; a loud one is clipped well below it.
    const double quietGain = sineGain ([&] (double x) { return driven.processSample (x); }, 200.0, rate, 0.001, 4800, 9600)
                           / sineGain ([&] (double x) { return clean.processSample (x); }, 200.0, rate, 0.001, 4800, 9600);
    const double expectedQuiet = Ladder::driveDbToGain (18.0);
    EXPECT_NEAR (quietGain, expectedQuiet, 0.03 * expectedQuiet);

    // A new filter, so that nothing from the quiet measurement carries over.
    auto loud = makeFilter (15000.0, 0.0, 18.0);
    loud.selectVintage (true, true);
    loud.reset();
    const double loudGain = sineGain ([&] (double x) { return loud.processSample (x); }, 200.0, rate, 1.0, 4800, 9600);
    // Without clipping this would also be near 7.94; the limit is half of that, about 3.97.
    EXPECT_LT (loudGain, 0.5 * expectedQuiet);
}

TEST (LadderVintage, StereoAndBatchMatchTheSingleChannelPath)
{
    for (const bool vintageOn : { false, true })
    {
        std::array<LadderVintage, 3> lefts, rights;
        for (std::size_t i = 0; i < 3; ++i)
        {
            lefts[i] = makeFilter (600.0 + 700.0 * (double) i, 0.3, 3.0);
            rights[i] = lefts[i];
            // In the vintage run the middle pair stays on the ladder while its neighbours fade, so
            // one batch has to handle pairs in different modes.
            lefts[i].selectVintage (vintageOn && i != 1, false);
            rights[i].selectVintage (vintageOn && i != 1, false);
        }
        // Copied after the selection, so the references go through the same fades.
        auto singleLefts = lefts;
        auto singleRights = rights;
        LadderVintage* l[] = { &lefts[0], &lefts[1], &lefts[2] };
        LadderVintage* r[] = { &rights[0], &rights[1], &rights[2] };

        // Long enough for the 240-sample fade and for 560 samples after it has finished.
        for (int n = 0; n < 800; ++n)
        {
            double inL[3], inR[3], outL[3], outR[3];
            for (int i = 0; i < 3; ++i)
            {
                inL[i] = tone (n + 17 * i);
                // The last pair gets the same input on both channels, the others a different one
                // on each, so both equal and unequal channels are covered.
                inR[i] = i == 2 ? inL[i] : tone (n + 5 + 17 * i);
            }
            ASSERT_TRUE (LadderVintage::processStereoBatch (l, r, inL, inR, outL, outR, 3));
            for (std::size_t i = 0; i < 3; ++i)
            {
                ASSERT_TRUE (sameBits (outL[i], singleLefts[i].processSample (inL[i]))) << vintageOn << " " << i << " " << n;
                ASSERT_TRUE (sameBits (outR[i], singleRights[i].processSample (inR[i]))) << vintageOn << " " << i << " " << n;
            }
        }
    }
}

TEST (LadderVintage, FourPoleFaultFailsTheStereoPair)
{
    auto left = makeFilter (1000.0, 0.0);
    auto right = left;
    left.selectVintage (true, true);
    right.selectVintage (true, true);
    double l = 0.0, r = 0.0;
    EXPECT_TRUE (LadderVintage::processStereoSample (left, right, 0.1, 0.1, l, r));
    EXPECT_FALSE (LadderVintage::processStereoSample (left, right, 1.0e9, 0.1, l, r));
    // The failure can be traced to the left engine, whose input was far out of range.
    EXPECT_FALSE (left.fourPoleEngine().healthy());
    // Resetting the left filter alone brings the pair back, so the right one was not latched by
    // its partner's fault.
    left.reset();
    EXPECT_TRUE (LadderVintage::processStereoSample (left, right, 0.1, 0.1, l, r));
}

// A steady stretch runs the ladder alone: pairs where the four-pole sounds,
// or is fading in or out, are refused whole, with nothing stepped.
TEST (LadderVintage, StretchTakesOnlyLadderOnlyPairs)
{
    constexpr int length = 32;
    std::array<double, length> x {}, o1 {}, o2 {}, e1 {}, e2 {};
    for (int t = 0; t < length; ++t)
        x[(std::size_t) t] = tone (t);

    for (const bool vintage : { false, true })
    {
        SCOPED_TRACE (vintage);
        auto left = makeFilter (900.0, 0.4);
        auto right = left;
        // Let the glides arrive, then select the model under test.
        for (int n = 0; n < 2; ++n)
            LadderVintage::processStereoSample (left, right, 0.0, 0.0, e1[0], e2[0]);
        // Without the immediate flag the blend is still 0 here, so the refusal has to come from
        // the selection and not from the blend alone.
        left.selectVintage (vintage, false);
        right.selectVintage (vintage, false);
        auto refLeft = left;
        auto refRight = right;

        LadderVintage* l[] = { &left };
        LadderVintage* r[] = { &right };
        const double* in[] = { x.data() };
        double* ol[] = { o1.data() };
        double* orr[] = { o2.data() };
        // One pair of 32 samples, with the same input buffer for both channels.
        const bool taken = LadderVintage::processStereoStretch (l, r, in, in, ol, orr, 1, length);
        EXPECT_EQ (taken, ! vintage);
        if (! taken)
        {
            EXPECT_EQ (left.blendAmount(), refLeft.blendAmount()) << "the fade did not step";
            // A refused stretch must leave the ladder untouched, so that the caller can process
            // the same samples another way.
            EXPECT_TRUE (left.ladderEngine().runtimeExactlyMatches (refLeft.ladderEngine()));
            continue;
        }
        for (int t = 0; t < length; ++t)
        {
            double a = 0.0, b = 0.0;
            ASSERT_TRUE (LadderVintage::processStereoSample (refLeft, refRight, x[(std::size_t) t], x[(std::size_t) t], a, b));
            EXPECT_TRUE (sameBits (o1[(std::size_t) t], a)) << t;
            EXPECT_TRUE (sameBits (o2[(std::size_t) t], b)) << t;
        }
        // Equal output is not enough: the state left behind must match as well, or the next call
        // would drift from the single-sample path.
        EXPECT_TRUE (left.ladderEngine().runtimeExactlyMatches (refLeft.ladderEngine()));
    }
}
