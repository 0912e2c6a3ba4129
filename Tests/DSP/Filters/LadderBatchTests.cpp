#include "DSP/TembraV2/Ladder.h"
#include "DSP/TembraV2/LadderTanh.h"
#include "DSP/TembraV2/VectorTanh.h"
#include "DSP/Common/VectorClones.h"
#include "LadderPlainModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

using vornith::dsp::tembra_v2::Ladder;
using vornith::dsp::tembra_v2::VectorTanh;
using quarmelo::test::LadderPlainModel;

namespace
{
constexpr double rate = 48000.0;

Ladder makeLadder (double cutoff, double resonance, double driveDb)
{
    Ladder ladder;
    EXPECT_TRUE (ladder.prepare (rate));
    EXPECT_TRUE (ladder.setParameters ({ cutoff, resonance, driveDb }));
    ladder.reset();
    return ladder;
}

bool sameBits (double a, double b)
{
    return std::memcmp (&a, &b, sizeof (double)) == 0;
}

double signal (int pair, int channel, int n)
{
    return 0.8 * std::sin (0.013 * (pair + 1) * n + channel) + 0.2 * std::sin (0.2 * n);
}

void exactTanh (double* out, const double* in, const int* count)
{
    for (int i = 0; i < *count; ++i)
        out[i] = vornith::dsp::tembra_v2::ladderTanh (in[i]);
}

void roughTanh (double* out, const double* in, const int* count)
{
    for (int i = 0; i < *count; ++i)
        out[i] = in[i] / (1.0 + std::abs (in[i]));
}
} // namespace

TEST (VectorTanh, NothingUnverifiedIsEverCalled)
{
#if ! defined(__APPLE__)
    EXPECT_EQ (VectorTanh::resolve(), nullptr) << "no vendor routine is trusted on this platform";
#endif
    EXPECT_EQ (VectorTanh::resolve(), VectorTanh::resolve()) << "resolved once";
    EXPECT_FALSE (VectorTanh::verify (nullptr));
    EXPECT_FALSE (VectorTanh::verify (&roughTanh));
    EXPECT_TRUE (VectorTanh::verify (&exactTanh));

    std::array<double, 16> in {}, out {};
    for (std::size_t i = 0; i < in.size(); ++i)
        in[i] = -4.0 + 0.53 * (double) i;
    VectorTanh::apply (out.data(), in.data(), (int) in.size());
    for (std::size_t i = 0; i < in.size(); ++i)
        EXPECT_TRUE (sameBits (out[i], vornith::dsp::tembra_v2::ladderTanh (in[i])));
}

namespace
{
/** |ladderTanh (x) - tanh (x)| in units in the last place of the exact value
    (worked out in long double). */
double unitsOffExactTanh (double x)
{
    const long double exact = std::tanh ((long double) x);
    const double value = vornith::dsp::tembra_v2::ladderTanh (x);
    const double rounded = (double) exact;
    const double ulp = std::abs (std::nextafter (rounded, 2.0 * rounded) - rounded);
    return (double) std::abs (((long double) value - exact) / (long double) ulp);
}
} // namespace

// Positive and negative arguments take different paths through the reduction
// (2^k above or below one), so each range is measured on both sides.
TEST (LadderTanh, StaysWithinAFewUnitsInTheLastPlaceOfTheExactValue)
{
    struct Range
    {
        double low;
        double high;
    };
    // Tiny arguments, the linear region, the knee, the tail and saturation.
    for (const Range range : { Range { 1.0e-12, 1.0e-6 }, Range { 1.0e-6, 0.05 }, Range { 0.05, 1.0 },
                               Range { 1.0, 6.0 }, Range { 6.0, 25.0 } })
    {
        double worst = 0.0;
        for (int i = 0; i <= 20000; ++i)
        {
            const double x = range.low * std::pow (range.high / range.low, i / 20000.0);
            worst = std::max ({ worst, unitsOffExactTanh (x), unitsOffExactTanh (-x) });
        }
        EXPECT_LE (worst, 4.0) << "+-" << range.low << " .. " << range.high;
    }
}

// Where 2 x / ln 2 lies half-way between two whole numbers the reduction may
// take either one, leaving |r| at its largest: the series must still hold.
// The edge of the computed range (2^-27, below which tanh (x) rounds to x) is
// measured too.
TEST (LadderTanh, StaysWithinAFewUnitsWhereTheReductionStepsAndAtTheLinearEdge)
{
    const double halfLn2 = 0.5 * std::log (2.0);
    std::vector<double> points;
    for (int k = 0; k < 58; ++k)
        points.push_back ((k + 0.5) * halfLn2);
    const double linearEdge = 0x1.0p-27;
    points.push_back (linearEdge);
    double worst = 0.0;
    for (const double point : points)
    {
        double x = point;
        for (int step = 0; step < 4; ++step)
            x = std::nextafter (x, 0.0);
        for (int step = 0; step < 8; ++step, x = std::nextafter (x, 30.0))
            worst = std::max ({ worst, unitsOffExactTanh (x), unitsOffExactTanh (-x) });
    }
    EXPECT_LE (worst, 4.0);
    using vornith::dsp::tembra_v2::ladderTanh;
    EXPECT_TRUE (sameBits (ladderTanh (std::nextafter (linearEdge, 0.0)), std::nextafter (linearEdge, 0.0)));
    EXPECT_TRUE (sameBits (ladderTanh (-std::nextafter (linearEdge, 0.0)), -std::nextafter (linearEdge, 0.0)));
}

TEST (LadderTanh, EdgeValues)
{
    using vornith::dsp::tembra_v2::ladderTanh;
    EXPECT_TRUE (sameBits (ladderTanh (0.0), 0.0));
    EXPECT_TRUE (sameBits (ladderTanh (-0.0), -0.0));
    EXPECT_TRUE (sameBits (ladderTanh (1.0e-300), 1.0e-300));
    EXPECT_EQ (ladderTanh (19.5), 1.0);
    EXPECT_EQ (ladderTanh (20.0), 1.0) << "the last value computed before saturation";
    EXPECT_EQ (ladderTanh (-700.0), -1.0);
    EXPECT_EQ (ladderTanh (std::numeric_limits<double>::infinity()), 1.0);
    EXPECT_EQ (ladderTanh (-std::numeric_limits<double>::infinity()), -1.0);
    EXPECT_TRUE (std::isnan (ladderTanh (std::numeric_limits<double>::quiet_NaN())));
}

namespace
{
namespace tanhForms
{
using vornith::dsp::lanes::Doubles4;
using vornith::dsp::lanes::Words4;
using vornith::dsp::tembra_v2::ladderTanhLanes;
using vornith::dsp::tembra_v2::wideLanes::Doubles8;
using vornith::dsp::tembra_v2::wideLanes::Words8;

template <typename Doubles>
Doubles load (const double* in)
{
    Doubles v;
    std::memcpy (&v, in, sizeof v);
    return v;
}

template <typename Doubles>
void store (double* out, Doubles v)
{
    std::memcpy (out, &v, sizeof v);
}

void portableFour (const double* in, double* out)
{
    store (out, vornith::dsp::tembra_v2::ladderTanh (load<Doubles4> (in)));
}

void portableEight (const double* in, double* out)
{
    store (out, vornith::dsp::tembra_v2::ladderTanh (load<Doubles8> (in)));
}

#if QUARMELO_WIDER_VECTORS
using vornith::dsp::tembra_v2::HardwareMultiplyAdd;

[[gnu::target ("avx2,fma")]] void hardwareFour (const double* in, double* out)
{
    store (out, ladderTanhLanes<Doubles4, Words4, HardwareMultiplyAdd> (load<Doubles4> (in)));
}

[[gnu::target ("avx512f,fma")]] void hardwareEight (const double* in, double* out)
{
    store (out, ladderTanhLanes<Doubles8, Words8, HardwareMultiplyAdd> (load<Doubles8> (in)));
}
#endif

struct LaneForm
{
    const char* name;
    void (*run) (const double* in, double* out);
    int width;
    bool available;
};

/** Every lane form this processor can run: the portable ones always, those
    with the processor's own fused multiply-add where it has the instructions. */
std::vector<LaneForm> laneForms()
{
    std::vector<LaneForm> forms { { "portable four", &portableFour, 4, true },
                                  { "portable eight", &portableEight, 8, true } };
#if QUARMELO_WIDER_VECTORS
    __builtin_cpu_init();
    const bool fma = __builtin_cpu_supports ("fma") != 0;
    forms.push_back ({ "fused four", &hardwareFour, 4, fma && __builtin_cpu_supports ("avx2") });
    forms.push_back ({ "fused eight", &hardwareEight, 8, fma && __builtin_cpu_supports ("avx512f") });
#endif
    return forms;
}

/** Runs `values` through a lane form, `width` at a time, each value in every
    lane position in turn; true when every lane gives the scalar form's bits
    (any NaN for a NaN). */
::testing::AssertionResult laneFormMatchesScalar (const LaneForm& form, const std::vector<double>& values)
{
    using vornith::dsp::tembra_v2::ladderTanh;
    const std::size_t count = values.size();
    for (std::size_t start = 0; start < count; ++start)
    {
        double in[8] {}, out[8] {};
        for (int k = 0; k < form.width; ++k)
            in[k] = values[(start + (std::size_t) k) % count];
        form.run (in, out);
        for (int k = 0; k < form.width; ++k)
        {
            const double scalar = ladderTanh (in[k]);
            const bool same = std::isnan (scalar) ? std::isnan (out[k]) : sameBits (out[k], scalar);
            if (! same)
                return ::testing::AssertionFailure() << form.name << " lane " << k << " at " << in[k] << " gives "
                                                     << out[k] << ", the scalar form " << scalar;
        }
    }
    return ::testing::AssertionSuccess();
}
} // namespace tanhForms
} // namespace

// The lane forms set two ranges with one compare: a NaN and magnitudes below
// 2^-27 must pass through, infinities and everything past 20 must saturate,
// and every other value must
// give the scalar form's bits, whichever lane it sits in and whatever its
// neighbours hold, whether the fused multiply-adds come from the library or
// from the processor.
TEST (LadderTanh, LaneFormsGiveTheScalarBitsAtTheEdges)
{
    const double infinity = std::numeric_limits<double>::infinity();
    const std::vector<double> values { 0.0, -0.0, 1.0e-300, -4.9e-324, 1.0e-9, -0.3, 0.5, -1.0, 3.7, -9.99,
                                       std::nextafter (20.0, 0.0), 20.0, -20.0, std::nextafter (20.0, 30.0), 20.5,
                                       -std::nextafter (20.0, 0.0), -std::nextafter (20.0, 30.0), 0x1.0p-27,
                                       -0x1.0p-27, std::nextafter (0x1.0p-27, 0.0), -std::nextafter (0x1.0p-27, 0.0),
                                       -700.0, std::numeric_limits<double>::max(), infinity, -infinity,
                                       std::numeric_limits<double>::quiet_NaN(),
                                       -std::numeric_limits<double>::quiet_NaN() };
    for (const auto& form : tanhForms::laneForms())
    {
        if (! form.available)
            continue;
        EXPECT_TRUE (tanhForms::laneFormMatchesScalar (form, values));
    }
}

// Across the working range, including the points where the reduction steps
// from one power of two to the next (x = (k + 1/2) ln 2 / 2), every form gives
// the scalar bits.
TEST (LadderTanh, LaneFormsGiveTheScalarBitsAcrossTheRange)
{
    std::vector<double> values;
    for (int i = 0; i <= 3000; ++i)
    {
        const double x = 1.0e-8 * std::pow (25.0 / 1.0e-8, i / 3000.0);
        values.push_back (i % 2 == 0 ? x : -x);
    }
    const double halfLn2 = 0.5 * std::log (2.0);
    for (int k = 0; k < 58; ++k)
    {
        const double boundary = (k + 0.5) * halfLn2;
        for (const double x : { std::nextafter (boundary, 0.0), boundary, std::nextafter (boundary, 30.0) })
        {
            values.push_back (x);
            values.push_back (-x);
        }
    }
    for (const auto& form : tanhForms::laneForms())
    {
        if (! form.available)
            continue;
        EXPECT_TRUE (tanhForms::laneFormMatchesScalar (form, values));
    }
}

TEST (LadderStereo, SharedStateRunsOnceAndLeavesACopy)
{
    auto left = makeLadder (900.0, 0.6, 6.0);
    auto right = left;
    auto reference = left;
    for (int n = 0; n < 500; ++n)
    {
        const double x = signal (0, 0, n);
        double l = 0.0, r = 0.0;
        ASSERT_TRUE (left.processStereoSample (right, x, x, l, r));
        const double expected = reference.processSample (x);
        ASSERT_TRUE (sameBits (l, expected));
        ASSERT_TRUE (sameBits (r, expected));
        ASSERT_TRUE (left.runtimeExactlyMatches (right));
    }
}

TEST (LadderStereo, DifferentInputsMatchTwoSingleLadders)
{
    auto left = makeLadder (700.0, 0.7, 3.0);
    auto right = makeLadder (2500.0, 0.2, -6.0);
    auto referenceLeft = left;
    auto referenceRight = right;
    for (int n = 0; n < 2000; ++n)
    {
        if (n == 700)
        {
            ASSERT_TRUE (left.setParameters ({ 3000.0, 0.95, 20.0 }));
            ASSERT_TRUE (referenceLeft.setParameters ({ 3000.0, 0.95, 20.0 }));
        }
        double l = 0.0, r = 0.0;
        ASSERT_TRUE (left.processStereoSample (right, signal (0, 0, n), signal (0, 1, n), l, r));
        ASSERT_TRUE (sameBits (l, referenceLeft.processSample (signal (0, 0, n)))) << n;
        ASSERT_TRUE (sameBits (r, referenceRight.processSample (signal (0, 1, n)))) << n;
    }
}

TEST (LadderStereo, BadInputLatchesOnlyItsSide)
{
    auto left = makeLadder (700.0, 0.7, 3.0);
    auto right = left;
    double l = 1.0, r = 1.0;
    EXPECT_FALSE (left.processStereoSample (right, 0.1, std::nan (""), l, r));
    EXPECT_TRUE (left.healthy());
    EXPECT_FALSE (right.healthy());
    EXPECT_EQ (l, 0.0);
    EXPECT_EQ (r, 0.0);
}

// Up to eight pairs side by side, some mirrored (same input and state), some
// split, with parameters moving: every output equals the per-pair path bit for bit.
TEST (LadderBatch, EqualsThePerPairPathForEveryPairCount)
{
    for (int pairs = 1; pairs <= Ladder::maximumBatchPairs; ++pairs)
    {
        std::array<Ladder, 8> lefts, rights, referenceLefts, referenceRights;
        for (int i = 0; i < pairs; ++i)
        {
            lefts[(std::size_t) i] = makeLadder (300.0 + 900.0 * i, 0.12 * i, -6.0 + 4.0 * i);
            rights[(std::size_t) i] = lefts[(std::size_t) i];
        }
        referenceLefts = lefts;
        referenceRights = rights;

        std::array<Ladder*, 8> l {}, r {};
        for (int i = 0; i < pairs; ++i)
        {
            l[(std::size_t) i] = &lefts[(std::size_t) i];
            r[(std::size_t) i] = &rights[(std::size_t) i];
        }

        for (int n = 0; n < 1500; ++n)
        {
            std::array<double, 8> inL {}, inR {}, outL {}, outR {};
            for (int i = 0; i < pairs; ++i)
            {
                inL[(std::size_t) i] = signal (i, 0, n);
                // Odd pairs stay mono until half-way, then split.
                inR[(std::size_t) i] = (i % 2 == 1 && n < 750) ? inL[(std::size_t) i] : signal (i, 1, n);
            }
            if (n == 400)
                for (int i = 0; i < pairs; ++i)
                {
                    const double cutoff = 5000.0 - 500.0 * i;
                    ASSERT_TRUE (lefts[(std::size_t) i].setParameters ({ cutoff, 0.9, 10.0 }));
                    ASSERT_TRUE (referenceLefts[(std::size_t) i].setParameters ({ cutoff, 0.9, 10.0 }));
                }

            ASSERT_TRUE (Ladder::processStereoBatch (l.data(), r.data(), inL.data(), inR.data(), outL.data(), outR.data(), pairs));
            for (int i = 0; i < pairs; ++i)
            {
                double expectedL = 0.0, expectedR = 0.0;
                ASSERT_TRUE (referenceLefts[(std::size_t) i].processStereoSample (referenceRights[(std::size_t) i],
                                                                                 inL[(std::size_t) i], inR[(std::size_t) i],
                                                                                 expectedL, expectedR));
                ASSERT_TRUE (sameBits (outL[(std::size_t) i], expectedL)) << pairs << " pairs, pair " << i << ", n " << n;
                ASSERT_TRUE (sameBits (outR[(std::size_t) i], expectedR)) << pairs << " pairs, pair " << i << ", n " << n;
            }
        }
        for (int i = 0; i < pairs; ++i)
        {
            EXPECT_TRUE (lefts[(std::size_t) i].runtimeExactlyMatches (referenceLefts[(std::size_t) i]));
            EXPECT_TRUE (rights[(std::size_t) i].runtimeExactlyMatches (referenceRights[(std::size_t) i]));
        }
    }
}

TEST (LadderBatch, RefusesBadCallsWithoutProcessing)
{
    auto a = makeLadder (1000.0, 0.5, 0.0);
    auto b = a;
    const auto before = a;
    Ladder* l[] = { &a };
    Ladder* r[] = { &b };
    double inL[] = { 0.3 }, inR[] = { std::nan ("") }, outL[] = { 9.0 }, outR[] = { 9.0 };

    EXPECT_FALSE (Ladder::processStereoBatch (l, r, inL, inR, outL, outR, 1));
    EXPECT_EQ (outL[0], 0.0);
    EXPECT_TRUE (a.runtimeExactlyMatches (before)) << "nothing processed";
    inR[0] = 0.3;
    EXPECT_FALSE (Ladder::processStereoBatch (l, r, inL, inR, outL, outR, 0));
    EXPECT_FALSE (Ladder::processStereoBatch (l, r, inL, inR, outL, outR, 9));
    EXPECT_FALSE (Ladder::processStereoBatch (nullptr, r, inL, inR, outL, outR, 1));
    EXPECT_TRUE (Ladder::processStereoBatch (l, r, inL, inR, outL, outR, 1));
}

// A voice hands both ladders of a pair the same moving cutoff on every sample.
// While the input is mono the right ladder stays the left one's exact copy
// (its cutoff target's logarithm not yet taken counts as the same target), and
// once the inputs part each side goes on exactly as a ladder of its own would,
// through the pair-by-pair path and the batch path alike.
TEST (LadderBatch, PairsGivenTheSameMovingTargetsStayCopiesUntilTheirInputsPart)
{
    constexpr int pairs = 3;
    constexpr int splitAt = 1500;
    for (const bool batch : { false, true })
    {
        std::array<Ladder, pairs> lefts, rights;
        std::vector<LadderPlainModel> leftModels, rightModels;
        for (int i = 0; i < pairs; ++i)
        {
            const vornith::dsp::tembra_v2::LadderParameters start { 400.0 + 300.0 * i, 0.3 + 0.2 * i, 3.0 * i };
            lefts[(std::size_t) i] = makeLadder (start.cutoffHz, start.resonance, start.driveDb);
            rights[(std::size_t) i] = lefts[(std::size_t) i];
            leftModels.emplace_back (rate, start);
            rightModels.emplace_back (rate, start);
        }
        std::array<Ladder*, pairs> l {}, r {};
        for (int i = 0; i < pairs; ++i)
        {
            l[(std::size_t) i] = &lefts[(std::size_t) i];
            r[(std::size_t) i] = &rights[(std::size_t) i];
        }

        for (int n = 0; n < 3000; ++n)
        {
            std::array<double, pairs> inL {}, inR {}, outL {}, outR {};
            for (int i = 0; i < pairs; ++i)
            {
                const auto u = (std::size_t) i;
                // An envelope sweeping the cutoff, a step held on some samples.
                const double cutoff = 300.0 + 250.0 * i + 4000.0 * std::exp (-0.002 * (n - n % 3));
                const vornith::dsp::tembra_v2::LadderParameters targets { cutoff, 0.3 + 0.2 * i, 3.0 * i };
                ASSERT_TRUE (lefts[u].setParameters (targets));
                ASSERT_TRUE (rights[u].setParameters (targets));
                leftModels[u].setTargets (targets);
                rightModels[u].setTargets (targets);
                inL[u] = signal (i, 0, n);
                inR[u] = (i == 1 && n >= splitAt) ? signal (i, 1, n) : inL[u];
            }

            if (batch)
            {
                ASSERT_TRUE (Ladder::processStereoBatch (l.data(), r.data(), inL.data(), inR.data(), outL.data(),
                                                         outR.data(), pairs));
            }
            else
            {
                for (std::size_t u = 0; u < pairs; ++u)
                    ASSERT_TRUE (lefts[u].processStereoSample (rights[u], inL[u], inR[u], outL[u], outR[u]));
            }

            for (int i = 0; i < pairs; ++i)
            {
                const auto u = (std::size_t) i;
                ASSERT_TRUE (sameBits (outL[u], leftModels[u].process (inL[u]))) << batch << " pair " << i << " n " << n;
                ASSERT_TRUE (sameBits (outR[u], rightModels[u].process (inR[u]))) << batch << " pair " << i << " n " << n;
                if (inL[u] == inR[u])
                {
                    ASSERT_TRUE (lefts[u].runtimeExactlyMatches (rights[u])) << batch << " pair " << i << " n " << n;
                }
            }
        }
        EXPECT_FALSE (lefts[1].runtimeExactlyMatches (rights[1])) << "the parted pair holds two states";
    }
}

// A split pair (two inputs) whose sides glide: alike (the same targets from
// the same state, where the right side takes the left side's glide step) or
// apart (different targets, or the same targets reached from different
// states). Either way each side equals a single ladder stepped on its own.
TEST (LadderBatch, SplitSidesEachGlideToTheirOwnTargets)
{
    using vornith::dsp::tembra_v2::LadderParameters;
    struct Case
    {
        const char* name;
        LadderParameters left;
        LadderParameters right;
        int rightTargetAt;
    };
    const Case cases[] {
        { "alike", { 2500.0, 0.6, 6.0 }, { 2500.0, 0.6, 6.0 }, 0 },
        { "cutoffs apart", { 2500.0, 0.6, 6.0 }, { 700.0, 0.6, 6.0 }, 0 },
        { "resonances apart", { 2500.0, 0.6, 6.0 }, { 2500.0, 0.2, 6.0 }, 0 },
        { "drives apart", { 2500.0, 0.6, 6.0 }, { 2500.0, 0.6, -3.0 }, 0 },
        { "the same targets, the right side's given later", { 2500.0, 0.6, 6.0 }, { 2500.0, 0.6, 6.0 }, 40 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Ladder left = makeLadder (800.0, 0.3, 0.0);
        Ladder right = left;
        Ladder soloLeft = left;
        Ladder soloRight = left;
        ASSERT_TRUE (left.setParameters (c.left));
        ASSERT_TRUE (soloLeft.setParameters (c.left));
        for (int n = 0; n < 600; ++n)
        {
            if (n == c.rightTargetAt)
            {
                ASSERT_TRUE (right.setParameters (c.right));
                ASSERT_TRUE (soloRight.setParameters (c.right));
            }
            const double inL = signal (0, 0, n);
            const double inR = signal (0, 1, n);
            Ladder* const lefts[] = { &left };
            Ladder* const rights[] = { &right };
            double outL = 0.0, outR = 0.0;
            ASSERT_TRUE (Ladder::processStereoBatch (lefts, rights, &inL, &inR, &outL, &outR, 1));
            ASSERT_TRUE (sameBits (outL, soloLeft.processSample (inL))) << "n " << n;
            ASSERT_TRUE (sameBits (outR, soloRight.processSample (inR))) << "n " << n;
        }
        EXPECT_TRUE (left.runtimeExactlyMatches (soloLeft));
        EXPECT_TRUE (right.runtimeExactlyMatches (soloRight));
    }
}

namespace
{
/** Ladders whose glides have arrived, as a steady stretch takes them. */
Ladder settledLadder (double cutoff, double resonance, double driveDb)
{
    Ladder ladder = makeLadder (cutoff, resonance, driveDb);
    for (int n = 0; n < 4; ++n)
        ladder.processSample (0.0);
    ladder.reset();
    ladder.processSample (0.0); // the first step finds the glides at rest
    EXPECT_TRUE (ladder.glidesAtRest());
    return ladder;
}

/** Inputs of a stretch for pair `pair`: mirrored, parting part way, or
    different from the start, by the pair's index. */
void stretchInputs (int pair, int offset, int length, double* left, double* right)
{
    for (int t = 0; t < length; ++t)
    {
        left[t] = signal (pair, 0, offset + t);
        const bool mono = pair % 3 == 1 || (pair % 3 == 2 && t < length / 2);
        right[t] = mono ? left[t] : signal (pair, 1, offset + t);
    }
}
} // namespace

// Every pair count and a short, an odd and a full-length stretch; pairs that
// mirror throughout, pairs whose inputs part inside the stretch and pairs that
// differ from the start. Two stretches in a row, so the second starts from the
// first's stored state and copy records.
TEST (LadderStretch, EqualsOneBatchCallPerSample)
{
    constexpr int maxPairs = Ladder::maximumBatchPairs;
    constexpr int maxLength = Ladder::maximumStretchLength;
    for (int pairs = 1; pairs <= maxPairs; ++pairs)
    {
        for (const int length : { 1, 9, maxLength })
        {
            std::array<Ladder, maxPairs> lefts, rights, refLefts, refRights;
            std::array<Ladder*, maxPairs> l {}, r {}, rl {}, rr {};
            for (int i = 0; i < pairs; ++i)
            {
                const auto u = (std::size_t) i;
                lefts[u] = settledLadder (250.0 + 700.0 * i, 0.11 * i, -6.0 + 5.0 * i);
                rights[u] = lefts[u];
                refLefts[u] = lefts[u];
                refRights[u] = rights[u];
                l[u] = &lefts[u];
                r[u] = &rights[u];
                rl[u] = &refLefts[u];
                rr[u] = &refRights[u];
            }
            for (int round = 0; round < 2; ++round)
            {
                std::array<std::array<double, maxLength>, maxPairs> inL {}, inR {}, outL {}, outR {};
                std::array<const double*, maxPairs> inLp {}, inRp {};
                std::array<double*, maxPairs> outLp {}, outRp {};
                for (int i = 0; i < pairs; ++i)
                {
                    const auto u = (std::size_t) i;
                    stretchInputs (i, round * length, length, inL[u].data(), inR[u].data());
                    inLp[u] = inL[u].data();
                    inRp[u] = inR[u].data();
                    outLp[u] = outL[u].data();
                    outRp[u] = outR[u].data();
                }
                ASSERT_TRUE (Ladder::processStereoStretch (l.data(), r.data(), inLp.data(), inRp.data(), outLp.data(),
                                                           outRp.data(), pairs, length));
                for (int t = 0; t < length; ++t)
                {
                    std::array<double, maxPairs> sl {}, sr {}, el {}, er {};
                    for (std::size_t u = 0; u < (std::size_t) pairs; ++u)
                    {
                        sl[u] = inL[u][(std::size_t) t];
                        sr[u] = inR[u][(std::size_t) t];
                    }
                    ASSERT_TRUE (Ladder::processStereoBatch (rl.data(), rr.data(), sl.data(), sr.data(), el.data(),
                                                             er.data(), pairs));
                    for (std::size_t u = 0; u < (std::size_t) pairs; ++u)
                    {
                        ASSERT_TRUE (sameBits (outL[u][(std::size_t) t], el[u]))
                            << pairs << " pairs, length " << length << ", pair " << u << ", t " << t;
                        ASSERT_TRUE (sameBits (outR[u][(std::size_t) t], er[u]))
                            << pairs << " pairs, length " << length << ", pair " << u << ", t " << t;
                    }
                }
                for (std::size_t u = 0; u < (std::size_t) pairs; ++u)
                {
                    EXPECT_TRUE (lefts[u].runtimeExactlyMatches (refLefts[u]));
                    EXPECT_TRUE (rights[u].runtimeExactlyMatches (refRights[u]));
                }
            }
        }
    }
}

// A burst, then silence (+0 on the left, -0 on the right) until every lane
// has decayed through the flush of tiny values to exact zeros: the stretch's
// lanes, which take the flush of the fed-back output beside the feedback's
// multiply-add, give the bits of single ladders stepped sample by sample.
TEST (LadderStretch, DecayIntoFlushedSilenceMatchesSingleLadders)
{
    constexpr int pairs = Ladder::maximumBatchPairs;
    constexpr int length = Ladder::maximumStretchLength;
    constexpr int burst = 150;
    constexpr int stretches = 80;
    std::array<Ladder, pairs> lefts, rights, refLefts, refRights;
    std::array<Ladder*, pairs> l {}, r {};
    for (std::size_t u = 0; u < pairs; ++u)
    {
        lefts[u] = settledLadder (2000.0 + 1000.0 * (double) u, 0.1 * (double) u, -6.0 + 4.0 * (double) u);
        rights[u] = lefts[u];
        refLefts[u] = lefts[u];
        refRights[u] = rights[u];
        l[u] = &lefts[u];
        r[u] = &rights[u];
    }
    std::array<std::array<double, length>, pairs> inL {}, inR {}, outL {}, outR {};
    std::array<const double*, pairs> inLp {}, inRp {};
    std::array<double*, pairs> outLp {}, outRp {};
    for (std::size_t u = 0; u < pairs; ++u)
    {
        inLp[u] = inL[u].data();
        inRp[u] = inR[u].data();
        outLp[u] = outL[u].data();
        outRp[u] = outR[u].data();
    }
    for (int s = 0; s < stretches; ++s)
    {
        for (std::size_t u = 0; u < pairs; ++u)
            for (int t = 0; t < length; ++t)
            {
                const int n = s * length + t;
                inL[u][(std::size_t) t] = n < burst ? signal ((int) u, 0, n) : 0.0;
                inR[u][(std::size_t) t] = n < burst ? signal ((int) u, 1, n) : -0.0;
            }
        ASSERT_TRUE (Ladder::processStereoStretch (l.data(), r.data(), inLp.data(), inRp.data(), outLp.data(),
                                                   outRp.data(), pairs, length));
        for (std::size_t u = 0; u < pairs; ++u)
            for (std::size_t t = 0; t < (std::size_t) length; ++t)
            {
                ASSERT_TRUE (sameBits (outL[u][t], refLefts[u].processSample (inL[u][t])))
                    << "pair " << u << " sample " << s * length + (int) t;
                ASSERT_TRUE (sameBits (outR[u][t], refRights[u].processSample (inR[u][t])))
                    << "pair " << u << " sample " << s * length + (int) t;
            }
    }
    for (std::size_t u = 0; u < pairs; ++u)
    {
        EXPECT_TRUE (sameBits (outL[u][length - 1], 0.0)) << "pair " << u << " has decayed to exact zero";
        EXPECT_TRUE (lefts[u].runtimeExactlyMatches (refLefts[u]));
        EXPECT_TRUE (rights[u].runtimeExactlyMatches (refRights[u]));
    }
}

// A pair whose inputs are the same but for one sample must not mirror: its
// right side gives what a ladder of its own gives. The one differing sample
// sits first, in the middle or last, for lengths that fill whole vectors or
// leave a few samples over; inputs alike but for the sign of their zeros give
// the same output on both sides.
TEST (LadderStretch, PairsDifferingInOneSampleAnywhereRunApart)
{
    struct Case
    {
        int length;
        int differingAt; // -1: none, the right side gets -0 where the left has +0
    };
    const Case cases[] { { 1, 0 },  { 5, 4 },  { 7, 3 },   { 9, 8 },  { 9, 0 },  { 33, 32 },
                         { 63, 62 }, { 64, 63 }, { 64, 31 }, { 64, 0 }, { 64, -1 }, { 9, -1 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "length " << c.length << ", differing at " << c.differingAt);
        std::array<Ladder, 1> lefts { settledLadder (900.0, 0.4, 3.0) };
        std::array<Ladder, 1> rights = lefts;
        Ladder soloLeft = lefts[0];
        Ladder soloRight = rights[0];
        std::array<double, Ladder::maximumStretchLength> inL {}, inR {}, outL {}, outR {};
        for (int t = 0; t < c.length; ++t)
        {
            const auto u = (std::size_t) t;
            inL[u] = t % 5 == 2 ? 0.0 : signal (0, 0, t);
            inR[u] = inL[u] == 0.0 && c.differingAt < 0 ? -0.0 : inL[u];
        }
        if (c.differingAt >= 0)
            inR[(std::size_t) c.differingAt] += 0.25;
        Ladder* l[] = { &lefts[0] };
        Ladder* r[] = { &rights[0] };
        const double* il[] = { inL.data() };
        const double* ir[] = { inR.data() };
        double* ol[] = { outL.data() };
        double* orr[] = { outR.data() };
        ASSERT_TRUE (Ladder::processStereoStretch (l, r, il, ir, ol, orr, 1, c.length));
        for (std::size_t t = 0; t < (std::size_t) c.length; ++t)
        {
            ASSERT_TRUE (sameBits (outL[t], soloLeft.processSample (inL[t]))) << "t " << t;
            ASSERT_TRUE (sameBits (outR[t], soloRight.processSample (inR[t]))) << "t " << t;
        }
        // The one sample's difference reaches the last output (the fixture shows the fault it is meant to).
        const auto last = (std::size_t) c.length - 1;
        EXPECT_EQ (sameBits (outR[last], outL[last]), c.differingAt < 0);
    }
}

// A refused stretch leaves every ladder as it was and writes no output, so
// the caller can step the same samples one at a time instead.
TEST (LadderStretch, RefusesWhatItCannotTakeWholeWithoutTouchingAnything)
{
    constexpr int length = 16;
    struct Case
    {
        const char* name;
        std::function<void (Ladder& left, Ladder& right, double* inLeft, double* inRight, int& count, int& len)> spoil;
    };
    const Case cases[] {
        { "a new target still to glide to", [] (Ladder& a, Ladder&, double*, double*, int&, int&)
          { ASSERT_TRUE (a.setParameters ({ 3000.0, 0.4, 0.0 })); } },
        { "an input beyond the bound on the last sample", [] (Ladder&, Ladder&, double*, double* r, int&, int&)
          { r[length - 1] = 16.5; } },
        { "the same input beyond the bound on both sides of a mirrored pair",
          [] (Ladder&, Ladder&, double* l, double* r, int&, int&) { l[5] = r[5] = -17.0; } },
        { "the same NaN on both sides of a mirrored pair",
          [] (Ladder&, Ladder&, double* l, double* r, int&, int&) { l[2] = r[2] = std::nan (""); } },
        { "a NaN input", [] (Ladder&, Ladder&, double* l, double*, int&, int&) { l[3] = std::nan (""); } },
        { "an infinite input", [] (Ladder&, Ladder&, double* l, double*, int&, int&)
          { l[0] = -std::numeric_limits<double>::infinity(); } },
        { "an unprepared ladder", [] (Ladder&, Ladder& b, double*, double*, int&, int&) { b = Ladder {}; } },
        { "no pairs", [] (Ladder&, Ladder&, double*, double*, int& count, int&) { count = 0; } },
        { "too many pairs", [] (Ladder&, Ladder&, double*, double*, int& count, int&)
          { count = Ladder::maximumBatchPairs + 1; } },
        { "an empty stretch", [] (Ladder&, Ladder&, double*, double*, int&, int& len) { len = 0; } },
        { "too long a stretch", [] (Ladder&, Ladder&, double*, double*, int&, int& len)
          { len = Ladder::maximumStretchLength + 1; } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::array<Ladder, 2> lefts { settledLadder (800.0, 0.5, 0.0), settledLadder (1500.0, 0.2, 6.0) };
        std::array<Ladder, 2> rights = lefts;
        std::array<std::array<double, Ladder::maximumStretchLength + 1>, 2> inL {}, inR {}, outL {}, outR {};
        for (int i = 0; i < 2; ++i)
            stretchInputs (i, 0, length, inL[(std::size_t) i].data(), inR[(std::size_t) i].data());
        int count = 2;
        int len = length;
        c.spoil (lefts[0], rights[1], inL[1].data(), inR[1].data(), count, len);
        const auto leftsBefore = lefts;
        const auto rightsBefore = rights;
        for (auto& out : outL)
            out.fill (7.0);
        Ladder* l[Ladder::maximumBatchPairs + 1] = { &lefts[0], &lefts[1] };
        Ladder* r[Ladder::maximumBatchPairs + 1] = { &rights[0], &rights[1] };
        const double* il[Ladder::maximumBatchPairs + 1] = { inL[0].data(), inL[1].data() };
        const double* ir[Ladder::maximumBatchPairs + 1] = { inR[0].data(), inR[1].data() };
        double* ol[Ladder::maximumBatchPairs + 1] = { outL[0].data(), outL[1].data() };
        double* orr[Ladder::maximumBatchPairs + 1] = { outR[0].data(), outR[1].data() };
        for (int i = 2; i < Ladder::maximumBatchPairs + 1; ++i)
        {
            l[i] = &lefts[0];
            r[i] = &rights[0];
            il[i] = inL[0].data();
            ir[i] = inR[0].data();
            ol[i] = outL[0].data();
            orr[i] = outR[0].data();
        }
        EXPECT_FALSE (Ladder::processStereoStretch (l, r, il, ir, ol, orr, count, len));
        for (std::size_t i = 0; i < 2; ++i)
        {
            // The copies made before the call stand for "unchanged".
            EXPECT_TRUE (lefts[i].runtimeExactlyMatches (leftsBefore[i]));
            EXPECT_TRUE (rights[i].runtimeExactlyMatches (rightsBefore[i]));
            EXPECT_EQ (outL[i][0], 7.0);
        }
    }
    // And the same call unspoiled goes through.
    std::array<Ladder, 1> a { settledLadder (800.0, 0.5, 0.0) };
    std::array<Ladder, 1> b = a;
    std::array<double, length> x {}, y {}, o1 {}, o2 {};
    stretchInputs (0, 0, length, x.data(), y.data());
    Ladder* l[] = { &a[0] };
    Ladder* r[] = { &b[0] };
    const double* il[] = { x.data() };
    const double* ir[] = { y.data() };
    double* ol[] = { o1.data() };
    double* orr[] = { o2.data() };
    EXPECT_TRUE (Ladder::processStereoStretch (l, r, il, ir, ol, orr, 1, length));
    EXPECT_FALSE (Ladder::processStereoStretch (nullptr, r, il, ir, ol, orr, 1, length));
}
