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

void Filter::loadCores (Filter* const* filters, std::size_t count, CoreLanes& lanes) noexcept
{
    lanes.count = count;
    lanes.clearSpareLanes();
    for (std::size_t i = 0; i < count; ++i)
        filters[i]->loadCore (lanes, i);
}

void Filter::storeCores (Filter* const* filters, std::size_t count, const CoreLanes& lanes) noexcept
{
    for (std::size_t i = 0; i < count; ++i)
        filters[i]->storeCore (lanes, i);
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

[[gnu::always_inline]] inline Doubles4 magnitude (Doubles4 x) noexcept
{
    return doublesOf (bitsOf (x) & 0x7FFFFFFFFFFFFFFFull);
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
    // Every lane's levels are positive and finite (a checked calibration's,
    // or the spare lanes' ones), so the lane-by-lane clip's guard against
    // other levels has nothing to catch here.
    const Doubles4 level = x >= 0.0 ? positiveLevel : negativeLevel;
    const Doubles4 t = x / level;
    wide |= magnitude (t) > 0.125;
    return level * tanhPolynomial (t);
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

} // namespace

namespace
{
/** One lane's circuit state, four lanes at a time. */
struct GroupState
{
    Doubles4 integrator1, integrator2, residual1, residual2, bandPassCache, lowPassCache;
};

/** The constants of four lanes that one step reads. */
struct GroupConstants
{
    Doubles4 positive, negative, stagePositive, stageNegative, positiveRail, negativeRail;
    Doubles4 period, leak, amount1, amount2, threshold, coefficient;
    Doubles4 omega1, omega2, slew1Up, slew1Down, slew2Up, slew2Down, dampingBase, dampingLevel;
    Mask4 nonlinear;
};
} // namespace

/** Reads and writes the lane-by-lane layout four lanes at a time. */
struct Filter::CoreGroup
{
    [[gnu::always_inline]] static GroupConstants constants (const CoreLanes& c, std::size_t i) noexcept
    {
        return { load (c.positiveLevel + i), load (c.negativeLevel + i), load (c.stagePositive + i),
                 load (c.stageNegative + i), load (c.positiveRail + i), load (c.negativeRail + i),
                 load (c.period + i), load (c.leak + i), load (c.residualAmount1 + i), load (c.residualAmount2 + i),
                 load (c.crossoverThreshold + i), load (c.crossoverCoefficient + i), load (c.omega1 + i),
                 load (c.omega2 + i), load (c.slew1Up + i), load (c.slew1Down + i), load (c.slew2Up + i),
                 load (c.slew2Down + i), load (c.dampingBase + i), load (c.dampingLevel + i),
                 load (c.nonlinear + i) != 0.0 };
    }

    [[gnu::always_inline]] static GroupState state (const CoreLanes& c, std::size_t i) noexcept
    {
        return { load (c.integrator1 + i), load (c.integrator2 + i), load (c.residual1 + i),
                 load (c.residual2 + i), load (c.bandPassCache + i), load (c.lowPassCache + i) };
    }

    [[gnu::always_inline]] static void store (CoreLanes& c, std::size_t i, const GroupState& s) noexcept
    {
        lanes::store (c.integrator1 + i, s.integrator1);
        lanes::store (c.integrator2 + i, s.integrator2);
        lanes::store (c.residual1 + i, s.residual1);
        lanes::store (c.residual2 + i, s.residual2);
        lanes::store (c.bandPassCache + i, s.bandPassCache);
        lanes::store (c.lowPassCache + i, s.lowPassCache);
    }
};

namespace
{
/** The integrator step of four lanes through the polynomial soft clips: the
    returned state is exact for every lane not marked in `wide`. */
[[gnu::always_inline]] inline GroupState stepGroup (const GroupConstants& k, GroupState s, Doubles4 input,
                                                    Mask4& wide) noexcept
{
    // Op-amp outputs at the start of the step; a lane without crossover
    // residual reuses those it cached at the end of the last step (and four
    // such lanes skip the residual's step altogether).
    Doubles4 e = s.bandPassCache;
    Doubles4 d = s.lowPassCache;
    if (any (k.nonlinear))
    {
        const Doubles4 e1 = softClip (crossover (s.integrator1, k.amount1, s.residual1, k.threshold, k.coefficient, k.nonlinear), k.positive, k.negative, wide);
        const Doubles4 d1 = softClip (crossover (s.integrator2, k.amount2, s.residual2, k.threshold, k.coefficient, k.nonlinear), k.positive, k.negative, wide);
        // A linear lane's clips above are never used, so they call for no tanh.
        wide &= k.nonlinear;
        e = k.nonlinear ? e1 : e;
        d = k.nonlinear ? d1 : d;
    }

    // High-pass node into integrator 1.
    const Doubles4 level = magnitude (input);
    const Doubles4 damping = k.dampingBase + k.dampingLevel * (1.0 < level ? splat (1.0) : level);
    const Doubles4 highPass = softClip (input - d - damping * e, k.stagePositive, k.stageNegative, wide);
    const Doubles4 rate1 = softClip ((highPass - s.integrator1 / k.leak) * k.omega1, k.slew1Up, k.slew1Down, wide);
    s.integrator1 = advanceIntegrator (s.integrator1, rate1, k.period, k.positiveRail, k.negativeRail);

    // Band-pass output, fed on to integrator 2.
    const Doubles4 band = softClip (s.integrator1 + k.amount1 * s.residual1, k.positive, k.negative, wide);
    s.bandPassCache = flush (band);
    const Doubles4 fed = softClip (band, k.stagePositive, k.stageNegative, wide);
    const Doubles4 rate2 = softClip ((fed - s.integrator2 / k.leak) * k.omega2, k.slew2Up, k.slew2Down, wide);
    s.integrator2 = advanceIntegrator (s.integrator2, rate2, k.period, k.positiveRail, k.negativeRail);

    // Low-pass output.
    s.lowPassCache = flush (softClip (s.integrator2 + k.amount2 * s.residual2, k.positive, k.negative, wide));
    return s;
}
} // namespace

// Lanes never meet, so four lanes at a time run every internal step of the
// host sample with their constants and state in registers; a lane's arithmetic
// is exactly that of a filter rendered alone. Lanes past the batch's count
// hold zeros (silent, no rails) and are dropped.
QUARMELO_VECTOR_CLONES
void Filter::runCoreSteps (CoreLanes& c, int factor, const double (*u)[maximumLanes], double (*lowPass)[maximumLanes],
                           double (*bandPass)[maximumLanes]) noexcept
{
    for (std::size_t i = 0; i < c.count; i += 4)
    {
        const GroupConstants constants = CoreGroup::constants (c, i);
        GroupState state = CoreGroup::state (c, i);
        for (int j = 0; j < factor; ++j)
        {
            Mask4 wide {};
            const GroupState next = stepGroup (constants, state, load (u[j] + i), wide);
            store (bandPass[j] + i, next.bandPassCache);
            store (lowPass[j] + i, next.lowPassCache);
            if (! any (wide))
            {
                state = next;
                continue;
            }
            // A lane that met a larger argument keeps the state it started
            // with and runs this step on its own with the library tanh; the
            // others' results are already exact.
            state = { wide ? state.integrator1 : next.integrator1, wide ? state.integrator2 : next.integrator2,
                      wide ? state.residual1 : next.residual1, wide ? state.residual2 : next.residual2,
                      wide ? state.bandPassCache : next.bandPassCache, wide ? state.lowPassCache : next.lowPassCache };
            CoreGroup::store (c, i, state);
            for (std::size_t k = i; k < i + 4 && k < c.count; ++k)
                if (wide[k - i] != 0)
                    stepLaneAlone (c, k, u[j][k], lowPass[j][k], bandPass[j][k]);
            state = CoreGroup::state (c, i);
        }
        CoreGroup::store (c, i, state);
    }
}

void Filter::stepLaneAlone (CoreLanes& c, std::size_t i, double u, double& lowPass, double& bandPass) noexcept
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
    const double damping = c.dampingBase[i] + c.dampingLevel[i] * std::min (std::abs (u), 1.0);
    const double highPass = asymmetricSoftClip (u - d - damping * e, stagePos, stageNeg);
    const double rate1 = smoothAsymmetricRateLimit ((highPass - c.integrator1[i] / c.leak[i]) * c.omega1[i],
                                                    c.slew1Up[i], c.slew1Down[i]);
    c.integrator1[i] = advanceIntegratorAlone (c.integrator1[i], rate1, c.period[i], c.positiveRail[i], c.negativeRail[i]);
    const double band = asymmetricSoftClip (c.integrator1[i] + c.residualAmount1[i] * c.residual1[i], pos, neg);
    c.bandPassCache[i] = bandPass = flushSubnormal (band);
    const double fed = asymmetricSoftClip (band, stagePos, stageNeg);
    const double rate2 = smoothAsymmetricRateLimit ((fed - c.integrator2[i] / c.leak[i]) * c.omega2[i],
                                                    c.slew2Up[i], c.slew2Down[i]);
    c.integrator2[i] = advanceIntegratorAlone (c.integrator2[i], rate2, c.period[i], c.positiveRail[i], c.negativeRail[i]);
    const double low = asymmetricSoftClip (c.integrator2[i] + c.residualAmount2[i] * c.residual2[i], pos, neg);
    c.lowPassCache[i] = lowPass = flushSubnormal (low);
}

// The driven input's soft limit, four lanes at a time; lanes with input noise
// draw from their own generators in order, so a batch with any of them runs
// lane by lane.
QUARMELO_VECTOR_CLONES
void Filter::shapeInternalInputs (Filter* const* filters, std::size_t count, int factor,
                                  double (*internal)[maximumLanes]) noexcept
{
    bool anyNoise = false;
    for (std::size_t i = 0; i < count; ++i)
        anyNoise = anyNoise || filters[i]->calibration.noiseLevel > 0.0;
    if (anyNoise)
    {
        for (int j = 0; j < factor; ++j)
            for (std::size_t i = 0; i < count; ++i)
                internal[j][i] = filters[i]->shapeInternalInput (internal[j][i]);
        return;
    }

    // Spare lanes shape zeros (and stay zero).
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
            const Doubles4 u = load (internal[j] + i);
            const Doubles4 t = u * g * d / limit;
            Doubles4 shaped = limit * tanhPolynomial (t);
            const Mask4 wide = (t > 0.125) | (t < -0.125);
            if (any (wide))
                for (int k = 0; k < 4; ++k)
                    if (wide[k] != 0)
                        shaped[k] = limit[k] * std::tanh (t[k]);
            store (internal[j] + i, shaped);
        }
    }
}
} // namespace vornith::dsp::polivoks
