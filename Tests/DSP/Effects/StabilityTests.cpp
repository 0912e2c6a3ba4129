/*
 * Checks the stability effect at two levels. The lower tests call the motion, the colour stage and
 * the four-lane helpers directly, and compare them with formulas written out here or with a slower
 * twin that takes one step at a time. The upper tests run whole noise or sine buffers through a
 * prepared StabilityDSP and compare the result with a copy of the input or with a second instance.
 * Where block and single-step code must agree, both are fed the same data and compared bit for
 * bit, so a change to one path has to be matched in the other.
 */
#include "DSP/RecoveredStability/src/StabilityDSP.h"
#include "DSP/RecoveredStability/src/StabilityColoration.h"
#include "DSP/RecoveredStability/src/StabilityLanes.h"
#include "EffectsTestSupport.h"
#include "StabilityMotionInspector.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

using namespace oskel::dsp::stability;
using quarmelo::effects_test::Stereo;

namespace
{
constexpr double rate = 48000.0;
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();

// Parameters and seed go in before prepare. The check is an EXPECT because an ASSERT returns
// without a value and cannot be used in a function that returns one, so after a failed prepare the
// calling test still runs on with the object.
std::unique_ptr<StabilityDSP> makePrepared (Parameters p, std::uint64_t seed = StabilityDSP::defaultSeed)
{
    auto dsp = std::make_unique<StabilityDSP>();
    dsp->setSeed (seed);
    dsp->setParameters (p);
    EXPECT_TRUE (dsp->prepare (rate, 512));
    return dsp;
}
} // namespace

TEST (StabilityParameters, ConstructedDefaults)
{
    StabilityDSP dsp;
    const auto p = dsp.getParameters();
    EXPECT_EQ (p.drift, 0.0f);
    EXPECT_EQ (p.rate, 80.0f);
    EXPECT_EQ (p.mix, 100.0f);
    EXPECT_EQ (p.spread, 0.0f);
    EXPECT_EQ (p.colour, 0.0f);
    EXPECT_EQ (dsp.getSeed(), 0xfff1u);
}

TEST (StabilityParameters, SanitisingTable)
{
    struct Case
    {
        Parameters in, expected;
    };
    // Fields run in the order drift, rate, mix, spread, colour. NaN falls back to the constructed
    // default of its field, not to the nearest limit, so a NaN rate gives 80 and a NaN mix gives
    // 100. Finite values are clamped to 0..100, except that rate has a floor of 15. The last row
    // shows that values in range come through unchanged.
    const Case cases[] = {
        { { notANumber, notANumber, notANumber, notANumber, notANumber }, { 0, 80, 100, 0, 0 } },
        { { -5, 0, -1, 120, 101 }, { 0, 15, 0, 100, 100 } },
        { { 150, 200, 200, -3, -4 }, { 100, 100, 100, 0, 0 } },
        { { 42, 33, 55, 66, 77 }, { 42, 33, 55, 66, 77 } },
    };
    for (const auto& c : cases)
    {
        const auto out = StabilityDSP::sanitizeParameters (c.in);
        EXPECT_EQ (out.drift, c.expected.drift);
        EXPECT_EQ (out.rate, c.expected.rate);
        EXPECT_EQ (out.mix, c.expected.mix);
        EXPECT_EQ (out.spread, c.expected.spread);
        EXPECT_EQ (out.colour, c.expected.colour);
    }
}

TEST (StabilityState, RevisionsAndRangesAreChecked)
{
    StabilityDSP dsp;
    dsp.setParameters ({ 10, 20, 30, 40, 50 });
    const auto captured = dsp.captureState();
    EXPECT_EQ (captured.version, 1u);
    EXPECT_EQ (captured.revision, 6u);

    struct Case
    {
        std::uint32_t version, revision;
        float rate;
        bool valid;
    };
    // Revisions 2 and 6 are accepted while their neighbours 1 and 7 are refused, and version 2 is
    // refused even with a good revision. A rate of 14 makes the state invalid here, whereas
    // sanitizeParameters would raise it to 15: a stored state is judged, not repaired.
    const Case cases[] = { { 1, 6, 50, true }, { 1, 2, 50, true }, { 1, 7, 50, false }, { 1, 1, 50, false },
                           { 2, 6, 50, false }, { 1, 6, 14, false }, { 1, 6, notANumber, false } };
    for (const auto& c : cases)
    {
        State s = captured;
        s.version = c.version;
        s.revision = c.revision;
        s.parameters.rate = c.rate;
        s.seed = 99;
        EXPECT_EQ (StabilityDSP::validState (s), c.valid) << c.version << " " << c.revision << " " << c.rate;
        StabilityDSP target;
        EXPECT_EQ (target.restoreState (s), c.valid);
        // A refused restore must leave the target as it was, so its seed is still the default and
        // not the 99 carried by the state.
        EXPECT_EQ (target.getSeed(), c.valid ? 99u : StabilityDSP::defaultSeed);
    }
}

TEST (StabilityMotion, RateAndDepthLaws)
{
    struct Case
    {
        float rate;
        double exponential, percent, depth;
    };
    // The exponential law is 0.05 * 2^(3 * (rate - 15) / 85), so 57.5, halfway along the range,
    // gives 0.05 * 2^1.5. The depth law is 1 + 1.75 * ((100 - rate) / 85)^1.6. The percent law
    // reaches 1.0 at 80 and must give 1.2 at 100, where the power formula used below 80 would give
    // about 1.28. A rate of 10 counts as 15 for the exponential and depth laws, but the percent
    // law still uses 10 itself.
    const Case cases[] = {
        { 15.0f, 0.05, 0.2 + 0.8 * std::pow (0.15 / 0.8, 1.35), 2.75 },
        { 100.0f, 0.4, 1.2, 1.0 },
        { 57.5f, 0.05 * std::exp2 (1.5), 0.2 + 0.8 * std::pow (0.575 / 0.8, 1.35), 1.0 + 1.75 * std::pow (0.5, 1.6) },
        { 80.0f, 0.05 * std::exp2 (3.0 * 65.0 / 85.0), 1.0, 1.0 + 1.75 * std::pow (20.0 / 85.0, 1.6) },
        { 10.0f, 0.05, 0.2 + 0.8 * std::pow (0.1 / 0.8, 1.35), 2.75 },
    };
    for (const auto& c : cases)
    {
        EXPECT_NEAR (StabilityMotion::rateScaleForControl (c.rate), c.exponential, 1e-12) << c.rate;
        EXPECT_NEAR (StabilityMotion::rateScaleForControl (c.rate, StabilityMotion::RateLaw::percent), c.percent, 1e-12);
        EXPECT_NEAR (StabilityMotion::depthScaleForRate (c.rate), c.depth, 1e-12);
    }
    // The slowest speed is 8 times slower than the fastest.
    EXPECT_NEAR (StabilityMotion::rateScaleForControl (100.0f) / StabilityMotion::rateScaleForControl (15.0f), 8.0, 1e-12);
}

TEST (StabilityMotion, PhaseOffsetsFollowTheSplitMixFinaliser)
{
    for (std::uint64_t seed : { 0ull, 0xfff1ull, 0x123456789abcdefull })
    {
        for (std::size_t i = 0; i < 6; ++i)
        {
            // Seed and index are added before the mixing, so index 1 of one seed has the same
            // offset as index 0 of the next seed.
            std::uint64_t z = seed + 0x9e3779b97f4a7c15ull + i;
            z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
            z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
            z = z ^ (z >> 31);
            // Dropping 11 bits leaves 53, which a double holds exactly, and dividing by 2^53 gives
            // u in 0..1 with 1 excluded. The next line spreads that over three quarters of a turn
            // either way: u = 0.25 becomes -0.5 * 0.75 = -0.375 of a turn.
            const double u = (double) (z >> 11) / 9007199254740992.0;
            const double expected = (2.0 * u - 1.0) * 0.75 * 6.283185307179586;
            EXPECT_DOUBLE_EQ (StabilityMotion::phaseOffsetFor (seed, i), expected);
            EXPECT_LE (std::fabs (expected), 0.75 * 6.283185307179586);
        }
    }
}

TEST (StabilityMotion, SwingIsDeeperAtTheSlowestRateAndStaysWithinItsBound)
{
    StabilityMotion slow, fast;
    ASSERT_TRUE (slow.prepare (rate));
    ASSERT_TRUE (fast.prepare (rate));
    const auto a = slow.next (100.0f, 15.0f, 0.0f);
    // The swing is measured around 48 samples, which is 1 ms at this rate. Taking the ratio of the
    // two deviations cancels the shared phases and leaves the depth law alone, 2.75 at rate 15
    // against 1.0 at rate 100.
    const auto b = fast.next (100.0f, 100.0f, 0.0f);
    // Both start from the same phases, so the first deviations differ only by depth.
    EXPECT_NEAR ((a.delayLeft - 48.0) / (b.delayLeft - 48.0), 2.75, 1e-9);

    double largest = 0.0;
    for (int i = 0; i < 48000 * 30; ++i)
        largest = std::max (largest, std::fabs (slow.next (100.0f, 15.0f, 0.0f).delayLeft - 48.0));
    // The product comes to 174.24 samples. The next check keeps this one from passing on a motion
    // that hardly moves: within the 30 seconds the swing must also exceed 96 samples, or 2 ms.
    EXPECT_LE (largest, rate * 0.044 * 2.75 * 0.03 + 1e-9); // at most 3.6 ms around 1 ms
    EXPECT_GT (largest, rate * 0.002);
}

TEST (StabilityMotion, ExtremeModeEngagesWithinTenMilliseconds)
{
    StabilityMotion motion;
    // Ten milliseconds are 480 frames at 48 kHz, so the gate must be short of 1 after 479 calls
    // and full after the 480th. Drift 99 with rate 16 counts as extreme, while drift 98 at the
    // same rate does not, and the fade out takes the same 480 frames.
    ASSERT_TRUE (motion.prepare (rate));
    for (int i = 0; i < 479; ++i)
        motion.next (99.0f, 16.0f, 0.0f);
    EXPECT_LT (StabilityMotionInspector::extremeGate (motion), 1.0);
    motion.next (99.0f, 16.0f, 0.0f);
    EXPECT_NEAR (StabilityMotionInspector::extremeGate (motion), 1.0, 1e-12);
    // Leaving the extreme corner fades the gate out again.
    for (int i = 0; i < 480; ++i)
        motion.next (98.0f, 16.0f, 0.0f);
    EXPECT_NEAR (StabilityMotionInspector::extremeGate (motion), 0.0, 1e-12);
}

TEST (StabilityProcessing, DriftAndColourOffPassInputExactly)
{
    auto dsp = makePrepared ({ 0, 80, 100, 0, 0 });
    auto buffer = Stereo::noise (4096, 7);
    const auto reference = buffer;
    // The NaN goes in after the reference copy is taken, so the reference keeps the clean noise.
    // Only that one left sample may turn into zero; the right sample of the same frame has to pass
    // untouched.
    buffer.left[100] = notANumber;
    dsp->processStereo (buffer.left.data(), buffer.right.data(), buffer.size());
    for (std::size_t i = 0; i < buffer.size(); ++i)
    {
        EXPECT_EQ (buffer.left[i], i == 100 ? 0.0f : reference.left[i]);
        EXPECT_EQ (buffer.right[i], reference.right[i]);
    }
}

TEST (StabilityProcessing, ColourWithMixZeroLeavesInput)
{
    // Colour is at full here, so the exact match shows that a mix of zero returns the dry samples
    // themselves, neither delayed nor rounded.
    auto dsp = makePrepared ({ 0, 80, 0, 0, 100 });
    auto buffer = Stereo::noise (4096, 3);
    const auto reference = buffer;
    dsp->processStereo (buffer.left.data(), buffer.right.data(), buffer.size());
    EXPECT_EQ (buffer.left, reference.left);
    EXPECT_EQ (buffer.right, reference.right);
}

TEST (StabilityProcessing, FullColourIsALowPass)
{
    auto levelAfter = [] (double hz)
    {
        auto dsp = makePrepared ({ 0, 80, 100, 0, 100 });
        auto buffer = Stereo::sine (48000, hz, rate, 0.1f);
        dsp->processStereo (buffer.left.data(), buffer.right.data(), buffer.size());
        float peak = 0.0f;
        // Only the second half second is measured, which keeps the start of the tone and the
        // filter's settling out of the peak.
        for (std::size_t i = 24000; i < buffer.size(); ++i)
            peak = std::max (peak, std::fabs (buffer.left[i]));
        return peak / 0.1f;
    };
    // For a peak of 0.1 the expected gain is 1 / 1.065, about 0.939. The figure depends on the
    // level, so changing the sine's amplitude means changing the 0.1 in this formula too.
    EXPECT_NEAR (levelAfter (200.0), 1.0 / (1.0 + 0.65 * 0.1), 0.01); // passes, gently compressed
    EXPECT_LT (levelAfter (12000.0), 0.2); // well above the 4 kHz corner
}

TEST (StabilityProcessing, SameSeedIsReproducibleAndTheSeedMovesOnlyTheRightChannel)
{
    const Parameters p { 60, 50, 100, 100, 20 };
    auto a = makePrepared (p, 11), b = makePrepared (p, 11), c = makePrepared (p, 12);
    // The three instances get identical noise, so a difference between outputs can come only from
    // the instance. The pair with seed 11 must agree on both channels, which would fail if
    // instances shared running state; seed 12 may change the right channel only.
    auto x = Stereo::noise (20000, 5), y = x, z = x;
    a->processStereo (x.left.data(), x.right.data(), x.size());
    b->processStereo (y.left.data(), y.right.data(), y.size());
    c->processStereo (z.left.data(), z.right.data(), z.size());
    EXPECT_EQ (x.left, y.left);
    EXPECT_EQ (x.right, y.right);
    EXPECT_EQ (x.left, z.left);
    EXPECT_NE (x.right, z.right);
}

TEST (StabilityProcessing, ResetRequestRestartsFromTheSeed)
{
    const Parameters p { 80, 40, 100, 50, 30 };
    auto fresh = makePrepared (p);
    auto used = makePrepared (p);
    // The warm-up uses other noise than the comparison, so whatever reset fails to clear would
    // show up as a difference from the fresh instance.
    auto warmUp = Stereo::noise (10000, 1);
    used->processStereo (warmUp.left.data(), warmUp.right.data(), warmUp.size());
    used->reset();

    auto x = Stereo::noise (5000, 2), y = x;
    fresh->processStereo (x.left.data(), x.right.data(), x.size());
    used->processStereo (y.left.data(), y.right.data(), y.size());
    EXPECT_EQ (x.left, y.left);
    EXPECT_EQ (x.right, y.right);
}

TEST (StabilityProcessing, PreparationRejectsBadSettingsAndLeavesBuffersAlone)
{
    StabilityDSP dsp;
    // The limits are inclusive: 1000 and 768000 Hz are accepted at the end of this test, while 999
    // and 768001 are refused, as is a maximum block of zero frames.
    EXPECT_FALSE (dsp.prepare (999.0, 64));
    EXPECT_FALSE (dsp.prepare (768001.0, 64));
    EXPECT_FALSE (dsp.prepare (std::numeric_limits<double>::infinity(), 64));
    EXPECT_FALSE (dsp.prepare (48000.0, 0));
    // Full drift and colour would change the buffer plainly if processing ran, so an untouched
    // left channel shows that an unprepared instance does nothing. The same object is then
    // prepared successfully, so earlier refusals do not stick.
    dsp.setParameters ({ 100, 50, 100, 0, 100 });
    auto buffer = Stereo::noise (256, 9);
    const auto reference = buffer;
    dsp.processStereo (buffer.left.data(), buffer.right.data(), buffer.size());
    EXPECT_EQ (buffer.left, reference.left);
    EXPECT_TRUE (dsp.prepare (1000.0, 1));
    EXPECT_TRUE (dsp.prepare (768000.0, 4096));
}

TEST (StabilityProcessing, MonoWritesOnlyTheGivenChannel)
{
    auto dsp = makePrepared ({ 50, 60, 100, 0, 50 });
    auto buffer = Stereo::noise (2048, 4);
    dsp->processMono (buffer.left.data(), buffer.size());
    EXPECT_TRUE (buffer.allFinite());
    auto reference = Stereo::noise (2048, 4);
    EXPECT_NE (buffer.left, reference.left);
    EXPECT_EQ (buffer.right, reference.right);
}

TEST (StabilityLanes, OneTestForFiniteAndDenormalGivesTheTwoStepsBitForBit)
{
    const float inf = std::numeric_limits<float>::infinity();
    // The values sit just below, at and just above 1e-20, and the third lane repeats each with its
    // sign flipped. Mixing them with a NaN or a negative zero in the second lane catches a test
    // that decides for the whole vector instead of lane by lane.
    const float values[] = { 0.0f, -0.0f, 1.0e-20f, -1.0e-20f, 0.99e-20f, -0.99e-20f, 1.01e-20f,
                             std::numeric_limits<float>::denorm_min(), -FLT_MIN, 0.5f, -3.0f,
                             FLT_MAX, -FLT_MAX, inf, -inf, notANumber, -notANumber };
    for (const float a : values)
    {
        for (const float b : { 0.25f, -0.0f, notANumber })
        {
            const lanes::Float4 v { a, b, -a, 1.0e-30f };
            const lanes::Float4 expected = lanes::suppressDenormal (lanes::finiteOrZero (v));
            const lanes::Float4 combined = lanes::finiteAboveDenormal (v);
            // Bits are compared because == would accept -0.0 for 0.0 and would reject two equal
            // NaNs.
            for (int lane = 0; lane < 4; ++lane)
                EXPECT_EQ (std::bit_cast<std::uint32_t> (combined[lane]), std::bit_cast<std::uint32_t> (expected[lane]))
                    << "value " << v[lane] << " in lane " << lane;
        }
    }
}

TEST (StabilityMotion, StillStretchesStepThePhasesExactlyAsSingleSteps)
{
    // Without drift a steady block only runs the sines' phases on; whatever
    // way they were stepped, the motion that follows once drift comes up must
    // be the same. Ten seconds at the fastest rate wrap every phase.
    constexpr std::size_t block = 256;
    StabilityMotion blocks, steps;
    for (auto* motion : { &blocks, &steps })
    {
        ASSERT_TRUE (motion->prepare (rate));
        motion->reset (0x5eedull);
    }
    std::array<double, block> left {}, right {};
    const auto still = blocks.beginSteady (0.0f, 100.0f, 50.0f);
    // The call inside the check is needed as well as tested: it puts the second motion into the
    // same steady run as the first. Both are then driven with the settings object returned by
    // blocks.
    ASSERT_EQ (steps.beginSteady (0.0f, 100.0f, 50.0f).moving, still.moving);
    ASSERT_FALSE (still.moving);
    for (std::size_t done = 0; done < 480000; done += block)
    {
        blocks.steadyDelays (still, left.data(), right.data(), block);
        for (std::size_t i = 0; i < block; ++i)
        {
            double l = 0.0, r = 0.0;
            steps.nextSteady (still, l, r);
            ASSERT_EQ (l, left[i]);
            ASSERT_EQ (r, right[i]);
        }
    }

    // Only drift changes, so rate and spread cannot hide a mismatch. Delays that agreed while
    // nothing moved say little about the phases; these moving ones depend on them.
    const auto moving = blocks.beginSteady (60.0f, 100.0f, 50.0f);
    ASSERT_TRUE (steps.beginSteady (60.0f, 100.0f, 50.0f).moving);
    for (std::size_t done = 0; done < 4 * block; done += block)
    {
        blocks.steadyDelays (moving, left.data(), right.data(), block);
        for (std::size_t i = 0; i < block; ++i)
        {
            double l = 0.0, r = 0.0;
            steps.nextSteady (moving, l, r);
            ASSERT_EQ (std::bit_cast<std::uint64_t> (l), std::bit_cast<std::uint64_t> (left[i])) << done + i;
            ASSERT_EQ (std::bit_cast<std::uint64_t> (r), std::bit_cast<std::uint64_t> (right[i])) << done + i;
        }
    }
}

TEST (StabilityColoration, BlocksGiveTheFrameByFrameColourBitForBit)
{
    // Quiet passages, a decay into tiny values, zeros, a NaN and an infinity:
    // every case in which the filter's test changes an output.
    std::vector<float> left (6000), right (6000);
    for (std::size_t i = 0; i < left.size(); ++i)
    {
        left[i] = (float) std::sin (0.031 * (double) i) * 0.6f;
        right[i] = (float) std::sin (0.017 * (double) i + 1.0) * 0.4f;
    }
    // The decay passes below 1e-20 after about 885 samples, well before the stretch ends, and the
    // alternating sign brings both positive and negative values across that threshold.
    for (std::size_t i = 1500; i < 3000; ++i)
        left[i] = right[i] = (float) (0.5 * std::pow (0.95, (double) (i - 1500)) * ((i % 2 == 0) ? 1.0 : -1.0));
    std::fill (left.begin() + 3000, left.begin() + 3600, 0.0f);
    // The bad samples fall on different frames in the two channels, so one channel's fault leaking
    // into the other would be seen.
    left[4000] = notANumber;
    right[4700] = std::numeric_limits<float>::infinity();
    left[5100] = -std::numeric_limits<float>::infinity();

    for (const float colour : { 60.0f, 0.0f })
    {
        SCOPED_TRACE (colour);
        StabilityColoration frames, blocks;
        for (auto* c : { &frames, &blocks })
        {
            c->prepare (rate);
            c->reset (7);
        }
        auto blockLeft = left;
        auto blockRight = right;
        for (std::size_t start = 0; start < left.size(); start += 100)
        {
            const std::size_t n = std::min<std::size_t> (100, left.size() - start);
            const float amount = blocks.beginSteady (colour);
            blocks.processSteadyBlock (blockLeft.data() + start, blockRight.data() + start, n, amount);
            for (std::size_t i = start; i < start + n; ++i)
            {
                // The single-frame path reads the untouched input, since the block path overwrites
                // its own copy. It has to run even without colour, ahead of the skip below,
                // because it also moves the filter state on.
                const auto out = frames.processFrame ({ left[i], right[i] }, colour, 0.0f);
                if (colour <= 0.0f)
                    continue; // without colour the frame passes and the block keeps only the filter state
                ASSERT_EQ (std::bit_cast<std::uint32_t> (out[0]), std::bit_cast<std::uint32_t> (blockLeft[i])) << i;
                ASSERT_EQ (std::bit_cast<std::uint32_t> (out[1]), std::bit_cast<std::uint32_t> (blockRight[i])) << i;
            }
        }
        // The filter states match too: the same colour from here on gives the same frames.
        const float amount = blocks.beginSteady (60.0f);
        // One more frame with colour makes the hidden filter state audible. For the pass with
        // colour 0 this is the only place where outputs are compared at all.
        float l = 0.3f, r = -0.2f;
        blocks.processSteadyBlock (&l, &r, 1, amount);
        const auto out = frames.processFrame ({ 0.3f, -0.2f }, 60.0f, 0.0f);
        EXPECT_EQ (std::bit_cast<std::uint32_t> (out[0]), std::bit_cast<std::uint32_t> (l));
        EXPECT_EQ (std::bit_cast<std::uint32_t> (out[1]), std::bit_cast<std::uint32_t> (r));
    }
}
