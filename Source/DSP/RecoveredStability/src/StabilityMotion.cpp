#include "StabilityMotion.h"
#include "DSP/Common/VectorClones.h"

#include "DSP/Common/SplitMix64.h"

#include <algorithm>
#include <cmath>

namespace oskel::dsp::stability
{
namespace
{
constexpr double twoPi = 6.283185307179586;
}

bool StabilityMotion::prepare (double rate) noexcept
{
    if (! std::isfinite (rate) || rate < 1000.0 || rate > 768000.0)
        return false;
    sampleRate = rate;
    phases = startPhases;
    offsets = preparedOffsets;
    gateStep = 1.0 / std::max (0.01 * rate, 1.0);
    extremeGate = backGateLeft = backGateRight = 0.0;
    negativeLeft = negativeRight = false;
    cachedRate = -1.0f;
    cachedSpread = -1.0;
    rotorsStale = true;
    return true;
}

void StabilityMotion::reset (std::uint64_t seed) noexcept
{
    phases = startPhases;
    for (std::size_t i = 0; i < numSines; ++i)
        offsets[i] = phaseOffsetFor (seed, i);
    extremeGate = backGateLeft = backGateRight = 0.0;
    negativeLeft = negativeRight = false;
    cachedSpread = -1.0;
    rotorsStale = true;
}

void StabilityMotion::updateRateCache (float rate) noexcept
{
    if (rate == cachedRate)
        return;
    cachedRate = rate;
    speed = rateScaleForControl (rate, rateLaw);
    depthScale = depthScaleForRate (rate);
    for (std::size_t i = 0; i < numSines; ++i)
    {
        increments[i] = twoPi * frequencies[i] * speed / sampleRate;
        stepCos[i] = std::cos (increments[i]);
        stepSin[i] = std::sin (increments[i]);
    }
}

void StabilityMotion::updateSpreadCache (double spread) noexcept
{
    if (spread == cachedSpread)
        return;
    cachedSpread = spread;
    for (std::size_t i = 0; i < numSines; ++i)
    {
        offsetCos[i] = std::cos (spread * offsets[i]);
        offsetSin[i] = std::sin (spread * offsets[i]);
    }
}

void StabilityMotion::resynchroniseRotors() noexcept
{
    for (std::size_t i = 0; i < numSines; ++i)
    {
        rotorCos[i] = std::cos (phases[i]);
        rotorSin[i] = std::sin (phases[i]);
    }
    resyncCountdown = resyncInterval;
    rotorsStale = false;
}

double StabilityMotion::phaseOffsetFor (std::uint64_t seed, std::size_t index) noexcept
{
    const std::uint64_t z = vornith::dsp::SplitMix64::step (seed + (std::uint64_t) index);
    const double u = (double) (z >> 11) * 0x1.0p-53;
    return (2.0 * u - 1.0) * 0.75 * twoPi;
}

double StabilityMotion::rateScaleForControl (float rate) noexcept
{
    return rateScaleForControl (rate, RateLaw::exponential);
}

double StabilityMotion::rateScaleForControl (float rate, RateLaw law) noexcept
{
    if (law == RateLaw::percent)
    {
        const double b = std::clamp ((double) rate / 100.0, 0.0, 1.0);
        return b <= 0.8 ? 0.2 + 0.8 * std::pow (b / 0.8, 1.35) : 1.0 + (b - 0.8);
    }
    const double t = ((double) rate - 15.0) / 85.0;
    return t < 0.0 ? 0.05 : 0.05 * std::exp2 (3.0 * std::min (t, 1.0));
}

double StabilityMotion::depthScaleForRate (float rate) noexcept
{
    const double t = ((double) rate - 15.0) / 85.0;
    return t < 0.0 ? 2.75 : 1.0 + 1.75 * std::pow (1.0 - std::min (t, 1.0), 1.6);
}

void StabilityMotion::moveGate (double& gate, bool towardsOne) const noexcept
{
    gate = std::clamp (gate + (towardsOne ? gateStep : -gateStep), 0.0, 1.0);
}

bool StabilityMotion::isSteadyAt (float drift, float rate) const noexcept
{
    const bool extreme = drift >= 99.0f && rate <= 16.0f;
    return ! extreme && extremeGate == 0.0 && backGateLeft == 0.0 && backGateRight == 0.0 && ! negativeLeft
           && ! negativeRight;
}

StabilityMotion::SteadyDepths StabilityMotion::beginSteady (float drift, float rate, float spread) noexcept
{
    const double e = std::clamp ((double) drift / 100.0, 0.0, 1.0);
    const double p = std::clamp ((double) spread / 100.0, 0.0, 1.0);
    updateRateCache (rate);
    SteadyDepths depths;
    depths.moving = e > 0.0;
    if (depths.moving)
    {
        updateSpreadCache (p);
        depths.wowDepth = 0.033 * depthScale * e / 3.0;
        depths.flutterDepth = 0.011 * depthScale * e / 3.0;
    }
    return depths;
}

MotionFrame StabilityMotion::next (float drift, float rate, float spread) noexcept
{
    const double e = std::clamp ((double) drift / 100.0, 0.0, 1.0);
    const double p = std::clamp ((double) spread / 100.0, 0.0, 1.0);
    updateRateCache (rate);

    const bool extreme = drift >= 99.0f && rate <= 16.0f;
    moveGate (extremeGate, extreme);

    MotionFrame frame;
    if (e > 0.0)
    {
        // With no depth every sine is multiplied by 0, so they are only needed here.
        if (rotorsStale || resyncCountdown == 0)
            resynchroniseRotors();
        updateSpreadCache (p);
        const double wowDepth = 0.033 * depthScale * e / 3.0;
        const double flutterDepth = 0.011 * depthScale * e / 3.0;
        double right[numSines];
        for (std::size_t i = 0; i < numSines; ++i)
            right[i] = rotorSin[i] * offsetCos[i] + rotorCos[i] * offsetSin[i];
        frame.wowLeft = wowDepth * (rotorSin[0] + rotorSin[1] + rotorSin[2]);
        frame.flutterLeft = flutterDepth * (rotorSin[3] + rotorSin[4] + rotorSin[5]);
        frame.wowRight = wowDepth * (right[0] + right[1] + right[2]);
        frame.flutterRight = flutterDepth * (right[3] + right[4] + right[5]);
    }
    frame.delayLeft = sampleRate * (0.001 + 0.03 * (frame.wowLeft + frame.flutterLeft));
    frame.delayRight = sampleRate * (0.001 + 0.03 * (frame.wowRight + frame.flutterRight));

    const bool nowNegativeLeft = extreme && frame.delayLeft < 0.0;
    const bool nowNegativeRight = extreme && frame.delayRight < 0.0;
    frame.crossedLeft = nowNegativeLeft != negativeLeft;
    frame.crossedRight = nowNegativeRight != negativeRight;
    negativeLeft = nowNegativeLeft;
    negativeRight = nowNegativeRight;
    moveGate (backGateLeft, negativeLeft);
    moveGate (backGateRight, negativeRight);

    frame.forwardLeft = std::max (frame.delayLeft, 0.0);
    frame.forwardRight = std::max (frame.delayRight, 0.0);
    frame.backwardLeft = std::min (frame.delayLeft, -1.0e-9);
    frame.backwardRight = std::min (frame.delayRight, -1.0e-9);
    frame.backMixLeft = backGateLeft * extremeGate;
    frame.backMixRight = backGateRight * extremeGate;
    frame.backActiveLeft = frame.backMixLeft > 0.0;
    frame.backActiveRight = frame.backMixRight > 0.0;

    advancePhases (e > 0.0);
    return frame;
}

double StabilityMotion::steadyDelayBound (const SteadyDepths& depths) const noexcept
{
    // Each group of three sines sums to at most 3 (the rotors keep unit length to far
    // better than the margin here).
    const double swing = depths.moving ? 3.001 * (std::fabs (depths.wowDepth) + std::fabs (depths.flutterDepth)) : 0.0;
    return sampleRate * (0.001 + 0.03 * swing);
}

namespace
{
/** The six phases stepped as `advancePhasesOnly` steps them, held in registers (four
    lanes and two) so a loop can step them alongside other work. */
struct PhaseSteps
{
    using Double2 = motionPairs::Double2;
    using Double4 = double __attribute__ ((vector_size (32)));

    PhaseSteps (const std::array<double, StabilityMotion::numSines>& phases,
                const std::array<double, StabilityMotion::numSines>& increments) noexcept
    {
        std::memcpy (&first, &phases[0], sizeof (first));
        last = motionPairs::load (&phases[4]);
        std::memcpy (&firstIncrement, &increments[0], sizeof (firstIncrement));
        lastIncrement = motionPairs::load (&increments[4]);
    }

    void advance() noexcept
    {
        constexpr double twoPi = 6.283185307179586;
        // "next - (wrapped ? 2 pi : 0)", as `advancePhases` steps them: subtracting 0
        // leaves any value as it is, so both outcomes are formed side by side and the
        // test only picks one (a shorter chain from one step to the next).
        const Double4 next4 = first + firstIncrement;
        const Double4 wrapped4 = next4 - twoPi;
        first = next4 > twoPi ? wrapped4 : next4;

        const Double2 next2 = last + lastIncrement;
        const Double2 wrapped2 = next2 - twoPi;
        last = next2 > twoPi ? wrapped2 : next2;
    }

    void storeTo (std::array<double, StabilityMotion::numSines>& phases) const noexcept
    {
        std::memcpy (&phases[0], &first, sizeof (first));
        motionPairs::store (&phases[4], last);
    }

    Double4 first, firstIncrement;
    Double2 last, lastIncrement;
};
} // namespace

// The six phases as four lanes and two (one instruction per step for the four in the
// AVX2 build), each stepped as `advancePhases` steps it.
QUARMELO_VECTOR_CLONES
void StabilityMotion::advancePhasesOnly (std::size_t n) noexcept
{
    PhaseSteps steps (phases, increments);
    for (std::size_t i = 0; i < n; ++i)
        steps.advance();
    steps.storeTo (phases);
}

// The rotors between two re-derivations: the same products, sums and phase steps as
// `nextSteady`, with the state held in registers for the whole run. The sines are
// paired wow with flutter (0 with 3, 1 with 4, 2 with 5); the first two pairs share four
// lanes (one instruction per step in the AVX2 build), the third has two, and the two
// groups of three are summed side by side in their usual order.
QUARMELO_VECTOR_CLONES
void StabilityMotion::steadyRun (const SteadyDepths& depths, double* delayLeft, double* delayRight,
                                 std::size_t n) noexcept
{
    using namespace motionPairs;
    using Double4 = double __attribute__ ((vector_size (32)));
    // (Four-lane values never cross a call: the baseline and AVX2 builds differ there.)
    const auto pairs = [] (const std::array<double, numSines>& v) noexcept { return std::array { v[0], v[3], v[1], v[4] }; };
    const auto thirdOf = [] (const std::array<double, numSines>& values) noexcept
    { return Double2 { values[2], values[5] }; };
    const auto cos01 = pairs (rotorCos), sin01 = pairs (rotorSin), stepCos01 = pairs (stepCos), stepSin01 = pairs (stepSin);
    const auto offsetCos01 = pairs (offsetCos), offsetSin01 = pairs (offsetSin);
    Double4 c01 { cos01[0], cos01[1], cos01[2], cos01[3] }, s01 { sin01[0], sin01[1], sin01[2], sin01[3] };
    Double2 c2 = thirdOf (rotorCos), s2 = thirdOf (rotorSin);
    const Double4 stepC01 { stepCos01[0], stepCos01[1], stepCos01[2], stepCos01[3] };
    const Double4 stepS01 { stepSin01[0], stepSin01[1], stepSin01[2], stepSin01[3] };
    const Double4 offC01 { offsetCos01[0], offsetCos01[1], offsetCos01[2], offsetCos01[3] };
    const Double4 offS01 { offsetSin01[0], offsetSin01[1], offsetSin01[2], offsetSin01[3] };
    const Double2 stepC2 = thirdOf (stepCos), stepS2 = thirdOf (stepSin);
    const Double2 offC2 = thirdOf (offsetCos), offS2 = thirdOf (offsetSin);
    const Double2 depth { depths.wowDepth, depths.flutterDepth };
    const Double2 rate { sampleRate, sampleRate }, rest { 0.001, 0.001 }, swing { 0.03, 0.03 };
    // The phases run on in the same loop, so both share its steps.
    PhaseSteps phaseSteps (phases, increments);
    for (std::size_t i = 0; i < n; ++i)
    {
        phaseSteps.advance();
        const Double4 r01 = s01 * offC01 + c01 * offS01;
        const Double2 r2 = s2 * offC2 + c2 * offS2;
        // {wow, flutter} of each channel, then {left, right} of wow + flutter.
        const Double2 left = depth * (__builtin_shufflevector (s01, s01, 0, 1) + __builtin_shufflevector (s01, s01, 2, 3) + s2);
        const Double2 right = depth * (__builtin_shufflevector (r01, r01, 0, 1) + __builtin_shufflevector (r01, r01, 2, 3) + r2);
        const Double2 wows = __builtin_shufflevector (left, right, 0, 2);
        const Double2 flutters = __builtin_shufflevector (left, right, 1, 3);
        const Double2 delays = rate * (rest + swing * (wows + flutters));
        delayLeft[i] = delays[0];
        delayRight[i] = delays[1];
        const Double4 n01 = c01 * stepC01 - s01 * stepS01;
        const Double2 n2 = c2 * stepC2 - s2 * stepS2;
        s01 = s01 * stepC01 + c01 * stepS01;
        s2 = s2 * stepC2 + c2 * stepS2;
        c01 = n01;
        c2 = n2;
    }
    const auto storeAll = [] (std::array<double, numSines>& values, const Double4& pairs, Double2 third) noexcept
    {
        values[0] = pairs[0];
        values[3] = pairs[1];
        values[1] = pairs[2];
        values[4] = pairs[3];
        values[2] = third[0];
        values[5] = third[1];
    };
    storeAll (rotorCos, c01, c2);
    storeAll (rotorSin, s01, s2);
    phaseSteps.storeTo (phases);
    resyncCountdown -= (std::uint32_t) n;
}

void StabilityMotion::steadyDelays (const SteadyDepths& depths, double* delayLeft, double* delayRight,
                                    std::size_t n) noexcept
{
    if (! depths.moving)
    {
        // No depth: both delays rest at 1 ms while the phases still run on.
        const double rest = sampleRate * (0.001 + 0.03 * (0.0 + 0.0));
        std::fill (delayLeft, delayLeft + n, rest);
        std::fill (delayRight, delayRight + n, rest);
        advancePhasesOnly (n);
        rotorsStale = true;
        return;
    }
    for (std::size_t done = 0; done < n;)
    {
        if (rotorsStale || resyncCountdown == 0)
            resynchroniseRotors();
        const std::size_t run = std::min<std::size_t> (n - done, resyncCountdown);
        steadyRun (depths, delayLeft + done, delayRight + done, run);
        done += run;
    }
}
} // namespace oskel::dsp::stability
