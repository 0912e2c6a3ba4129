/*
 * Exercises a single filter through its public calls, and through FilterInspector where a check
 * needs private state. The response tests build a settled filter, record a small impulse response
 * and compare what they measure with frequencies worked out from the filter's own current law and
 * damping, so they follow a change in the law's constants. The remaining tests pin refusals,
 * clamps, glides, fault latching, the flush to zero and repeatable noise, often by running two
 * filters in parallel and requiring equal samples. A filter has to be prepared before it takes
 * parameters, and reset() is what clears a latched fault.
 */
#include "DSP/Polivoks/PolivoksFilter.h"
#include "FrequencyResponse.h"
#include "PolivoksFilterInspector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

using namespace vornith::dsp::polivoks;
using namespace quarmelo::test;

namespace
{
constexpr double rate = 48000.0;
constexpr double pi = 3.141592653589793;
// Keeps the soft clips in their straight part: tanh (x) departs from x by about x²/3, some 3e-7 of
// the value at x = 1e-3, so the measured response is that of the linear circuit.
constexpr double smallSignal = 1.0e-3;

// Returns a filter already standing at its targets. The order matters: setParameters refuses an
// unprepared filter, and the closing reset() snaps the glides so a test does not start inside one.
// The checks are EXPECT because ASSERT returns void and cannot be used in a function that returns
// a value.
Filter makeFilter (double cutoff, double resonance, std::uint8_t mode = 0, double driveDb = 0.0,
                   InternalRateFactor factor = InternalRateFactor::x4)
{
    Filter filter;
    EXPECT_TRUE (filter.prepare (rate, factor));
    // Parameters takes drive before mode, the reverse of this helper's own argument order.
    EXPECT_TRUE (filter.setParameters ({ cutoff, resonance, driveDb, mode }));
    filter.reset();
    return filter;
}

// The default length of 32768 samples is about 0.68 s at 48 kHz, or some 100 cycles of the lowest
// cutoff tested here, 150 Hz.
std::vector<double> responseOf (double cutoff, double resonance, std::uint8_t mode = 0,
                                InternalRateFactor factor = InternalRateFactor::x4, int length = 1 << 15)
{
    auto filter = makeFilter (cutoff, resonance, mode, 0.0, factor);
    return impulseResponse ([&] (double x) { return filter.processSample (x); }, length, smallSignal);
}

/** The frequencies the current law gives the two mismatched integrators. */
struct IntegratorFrequencies
{
    double first;
    double second;
};

// Turns hz into its program current, scales that by each integrator's mismatch and maps both
// results back through the law. A mismatch in current therefore becomes a ratio in frequency,
// because the law is logarithmic.
IntegratorFrequencies integratorFrequencies (const Filter& filter, double hz)
{
    const double current = filter.programCurrentForCutoff (hz);
    const Calibration& c = FilterInspector::calibration (filter);
    return { filter.cutoffForProgramCurrent (current * c.integrator1CurrentScale),
             filter.cutoffForProgramCurrent (current * c.integrator2CurrentScale) };
}

/** -3 dB point of the circuit's ideal two-integrator low-pass,
    w1 w2 / (s^2 + D w1 s + w1 w2), with the law's frequencies and damping D. */
double designMinus3dB (const Filter& filter, double hz, double resonance)
{
    // Frequencies stay in Hz throughout. The gain depends only on ratios between w and the two
    // integrator frequencies, so a factor of 2 pi would cancel.
    const auto f = integratorFrequencies (filter, hz);
    const double damping = filter.resonanceDampingBase (resonance);
    const auto gain = [&] (double w)
    {
        const double real = f.first * f.second - w * w;
        const double imaginary = damping * f.first * w;
        return f.first * f.second / std::sqrt (real * real + imaginary * imaginary);
    };
    // Bisects on a logarithmic scale: low stays where the gain is above -3 dB, high where it is
    // not. There is a single crossing even with a resonant peak, since the gain starts at 1 and
    // its inverse square is a quadratic in w². A hundred halvings of about 15 octaves go well past
    // double precision. With both integrators at 1000 Hz and D = sqrt (2) the answer is 1000 Hz.
    double low = 1.0, high = 40000.0;
    for (int i = 0; i < 100; ++i)
    {
        const double mid = std::sqrt (low * high);
        (gain (mid) > std::sqrt (0.5) ? low : high) = mid;
    }
    return low;
}

/** The circuit's natural frequency: the geometric mean of the integrators'. */
double designCutoff (const Filter& filter, double hz)
{
    // Opposite mismatches cancel in the mean. By the default law 1000 Hz needs about 9.145; scales
    // of 1.01 and 0.99 would give about 1048 Hz and 954 Hz, whose geometric mean is 1000 Hz again.
    const double current = filter.programCurrentForCutoff (hz);
    const Calibration& c = FilterInspector::calibration (filter);
    return std::sqrt (filter.cutoffForProgramCurrent (current * c.integrator1CurrentScale)
                      * filter.cutoffForProgramCurrent (current * c.integrator2CurrentScale));
}
} // namespace

TEST (Polivoks, PrepareAcceptsRatesAndFactors)
{
    EXPECT_TRUE (Filter().prepare (44100.0, InternalRateFactor::x4));
    struct Case
    {
        double rate;
        int factor;
    };
    // Each case pairs one unacceptable value with one that is accepted elsewhere, so the refusal
    // can be traced to it. A refused prepare leaves the filter unhealthy, and it then answers 0.5
    // with silence instead of passing it through.
    for (const Case c : { Case { 7999.0, 4 }, Case { 48000.0, 3 }, Case { 400000.0, 2 }, Case { std::nan (""), 2 } })
    {
        Filter filter;
        EXPECT_FALSE (filter.prepare (c.rate, (InternalRateFactor) c.factor)) << c.rate << " " << c.factor;
        EXPECT_FALSE (filter.healthy());
        EXPECT_EQ (filter.processSample (0.5), 0.0);
    }
}

TEST (Polivoks, ParameterRangesAndCeilings)
{
    Filter filter;
    EXPECT_FALSE (filter.setParameters ({ 1000.0, 0.0, 0.0, 0 })) << "unprepared";
    ASSERT_TRUE (filter.prepare (32000.0, InternalRateFactor::x4));
    // 14400 is 0.45 of 32000. The same share of 48000 would be 21600, but the ceiling stops at
    // 20000.
    EXPECT_EQ (Filter::cutoffCeiling (32000.0), 14400.0);
    EXPECT_EQ (Filter::cutoffCeiling (48000.0), 20000.0);
    EXPECT_FALSE (filter.setParameters ({ 15000.0, 0.0, 0.0, 0 }));
    // Sits exactly on the upper limits of cutoff, resonance, drive and mode, so the limits
    // themselves are allowed. The neighbouring refusals each break one range.
    EXPECT_TRUE (filter.setParameters ({ 14400.0, 1.0, 12.0, 1 }));
    EXPECT_FALSE (filter.setParameters ({ 19.0, 0.0, 0.0, 0 }));
    EXPECT_FALSE (filter.setParameters ({ 1000.0, 0.0, 12.5, 0 }));
    EXPECT_FALSE (filter.setParameters ({ 1000.0, 0.0, -24.5, 0 }));
    EXPECT_FALSE (filter.setParameters ({ 1000.0, 0.0, 0.0, 2 }));
    EXPECT_FALSE (filter.setParameters ({ 1000.0, std::nan (""), 0.0, 0 }));
    // The refused calls since the accepted one must leave the targets untouched, not apply the
    // fields that were in range.
    EXPECT_EQ (filter.targetParameters().cutoffHz, 14400.0);

    EXPECT_EQ (Filter::driveDbToGain (12.0), 3.9810717055349722);
    // -30 dB is held at -24 dB: 10^(-24/20) is 0.0631. NaN falls back to unity gain.
    EXPECT_EQ (Filter::driveDbToGain (-30.0), 0.06309573444801933);
    EXPECT_EQ (Filter::driveDbToGain (std::nan ("")), 1.0);
    // Zero time means arriving in one step, hence a coefficient of 1. For 5 ms at 48 kHz the time
    // constant is 240 samples, hence exp (-1/240).
    EXPECT_EQ (Filter::smoothingCoefficient (0.0, rate), 1.0);
    EXPECT_NEAR (Filter::smoothingCoefficient (0.005, rate), 1.0 - std::exp (-1.0 / 240.0), 1.0e-15);
}

TEST (Polivoks, CurrentLawAndDamping)
{
    // No prepare is needed here: the law and the damping depend on the calibration, not on the
    // sample rate.
    Filter filter;
    EXPECT_DOUBLE_EQ (filter.programCurrentForCutoff (20.0), 1.5);
    EXPECT_DOUBLE_EQ (filter.programCurrentForCutoff (20000.0), 15.0);
    // The geometric middle of 20 Hz and 20 kHz, about 632 Hz, must get the arithmetic middle of
    // the currents, (1.5 + 15) / 2 = 8.25. Currents below the range hold the lowest frequency, as
    // 0.5 does below.
    const double middle = 20.0 * std::sqrt (1000.0);
    EXPECT_NEAR (filter.programCurrentForCutoff (middle), 8.25, 1.0e-12);
    EXPECT_NEAR (filter.cutoffForProgramCurrent (1.5), 20.0, 1.0e-9);
    EXPECT_NEAR (filter.cutoffForProgramCurrent (15.0), 20000.0, 1.0e-9);
    EXPECT_NEAR (filter.cutoffForProgramCurrent (8.25), middle, 1.0e-9);
    EXPECT_EQ (filter.cutoffForProgramCurrent (0.5), 20.0);
    EXPECT_DOUBLE_EQ (filter.slewForCurrent (15.0), 22000.0);
    // The minimum slew shows here: straight proportion to the current would give 22000 / 15, about
    // 1467.
    EXPECT_DOUBLE_EQ (filter.slewForCurrent (1.0), 2200.0);
    EXPECT_DOUBLE_EQ (filter.resonanceDampingBase (0.0), 1.4142135623730951);
    // Damping below zero makes the linear loop grow by itself, which is what self-oscillation at
    // full resonance rests on. At zero resonance sqrt (2) gives the maximally flat response.
    EXPECT_NEAR (filter.resonanceDampingBase (1.0), -0.08, 1.0e-12);
    EXPECT_NEAR (filter.resonanceDampingBase (0.94), std::sqrt (2.0) * std::pow (0.06, 1.65), 1.0e-12);

    // With measured points the law interpolates between them in log frequency.
    Calibration calibration;
    calibration.pointCount = 3;
    calibration.points[0] = { 20.0, 2.0 };
    calibration.points[1] = { 2000.0, 10.0 };
    calibration.points[2] = { 20000.0, 14.0 };
    ASSERT_TRUE (filter.setCalibration (calibration));
    EXPECT_DOUBLE_EQ (filter.programCurrentForCutoff (10.0), 2.0);
    // 200 Hz lies halfway between 20 Hz and 2000 Hz in log frequency, so the current is halfway
    // too: (2 + 10) / 2 = 6. Outside the table the end points hold.
    EXPECT_NEAR (filter.programCurrentForCutoff (200.0), 6.0, 1.0e-12);
    EXPECT_NEAR (filter.cutoffForProgramCurrent (12.0), std::sqrt (2000.0 * 20000.0), 1.0e-9);
    EXPECT_DOUBLE_EQ (filter.cutoffForProgramCurrent (20.0), 20000.0);
}

TEST (Polivoks, CalibrationIsCheckedBeforeUse)
{
    // Starts from the default calibration, checked as valid just below, so a refusal comes from
    // the change alone.
    const auto with = [] (auto change)
    {
        Calibration c;
        change (c);
        return Filter::validCalibration (c);
    };
    EXPECT_TRUE (Filter::validCalibration (Calibration {}));
    EXPECT_FALSE (with ([] (Calibration& c) { c.pointCount = 1; }));
    // Two points at one frequency leave no log distance to interpolate over; the slope between
    // them would divide by zero.
    EXPECT_FALSE (with ([] (Calibration& c) {
        c.pointCount = 2;
        c.points[0] = { 1000.0, 5.0 };
        c.points[1] = { 1000.0, 6.0 };
    }));
    EXPECT_FALSE (with ([] (Calibration& c) { c.pointCount = 34; }));
    EXPECT_FALSE (with ([] (Calibration& c) { c.maximumProgramMicroamps = c.minimumProgramMicroamps; }));
    EXPECT_FALSE (with ([] (Calibration& c) { c.integrator1CurrentScale = 1.6; }));
    EXPECT_FALSE (with ([] (Calibration& c) { c.positiveLevel = 5.0; }));
    EXPECT_FALSE (with ([] (Calibration& c) { c.railLevel = 0.0; }));
    EXPECT_FALSE (with ([] (Calibration& c) { c.noiseLevel = std::nan (""); }));
    EXPECT_FALSE (with ([] (Calibration& c) { c.minimumSlewPerSecond = 1.0; c.negativeSlewScale = 0.0005; }));
    EXPECT_TRUE (with ([] (Calibration& c) { c.noiseLevel = 0.1; c.crossoverResidual = 0.05; }));

    Filter filter;
    ASSERT_TRUE (filter.prepare (rate, InternalRateFactor::x4));
    Calibration bad;
    bad.inputGain = 0.0;
    EXPECT_FALSE (filter.setCalibration (bad));
    // A refused calibration must leave the previous one in force, here the default input gain.
    EXPECT_EQ (FilterInspector::calibration (filter).inputGain, 0.4);
}

TEST (Polivoks, InputIsClampedByTheDriveScaledLimits)
{
    auto plain = makeFilter (1000.0, 0.0);
    EXPECT_NEAR (FilterInspector::inputCeilingAtDrive (plain), 149.76, 1.0e-12);
    EXPECT_NEAR (plain.inputFloorAtDrive(), 135.936, 1.0e-12);
    auto driven = makeFilter (1000.0, 0.0, 0, 12.0);
    // The limit is fixed after the drive gain, so at the input it shrinks as the drive grows:
    // 149.76 / 3.981 is about 37.6 at 12 dB.
    EXPECT_NEAR (FilterInspector::inputCeilingAtDrive (driven), 149.76 / 3.9810717055349722, 1.0e-12);

    auto atLimit = makeFilter (1000.0, 0.0);
    auto beyond = makeFilter (1000.0, 0.0);
    const double ceiling = FilterInspector::inputCeilingAtDrive (atLimit);
    // Exact equality is meant: 1e5 has to be replaced by the ceiling itself, leaving both filters
    // with identical state sample after sample.
    for (int n = 0; n < 200; ++n)
        ASSERT_EQ (atLimit.processSample (ceiling), beyond.processSample (1.0e5));
}

// Low-pass: unity-times-input-gain below the cutoff, 3 dB down at the cutoff the
// current law gives, 12 dB per octave above it.
TEST (Polivoks, LowPassCutoffFollowsTheCurrentLaw)
{
    for (const auto factor : { InternalRateFactor::x2, InternalRateFactor::x4, InternalRateFactor::x8 })
        for (const double cutoff : { 150.0, 1000.0, 4000.0 })
        {
            const auto h = responseOf (cutoff, 0.0, 0, factor);
            // 10 Hz is at least 15 times below the cutoffs tested, so it reads the flat part that
            // the -3 dB search is measured from.
            const double passband = magnitudeAt (h, 10.0, rate);
            EXPECT_NEAR (passband, 0.4, 0.01) << "input gain";
            EXPECT_NEAR (designCutoff (Filter(), cutoff), cutoff, 0.01 * cutoff) << "the law centres the pair";
            // The target is the -3 dB point of the mismatched pair, not the nominal cutoff; with
            // unequal integrators the two need not agree. 3.01 dB is 20 log10 (sqrt (2)).
            const double expected = designMinus3dB (Filter(), cutoff, 0.0);
            const double measured = frequencyAtLevel (h, rate, passband, 3.01, cutoff / 4.0, cutoff * 4.0);
            EXPECT_NEAR (measured, expected, 0.04 * expected) << (int) factor << "x at " << cutoff;
        }
    const auto h = responseOf (300.0, 0.0);
    // 2400 Hz and 4800 Hz are one octave apart and three and four octaves above the cutoff, where
    // a two-pole slope has settled close to its final -12 dB.
    const double slope = decibels (magnitudeAt (h, 4800.0, rate)) - decibels (magnitudeAt (h, 2400.0, rate));
    EXPECT_NEAR (slope, -12.0, 1.0);
}

TEST (Polivoks, ResonancePeakGrowsAndBandPassPassesTheBand)
{
    double previous = 0.0;
    for (const double r : { 0.5, 0.7, 0.85, 0.93 })
    {
        const auto h = responseOf (1000.0, r);
        const double passband = magnitudeAt (h, 0.0, rate);
        const Peak peak = peakOf (h, rate, 100.0, 5000.0);
        // Dividing by the passband gain removes the input gain, and each step in resonance must
        // raise the peak by more than a fifth. Starting previous at zero lets the first value set
        // the base.
        EXPECT_GT (peak.gain / passband, previous * 1.2) << r;
        // Damping pulls a low-pass peak below the natural frequency: with equal integrators it
        // sits at sqrt (1 - D²/2) of it, so D = 0.45 would put it at 0.95. The position is
        // therefore checked only where the damping is light.
        if (r >= 0.85)
        {
            EXPECT_NEAR (peak.hz, designCutoff (Filter(), 1000.0), 100.0) << r;
        }
        previous = peak.gain / passband;
    }
    EXPECT_GT (decibels (previous), 20.0);

    for (const double cutoff : { 300.0, 2000.0 })
    {
        const auto h = responseOf (cutoff, 0.5, 1);
        const Peak peak = peakOf (h, rate, 20.0, 20000.0);
        EXPECT_NEAR (peak.hz, designCutoff (Filter(), cutoff), 0.1 * cutoff) << cutoff;
        // A two-pole band-pass falls 20 dB per decade on either side, so a decade from the centre
        // -15 dB leaves some margin.
        EXPECT_LT (decibels (magnitudeAt (h, cutoff / 10.0, rate) / peak.gain), -15.0) << cutoff;
        EXPECT_LT (decibels (magnitudeAt (h, std::min (cutoff * 10.0, 20000.0), rate) / peak.gain), -15.0) << cutoff;
    }
}

TEST (Polivoks, SelfOscillatesOnlyAtTheTopOfTheResonanceRange)
{
    std::vector<double> pitches;
    for (const double cutoff : { 400.0, 2000.0 })
    {
        auto ringing = makeFilter (cutoff, 1.0);
        // A control with the same kick and cutoff: it must die away, which shows that the ringing
        // comes from the top of the resonance range and not from the test signal.
        auto settled = makeFilter (cutoff, 0.9);
        std::vector<double> tail, settledTail;
        for (int n = 0; n < 96000; ++n)
        {
            // Eight samples start the loop and the input is zero afterwards. The first second is
            // skipped, so what the tail holds is sustained by the filter itself.
            const double x = n < 8 ? 0.5 : 0.0;
            const double y = ringing.processSample (x);
            const double z = settled.processSample (x);
            if (n >= 48000)
            {
                tail.push_back (y);
                settledTail.push_back (z);
            }
        }
        EXPECT_GT (rms (tail, 0, tail.size()), 0.1) << cutoff;
        EXPECT_LT (rms (settledTail, 0, settledTail.size()), 1.0e-6) << cutoff;
        // At full swing the clipped op-amps and rails slow the loop, so the
        // oscillation sits below the small-signal cutoff but follows it.
        const double pitch = oscillationFrequency (tail, rate);
        EXPECT_GT (pitch, 0.3 * cutoff) << cutoff;
        EXPECT_LT (pitch, 1.1 * cutoff) << cutoff;
        pitches.push_back (pitch);
        EXPECT_TRUE (ringing.healthy());
        EXPECT_LT (std::abs (*std::max_element (tail.begin(), tail.end())), 2.0) << "the op-amps bound the swing";
    }
    // The cutoffs are five times apart. Asking for three leaves room for the clipping to slow the
    // two loops by different amounts.
    EXPECT_GT (pitches[1], 3.0 * pitches[0]) << "the pitch follows the cutoff";
}

TEST (Polivoks, ModeChangeGlidesWithoutAClick)
{
    auto filter = makeFilter (800.0, 0.4);
    std::vector<double> output;
    for (int n = 0; n < 9600; ++n)
    {
        if (n == 4800)
        {
            ASSERT_TRUE (filter.setParameters ({ 800.0, 0.4, 0.0, 1 }));
        }
        output.push_back (filter.processSample (0.5 * std::sin (2.0 * pi * 300.0 * n / rate)));
        // 240 samples after the change is 5 ms, one time constant, so the mix should have covered
        // 1 - 1/e, about 0.63. By the end 20 time constants have passed.
        if (n == 4800 + 239)
        {
            EXPECT_NEAR (FilterInspector::smoothedModeMix (filter), 1.0 - std::exp (-1.0), 0.01);
        }
    }
    EXPECT_NEAR (FilterInspector::smoothedModeMix (filter), 1.0, 1.0e-6);
    // The input sine moves by at most 0.5 * 2 pi * 300 / 48000, about 0.02 per sample, so a jump
    // in the mode mix would stand out against this bound.
    EXPECT_LT (largestStep (output), 0.05);
}

TEST (Polivoks, NonFiniteInputLatchesUntilReset)
{
    auto filter = makeFilter (1000.0, 0.5);
    // Gives the filter a nonzero state first, so the zeroes after the fault and the match with a
    // fresh filter after reset() both prove something.
    for (int n = 0; n < 100; ++n)
        filter.processSample (0.3);
    EXPECT_EQ (filter.processSample (std::numeric_limits<double>::quiet_NaN()), 0.0);
    EXPECT_FALSE (filter.healthy());
    for (int n = 0; n < 100; ++n)
        ASSERT_EQ (filter.processSample (0.3), 0.0);
    // The latch has to hold on this entry point as well, not just in processSample.
    EXPECT_EQ (filter.processSampleOutputs (0.3).lowPass, 0.0);

    filter.reset();
    EXPECT_TRUE (filter.healthy());
    auto fresh = makeFilter (1000.0, 0.5);
    for (int n = 0; n < 300; ++n)
        ASSERT_EQ (filter.processSample (0.3), fresh.processSample (0.3));
}

TEST (Polivoks, DecayEndsInExactZeroes)
{
    auto filter = makeFilter (500.0, 0.3);
    filter.processSample (0.5);
    double y = 1.0;
    int n = 0;
    // The count, about 42 s at 48 kHz, keeps a decay that stalls from hanging the test; the check
    // after the loop then fails. y starts at 1 so that the loop is entered.
    for (; n < 2000000 && y != 0.0; ++n)
    {
        y = filter.processSample (0.0);
        ASSERT_TRUE (y == 0.0 || std::abs (y) >= 1.0e-30) << n;
    }
    EXPECT_EQ (y, 0.0);
}

// The flush decides the sign of every zero the filter hands on, so the bits of
// the output depend on its edges: values strictly inside the threshold become
// +0 (a negative zero too), the threshold itself and everything past it pass,
// and so does a NaN (for the fault check to see).
TEST (Polivoks, FlushTurnsTinyValuesIntoPositiveZero)
{
    // Compares bit patterns because +0 and -0 are equal as doubles, and the sign of zero is the
    // point here.
    const auto bitsOf = [] (double v) { std::uint64_t b; std::memcpy (&b, &v, sizeof b); return b; };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct { double in; double out; } cases[] = {
        { 0.0, 0.0 }, { -0.0, 0.0 }, { 1.0e-31, 0.0 }, { -1.0e-31, 0.0 }, { 9.99e-31, 0.0 }, { -9.99e-31, 0.0 },
        { 1.0e-30, 1.0e-30 }, { -1.0e-30, -1.0e-30 }, { 0.25, 0.25 }, { -3.0, -3.0 },
        { std::numeric_limits<double>::denorm_min(), 0.0 }, { -std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity() }
    };
    for (const auto& c : cases)
        EXPECT_EQ (bitsOf (Filter::flushSubnormal (c.in)), bitsOf (c.out)) << c.in;
    EXPECT_TRUE (std::isnan (Filter::flushSubnormal (nan)));
}

TEST (Polivoks, ClipTanhIsTheModelTanhWithinAFewUlpsAndOdd)
{
    // The soft clips' form of the polynomial must stay the model's curve: a
    // wrong coefficient or grouping shows up far above these bounds.
    const double cases[] = { 1.0e-300, 1.0e-8, 0.001, 0.03, 0.0625, 0.1, 0.1249, 0.125, 0.12500001, 0.3, 2.0, 40.0 };
    for (const double x : cases)
    {
        for (const double v : { x, -x })
        {
            const double model = Filter::tanhApprox (v);
            const double clip = FilterInspector::clipTanh (v);
            EXPECT_LE (std::abs (clip - model), 4.0 * std::numeric_limits<double>::epsilon() * std::abs (model)) << v;
            EXPECT_NEAR (clip, std::tanh (v), 1.0e-15 + 1.0e-14 * std::abs (v)) << v;
        }
        // Oddness is required exactly, not within a tolerance, and the sign bit check extends it
        // to negative zero.
        EXPECT_EQ (FilterInspector::clipTanh (-x), -FilterInspector::clipTanh (x)) << x;
    }
    EXPECT_TRUE (std::signbit (FilterInspector::clipTanh (-0.0)));
    EXPECT_EQ (FilterInspector::clipTanh (0.0), 0.0);
    // The clip keeps each side's level and sign: a soft limit, not a mirror.
    EXPECT_NEAR (Filter::asymmetricSoftClip (100.0, 2.0, 0.5), 2.0, 1.0e-12);
    EXPECT_NEAR (Filter::asymmetricSoftClip (-100.0, 2.0, 0.5), -0.5, 1.0e-12);
    // Input is scaled by the level inside the tanh and back outside it, so small signals pass with
    // a slope of 1 whatever the level: 0.01 comes out as about 0.0099999.
    EXPECT_NEAR (Filter::asymmetricSoftClip (0.01, 2.0, 0.5), 2.0 * std::tanh (0.005), 1.0e-17);
}

TEST (Polivoks, ProcessBlockWorksInPlaceButRefusesPartialOverlap)
{
    auto inPlace = makeFilter (1000.0, 0.5);
    auto reference = makeFilter (1000.0, 0.5);
    std::vector<double> buffer (256);
    for (std::size_t n = 0; n < buffer.size(); ++n)
        buffer[n] = std::sin (0.1 * (double) n);
    std::vector<double> expected;
    for (const double x : buffer)
        expected.push_back (reference.processSample (x));
    ASSERT_TRUE (inPlace.processBlock (buffer, buffer));
    EXPECT_EQ (buffer, expected);

    auto shifted = makeFilter (1000.0, 0.5);
    std::vector<double> data (257, 0.5);
    // The output starts one sample after the input, so writing a result would overwrite an input
    // not yet read. The call is refused, and the output range, data[1] to data[256], is cleared
    // instead of being left with old samples.
    EXPECT_FALSE (shifted.processBlock (std::span<const double> (data.data(), 256), std::span<double> (data.data() + 1, 256)));
    EXPECT_EQ (data[1], 0.0);
    EXPECT_EQ (data[256], 0.0);
    EXPECT_TRUE (shifted.processBlock ({}, {}));

    std::vector<double> in (8, 0.1), out (8, 1.0);
    // The fault arises in mid-block: from that index on the output must be zero, although the
    // later inputs are finite.
    in[3] = std::nan ("");
    auto faulting = makeFilter (1000.0, 0.5);
    EXPECT_FALSE (faulting.processBlock (in, out));
    for (std::size_t n = 3; n < out.size(); ++n)
        EXPECT_EQ (out[n], 0.0);
    EXPECT_FALSE (faulting.healthy());
}

TEST (Polivoks, InputNoiseRepeatsFromItsSeedAfterReset)
{
    Calibration noisy;
    noisy.noiseLevel = 0.05;
    // Feeds zeroes, so whatever comes out is the noise as shaped by the filter.
    const auto run = [&] (Filter& filter)
    {
        std::vector<double> output;
        for (int n = 0; n < 2000; ++n)
            output.push_back (filter.processSample (0.0));
        return output;
    };
    auto filter = makeFilter (2000.0, 0.5);
    ASSERT_TRUE (filter.setCalibration (noisy));
    filter.setNoiseSeed (77);
    const auto first = run (filter);
    EXPECT_GT (rms (first, 0, first.size()), 1.0e-4) << "noise reaches the output with no input";
    // reset() must rewind the generator to the seed set earlier as well as clear the filter state,
    // or the second run would continue the sequence.
    filter.reset();
    EXPECT_EQ (run (filter), first);

    auto other = makeFilter (2000.0, 0.5);
    ASSERT_TRUE (other.setCalibration (noisy));
    other.setNoiseSeed (78);
    EXPECT_NE (run (other), first);

    auto quiet = makeFilter (2000.0, 0.5);
    const auto silence = run (quiet);
    EXPECT_EQ (rms (silence, 0, silence.size()), 0.0) << "no noise by default";
}

// The input clamp follows the drive while it glides: from 12 dB down to 0 dB
// the ceiling rises, so an input far beyond every ceiling soon renders
// differently from one just beyond the starting ceiling, while two inputs far
// beyond it always render alike.
TEST (Polivoks, InputClampFollowsAGlidingDrive)
{
    auto far = makeFilter (1000.0, 0.3, 0, 12.0);
    // Copies taken before the drive moves, so the three share one state and one glide and differ
    // only in their input.
    auto farther = far;
    auto nearStart = far;
    const double startCeiling = FilterInspector::inputCeilingAtDrive (far);
    for (Filter* f : { &far, &farther, &nearStart })
        ASSERT_TRUE (f->setParameters ({ 1000.0, 0.3, 0.0, 0 }));
    bool parted = false;
    for (int n = 0; n < 20000; ++n) // long enough for the glide to arrive
    {
        const double a = far.processSample (1.0e5);
        ASSERT_EQ (a, farther.processSample (1.0e6)) << "sample " << n;
        // The starting ceiling is about 37.6, so this input is about 38. It is clamped at first,
        // but once the ceiling passes it on the way to 149.76 it goes through unclamped, while 1e5
        // keeps meeting the ceiling.
        parted = parted || a != nearStart.processSample (startCeiling * 1.01);
    }
    EXPECT_TRUE (parted);
    EXPECT_NEAR (FilterInspector::inputCeilingAtDrive (far), 149.76, 1.0e-9);
}
