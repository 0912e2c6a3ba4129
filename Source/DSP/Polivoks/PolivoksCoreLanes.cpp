#include "DSP/Polivoks/PolivoksCoreLanes.h"

#include "DSP/Common/LaneVectors.h"
#include "DSP/Common/VectorClones.h"

#include <algorithm>
#include <cmath>
#include <limits>

// The integrator step of the circuit, run stage by stage across all lanes of a
// batch: every loop below has independent iterations, so the lanes overlap in
// the processor instead of waiting on each other's long tanh chains. Per lane the
// arithmetic is exactly that of a filter rendered alone.
namespace vornith::dsp::polivoks
{

void Filter::loadCore (CoreLanes& lanes, std::size_t i) const noexcept
{
    lanes.positiveLevel[i] = calibration.positiveLevel;
    lanes.negativeLevel[i] = calibration.negativeLevel;
    lanes.stagePositive[i] = stagePositiveLimit;
    lanes.stageNegative[i] = stageNegativeLimit;
    lanes.positiveRail[i] = positiveRail;
    lanes.negativeRail[i] = negativeRail;
    lanes.omega1[i] = omega1;
    lanes.omega2[i] = omega2;
    lanes.slew1Up[i] = slew1Up;
    lanes.slew1Down[i] = slew1Down;
    lanes.slew2Up[i] = slew2Up;
    lanes.slew2Down[i] = slew2Down;
    lanes.residualAmount1[i] = residualAmount1;
    lanes.residualAmount2[i] = residualAmount2;
    lanes.dampingBase[i] = dampingBase;
    lanes.dampingLevel[i] = dampingLevel;
    lanes.leak[i] = calibration.integratorLeak;
    lanes.period[i] = internalPeriod;
    lanes.crossoverThreshold[i] = calibration.crossoverThreshold;
    lanes.crossoverCoefficient[i] = crossoverCoefficient;
    lanes.nonlinear[i] = residualAmount1 != 0.0 || residualAmount2 != 0.0 ? 1.0 : 0.0;
    lanes.integrator1[i] = integrator1;
    lanes.integrator2[i] = integrator2;
    lanes.residual1[i] = residual1;
    lanes.residual2[i] = residual2;
    lanes.bandPassCache[i] = bandPassCache;
    lanes.lowPassCache[i] = lowPassCache;
}

void Filter::storeCore (const CoreLanes& lanes, std::size_t i) noexcept
{
    integrator1 = lanes.integrator1[i];
    integrator2 = lanes.integrator2[i];
    residual1 = lanes.residual1[i];
    residual2 = lanes.residual2[i];
    bandPassCache = lanes.bandPassCache[i];
    lowPassCache = lanes.lowPassCache[i];
}

namespace
{
using namespace lanes;

/** One integrator's move: slew-limited rate, then the supply rails. */
[[gnu::always_inline]] inline Doubles4 advanceIntegrator (Doubles4 integrator, Doubles4 rate, Doubles4 period,
                                                          Doubles4 positiveRail, Doubles4 negativeRail) noexcept
{
    const Doubles4 move = rate * period;
    const Mask4 againstRail = ((integrator >= positiveRail) & (move > 0.0)) | ((integrator <= -negativeRail) & (move < 0.0));
    const Doubles4 moved = integrator + (againstRail ? splat (0.0) : move);
    const Doubles4 low = -negativeRail;
    const Doubles4 held = moved < low ? low : (positiveRail < moved ? positiveRail : moved);
    const Doubles4 threshold = splat (halfband::flushThreshold);
    return (held < threshold) & (held > -threshold) ? splat (0.0) : held;
}

[[gnu::always_inline]] inline Doubles4 flush (Doubles4 x) noexcept
{
    const Doubles4 threshold = splat (halfband::flushThreshold);
    return (x < threshold) & (x > -threshold) ? splat (0.0) : x;
}

/** Filter::tanhApprox's odd polynomial, for |x| <= 0.125. */
[[gnu::always_inline]] inline Doubles4 tanhPolynomial (Doubles4 x) noexcept
{
    const Doubles4 x2 = x * x;
    return x * (1.0 + x2 * (-0.3333333333332179 + x2 * (0.13333333324711774
        + x2 * (-0.05396823040347857 + x2 * (0.02186657473197361 + x2 * -0.008696834841470337)))));
}

/** Filter::asymmetricSoftClip on four lanes through the polynomial, exactly as
    lane by lane wherever the argument lies within the polynomial's range (the
    common case: op-amp levels sit well above the signal). Lanes past it are
    marked in `wide`: they need the library tanh. */
[[gnu::always_inline]] inline Doubles4 softClip (Doubles4 x, Doubles4 positiveLevel, Doubles4 negativeLevel,
                                                 Mask4& wide) noexcept
{
    const Doubles4 level = x >= 0.0 ? positiveLevel : negativeLevel;
    const Mask4 valid = (level > 0.0) & (level <= std::numeric_limits<double>::max());
    const Doubles4 t = x / level;
    wide |= valid & ((t > 0.125) | (t < -0.125));
    return valid ? level * tanhPolynomial (t) : splat (0.0);
}

/** Filter::asymmetricSoftClip on four lanes, the library tanh where needed. */
[[gnu::always_inline]] inline Doubles4 softClip (Doubles4 x, Doubles4 positiveLevel, Doubles4 negativeLevel) noexcept
{
    Mask4 wide {};
    Doubles4 out = softClip (x, positiveLevel, negativeLevel, wide);
    if (any (wide))
        for (int k = 0; k < 4; ++k)
            if (wide[k] != 0)
            {
                const double level = x[k] >= 0.0 ? positiveLevel[k] : negativeLevel[k];
                out[k] = level * std::tanh (x[k] / level);
            }
    return out;
}

/** One integrator's move of one lane, as advanceIntegrator. */
inline double advanceIntegratorAlone (double integrator, double rate, double period, double positiveRail,
                                      double negativeRail) noexcept
{
    double step = rate * period;
    if ((integrator >= positiveRail && step > 0.0) || (integrator <= -negativeRail && step < 0.0))
        step = 0.0;
    return Filter::flushSubnormal (std::clamp (integrator + step, -negativeRail, positiveRail));
}

/** Filter::crossoverStep on four lanes; the residual moves only where `moves`. */
[[gnu::always_inline]] inline Doubles4 crossover (Doubles4 x, Doubles4 amount, Doubles4& state, Doubles4 threshold,
                                                  Doubles4 coefficient, Mask4 moves) noexcept
{
    const Doubles4 sign = x < -threshold ? splat (-1.0) : (x > threshold ? splat (1.0) : splat (0.0));
    const Doubles4 stepped = state + (sign - state) * coefficient;
    const Doubles4 moved = flush (stepped < -1.0 ? splat (-1.0) : (1.0 < stepped ? splat (1.0) : stepped));
    state = moves ? moved : state;
    return x + amount * moved;
}

[[gnu::always_inline]] inline Doubles4 magnitude (Doubles4 x) noexcept
{
    return doublesOf (bitsOf (x) & 0x7FFFFFFFFFFFFFFFull);
}
} // namespace

// Lanes never meet, so each vector of four runs the whole step in registers;
// a lane's arithmetic is exactly that of a filter rendered alone. Lanes past
// the batch's count hold zeros (silent, no rails) and are dropped.
QUARMELO_VECTOR_CLONES
void Filter::runCoreStep (CoreLanes& c, const double* u, double* lowPass, double* bandPass) noexcept
{
    // One lane on its own, with the library tanh wherever an argument leaves
    // the polynomial's range; the vectors below hand such lanes over to it.
    const auto stepAlone = [&c, u, lowPass, bandPass] (std::size_t i) noexcept
    {
        const double pos = c.positiveLevel[i], neg = c.negativeLevel[i];
        const double stagePos = c.stagePositive[i], stageNeg = c.stageNegative[i];
        double e = c.bandPassCache[i];
        double d = c.lowPassCache[i];
        if (c.nonlinear[i] != 0.0)
        {
            e = asymmetricSoftClip (crossoverStep (c.integrator1[i], c.residualAmount1[i], c.residual1[i],
                                                   c.crossoverThreshold[i], c.crossoverCoefficient[i]), pos, neg);
            d = asymmetricSoftClip (crossoverStep (c.integrator2[i], c.residualAmount2[i], c.residual2[i],
                                                   c.crossoverThreshold[i], c.crossoverCoefficient[i]), pos, neg);
        }
        const double damping = c.dampingBase[i] + c.dampingLevel[i] * std::min (std::abs (u[i]), 1.0);
        const double highPass = asymmetricSoftClip (u[i] - d - damping * e, stagePos, stageNeg);
        const double rate1 = smoothAsymmetricRateLimit ((highPass - c.integrator1[i] / c.leak[i]) * c.omega1[i],
                                                        c.slew1Up[i], c.slew1Down[i]);
        c.integrator1[i] = advanceIntegratorAlone (c.integrator1[i], rate1, c.period[i], c.positiveRail[i], c.negativeRail[i]);
        const double band = asymmetricSoftClip (c.integrator1[i] + c.residualAmount1[i] * c.residual1[i], pos, neg);
        c.bandPassCache[i] = bandPass[i] = flushSubnormal (band);
        const double fed = asymmetricSoftClip (band, stagePos, stageNeg);
        const double rate2 = smoothAsymmetricRateLimit ((fed - c.integrator2[i] / c.leak[i]) * c.omega2[i],
                                                        c.slew2Up[i], c.slew2Down[i]);
        c.integrator2[i] = advanceIntegratorAlone (c.integrator2[i], rate2, c.period[i], c.positiveRail[i], c.negativeRail[i]);
        const double low = asymmetricSoftClip (c.integrator2[i] + c.residualAmount2[i] * c.residual2[i], pos, neg);
        c.lowPassCache[i] = lowPass[i] = flushSubnormal (low);
    };

    for (std::size_t i = 0; i < c.count; i += 4)
    {
        const Doubles4 positive = load (c.positiveLevel + i), negative = load (c.negativeLevel + i);
        const Doubles4 stagePositive = load (c.stagePositive + i), stageNegative = load (c.stageNegative + i);
        const Doubles4 positiveRail = load (c.positiveRail + i), negativeRail = load (c.negativeRail + i);
        const Doubles4 period = load (c.period + i), leak = load (c.leak + i);
        const Doubles4 amount1 = load (c.residualAmount1 + i), amount2 = load (c.residualAmount2 + i);
        const Doubles4 threshold = load (c.crossoverThreshold + i), coefficient = load (c.crossoverCoefficient + i);
        const Mask4 nonlinear = load (c.nonlinear + i) != 0.0;
        Doubles4 integrator1 = load (c.integrator1 + i), integrator2 = load (c.integrator2 + i);
        Doubles4 residual1 = load (c.residual1 + i), residual2 = load (c.residual2 + i);
        const Doubles4 input = load (u + i);
        Mask4 wide {};

        // Op-amp outputs at the start of the step; a lane without crossover
        // residual reuses those it cached at the end of the last step (and
        // four such lanes skip the residual's step altogether).
        Doubles4 e = load (c.bandPassCache + i);
        Doubles4 d = load (c.lowPassCache + i);
        if (any (nonlinear))
        {
            const Doubles4 e1 = softClip (crossover (integrator1, amount1, residual1, threshold, coefficient, nonlinear), positive, negative, wide);
            const Doubles4 d1 = softClip (crossover (integrator2, amount2, residual2, threshold, coefficient, nonlinear), positive, negative, wide);
            // A linear lane's clips above are never used, so they call for no tanh.
            wide &= nonlinear;
            e = nonlinear ? e1 : e;
            d = nonlinear ? d1 : d;
        }

        // High-pass node into integrator 1.
        const Doubles4 level = magnitude (input);
        const Doubles4 damping = load (c.dampingBase + i) + load (c.dampingLevel + i) * (1.0 < level ? splat (1.0) : level);
        const Doubles4 highPass = softClip (input - d - damping * e, stagePositive, stageNegative, wide);
        const Doubles4 rate1 = softClip ((highPass - integrator1 / leak) * load (c.omega1 + i), load (c.slew1Up + i), load (c.slew1Down + i), wide);
        integrator1 = advanceIntegrator (integrator1, rate1, period, positiveRail, negativeRail);

        // Band-pass output, fed on to integrator 2.
        const Doubles4 band = softClip (integrator1 + amount1 * residual1, positive, negative, wide);
        const Doubles4 bandFlushed = flush (band);
        const Doubles4 fed = softClip (band, stagePositive, stageNegative, wide);
        const Doubles4 rate2 = softClip ((fed - integrator2 / leak) * load (c.omega2 + i), load (c.slew2Up + i), load (c.slew2Down + i), wide);
        integrator2 = advanceIntegrator (integrator2, rate2, period, positiveRail, negativeRail);

        // Low-pass output.
        const Doubles4 lowFlushed = flush (softClip (integrator2 + amount2 * residual2, positive, negative, wide));

        // A lane that met a larger argument keeps the state it started with
        // and then runs on its own; the others' results are already exact.
        const auto keep = [wide] (double* lanes, Doubles4 moved) noexcept
        {
            store (lanes, wide ? load (lanes) : moved);
        };
        keep (c.integrator1 + i, integrator1);
        keep (c.integrator2 + i, integrator2);
        keep (c.residual1 + i, residual1);
        keep (c.residual2 + i, residual2);
        keep (c.bandPassCache + i, bandFlushed);
        keep (c.lowPassCache + i, lowFlushed);
        store (bandPass + i, bandFlushed);
        store (lowPass + i, lowFlushed);
        if (any (wide))
            for (std::size_t k = i; k < i + 4 && k < c.count; ++k)
                if (wide[k - i] != 0)
                    stepAlone (k);
    }
}

// The driven input's soft limit, four lanes at a time; lanes with input noise
// draw from their own generators in order, so a batch with any of them runs
// lane by lane.
QUARMELO_VECTOR_CLONES
void Filter::shapeInternalInputs (Filter* const* filters, std::size_t count, int factor,
                                  double (*internal)[maximumRateFactor]) noexcept
{
    bool anyNoise = false;
    for (std::size_t i = 0; i < count; ++i)
        anyNoise = anyNoise || filters[i]->calibration.noiseLevel > 0.0;
    if (anyNoise)
    {
        for (int j = 0; j < factor; ++j)
            for (std::size_t i = 0; i < count; ++i)
                internal[i][j] = filters[i]->shapeInternalInput (internal[i][j]);
        return;
    }

    // Spare lanes shape zeros and are dropped.
    alignas (32) double gain[maximumLanes] {}, drive[maximumLanes] {}, scale[maximumLanes];
    for (std::size_t i = 0; i < maximumLanes; ++i)
    {
        scale[i] = i < count ? filters[i]->inputScale : 1.0;
        if (i < count)
        {
            gain[i] = filters[i]->calibration.inputGain;
            drive[i] = filters[i]->driveGain;
        }
    }
    for (std::size_t i = 0; i < count; i += 4)
    {
        const Doubles4 g = load (gain + i), d = load (drive + i), limit = load (scale + i);
        for (int j = 0; j < factor; ++j)
        {
            Doubles4 u {};
            for (std::size_t k = 0; k < 4 && i + k < count; ++k)
                u[k] = internal[i + k][j];
            const Doubles4 t = u * g * d / limit;
            Doubles4 shaped = limit * tanhPolynomial (t);
            const Mask4 wide = (t > 0.125) | (t < -0.125);
            if (any (wide))
                for (int k = 0; k < 4; ++k)
                    if (wide[k] != 0)
                        shaped[k] = limit[k] * std::tanh (t[k]);
            for (std::size_t k = 0; k < 4 && i + k < count; ++k)
                internal[i + k][j] = shaped[k];
        }
    }
}
} // namespace vornith::dsp::polivoks
