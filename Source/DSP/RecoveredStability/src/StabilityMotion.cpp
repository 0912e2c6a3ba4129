#include "StabilityMotion.h"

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
} // namespace oskel::dsp::stability
