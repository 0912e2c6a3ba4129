/*
 * Tests the slow pitch drift of the oscillator, on its own and inside an Oscillator. A Drift takes
 * a rate, a depth and a time scale, is started with reset() from two seeds and a copy amount, and
 * then yields three values in cents per advance(). The first tests check limits, ramps and seeding
 * through the inspectors. The later ones run the faster paths, eight drifts together or a stretch
 * of unheard samples, beside plain one-by-one calls and demand the same bits and the same inner
 * state. The last test holds the fast exponential to the same standard.
 */
#include "DSP/TembraV2/Oscillator.h"
#include "DSP/TembraV2/VectorExp2.h"
#include "OscillatorDriftInspector.h"
#include "OscillatorInspector.h"
#include "OscillatorTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <vector>

namespace
{
using namespace testsupport;
using Drift = Oscillator::Drift;
using vornith::dsp::tembra_v2::OscillatorDriftInspector;
using vornith::dsp::tembra_v2::OscillatorInspector;

// The rate and depth are set before reset(), so the drift starts a fresh ramp towards the given
// depth. The fixed 0.1 is the copy amount; with 0 the copy stream would not run.
Drift driftAt (double rate, double depth, std::uint64_t seed = 11, std::uint64_t mixed = 22)
{
    Drift d;
    d.setSampleRate (rate);
    d.setDepth (depth);
    d.reset (seed, mixed, 0.1);
    return d;
}

TEST (OscillatorDrift, DepthLaw)
{
    // The values follow 25 d^2 + 50 d^6 with the depth held between 0 and 1. For 0.5 that is 6.25
    // + 0.78125 = 7.03125 cents. NaN counts as 0.
    struct Case { double depth; double cents; };
    for (const auto c : { Case { 1.0, 75.0 }, Case { 0.5, 7.03125 }, Case { 2.0, 75.0 }, Case { -1.0, 0.0 },
                          Case { std::nan (""), 0.0 }, Case { 0.25, 25.0 / 16.0 + 50.0 / 4096.0 } })
        EXPECT_DOUBLE_EQ (Oscillator::Drift::peakCentsFor (c.depth), c.cents) << c.depth;
}

TEST (OscillatorDrift, TimeScaleSetsTheStreamPeriod)
{
    Drift d;
    d.setSampleRate (48000.0);
    // One period is 12 s at time scale 1, so 12 * 48000 samples. Scale 4 shortens it to 3 s, or
    // 144000 samples.
    EXPECT_DOUBLE_EQ (1.0 / OscillatorDriftInspector::phaseIncrement (d), 576000.0);
    d.setTimeScale (4.0);
    EXPECT_DOUBLE_EQ (1.0 / OscillatorDriftInspector::phaseIncrement (d), 144000.0);
    d.setTimeScale (10.0);
    // The scale is held between 0.25 and 4, and NaN sets it back to 1 instead of keeping the last
    // value.
    EXPECT_EQ (OscillatorDriftInspector::timeScale (d), 4.0);
    d.setTimeScale (std::nan (""));
    EXPECT_EQ (OscillatorDriftInspector::timeScale (d), 1.0);
    d.setTimeScale (0.01);
    EXPECT_EQ (OscillatorDriftInspector::timeScale (d), 0.25);
    d.setSampleRate (-1.0);
    d.setSampleRate (std::nan (""));
    EXPECT_DOUBLE_EQ (1.0 / OscillatorDriftInspector::phaseIncrement (d), 12.0 * 48000.0 / 0.25) << "bad rates are ignored";
}

TEST (OscillatorDrift, DepthRampsInOverFiftyMilliseconds)
{
    auto d = driftAt (48000.0, 1.0);
    EXPECT_EQ (OscillatorDriftInspector::peakCents (d), 0.0);
    // 50 ms are 2400 samples at 48 kHz. One call short of that the peak must still be below 75,
    // and the next call must land on it exactly.
    for (int i = 0; i < 2399; ++i)
        d.advance();
    EXPECT_LT (OscillatorDriftInspector::peakCents (d), 75.0);
    d.advance();
    EXPECT_EQ (OscillatorDriftInspector::peakCents (d), 75.0);

    // Depth 0 freezes at once; raising it ramps from where it was.
    d.setDepth (0.0);
    // The counters are taken before the call to show that at depth 0 the walks stand still: no
    // random value is drawn and no movement is counted, although advance() is called.
    const auto randoms = OscillatorDriftInspector::randomCount (d);
    const auto moves = OscillatorDriftInspector::movementCount (d);
    const auto cents = d.advance();
    EXPECT_EQ (cents[0], 0.0);
    EXPECT_EQ (cents[2], 0.0);
    EXPECT_EQ (OscillatorDriftInspector::randomCount (d), randoms);
    EXPECT_EQ (OscillatorDriftInspector::movementCount (d), moves);
    EXPECT_EQ (d.lastCentsAt (1), 0.0);
}

TEST (OscillatorDrift, FirstAdvanceDrawsTenValues)
{
    auto d = driftAt (48000.0, 0.6);
    d.advance();
    // Four shared streams and the copy stream draw two values each, which makes ten. Without a
    // copy amount the fifth stream stays idle and eight remain.
    EXPECT_EQ (OscillatorDriftInspector::randomCount (d), 10u);
    EXPECT_EQ (OscillatorDriftInspector::movementCount (d), 1u);

    Drift noCopy;
    noCopy.setSampleRate (48000.0);
    noCopy.setDepth (0.6);
    noCopy.reset (11, 22, 0.0);
    noCopy.advance();
    EXPECT_EQ (OscillatorDriftInspector::randomCount (noCopy), 8u);
}

TEST (OscillatorDrift, WalksAreReproducibleFromTheSeed)
{
    Oscillator a, b, c;
    for (auto* o : { &a, &b, &c })
    {
        o->prepare (48000.0, 64);
        o->setDriftDepth (1.0);
    }
    // The first value is the voice seed and the second tells the copies apart. a and b agree in
    // both, c only in the voice seed.
    a.reset (777, 2);
    b.reset (777, 2);
    c.reset (777, 3);

    // The inspector hands out const references. The oscillators themselves are not const, so
    // casting that away to call advance() is allowed.
    auto& da = const_cast<Drift&> (OscillatorInspector::drift (a));
    auto& db = const_cast<Drift&> (OscillatorInspector::drift (b));
    auto& dc = const_cast<Drift&> (OscillatorInspector::drift (c));
    bool identical = true;
    for (int i = 0; i < 50000; ++i)
    {
        const auto x = da.advance();
        const auto y = db.advance();
        dc.advance();
        // Compared exactly, not within a tolerance, and gathered in one flag so that a failure
        // does not print thousands of lines.
        identical = identical && x == y;
    }
    EXPECT_TRUE (identical);
    for (std::size_t s = 0; s < 4; ++s)
        EXPECT_EQ (OscillatorDriftInspector::stream (da, s).state, OscillatorDriftInspector::stream (dc, s).state) << "the four streams follow the voice seed";
    EXPECT_NE (OscillatorDriftInspector::copyStream (da).state, OscillatorDriftInspector::copyStream (dc).state) << "each copy has a stream of its own";
    EXPECT_NE (OscillatorDriftInspector::copyStream (da).phase, OscillatorDriftInspector::copyStream (dc).phase);
}

TEST (OscillatorDrift, CentsNeverLeaveTheLimits)
{
    for (std::uint64_t seed = 1; seed <= 8; ++seed)
    {
        // A low rate and the fastest scale make a period of 24000 samples, so the run covers more
        // than four periods for each seed.
        auto d = driftAt (8000.0, 1.0, seed, seed * 3);
        d.setTimeScale (4.0);
        double extreme = 0.0;
        for (int i = 0; i < 100000; ++i)
            for (double v : d.advance())
                extreme = std::max (extreme, std::abs (v));
        EXPECT_LE (extreme, 75.0);
        // Without a lower bound the test would also pass for a drift that never moves.
        EXPECT_GT (extreme, 10.0) << "full depth really moves the pitch";
    }
}

TEST (OscillatorDrift, ReducedProcessingInterpolatesOnceAMillisecond)
{
    Oscillator osc;
    osc.prepare (48000.0, 64);
    osc.setDriftDepth (1.0);
    osc.reset (5, 0);
    osc.setReducedDriftProcessing (true);

    std::array<double, 3> previous {};
    for (int interval = 0; interval < 20; ++interval)
    {
        std::array<double, 3> r {};
        // 48 calls are 1 ms at 48 kHz, one interval of the reduced processing. In between the
        // ratio is interpolated, so only the last value of the interval can be compared exactly.
        for (int i = 0; i < 48; ++i)
            r = osc.advanceReducedDriftRatios();
        EXPECT_EQ (OscillatorInspector::reducedUpdateCount (osc), (std::uint64_t) interval + 1);
        // At the interval's end the ratio is exactly the drift's value.
        EXPECT_EQ (r[1], std::exp2 (OscillatorInspector::lastDriftCents (osc, 1) / 1200.0));
        // The first interval has no earlier ratio to compare with.
        if (interval > 0)
        {
            EXPECT_NE (r[1], previous[1]);
        }
        previous = r;
    }
    // The walks still move on each sample; only the conversion to a ratio is done less often. This
    // keeps the drift in step with the full processing.
    EXPECT_EQ (OscillatorInspector::driftMovementCount (osc), 20u * 48u);
}

TEST (OscillatorDrift, DriftDetunesTheRowsWithinSeventyFiveCents)
{
    Oscillator osc;
    osc.prepare (48000.0, 256);
    setRows (osc, Oscillator::saw, 1.0, 1.0, 1.0);
    osc.setFrequencyHz (440.0);
    osc.setDriftDepth (1.0);
    osc.setDriftTimeScale (4.0);
    osc.reset (123, 0);
    osc.beginNote (9);
    double maxCents = 0.0;
    for (int block = 0; block < 200; ++block)
    {
        renderStems (osc, 256);
        // The cents are read once per block of 256, so this samples the drift rather than
        // following each value. The run lasts a little over one second.
        for (std::size_t r = 0; r < 3; ++r)
            maxCents = std::max (maxCents, std::abs (OscillatorInspector::lastDriftCents (osc, r)));
    }
    EXPECT_GT (maxCents, 1.0);
    EXPECT_LE (maxCents, 75.0);
}
TEST (OscillatorDrift, NonFiniteDepthIsIgnored)
{
    Oscillator osc;
    osc.prepare (48000.0, 64);
    osc.setDriftDepth (0.4);
    osc.setDriftDepth (std::nan (""));
    osc.setDriftDepth (std::numeric_limits<double>::infinity());
    // Unlike the depth law, which reads NaN as 0, the oscillator keeps its last good depth. Finite
    // values outside the range are limited instead.
    EXPECT_EQ (OscillatorInspector::drift (osc).getDepth(), 0.4);
    osc.setDriftDepth (3.0);
    EXPECT_EQ (OscillatorInspector::drift (osc).getDepth(), 1.0);
}

TEST (OscillatorDrift, ReferenceStartIsSeedFree)
{
    Oscillator osc;
    osc.prepare (48000.0, 64);
    osc.setDriftDepth (1.0);
    osc.reset (999, 5);
    // Called after a seeded reset on purpose, so that leftovers of seed 999 would show.
    osc.resetAuthorityParity();
    EXPECT_EQ (OscillatorInspector::noiseState (osc), Oscillator::noiseTag);
    const auto& d = OscillatorInspector::drift (osc);
    for (std::size_t s = 0; s < 4; ++s)
    {
        EXPECT_EQ (OscillatorDriftInspector::stream (d, s).state, Drift::streamTags[s]);
        // The four streams start a quarter period apart, at 0, 0.25, 0.5 and 0.75, so their
        // segments do not end together.
        EXPECT_EQ (OscillatorDriftInspector::stream (d, s).phase, 0.25 * (double) s);
    }
    EXPECT_EQ (OscillatorDriftInspector::copyStream (d).state, Drift::copyStreamTag);
    // The copy stream starts at the first uniform value of its own generator.
    std::uint64_t state = Drift::copyStreamTag;
    // Keeps the top 53 bits, as many as a double holds exactly, and scales them to the range from
    // 0 up to but not including 1.
    const double firstUniform = (double) (Drift::nextSplitMix64 (state) >> 11) * 0x1.0p-53;
    EXPECT_EQ (OscillatorDriftInspector::copyStream (d).phase, firstUniform);
    // The line before uses the same generator as the drift, so a change to the generator would go
    // unnoticed there. The written-out number pins it.
    EXPECT_EQ (OscillatorDriftInspector::copyStream (d).phase, 0.5623884679186826);
    EXPECT_EQ (OscillatorDriftInspector::copyDriftAmount (d), 0.0);

    osc.beginAuthorityParityNote();
    for (std::size_t r = 0; r < 3; ++r)
        EXPECT_EQ (OscillatorInspector::phase (osc, r), 0.0);
}
TEST (OscillatorDrift, RateChangeRescalesARunningDepthRamp)
{
    auto d = driftAt (48000.0, 1.0);
    for (int i = 0; i < 1200; ++i)
        d.advance(); // half-way through the 2400-sample ramp
    d.setSampleRate (96000.0);
    int samples = 0;
    // Counts the samples until full depth. The limit of 10000 ends the loop should the ramp never
    // arrive.
    while (OscillatorDriftInspector::peakCents (d) < 75.0 && samples < 10000)
    {
        d.advance();
        ++samples;
    }
    EXPECT_EQ (samples, 2400) << "the remaining 25 ms now take 2400 samples at 96 kHz";
}

} // namespace

namespace
{
// One lane's set-up. A copyAmount of 0 makes a drift without a copy stream.
struct DriftSetting
{
    double rate;
    double depth;
    double scale;
    double copyAmount;
};

/** Eight drifts set up twice the same way: one set advances together, the
    other one by one. */
struct TogetherAndAlone
{
    Drift together[Drift::maximumTogether], alone[Drift::maximumTogether];
    // Points into this object's own array, so an instance must not be copied or moved: the copy
    // would still advance the drifts of the original.
    Drift* pointers[Drift::maximumTogether];

    // Both sides of a lane get the same calls in the same order, and each lane gets seeds of its
    // own, firstSeed + k and 7k + 1.
    explicit TogetherAndAlone (const DriftSetting (&settings)[Drift::maximumTogether], std::uint64_t firstSeed = 100)
    {
        for (std::size_t k = 0; k < Drift::maximumTogether; ++k)
        {
            for (auto* d : { &together[k], &alone[k] })
            {
                d->setSampleRate (settings[k].rate);
                d->setDepth (settings[k].depth);
                d->setTimeScale (settings[k].scale);
                d->reset (firstSeed + k, 7 * k + 1, settings[k].copyAmount);
            }
            pointers[k] = &together[k];
        }
    }

    /** Runs `total` samples in stretches of varied lengths, some with only
        five drifts together (the rest one by one on both sides), calling
        `between (run, drift)` on both sides of every drift before each
        stretch. True when every ratio has the bits of driftExp2 (cents /
        1200) of the cents one by one and the lanes past the count hold
        exactly 1. */
    template <typename Change>
    bool run (std::size_t total, Change&& between)
    {
        using vornith::dsp::tembra_v2::driftExp2;
        const std::size_t stretches[] = { 1, 17, 64, 100, 3 };
        // Sized for the longest stretch, 100 steps of three rows in each lane. A longer entry in
        // the list above needs more room here.
        std::vector<double> ratios (Drift::maximumTogether * 100 * 3);
        // Compares the bits, so 0.0 and -0.0 differ and a NaN can equal itself.
        const auto sameBits = [] (double a, double b) { return std::memcmp (&a, &b, sizeof (double)) == 0; };
        bool identical = true;
        std::size_t run = 0;
        // Stretches are run whole, so the last one may go past the total. Both sides overshoot by
        // the same number of steps.
        for (std::size_t done = 0; done < total; ++run)
        {
            for (std::size_t k = 0; k < Drift::maximumTogether; ++k)
            {
                // Both sides must receive the same change. A callback that looks at the drift's
                // state takes the same branch on both only as long as the two agree.
                between (run, together[k]);
                between (run, alone[k]);
            }
            const std::size_t steps = stretches[run % std::size (stretches)];
            // Each third stretch uses five drifts. The list has five lengths, and five and three
            // share no factor, so each length meets both counts within 15 stretches.
            const std::size_t count = run % 3 == 2 ? 5 : Drift::maximumTogether; // partly filled vectors too
            Drift::advanceRatiosTogether (pointers, count, steps, ratios.data());
            for (std::size_t k = 0; k < count; ++k)
                for (std::size_t i = 0; i < steps; ++i)
                {
                    const auto expected = alone[k].advance();
                    // The ratios are laid out by step, then row, then lane. Step 2, row 1, lane 4
                    // lies at (3 * 2 + 1) * 8 + 4 = 60.
                    for (std::size_t r = 0; r < 3; ++r)
                        identical = identical
                                 && sameBits (driftExp2 (expected[r] / 1200.0), ratios[(3 * i + r) * Drift::maximumTogether + k]);
                }
            for (std::size_t k = count; k < Drift::maximumTogether; ++k)
                for (std::size_t i = 0; i < steps; ++i)
                {
                    // The drifts left out of the batch are moved on singly on both sides.
                    // Otherwise their lanes would lag behind in time while still agreeing with
                    // each other.
                    together[k].advance(), alone[k].advance();
                    for (std::size_t r = 0; r < 3; ++r)
                        identical = identical && ratios[(3 * i + r) * Drift::maximumTogether + k] == 1.0;
                }
            done += steps;
        }
        return identical;
    }

    // Equal ratios do not prove equal state, as a difference in a stream can stay hidden until the
    // next segment. This compares the counters, the depth ramp, the last cents and the streams
    // themselves.
    void expectSameState() const
    {
        for (std::size_t k = 0; k < Drift::maximumTogether; ++k)
        {
            SCOPED_TRACE (k);
            EXPECT_EQ (OscillatorDriftInspector::movementCount (together[k]), OscillatorDriftInspector::movementCount (alone[k]));
            EXPECT_EQ (OscillatorDriftInspector::randomCount (together[k]), OscillatorDriftInspector::randomCount (alone[k]));
            EXPECT_EQ (OscillatorDriftInspector::peakCents (together[k]), OscillatorDriftInspector::peakCents (alone[k]));
            for (std::size_t r = 0; r < 3; ++r)
                EXPECT_EQ (together[k].lastCentsAt (r), alone[k].lastCentsAt (r));
            for (std::size_t s = 0; s < 4; ++s)
            {
                EXPECT_EQ (OscillatorDriftInspector::stream (together[k], s).phase, OscillatorDriftInspector::stream (alone[k], s).phase);
                EXPECT_EQ (OscillatorDriftInspector::stream (together[k], s).state, OscillatorDriftInspector::stream (alone[k], s).state);
                EXPECT_EQ (OscillatorDriftInspector::stream (together[k], s).target, OscillatorDriftInspector::stream (alone[k], s).target);
            }
            EXPECT_EQ (OscillatorDriftInspector::copyStream (together[k]).phase, OscillatorDriftInspector::copyStream (alone[k]).phase);
            EXPECT_EQ (OscillatorDriftInspector::copyStream (together[k]).state, OscillatorDriftInspector::copyStream (alone[k]).state);
        }
    }
};
} // namespace

TEST (OscillatorDrift, AdvancingTogetherMatchesOneByOne)
{
    // Eight drifts of different kinds: still (depth 0), ramping in, without a
    // copy stream, and fast ones whose walks end segments within the run.
    const DriftSetting settings[Drift::maximumTogether] = {
        { 48000.0, 0.5, 1.0, 0.1 }, { 48000.0, 0.0, 1.0, 0.1 }, { 8000.0, 1.0, 4.0, 0.1 }, { 48000.0, 0.3, 0.25, 0.0 },
        { 8000.0, 0.8, 4.0, 0.0 },  { 44100.0, 1.0, 2.0, 0.05 }, { 48000.0, 0.7, 1.0, 0.1 }, { 8000.0, 0.2, 3.0, 0.1 },
    };
    TogetherAndAlone drifts (settings);
    EXPECT_TRUE (drifts.run (60000, [] (std::size_t, Drift&) {}));
    drifts.expectSameState();
    // The first advance draws ten values, so more than ten means that at least one segment ended
    // and a new target was drawn.
    EXPECT_GT (OscillatorDriftInspector::randomCount (drifts.alone[2]), 10u) << "the fast walks did end segments during the run";
}

TEST (OscillatorDrift, AdvancingTogetherFollowsChangesBetweenStretches)
{
    // Depth moved up, down, off and on again (ramps that start mid-way and
    // ramps cut short), speed and sample-rate changes during a ramp, a reset
    // mid-run, and one drift at a rate so low that a step is longer than a
    // whole segment.
    const DriftSetting settings[Drift::maximumTogether] = {
        { 48000.0, 0.5, 1.0, 0.1 }, { 8000.0, 0.9, 4.0, 0.1 }, { 8000.0, 1.0, 4.0, 0.0 }, { 0.05, 0.6, 1.0, 0.1 },
        { 8000.0, 0.8, 4.0, 0.1 },  { 44100.0, 1.0, 2.0, 0.05 }, { 2000.0, 0.7, 4.0, 0.1 }, { 8000.0, 0.2, 3.0, 0.1 },
    };
    // The fourth drift runs at a rate of 0.05, where a period of 12 s is 0.6 samples. Each step
    // therefore crosses at least one segment end.
    TogetherAndAlone drifts (settings);
    const auto changes = [] (std::size_t run, Drift& d)
    {
        // Hands the same seeds to all eight drifts, which from then on differ only by their
        // settings and their remaining changes.
        if (run == 61)
            d.reset (run, run * 3, 0.1);
        switch (run % 97)
        {
            // Six stretches later the depth is set again. They hold at most 285 samples, while a
            // ramp takes 400 at 8 kHz and 2400 at 48 kHz, so there the second change meets a ramp
            // still under way.
            case 5:  d.setDepth (d.getDepth() * 0.5); break;
            case 11: d.setDepth (1.0); break;
            case 20: d.setTimeScale (run % 2 == 0 ? 2.0 : 4.0); break;
            case 23:
                // An increment of 1 or more marks the drift whose step is longer than a segment.
                // It keeps its rate, so that case stays in the mix for the whole run.
                if (OscillatorDriftInspector::phaseIncrement (d) < 1.0)
                    d.setSampleRate (OscillatorDriftInspector::phaseIncrement (d) < 1.0e-4 ? 8000.0 : 16000.0);
                break;
            // Four stretches at rest, then a new ramp that starts from a frozen walk.
            case 40: d.setDepth (0.0); break;
            case 44: d.setDepth (0.35); break;
            default: break;
        }
    };
    EXPECT_TRUE (drifts.run (120000, changes));
    drifts.expectSameState();
    EXPECT_GT (OscillatorDriftInspector::randomCount (drifts.alone[4]), 20u) << "walks ended segments during the run";
}

TEST (OscillatorDrift, RatiosTogetherAreTheExponentialsOfTheCentsOneByOne)
{
    // The same mix as above, read as frequency ratios row by row.
    const DriftSetting settings[Drift::maximumTogether] = {
        { 48000.0, 0.5, 1.0, 0.1 }, { 48000.0, 0.0, 1.0, 0.1 }, { 8000.0, 1.0, 4.0, 0.1 }, { 0.05, 0.6, 1.0, 0.1 },
        { 8000.0, 0.8, 4.0, 0.0 },  { 44100.0, 1.0, 2.0, 0.05 }, { 2000.0, 0.7, 4.0, 0.1 }, { 8000.0, 0.2, 3.0, 0.1 },
    };
    TogetherAndAlone drifts (settings);
    const auto changes = [] (std::size_t run, Drift& d)
    {
        // At first this stops the moving drifts and starts the resting one. After stretch 80 they
        // share a depth of 0.4, so from the second round on the eight stand still together for 30
        // stretches.
        if (run % 211 == 50)
            d.setDepth (d.getDepth() == 0.0 ? 0.9 : 0.0);
        if (run % 211 == 80)
            d.setDepth (0.4);
    };
    EXPECT_TRUE (drifts.run (60000, changes));
    drifts.expectSameState();
    EXPECT_GT (OscillatorDriftInspector::randomCount (drifts.alone[2]), 10u) << "the fast walks did end segments during the run";

    // A missing drift reads as a copy that does not drift.
    drifts.together[2].setDepth (1.0);
    Drift* some[3] = { &drifts.together[0], nullptr, &drifts.together[2] };
    double ratios[5 * 3 * Drift::maximumTogether];
    Drift::advanceRatiosTogether (some, 3, 5, ratios);
    // Five steps of three rows make 15 groups of lanes. Lane 1 has no drift and must read exactly
    // 1, while lane 2 must move.
    for (std::size_t j = 0; j < 15; ++j)
    {
        EXPECT_EQ (ratios[j * Drift::maximumTogether + 1], 1.0);
        EXPECT_NE (ratios[j * Drift::maximumTogether + 2], 1.0);
    }

    // A vector whose only drifting copy runs one by one (a step longer than
    // a whole segment), beside a vector with none.
    Drift slowTogether, slowAlone;
    for (auto* d : { &slowTogether, &slowAlone })
    {
        d->setSampleRate (0.05);
        d->setDepth (0.6);
        d->reset (3, 9, 0.1);
    }
    // Only lane 4 holds a drift, and the count of 5 ends with it, so lanes 5 to 7 lie past the
    // count. The seven others are expected to hold exactly 1 as well.
    Drift* lone[5] = { nullptr, nullptr, nullptr, nullptr, &slowTogether };
    Drift::advanceRatiosTogether (lone, 5, 5, ratios);
    for (std::size_t i = 0; i < 5; ++i)
    {
        const auto c = slowAlone.advance();
        for (std::size_t r = 0; r < 3; ++r)
            for (std::size_t k = 0; k < Drift::maximumTogether; ++k)
            {
                // The row's cents come from the twin advanced singly; the other lanes are compared
                // with the bits of 1.0.
                const double expected = k == 4 ? vornith::dsp::tembra_v2::driftExp2 (c[r] / 1200.0) : 1.0;
                EXPECT_EQ (std::memcmp (&ratios[(3 * i + r) * Drift::maximumTogether + k], &expected, sizeof (double)), 0)
                    << i << " " << r << " " << k;
            }
    }
}

TEST (OscillatorDrift, AdvancingTogetherHoldsTheCentsAtTheLimit)
{
    // Full depth with the copy stream can pass 75 cents when the walks line
    // up; find seeds whose first drift does so early, then check that the
    // lanes hold those samples at the limit exactly as one by one does.
    const DriftSetting settings[Drift::maximumTogether] = {
        { 8000.0, 1.0, 4.0, 0.1 }, { 8000.0, 1.0, 4.0, 0.1 }, { 8000.0, 0.5, 4.0, 0.1 }, { 8000.0, 1.0, 4.0, 0.1 },
        { 8000.0, 1.0, 4.0, 0.1 }, { 8000.0, 1.0, 4.0, 0.1 }, { 8000.0, 1.0, 4.0, 0.1 }, { 8000.0, 1.0, 4.0, 0.1 },
    };
    constexpr std::size_t samples = 40000;
    std::uint64_t seed = 1;
    // Repeats the set-up of lane 0 exactly, including the second seed 7 * 0 + 1 = 1. If the
    // constructor above changes its seeds, this has to follow, or the seed found here no longer
    // leads lane 0 to the limit.
    const auto reachesLimit = [&] (std::uint64_t s)
    {
        Drift d;
        d.setSampleRate (settings[0].rate);
        d.setDepth (settings[0].depth);
        d.setTimeScale (settings[0].scale);
        d.reset (s, 1, settings[0].copyAmount);
        for (std::size_t i = 0; i < samples; ++i)
            for (const double c : d.advance())
                if (std::abs (c) == Drift::maximumCents)
                    return true;
        return false;
    };
    // Takes the first seed that works instead of a fixed number. Only lane 0 is certain to reach
    // the limit, since lane k uses seed + k.
    while (seed < 400 && ! reachesLimit (seed))
        ++seed;
    ASSERT_LT (seed, 400u) << "some seed reaches the limit";

    TogetherAndAlone drifts (settings, seed);
    EXPECT_TRUE (drifts.run (samples, [] (std::size_t, Drift&) {}));
    drifts.expectSameState();
}

TEST (OscillatorDrift, UnheardSamplesLeaveTheStateOfHeardOnes)
{
    // Short runs, a run through the fade-in, and long fast runs that end
    // segments; then both go on heard and must agree sample for sample.
    struct Case { std::uint64_t samples; double rate; double scale; double depth; double copyAmount; };
    // At 48 kHz 2400 samples end exactly with the depth ramp and 3001 go past it. The 100000
    // samples at 8 kHz and scale 4 span more than four periods of 24000, and the last case has
    // nothing to move.
    const Case cases[] = {
        { 1, 48000.0, 1.0, 0.5, 0.1 },       { 7, 48000.0, 1.0, 0.5, 0.1 },   { 2400, 48000.0, 1.0, 1.0, 0.1 },
        { 3001, 48000.0, 2.0, 0.3, 0.0 },    { 100000, 8000.0, 4.0, 0.8, 0.1 }, { 50, 48000.0, 1.0, 0.0, 0.1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.samples);
        Drift unheard, heard;
        for (auto* d : { &unheard, &heard })
        {
            d->setSampleRate (c.rate);
            d->setTimeScale (c.scale);
            d->setDepth (c.depth);
            d->reset (31, 4, c.copyAmount);
        }
        // One call must leave what the loop below reaches in c.samples single steps, including the
        // random values drawn on the way.
        unheard.advanceUnheard (c.samples);
        for (std::uint64_t i = 0; i < c.samples; ++i)
            heard.advance();

        EXPECT_EQ (OscillatorDriftInspector::movementCount (unheard), OscillatorDriftInspector::movementCount (heard));
        EXPECT_EQ (OscillatorDriftInspector::randomCount (unheard), OscillatorDriftInspector::randomCount (heard));
        EXPECT_EQ (OscillatorDriftInspector::peakCents (unheard), OscillatorDriftInspector::peakCents (heard));
        for (std::size_t r = 0; r < 3; ++r)
            EXPECT_EQ (unheard.lastCentsAt (r), heard.lastCentsAt (r));
        // A further 3000 heard samples show that the two also go on alike, which would reveal a
        // difference in state not compared above.
        bool same = true;
        for (int i = 0; i < 3000; ++i)
            same = same && unheard.advance() == heard.advance();
        EXPECT_TRUE (same);
    }
}

TEST (OscillatorDrift, ExponentialNearZeroGivesTheFullPathBits)
{
    using vornith::dsp::tembra_v2::driftExp2;
    using vornith::dsp::tembra_v2::driftExp2NearZero;
    using vornith::dsp::tembra_v2::exp2Batch;

    // The series alone agrees with the reduced path everywhere inside +-1/2.
    bool same = true;
    std::uint64_t state = 42;
    for (int i = 0; i < 200000; ++i)
    {
        // An even spread from -0.5 up to but not including 0.5, taken from a fixed start so that a
        // failure can be repeated.
        const double x = (double) (Drift::nextSplitMix64 (state) >> 11) * 0x1.0p-53 - 0.5;
        const double a = driftExp2NearZero (x), b = driftExp2 (x);
        same = same && std::memcmp (&a, &b, sizeof (double)) == 0;
    }
    // The corners of the range: both zeros, the doubles nearest to one half from inside, and the
    // smallest positive double.
    for (const double x : { 0.0, -0.0, 0.49999999999999994, -0.49999999999999994, 0x1.0p-1074, 0.0625, -0.0625 })
    {
        const double a = driftExp2NearZero (x), b = driftExp2 (x);
        same = same && std::memcmp (&a, &b, sizeof (double)) == 0;
    }
    EXPECT_TRUE (same);

    // Batches all near zero, with one value just outside, with a NaN or a
    // large exponent at either end, of every length around a vector.
    struct Batch { const char* name; double odd; std::size_t where; };
    const Batch batches[] = {
        { "near zero", 0.01, 0 }, { "one half", 0.5, 0 }, { "minus one half", -0.5, 6 }, { "three quarters", 0.75, 2 },
        { "NaN first", std::nan (""), 0 }, { "NaN last", std::nan (""), 100 }, { "large", 37.25, 3 },
        { "very negative", -2000.0, 100 },
    };
    for (const auto& b : batches)
        for (int count = 0; count <= 11; ++count)
        {
            double in[12], out[12];
            // The other values lie within about 0.062 of zero and thus inside the near-zero range.
            // Only the odd value can call for the full path.
            for (int i = 0; i < count; ++i)
                in[i] = (i - 5) / 97.0;
            if (count > 0)
                in[std::min<std::size_t> (b.where, (std::size_t) count - 1)] = b.odd;
            exp2Batch (out, in, count);
            for (int i = 0; i < count; ++i)
            {
                // The batch must match the single function bit for bit, NaN included, so one odd
                // value may not change its neighbours.
                const double expected = driftExp2 (in[i]);
                EXPECT_EQ (std::memcmp (&out[i], &expected, sizeof (double)), 0) << b.name << " " << count << " " << i;
            }
        }
}
