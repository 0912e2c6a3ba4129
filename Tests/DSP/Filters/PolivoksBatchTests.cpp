#include "DSP/Polivoks/PolivoksFilter.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>

using namespace vornith::dsp::polivoks;

namespace
{
constexpr double rate = 48000.0;

Filter makeFilter (double cutoff, double resonance, std::uint8_t mode, double driveDb, InternalRateFactor factor)
{
    Filter filter;
    EXPECT_TRUE (filter.prepare (rate, factor));
    EXPECT_TRUE (filter.setParameters ({ cutoff, resonance, driveDb, mode }));
    filter.reset();
    return filter;
}

bool sameBits (double a, double b)
{
    return std::memcmp (&a, &b, sizeof (double)) == 0;
}

double signal (std::size_t lane, int n)
{
    return 1.5 * std::sin (0.011 * (double) (lane + 1) * n) + 0.4 * std::sin (0.37 * n + (double) lane);
}
} // namespace

// Sixteen lanes in lock-step, several sharing cutoff and resonance (their
// coefficients are copied), some with crossover residual and noise: each lane's
// output equals rendering that filter alone, bit for bit.
TEST (PolivoksBatch, LockStepLanesEqualSingleLanes)
{
    for (const auto factor : { InternalRateFactor::x2, InternalRateFactor::x4, InternalRateFactor::x8 })
    {
        std::array<Filter, 16> lanes, alone;
        for (std::size_t i = 0; i < lanes.size(); ++i)
        {
            const double cutoff = i < 6 ? 900.0 : 200.0 + 700.0 * (double) i;
            lanes[i] = makeFilter (cutoff, i < 6 ? 0.7 : 0.05 * (double) i, (std::uint8_t) (i % 2), -6.0 + (double) i, factor);
            if (i % 5 == 4)
            {
                Calibration circuit;
                circuit.crossoverResidual = 0.03;
                circuit.noiseLevel = 0.01;
                ASSERT_TRUE (lanes[i].setCalibration (circuit));
                lanes[i].setNoiseSeed (1000 + i);
            }
        }
        alone = lanes;
        std::array<Filter*, 16> pointers {};
        for (std::size_t i = 0; i < lanes.size(); ++i)
            pointers[i] = &lanes[i];

        for (int n = 0; n < 1200; ++n)
        {
            if (n == 500)
                for (std::size_t i = 0; i < lanes.size(); ++i)
                {
                    const Parameters moved { 3000.0, 0.95, 6.0, 1 };
                    ASSERT_TRUE (lanes[i].setParameters (moved));
                    ASSERT_TRUE (alone[i].setParameters (moved));
                }
            std::array<double, 16> inputs {}, outputs {};
            for (std::size_t i = 0; i < lanes.size(); ++i)
                inputs[i] = signal (i, n);
            ASSERT_TRUE (Filter::renderEngines (pointers.data(), inputs.data(), outputs.data(), lanes.size()));
            for (std::size_t i = 0; i < lanes.size(); ++i)
                ASSERT_TRUE (sameBits (outputs[i], alone[i].processSample (inputs[i])))
                    << (int) factor << "x lane " << i << " sample " << n;
        }
    }
}

// A batch's lanes usually share their circuit, whose constants then fill every
// lane at once; lanes whose circuit differs (levels, rails, leak, crossover) or
// that run at another host rate keep their own constants, wherever they sit.
TEST (PolivoksBatch, LanesWithTheirOwnCircuitRenderAsAlone)
{
    Calibration lowRails;
    lowRails.positiveLevel = 1.1;
    lowRails.negativeLevel = 0.95;
    lowRails.railLevel = 1.9;
    Calibration leakyCrossover;
    leakyCrossover.integratorLeak = 500.0;
    leakyCrossover.crossoverThreshold = 0.002;
    leakyCrossover.crossoverSeconds = 0.001;
    leakyCrossover.crossoverResidual = 0.02;
    struct Variant
    {
        const Calibration* circuit;
        double rate;
    };
    const Variant variants[] = { { nullptr, 48000.0 }, { &lowRails, 48000.0 }, { &leakyCrossover, 48000.0 },
                                 { nullptr, 44100.0 } };
    for (const std::size_t odd : { std::size_t { 0 }, std::size_t { 5 }, std::size_t { 15 } })
        for (const auto& variant : variants)
        {
            std::array<Filter, 16> lanes;
            for (std::size_t i = 0; i < lanes.size(); ++i)
            {
                const bool own = i == odd;
                if (own && variant.circuit != nullptr)
                {
                    ASSERT_TRUE (lanes[i].setCalibration (*variant.circuit));
                }
                ASSERT_TRUE (lanes[i].prepare (own ? variant.rate : rate, InternalRateFactor::x4));
                ASSERT_TRUE (lanes[i].setParameters ({ 400.0 + 250.0 * (double) i, 0.8, 9.0, 0 }));
                lanes[i].reset();
            }
            auto alone = lanes;
            std::array<Filter*, 16> pointers {};
            for (std::size_t i = 0; i < lanes.size(); ++i)
                pointers[i] = &lanes[i];
            for (int n = 0; n < 400; ++n)
            {
                std::array<double, 16> inputs {}, outputs {};
                for (std::size_t i = 0; i < lanes.size(); ++i)
                    inputs[i] = 4.0 * signal (i, n);
                ASSERT_TRUE (Filter::renderEngines (pointers.data(), inputs.data(), outputs.data(), lanes.size()));
                for (std::size_t i = 0; i < lanes.size(); ++i)
                    ASSERT_TRUE (sameBits (outputs[i], alone[i].processSample (inputs[i])))
                        << "odd lane " << odd << " at " << variant.rate << " Hz, lane " << i << " sample " << n;
            }
        }
}

TEST (PolivoksBatch, LanesOfDifferentFactorsRenderAloneWithTheSameResults)
{
    auto a = makeFilter (700.0, 0.6, 0, 0.0, InternalRateFactor::x2);
    auto b = makeFilter (700.0, 0.6, 0, 0.0, InternalRateFactor::x4);
    auto aloneA = a, aloneB = b;
    Filter* lanes[] = { &a, &b };
    for (int n = 0; n < 500; ++n)
    {
        const double inputs[] = { signal (0, n), signal (1, n) };
        double outputs[2];
        ASSERT_TRUE (Filter::renderEngines (lanes, inputs, outputs, 2));
        ASSERT_TRUE (sameBits (outputs[0], aloneA.processSample (inputs[0])));
        ASSERT_TRUE (sameBits (outputs[1], aloneB.processSample (inputs[1])));
    }
    double out[17];
    const double in[17] {};
    EXPECT_FALSE (Filter::renderEngines (lanes, in, out, 0));
    EXPECT_FALSE (Filter::renderEngines (lanes, in, out, 17));
}

TEST (PolivoksBatch, StereoBatchEqualsSingleFilters)
{
    std::array<Filter, 8> lefts, rights;
    for (std::size_t i = 0; i < 8; ++i)
    {
        lefts[i] = makeFilter (400.0 + 500.0 * (double) i, 0.6, 0, 0.0, InternalRateFactor::x4);
        rights[i] = makeFilter (400.0 + 500.0 * (double) i, 0.6, 0, 0.0, InternalRateFactor::x4);
    }
    auto singleLefts = lefts, singleRights = rights;
    std::array<Filter*, 8> l {}, r {};
    for (std::size_t i = 0; i < 8; ++i)
    {
        l[i] = &lefts[i];
        r[i] = &rights[i];
    }
    for (int n = 0; n < 600; ++n)
    {
        std::array<double, 8> inL {}, inR {}, outL {}, outR {};
        for (std::size_t i = 0; i < 8; ++i)
        {
            inL[i] = signal (i, n);
            inR[i] = signal (i + 3, n);
        }
        ASSERT_TRUE (Filter::processStereoBatch (l.data(), r.data(), inL.data(), inR.data(), outL.data(), outR.data(), 8));
        for (std::size_t i = 0; i < 8; ++i)
        {
            ASSERT_TRUE (sameBits (outL[i], singleLefts[i].processSample (inL[i])));
            ASSERT_TRUE (sameBits (outR[i], singleRights[i].processSample (inR[i])));
        }
    }
}

TEST (PolivoksBatch, NonFiniteInputLatchesItsSide)
{
    auto left = makeFilter (1000.0, 0.5, 0, 0.0, InternalRateFactor::x4);
    auto right = left;
    Filter* l[] = { &left };
    Filter* r[] = { &right };
    double inL[] = { 0.2 }, inR[] = { std::nan ("") }, outL[] = { 5.0 }, outR[] = { 5.0 };
    EXPECT_FALSE (Filter::processStereoBatch (l, r, inL, inR, outL, outR, 1));
    EXPECT_TRUE (left.healthy());
    EXPECT_FALSE (right.healthy());
    EXPECT_EQ (outL[0], 0.0);
    EXPECT_EQ (outR[0], 0.0);
    EXPECT_FALSE (Filter::processStereoBatch (l, r, inL, inL, outL, outR, 1)) << "a latched member stops the pair";
    right.reset();
    EXPECT_TRUE (Filter::processStereoBatch (l, r, inL, inL, outL, outR, 1));
    EXPECT_FALSE (Filter::processStereoBatch (l, r, inL, inL, outL, outR, 9));
}

// Targets moved every sample, as the filter envelope moves them. Stereo pairs
// whose glides stand alike share one cutoff step; each case below breaks the
// likeness in one way, and every lane must still equal its filter rendered
// alone, bit for bit.
TEST (PolivoksBatch, EnvelopeMovedTargetsRenderAsAlone)
{
    enum class Twist
    {
        none,           // both sides of the pair alike throughout
        rightLagsBehind, // the right side's target arrives one sample late
        rightReset,     // the right side is cleared mid-glide (its glide snaps)
        rightOtherRate, // the right side glides from a different cutoff
        rightHeld       // the right side's target stops moving
    };
    const std::array<Twist, 8> twists { Twist::none, Twist::rightLagsBehind, Twist::none, Twist::rightReset,
                                        Twist::rightOtherRate, Twist::none, Twist::rightHeld, Twist::none };
    const auto target = [] (int n) { return 300.0 + 5000.0 * std::exp (-(double) n / 150.0); };

    std::array<Filter, 8> lefts, rights;
    for (std::size_t i = 0; i < 8; ++i)
    {
        lefts[i] = makeFilter (target (0), 0.6, 0, 2.0, InternalRateFactor::x4);
        rights[i] = makeFilter (twists[i] == Twist::rightOtherRate ? 2000.0 : target (0), 0.6, 0, 2.0,
                                InternalRateFactor::x4);
    }
    auto aloneLefts = lefts, aloneRights = rights;
    std::array<Filter*, 8> l {}, r {};
    for (std::size_t i = 0; i < 8; ++i)
    {
        l[i] = &lefts[i];
        r[i] = &rights[i];
    }
    for (int n = 0; n < 900; ++n)
    {
        std::array<double, 8> inL {}, inR {}, outL {}, outR {};
        for (std::size_t i = 0; i < 8; ++i)
        {
            const Parameters now { target (n), 0.6, 2.0, 0 };
            Parameters right = now;
            if (twists[i] == Twist::rightLagsBehind)
                right.cutoffHz = target (std::max (0, n - 1));
            if (twists[i] == Twist::rightHeld && n >= 200)
                right.cutoffHz = target (200);
            for (Filter* f : { &lefts[i], &aloneLefts[i] })
                ASSERT_TRUE (f->setParameters (now));
            for (Filter* f : { &rights[i], &aloneRights[i] })
                ASSERT_TRUE (f->setParameters (right));
            if (twists[i] == Twist::rightReset && n == 300)
            {
                rights[i].reset();
                aloneRights[i].reset();
            }
            inL[i] = signal (i, n);
            inR[i] = signal (i + 3, n);
        }
        ASSERT_TRUE (Filter::processStereoBatch (l.data(), r.data(), inL.data(), inR.data(), outL.data(), outR.data(), 8));
        for (std::size_t i = 0; i < 8; ++i)
        {
            ASSERT_TRUE (sameBits (outL[i], aloneLefts[i].processSample (inL[i]))) << "pair " << i << " sample " << n;
            ASSERT_TRUE (sameBits (outR[i], aloneRights[i].processSample (inR[i]))) << "pair " << i << " sample " << n;
        }
    }
}

// In low-pass mode the band-pass host sample is formed only when asked for;
// asked for, it is the one a band-pass filter fed the same forms at once (the
// circuit and its resamplers do not depend on the mode), at every rate.
TEST (PolivoksBatch, UnheardBandPassIsFormedOnRequestWithTheSameBits)
{
    for (const auto factor : { InternalRateFactor::x2, InternalRateFactor::x4, InternalRateFactor::x8 })
    {
        auto lowPass = makeFilter (1200.0, 0.8, 0, 6.0, factor);
        auto bandPass = makeFilter (1200.0, 0.8, 1, 6.0, factor);
        for (int n = 0; n < 700; ++n)
        {
            const double x = signal (2, n);
            const double low = lowPass.processSample (x);
            const double mixed = bandPass.processSample (x);
            const Outputs a = lowPass.lastRenderedOutputs();
            const Outputs b = bandPass.lastRenderedOutputs();
            ASSERT_TRUE (sameBits (a.lowPass, b.lowPass)) << (int) factor << "x sample " << n;
            ASSERT_TRUE (sameBits (a.bandPass, b.bandPass)) << (int) factor << "x sample " << n;
            ASSERT_TRUE (sameBits (low, a.lowPass));
            ASSERT_TRUE (sameBits (mixed, b.lowPass + 1.0 * (b.bandPass - b.lowPass)));
        }
        EXPECT_NE (lowPass.lastRenderedOutputs().bandPass, 0.0);
    }
}

// Batches that do not fill whole vectors run silent spare lanes beside their
// own, and past four lanes the vectors run side by side as one pack; loud lanes
// (which leave the polynomial's range and take the library tanh) sit among
// quiet ones. Every count renders each lane as it renders alone.
TEST (PolivoksBatch, PartlyFilledVectorsRenderAsAlone)
{
    constexpr std::size_t most = Filter::maximumLanes;
    for (std::size_t count = 1; count <= most; ++count)
    {
        std::array<Filter, most> lanes;
        for (std::size_t i = 0; i < count; ++i)
            lanes[i] = makeFilter (500.0 + 300.0 * (double) i, 0.9, 0, 6.0, InternalRateFactor::x4);
        auto alone = lanes;
        std::array<Filter*, most> pointers {};
        for (std::size_t i = 0; i < count; ++i)
            pointers[i] = &lanes[i];
        for (int n = 0; n < 300; ++n)
        {
            std::array<double, most> inputs {}, outputs {};
            for (std::size_t i = 0; i < count; ++i)
                inputs[i] = (i % 3 == 1 ? 0.02 : 3.0) * signal (i, n);
            ASSERT_TRUE (Filter::renderEngines (pointers.data(), inputs.data(), outputs.data(), count));
            for (std::size_t i = 0; i < count; ++i)
                ASSERT_TRUE (sameBits (outputs[i], alone[i].processSample (inputs[i])))
                    << count << " lanes, lane " << i << " sample " << n;
        }
    }
}
