/*
 * Checks the stages of a master chain against worked-out numbers: a tabulated magnetic curve, a
 * slow age drift, the colouring built around an age amount, a gain ramp, a peak limiter and a last
 * output guard. Each test builds its own objects and synthetic stereo buffers, so no state passes
 * from one test to the next. Within a test the order matters: targets are set before the prepare
 * call, and later checks read the state that earlier blocks left behind. Private values such as
 * ramp counters and smoothed amounts are read through inspector structs. One limiter test also
 * hands its block to the guard, because both must report the same peak.
 */
#include "CircuitAgeInspector.h"
#include "DSP/Effects/Master/CircuitAge.h"
#include "DSP/Effects/Master/MagneticCurve.h"
#include "DSP/Effects/Master/WearColour.h"
#include "DSP/MasterGain.h"
#include "DSP/MasterOutputGuard.h"
#include "DSP/StereoPeakLimiter.h"
#include "EffectsTestSupport.h"
#include "MasterGainInspector.h"
#include "WearColourInspector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

using quarmelo::effects_test::Stereo;
using vornith::dsp::MasterGainInspector;
using vornith::dsp::fx::WearColourInspector;
using quarmelo::CircuitAgeInspector;

namespace
{
// Sample counts in the tests below follow from this rate: 480 samples are 10 ms, 3600 are 75 ms
// and 4800 are 0.1 s.
constexpr double rate = 48000.0;
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
} // namespace

TEST (MagneticCurve, PassesThroughEveryGivenRowAndIsOddMonotoneAndSaturating)
{
    // One point of the curve for x at or above zero. The negative half is checked by mirroring, so
    // it needs no rows of its own.
    struct Row
    {
        double x, y;
    };
    const Row rows[] = { { 0, 0 }, { 937.5, 937.5 }, { 3750, 3739.8811944984 }, { 7500, 7456.0014679989 },
                         { 15000, 14801.696507629 }, { 30000, 29147.69493899 }, { 60000, 56184.476242956 },
                         { 119062.5, 102174.92958843 }, { 120000, 102826.30785431 } };
    for (const auto& r : rows)
    {
        // The table covers -120000 to 120000 in steps of 937.5, which makes 257 entries with the
        // centre at 128. For x = 937.5 the index is 120937.5 / 937.5 = 129 and its mirror is 127.
        // lround keeps a quotient just under a whole number from landing one entry too low.
        const auto i = (std::size_t) std::lround ((r.x + 120000.0) / 937.5);
        const auto mirror = 256 - i;
        EXPECT_NEAR (ec::magneticY[i], r.y, 1e-7) << r.x;
        EXPECT_NEAR (ec::magneticY[mirror], -r.y, 1e-7) << -r.x;
    }
    // The loop stops at 255 because the growth check reads entry i + 1. Strict growth matters as
    // well as symmetry: a flat step inside the table would pass the odd check alone.
    for (std::size_t i = 0; i < 256; ++i)
    {
        EXPECT_GT (ec::magneticY[i + 1], ec::magneticY[i]);
        EXPECT_DOUBLE_EQ (ec::magneticY[i], -ec::magneticY[256 - i]);
    }
    // Slope 1 at the origin, falling towards the ends.
    EXPECT_DOUBLE_EQ (ec::magneticY[129] - ec::magneticY[128], 937.5);
    // The last step is 102826.31 - 102174.93, about 651.4, against a limit of 0.75 * 937.5 =
    // 703.1.
    EXPECT_LT (ec::magneticY[256] - ec::magneticY[255], 0.75 * 937.5);
    // Beyond the ends of the table the curve holds its end value instead of extrapolating.
    EXPECT_EQ (ec::magneticValue (500000.0), 102826.30785431);
    EXPECT_EQ (ec::magneticValue (-500000.0), -102826.30785431);

    // The running integral: zero at the left end, its minimum at the centre, back to
    // about zero at the right end; the centre agrees with the reference value.
    EXPECT_EQ (ec::magneticIntegral[0], 0.0);
    // The curve is negative left of the centre, so the running sum falls until entry 128, and the
    // equal positive half then brings it back up. The tolerance is relative, about 65000 on a
    // value of 6.5e9.
    EXPECT_NEAR (ec::magneticIntegral[128], -6548526001.0347, 6548526001.0347 * 1e-5);
    EXPECT_NEAR (ec::magneticIntegral[256], 0.0, 1e-3);
}

TEST (MagneticCurve, AntiderivativeSlopeMatchesTheCurve)
{
    // The points -130000 and 150000 lie outside the table, where the antiderivative must go on as
    // a straight line whose slope is the held end value.
    for (double y : { -130000.0, -60000.0, -1000.0, 0.0, 2500.0, 45678.9, 119999.0, 150000.0 })
    {
        const double h = 0.5;
        // A central difference over one unit recovers the curve from its antiderivative, so a
        // wrong integration constant between two table segments would show up as a jump.
        const double numeric = (ec::magneticAntiderivative (y + h) - ec::magneticAntiderivative (y - h)) / (2 * h);
        // The allowed error is relative but has a floor of 1e-3, because at y = 0 the curve is 0
        // and a purely relative bound would demand an exact match.
        EXPECT_NEAR (numeric, ec::magneticValue (y), 1e-3 * std::max (1.0, std::fabs (ec::magneticValue (y)))) << y;
    }
    // For nearly equal arguments the slope must match the curve at their midpoint. The integral
    // table holds about -6.5e9 at the centre, where doubles lie about 1e-6 apart, so dividing a
    // difference of such values by 0.0005 could be off by about 2e-3, far more than the 1e-9
    // allowed here.
    EXPECT_NEAR (ec::magneticSlope (1000.0, 1000.0005), ec::magneticValue (1000.00025), 1e-9);
    // With arguments far apart the plain difference quotient is accurate, so both ways of getting
    // the slope are covered.
    EXPECT_NEAR (ec::magneticSlope (0.0, 2000.0), (ec::magneticAntiderivative (2000.0) - ec::magneticAntiderivative (0.0)) / 2000.0, 1e-9);
}

TEST (CircuitAge, ResetValuesAndBoundedOutput)
{
    quarmelo::CircuitAge age;
    age.setRate (48000.0);
    age.reset();
    // The length is the duration in samples, cut to a whole number, plus one. Here 9.1526 s *
    // 48000 is 439326.56, which gives 439327; the next two generators get 109948 and 10319.
    EXPECT_EQ (CircuitAgeInspector::generator (age, 0).length, (std::uint64_t) std::trunc (9.152636766433716 * 48000.0) + 1);
    EXPECT_EQ (CircuitAgeInspector::generator (age, 1).length, (std::uint64_t) std::trunc (2.2905719369649886 * 48000.0) + 1);
    EXPECT_EQ (CircuitAgeInspector::generator (age, 2).length, (std::uint64_t) std::trunc (0.21497282028198242 * 48000.0) + 1);
    EXPECT_DOUBLE_EQ (CircuitAgeInspector::generator (age, 0).to, 0.27406156063079834);

    const auto first = age.process (1.0);
    EXPECT_NEAR (first.asymmetry, 0.007, 1e-6); // slow generator still at 0
    // Twenty seconds outlast the first length of the slowest generator, about 9.15 s, so the
    // bounds are also checked after it has moved on to a new target.
    for (int i = 0; i < 48000 * 20; ++i)
    {
        const auto out = age.process (1.0);
        ASSERT_LE (std::fabs (out.levelDb), 0.12 + 1e-9);
        ASSERT_GE (out.asymmetry, 0.004 - 1e-9);
        ASSERT_LE (out.asymmetry, 0.010 + 1e-9);
    }
    age.reset();
    // Age 0 must give exact zeros, not merely small values.
    const auto none = age.process (0.0);
    EXPECT_EQ (none.levelDb, 0.0);
    EXPECT_EQ (none.asymmetry, 0.0);
}

TEST (WearColour, AgeZeroPassesEveryFrameBitExact)
{
    vornith::dsp::fx::WearColour wear;
    // The target is set before prepare, which adopts it at once. Set afterwards, it would be
    // approached by a glide and the first frames would carry some colour.
    wear.targetAmount = 0.0;
    wear.prepare (rate);
    // A level of 1.5 goes beyond full scale, so a clip on the untouched path would be noticed too.
    auto buffer = Stereo::noise (48000, 13, 1.5f);
    for (std::size_t i = 0; i < buffer.size(); ++i)
    {
        const auto out = wear.process ({ buffer.left[i], buffer.right[i] });
        ASSERT_EQ (out[0], buffer.left[i]);
        ASSERT_EQ (out[1], buffer.right[i]);
    }

    // After a turn of the knob back to 0 the glide ends and the frame is untouched again.
    wear.targetAmount = 0.7;
    // A tenth of a second at 0.7 moves the age away from zero, so that there is something to glide
    // back from.
    for (int i = 0; i < 4800; ++i)
        wear.process ({ 0.3f, -0.3f });
    wear.targetAmount = 0.0;
    for (int i = 0; i < 48000 * 2; ++i)
        wear.process ({ 0.0f, 0.0f });
    // The comparison is exact: the glide has to land on 0 within two seconds. An amount that only
    // came close to 0 would keep the frames from passing bit-exact below.
    EXPECT_EQ (WearColourInspector::amount (wear), 0.0);
    const auto out = wear.process ({ 0.123f, -0.456f });
    EXPECT_EQ (out[0], 0.123f);
    EXPECT_EQ (out[1], -0.456f);
}

TEST (WearColour, AgeColoursGentlyAndStaysFinite)
{
    struct Case
    {
        double amount, maxDeviation;
    };
    for (const auto& c : { Case { 0.5, 0.2 }, Case { 1.0, 1.0 } })
    {
        vornith::dsp::fx::WearColour wear;
        wear.targetAmount = c.amount;
        wear.prepare (rate);
        auto input = Stereo::sine (48000, 440.0, rate, 0.5f);
        // The NaN goes into the left channel only. The right input stays finite, so it can serve
        // as the reference for the deviation.
        input.left[1000] = notANumber;
        double deviation = 0.0, peak = 0.0;
        for (std::size_t i = 0; i < input.size(); ++i)
        {
            const auto out = wear.process ({ input.left[i], input.right[i] });
            ASSERT_TRUE (std::isfinite (out[0]) && std::isfinite (out[1])) << i;
            // The first 0.1 s is left out of the deviation, which also skips the frames just after
            // the NaN at index 1000. The peak below still includes them.
            if (i > 4800)
                deviation = std::max (deviation, (double) std::fabs (out[1] - input.right[i]));
            peak = std::max (peak, (double) std::fabs (out[1]));
        }
        EXPECT_GT (deviation, 1e-4) << c.amount; // it does colour the sound
        EXPECT_LT (deviation, c.maxDeviation) << c.amount;
        EXPECT_LT (peak, 1.0);
    }
    vornith::dsp::fx::WearColour full;
    full.targetAmount = 1.0;
    full.prepare (rate);
    // With the target at 1.0 before prepare, the cutoff can be read without processing a frame:
    // 0.8 * 0.4 * 48000 / 8 = 1920 Hz.
    EXPECT_NEAR (WearColourInspector::lowpassCutoffHz (full), 0.8 * 0.4 * rate / 8.0, 1e-6); // the falling low-pass at full age
}

TEST (WearColour, BlockFormGivesTheFrameByFrameOutputBitForBit)
{
    struct Case
    {
        // The first amount holds from the start, and the two later values apply from sample 48000
        // on.
        double amount, laterAmount, laterWetShare;
        std::size_t blockSize;
        double finalAmount; // from sample 72000 on
    };
    const Case cases[] = {
        { 0.3, 0.3, 1.0, 512, 0.3 },   // only the gentle saturation and air
        { 0.9, 0.9, 1.0, 37, 0.9 },    // both magnetic stages and the falling low-pass
        { 1.0, 0.45, 1.0, 1, 0.45 },   // gliding down through the magnetic threshold
        { 0.0, 0.85, 0.5, 128, 0.85 }, // from untouched frames up to a half-wet heavy age
        { 0.7, 0.0, 1.0, 64, 0.0 },    // gliding back to untouched frames
        // The wet share glides while every frame is untouched, and the age
        // that follows meets it part way down.
        { 0.0, 0.0, 0.25, 256, 0.6 },
        { 0.0, 0.0, 0.0, 100, 0.6 },   // down to a dry output, then an age that cannot be heard
    };
    for (const auto& c : cases)
    {
        // Two instances get the same settings and input; one is driven frame by frame and the
        // other in blocks. The frame path is the reference.
        vornith::dsp::fx::WearColour frames, blocks;
        for (auto* wear : { &frames, &blocks })
        {
            wear->targetAmount = c.amount;
            wear->prepare (rate);
        }
        auto input = Stereo::noise (96000, 5, 1.2f);
        for (std::size_t i = 0; i < 4000; ++i) // a loud stretch drives the curve into its flat ends
            input.left[20000 + i] = 40.0f * input.left[20000 + i];
        input.left[30000] = notANumber;
        input.right[30001] = std::numeric_limits<float>::infinity();
        std::fill (input.right.begin() + 50000, input.right.begin() + 60000, 0.0f); // quiet: states flush

        // The block form works in place on this copy, while the frame form goes on reading the
        // unchanged input.
        auto blockOutput = input;
        for (std::size_t start = 0; start < input.size(); start += c.blockSize)
        {
            // New targets reach both instances at the same block start, so the change falls on the
            // first boundary at or after the mark. With blocks of 512 that is sample 48128, not
            // 48000.
            if (start >= 48000)
                for (auto* wear : { &frames, &blocks })
                {
                    wear->targetAmount = start >= 72000 ? c.finalAmount : c.laterAmount;
                    wear->targetWetShare = c.laterWetShare;
                }
            // The last block may be short: blocks of 37 leave 22 samples at the end of 96000.
            const std::size_t n = std::min (c.blockSize, input.size() - start);
            blocks.processBlock (blockOutput.left.data() + start, blockOutput.right.data() + start, n);
            for (std::size_t i = start; i < start + n; ++i)
            {
                const auto out = frames.process ({ input.left[i], input.right[i] });
                // Comparing bit patterns is stricter than comparing floats, which would take 0.0
                // and -0.0 as equal.
                ASSERT_EQ (std::bit_cast<std::uint32_t> (out[0]), std::bit_cast<std::uint32_t> (blockOutput.left[i]))
                    << c.amount << " sample " << i;
                ASSERT_EQ (std::bit_cast<std::uint32_t> (out[1]), std::bit_cast<std::uint32_t> (blockOutput.right[i]))
                    << c.amount << " sample " << i;
            }
        }
        // Equal output is not enough, since the smoothed age must also end at the same value for
        // later blocks to agree.
        EXPECT_EQ (WearColourInspector::amount (frames), WearColourInspector::amount (blocks));
    }
}

TEST (MasterGain, RampLandsExactlyOnTheTenMillisecondSample)
{
    vornith::dsp::MasterGain gain;
    gain.prepare (rate);
    EXPECT_EQ (MasterGainInspector::rampSamples (gain), 480);
    gain.setTargetLinearGain (0.5f);
    Stereo ones (600, 1.0f);
    gain.processBlock (ones.left.data(), ones.right.data(), ones.size());
    // The first sample already carries one step of the ramp, 0.5 / 480, so the gain moves before
    // it is applied.
    EXPECT_FLOAT_EQ (ones.left[0], 1.0f - 0.5f / 480.0f);
    EXPECT_NE (ones.left[478], 0.5f);
    EXPECT_EQ (ones.left[479], 0.5f); // the 480th sample
    EXPECT_EQ (ones.left[599], 0.5f);

    // A request within float rounding of the target restarts nothing.
    gain.setTargetLinearGain (0.5f + 2e-8f);
    // Floats just above 0.5 lie about 6e-8 apart, so adding 2e-8 rounds back to 0.5 and no ramp
    // may start.
    EXPECT_EQ (MasterGainInspector::remainingSamples (gain), 0);
    // A new target during a ramp restarts the ramp from where the gain stands.
    gain.setTargetLinearGain (1.0f);
    // A hundred samples of the ramp from 0.5 to 1.0 bring the gain to about 0.604 with 380 samples
    // left. The next target must set the count back to the full 480.
    Stereo half (100, 1.0f);
    gain.processBlock (half.left.data(), half.right.data(), half.size());
    gain.setTargetLinearGain (0.0f);
    EXPECT_EQ (MasterGainInspector::remainingSamples (gain), 480);
    // The target was already 0 and must still read 0, so a NaN never reaches the gain.
    gain.setTargetLinearGain (notANumber);
    EXPECT_EQ (MasterGainInspector::targetGain (gain), 0.0f);
    gain.setTargetLinearGain (3.0f);
    EXPECT_EQ (MasterGainInspector::targetGain (gain), 1.0f);
    // Nothing was processed since the gain stood near 0.604, so reading 1.0 afterwards shows that
    // reset jumps without a ramp.
    gain.reset();
    EXPECT_EQ (MasterGainInspector::currentGain (gain), 1.0f);
    EXPECT_EQ (MasterGainInspector::remainingSamples (gain), 0);
}

TEST (PeakLimiter, AmplitudeTwoSineComesOutAtTheCeiling)
{
    zarni::dsp::StereoPeakLimiter limiter;
    limiter.gain = 1.0;
    limiter.ceiling = 0.979f;
    // The release factor is applied once per sample. A time constant of 0.075 * 48000 = 3600
    // samples makes it exp(-1/3600), about 0.99972.
    limiter.release = std::exp (-1.0 / (0.075 * rate));
    auto sine = Stereo::sine (48000, 100.0, rate, 2.0f);
    const auto report = limiter.process (sine.left.data(), sine.right.data(), sine.size());
    EXPECT_NEAR (sine.peak(), 0.979f, 1e-6f);
    EXPECT_LE (sine.peak(), 0.979f + 1e-7f);
    EXPECT_NEAR (report.peak, 2.0f, 1e-3f);
    EXPECT_NEAR (report.minimumGain, 0.979f / 2.0f, 1e-3f);
    // A sine of amplitude 2 is above 0.979 for about two thirds of the time, some 32000 samples. A
    // count over 40000 therefore includes samples under the ceiling that are turned down while the
    // gain recovers between peaks.
    EXPECT_GT (report.limitedSamples, 40000u);
    EXPECT_EQ (sine.left, sine.right); // one gain for both channels

    // After the loud part the reduction decays with a 75 ms time constant.
    const double gainAfterLoud = limiter.gain;
    // A level of 0.01 needs no limiting, so only the release acts. 3600 samples are one time
    // constant, which leaves 1/e of the reduction: a gain of 0.5 would have risen to about 0.816.
    Stereo quiet (3600, 0.01f);
    limiter.process (quiet.left.data(), quiet.right.data(), quiet.size());
    const double expected = 1.0 - (1.0 - gainAfterLoud) * std::exp (-3600.0 / (0.075 * rate));
    EXPECT_NEAR (limiter.gain, expected, 1e-6);
}

TEST (PeakLimiter, QuietAndNonFiniteSamplesAreLeftAlone)
{
    zarni::dsp::StereoPeakLimiter limiter;
    Stereo quiet = Stereo::sine (1000, 300.0, rate, 0.9f);
    quiet.right[500] = -0.979f; // at the ceiling: still left alone
    zarni::dsp::LimiterReport report;
    // The second pass reuses the limiter and the buffer, now with an infinity added. The infinity
    // must neither pull the gain down nor enter the reported peak.
    for (const bool withInfinity : { false, true })
    {
        SCOPED_TRACE (withInfinity);
        if (withInfinity)
            quiet.left[700] = std::numeric_limits<float>::infinity();
        // The copy is taken after the infinity is written. Infinities compare equal, so whole
        // channels can be compared; a NaN could not be checked this way and gets its own buffer
        // below.
        const auto reference = quiet;
        report = limiter.process (quiet.left.data(), quiet.right.data(), quiet.size());
        EXPECT_EQ (quiet.left, reference.left);
        EXPECT_EQ (quiet.right, reference.right);
        EXPECT_EQ (report.limitedSamples, 0u);
        EXPECT_EQ (report.minimumGain, 1.0f);
        EXPECT_EQ (report.peak, 0.979f) << "the peak of the finite samples";
        EXPECT_EQ (limiter.gain, 1.0);
    }

    Stereo odd (3, 2.0f);
    odd.left[1] = notANumber;
    report = limiter.process (odd.left.data(), odd.right.data(), odd.size());
    EXPECT_TRUE (std::isnan (odd.left[1]));
    // One bad sample takes the whole frame out of limiting: the right sample keeps 2.0 although it
    // is far over the ceiling.
    EXPECT_EQ (odd.right[1], 2.0f);
    // A null channel yields an empty report, with no peak taken from the other channel.
    report = limiter.process (nullptr, odd.right.data(), 3);
    EXPECT_EQ (report.peak, 0.0f);
}

TEST (PeakLimiter, OnlyABlockLeftAsItCameCarriesItsChannelPeaks)
{
    // The processor takes the guard's report and the meters from an untouched
    // block's peaks, so they must be what the guard and a full scan find.
    struct Case
    {
        const char* name;
        std::size_t at;
        // This sample replaces one in the right channel. With a starting gain below 1 even a quiet
        // sample is altered, so the block no longer counts as untouched.
        float sample;
        double gainBefore;
        bool untouched;
    };
    const Case cases[] {
        { "quiet", 12, 0.5f, 1.0, true },
        { "exactly at the ceiling", 3, -0.979f, 1.0, true },
        { "over the ceiling", 7, 0.99f, 1.0, false },
        { "not a number", 9, notANumber, 1.0, false },
        { "still releasing", 12, 0.5f, 0.9, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Stereo block = Stereo::sine (13, 3000.0, rate, 0.25f); // an odd length reaches the scan's tail
        block.right[c.at] = c.sample;
        const auto reference = block;
        zarni::dsp::StereoPeakLimiter limiter;
        limiter.gain = c.gainBefore;
        const auto report = limiter.process (block.left.data(), block.right.data(), block.size());

        EXPECT_EQ (report.untouched, c.untouched);
        // The channel peaks are checked for untouched blocks only.
        if (! c.untouched)
            continue;
        EXPECT_EQ (block.left, reference.left);
        EXPECT_EQ (block.right, reference.right);
        // A plain scan of the samples, independent of the limiter, gives the values to expect.
        const auto magnitude = [] (const std::vector<float>& samples)
        {
            float peak = 0.0f;
            for (const float x : samples)
                peak = std::max (peak, std::fabs (x));
            return peak;
        };
        EXPECT_EQ (report.channelPeaks[0], magnitude (block.left));
        EXPECT_EQ (report.channelPeaks[1], magnitude (block.right));
        EXPECT_EQ (report.channelPeaks[1], std::fabs (c.sample));

        float* channels[] = { block.left.data(), block.right.data() };
        // The limiter's ceiling of 0.979 lies just under the guard's 0.98, so a block the limiter
        // leaves alone must not set off the guard.
        const auto guarded = vornith::dsp::MasterOutputGuard().processBlock (channels, 2, (int) block.size());
        EXPECT_EQ (guarded.peak, report.peak);
        EXPECT_FALSE (guarded.active);
        EXPECT_EQ (guarded.overCeilingSamples + guarded.nonFiniteSamples, 0u);
    }
}

TEST (OutputGuard, ReportsTheFirstOffenderAndThePeakOfTheFiniteSamples)
{
    const float inf = std::numeric_limits<float>::infinity();
    // The expected first channel is -1 when nothing in the block offends.
    struct Case
    {
        const char* name;
        int channel, sample;
        float value;
        float peak;
        std::uint32_t overCeiling, nonFinite;
        int firstChannel;
    };
    const Case cases[] = {
        { "a clean block", 1, 40, -0.7f, 0.7f, 0, 0, -1 },
        { "past the samples handed over", 0, 63, notANumber, 0.5f, 0, 0, -1 },
        { "a sample at the ceiling", 0, 62, -0.98f, 0.98f, 0, 0, -1 },
        { "over the ceiling in the second channel only", 1, 3, 0.99f, 0.99f, 1, 0, 1 },
        { "an infinity alone", 1, 0, -inf, 0.5f, 0, 1, 1 },
        { "a NaN in the last sample", 0, 62, notANumber, 0.5f, 0, 1, 0 },
    };
    const vornith::dsp::MasterOutputGuard guard;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The 0.25 fill and the single 0.5 set a known peak, so a non-finite sample that leaked
        // into the peak would show as something other than 0.5.
        Stereo block (64, 0.25f);
        block.right[9] = 0.5f;
        (c.channel == 0 ? block.left : block.right)[(std::size_t) c.sample] = c.value;
        float* channels[] = { block.left.data(), block.right.data() };
        // 63 samples: the last ones after the whole vectors.
        const auto report = guard.processBlock (channels, 2, 63);
        // The peak is that of the incoming samples: 0.99 is reported although the guard then
        // clamps it.
        EXPECT_EQ (report.peak, c.peak);
        EXPECT_EQ (report.overCeilingSamples, c.overCeiling);
        EXPECT_EQ (report.nonFiniteSamples, c.nonFinite);
        EXPECT_EQ (report.firstChannel, c.firstChannel);
        EXPECT_EQ (report.firstSample, c.firstChannel < 0 ? -1 : c.sample);
        EXPECT_EQ (report.muted, c.nonFinite > 0);
        EXPECT_EQ (report.active, c.firstChannel >= 0);
    }
}

TEST (OutputGuard, NonFiniteMutesTheBlockOverCeilingIsClamped)
{
    const vornith::dsp::MasterOutputGuard guard;
    vornith::dsp::MasterOutputGuardTelemetry telemetry;
    {
        // Both kinds of offence sit in one block, in different channels. Muting wins for the
        // output, yet each kind is still counted and the peak still reports 1.5.
        Stereo block (64, 0.5f);
        block.right[10] = notANumber;
        block.left[20] = 1.5f;
        float* channels[] = { block.left.data(), block.right.data() };
        const auto report = guard.processBlock (channels, 2, 64);
        EXPECT_TRUE (report.muted);
        EXPECT_TRUE (report.active && report.latch);
        EXPECT_EQ (report.nonFiniteSamples, 1u);
        EXPECT_EQ (report.overCeilingSamples, 1u);
        EXPECT_EQ (report.firstChannel, 0); // channel 0 is scanned before channel 1
        EXPECT_EQ (report.firstSample, 20);
        EXPECT_FLOAT_EQ (report.peak, 1.5f);
        EXPECT_EQ (block.peak(), 0.0f);
        telemetry.publish (report);
    }
    {
        Stereo block (64, 0.2f);
        block.right[5] = 0.985f;
        block.left[7] = -3.0f;
        float* channels[] = { block.left.data(), block.right.data() };
        const auto report = guard.processBlock (channels, 2, 64);
        EXPECT_FALSE (report.muted);
        EXPECT_EQ (report.overCeilingSamples, 2u);
        // Clamping works on single samples and keeps the sign, so the neighbours at 0.2 stay as
        // they were.
        EXPECT_EQ (block.right[5], 0.98f);
        EXPECT_EQ (block.left[7], -0.98f);
        EXPECT_EQ (block.left[0], 0.2f);
        telemetry.publish (report);
    }
    {
        Stereo block (64, 0.2f);
        float* channels[] = { block.left.data(), block.right.data() };
        const auto report = guard.processBlock (channels, 2, 64);
        EXPECT_FALSE (report.active);
        EXPECT_EQ (report.firstChannel, -1);
        EXPECT_EQ (report.peak, 0.2f);
        telemetry.publish (report);
        // A call without samples or channels returns an empty report. These two reports are not
        // published, so the telemetry counts three blocks.
        EXPECT_EQ (guard.processBlock (channels, 2, 0).peak, 0.0f);
        EXPECT_EQ (guard.processBlock (nullptr, 2, 64).firstSample, -1);
    }
    const auto snapshot = telemetry.read();
    EXPECT_EQ (snapshot.blocks, 3u);
    EXPECT_EQ (snapshot.activeBlocks, 2u);
    EXPECT_EQ (snapshot.latchedBlocks, 2u);
    // The totals add up over the published reports: 1 + 2 + 0 over the ceiling.
    EXPECT_EQ (snapshot.overCeilingSamples, 3u);
    EXPECT_EQ (snapshot.nonFiniteSamples, 1u);
    EXPECT_FLOAT_EQ (snapshot.maxPeak, 3.0f);
    // The latch holds although the last published block was clean; the explicit clear below
    // releases it along with the counters.
    EXPECT_TRUE (snapshot.latched);
    telemetry.clearExplicitly();
    EXPECT_EQ (telemetry.read().blocks, 0u);
    EXPECT_FALSE (telemetry.read().latched);
}
