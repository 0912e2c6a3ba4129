#include "DSP/Polivoks/PolivoksFilter.h"
#include "FrequencyResponse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numeric>

using namespace vornith::dsp::polivoks;
using namespace quarmelo::test;

namespace
{
constexpr double rate = 48000.0;
constexpr double pi = 3.141592653589793;

Filter preparedAt (int factor)
{
    Filter filter;
    EXPECT_TRUE (filter.prepare (rate, (InternalRateFactor) factor));
    return filter;
}

/** Runs host samples through interpolation and straight back through decimation. */
std::vector<double> roundTrip (Filter& filter, const std::vector<double>& input)
{
    std::vector<double> output;
    double internal[8];
    for (const double x : input)
    {
        filter.interpolateHostSample (x, internal);
        output.push_back (filter.decimateHostSample (internal, internal).lowPass);
    }
    return output;
}

/** Delay of a tone through the round trip, from its phase, in host samples. */
double measuredDelay (int factor, double hz)
{
    auto filter = preparedAt (factor);
    const int settle = 4800, length = 48000;
    std::vector<double> input;
    for (int n = 0; n < settle + length; ++n)
        input.push_back (std::sin (2.0 * pi * hz * n / rate));
    const auto output = roundTrip (filter, input);
    std::complex<double> in, out;
    for (int n = settle; n < settle + length; ++n)
    {
        const auto basis = std::polar (1.0, -2.0 * pi * hz * n / rate);
        in += input[(std::size_t) n] * basis;
        out += output[(std::size_t) n] * basis;
    }
    double phase = std::arg (in) - std::arg (out);
    while (phase < 0.0)
        phase += 2.0 * pi;
    return phase / (2.0 * pi * hz / rate);
}
} // namespace

TEST (HalfbandStages, TablesAreSymmetricHalfbandsOfUnityGain)
{
    const auto& a = halfband::boundaryHalfbandEven;
    const auto& b = halfband::innerHalfbandEven;
    EXPECT_EQ (a[31], 0.31792995596203405);
    EXPECT_EQ (a[32], 0.31792995596203405);
    EXPECT_EQ (b[11], 0.3158812085569984);
    for (std::size_t k = 0; k < a.size(); ++k)
        EXPECT_EQ (a[k], a[63 - k]);
    for (std::size_t k = 0; k < b.size(); ++k)
        EXPECT_EQ (b[k], b[23 - k]);
    EXPECT_NEAR (std::accumulate (a.begin(), a.end(), 0.0), 0.5, 1.0e-14);
    EXPECT_NEAR (std::accumulate (b.begin(), b.end(), 0.0), 0.5, 1.0e-14);
}

TEST (HalfbandStages, FirstSampleAfterClearingIsTheOuterTapAlone)
{
    auto filter = preparedAt (2);
    double out[2];
    filter.interpolateHostSample (0.75, out);
    EXPECT_EQ (out[0], 2.0 * halfband::boundaryHalfbandEven[0] * 0.75);
    EXPECT_EQ (out[1], 0.0);
}

TEST (HalfbandStages, ConstantsPassThroughEveryFactor)
{
    for (const int factor : { 2, 4, 8 })
    {
        auto filter = preparedAt (factor);
        double internal[8];
        for (int n = 0; n < 200; ++n)
        {
            filter.interpolateHostSample (0.6, internal);
            const Outputs back = filter.decimateHostSample (internal, internal);
            if (n >= 150)
            {
                for (int j = 0; j < factor; ++j)
                    ASSERT_NEAR (internal[j], 0.6, 1.0e-13) << factor;
                ASSERT_NEAR (back.lowPass, 0.6, 1.0e-13) << factor;
                ASSERT_NEAR (back.bandPass, 0.6, 1.0e-13) << factor;
            }
        }
    }
}

TEST (HalfbandStages, ValuesBelowTheThresholdNeverEnterTheRings)
{
    for (const int factor : { 2, 4, 8 })
    {
        auto filter = preparedAt (factor);
        std::vector<double> input (300, 0.0);
        input[0] = 1.0e-31;
        for (const double y : roundTrip (filter, input))
            ASSERT_EQ (y, 0.0) << factor;

        auto audible = preparedAt (factor);
        input[0] = 1.0e-20;
        const auto output = roundTrip (audible, input);
        EXPECT_NE (*std::max_element (output.begin(), output.end()), 0.0) << "a value above it does pass";
    }
}

// The round trip is linear phase: a tone is delayed by exactly the latency the
// filter reports (62.5, 73.75 and 79.375 host samples).
TEST (HalfbandStages, RoundTripLatencyIsTheReportedOne)
{
    const double expected[] = { 62.5, 73.75, 79.375 };
    int index = 0;
    for (const int factor : { 2, 4, 8 })
    {
        const auto filter = preparedAt (factor);
        EXPECT_DOUBLE_EQ (filter.latencySamples(), expected[index]);
        EXPECT_NEAR (measuredDelay (factor, 100.0), expected[index], 1.0e-3) << factor;
        EXPECT_NEAR (measuredDelay (factor, 300.0), expected[index], 1.0e-3) << factor;
        ++index;
    }
    EXPECT_EQ (Filter().latencySamples(), 0.0) << "unprepared";
}

// Interpolation: the tone passes flat and every image around multiples of the
// host rate stays at least 90 dB below it.
TEST (HalfbandStages, InterpolationRejectsImages)
{
    const int analysed = 4800; // 10 Hz bins: every tone below falls on a bin
    for (const int factor : { 2, 4, 8 })
        for (const double hz : { 2400.0, 9600.0, 19200.0, 21600.0 })
        {
            auto filter = preparedAt (factor);
            std::vector<double> internal;
            double block[8];
            for (int n = 0; n < 400 + analysed; ++n)
            {
                filter.interpolateHostSample (std::sin (2.0 * pi * hz * n / rate), block);
                if (n >= 400)
                    internal.insert (internal.end(), block, block + factor);
            }
            const double internalRate = rate * factor;
            const double tone = wholeCycleToneAmplitude (internal, hz, internalRate);
            if (hz <= 19200.0)
            {
                EXPECT_NEAR (decibels (tone), 0.0, 0.01) << factor << " " << hz;
            }
            double worstImage = 0.0;
            for (int k = 1; k <= factor / 2; ++k)
                for (const double image : { k * rate - hz, k * rate + hz })
                    if (image < internalRate / 2.0)
                        worstImage = std::max (worstImage, wholeCycleToneAmplitude (internal, image, internalRate));
            EXPECT_LT (decibels (worstImage / tone), -90.0) << factor << " " << hz;
        }
}

// Decimation: internal-rate tones above 0.55 of the host rate fold back at
// least 90 dB down, while a passband tone comes through flat.
TEST (HalfbandStages, DecimationRejectsAliases)
{
    struct Case
    {
        int factor;
        std::vector<double> stopband; // in multiples of the host rate
    };
    const Case cases[] = {
        { 2, { 0.55, 0.7, 0.95 } },
        { 4, { 0.55, 0.9, 1.2, 1.5, 1.95 } },
        { 8, { 0.55, 1.1, 1.7, 2.5, 3.3, 3.95 } },
    };
    for (const Case& c : cases)
    {
        const double internalRate = rate * c.factor;
        const auto levelThrough = [&] (double hz)
        {
            auto filter = preparedAt (c.factor);
            std::vector<double> host;
            double block[8];
            for (int n = 0; n < 4000; ++n)
            {
                for (int j = 0; j < c.factor; ++j)
                    block[j] = std::sin (2.0 * pi * hz * (n * c.factor + j) / internalRate);
                const double y = filter.decimateHostSample (block, block).bandPass;
                if (n >= 400)
                    host.push_back (y);
            }
            return std::sqrt (2.0) * rms (host, 0, host.size());
        };
        EXPECT_NEAR (decibels (levelThrough (0.2 * rate)), 0.0, 0.01) << c.factor;
        for (const double multiple : c.stopband)
            EXPECT_LT (decibels (levelThrough (multiple * rate)), -90.0) << c.factor << " at " << multiple;
    }
}

// In low-pass mode the filter skips forming (and checking) the band-pass host
// sample at 2x and 4x: that is safe only while those cascades cannot carry
// samples at the op-amp levels past four times the levels, the bound the
// filter checks its outputs against.
TEST (HalfbandStages, TwoAndFourTimesCascadesStayInsideTheOutputBound)
{
    const auto gainBound = [] (const auto& taps)
    {
        double sum = 0.5; // the delay branch's centre tap
        for (const double t : taps)
            sum += std::abs (t);
        return sum;
    };
    const double outer = gainBound (halfband::boundaryHalfbandEven);
    const double inner = gainBound (halfband::innerHalfbandEven);
    EXPECT_LT (outer, 4.0);
    EXPECT_LT (outer * inner, 4.0);
    EXPECT_GT (outer * inner * inner, 4.0) << "the 8x cascade is checked sample by sample";
}

// Negative zeros and values too small to keep leave both resamplers as +0 at
// every rate, however the convolution sums come out.
TEST (HalfbandStages, ZerosLeaveAsPositiveZeros)
{
    for (const int factor : { 2, 4, 8 })
    {
        auto filter = preparedAt (factor);
        double internal[8];
        for (int n = 0; n < 300; ++n)
        {
            const double x = n % 3 == 0 ? -0.0 : (n % 3 == 1 ? -1.0e-31 : 0.0);
            filter.interpolateHostSample (x, internal);
            for (int j = 0; j < factor; ++j)
                ASSERT_FALSE (std::signbit (internal[j])) << factor << "x sample " << n;
            const double negatives[8] = { -0.0, -0.0, -0.0, -0.0, -0.0, -0.0, -0.0, -0.0 };
            const Outputs out = filter.decimateHostSample (negatives, negatives);
            ASSERT_FALSE (std::signbit (out.lowPass) || std::signbit (out.bandPass)) << factor << "x sample " << n;
        }
    }
}
