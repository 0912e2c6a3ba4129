#include "DSP/Polivoks/PolivoksCoreLanes.h"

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
/** One integrator's move: slew-limited rate, then the supply rails. */
[[gnu::always_inline]] inline double advanceIntegrator (double integrator, double rate, double period,
                                                        double positiveRail, double negativeRail) noexcept
{
    const double move = rate * period;
    const bool againstRail = (integrator >= positiveRail && move > 0.0) || (integrator <= -negativeRail && move < 0.0);
    const double step = againstRail ? 0.0 : move;
    return Filter::flushSubnormal (std::clamp (integrator + step, -negativeRail, positiveRail));
}

/** Filter::tanhApprox's odd polynomial, for |x| <= 0.125. */
[[gnu::always_inline]] inline double tanhPolynomial (double x) noexcept
{
    const double x2 = x * x;
    return x * (1.0 + x2 * (-0.3333333333332179 + x2 * (0.13333333324711774
        + x2 * (-0.05396823040347857 + x2 * (0.02186657473197361 + x2 * -0.008696834841470337)))));
}

/** Filter::asymmetricSoftClip on n lanes, out[i] for x[i] with the lane's two
    levels, exactly as lane by lane. Every lane first takes the polynomial
    branch-free (the common case: op-amp levels sit well above the signal);
    lanes whose argument lies past the polynomial's range then get the library
    tanh, one by one. */
[[gnu::always_inline]] inline void softClipLanes (const double* __restrict x, const double* __restrict positiveLevel,
                                                  const double* __restrict negativeLevel, double* __restrict out,
                                                  std::size_t n) noexcept
{
    double argument[Filter::maximumLanes];
    double level[Filter::maximumLanes];
    unsigned wide = 0;
    for (std::size_t i = 0; i < n; ++i)
    {
        const double l = x[i] >= 0.0 ? positiveLevel[i] : negativeLevel[i];
        const bool valid = l > 0.0 && l <= std::numeric_limits<double>::max();
        const double t = x[i] / l;
        const bool outside = t > 0.125 || t < -0.125;
        out[i] = valid ? l * tanhPolynomial (t) : 0.0;
        wide |= (unsigned) (valid && outside);
        argument[i] = t;
        level[i] = l;
    }
    if (wide == 0)
        return;
    for (std::size_t i = 0; i < n; ++i)
    {
        const double l = level[i];
        const double t = argument[i];
        if ((l > 0.0 && l <= std::numeric_limits<double>::max()) && (t > 0.125 || t < -0.125))
            out[i] = l * std::tanh (t);
    }
}

/** Filter::crossoverStep on n lanes: the residual of a lane moves only where
    `moves` is set; the result is the stepped value. */
[[gnu::always_inline]] inline void crossoverLanes (const double* x, const double* amount, double* state,
                                                   const double* threshold, const double* coefficient,
                                                   const double* moves, double* out, std::size_t n) noexcept
{
    for (std::size_t i = 0; i < n; ++i)
    {
        const double sign = x[i] < -threshold[i] ? -1.0 : (x[i] > threshold[i] ? 1.0 : 0.0);
        const double moved = Filter::flushSubnormal (std::clamp (state[i] + (sign - state[i]) * coefficient[i], -1.0, 1.0));
        state[i] = moves[i] != 0.0 ? moved : state[i];
        out[i] = x[i] + amount[i] * moved;
    }
}
} // namespace

// Each stage is a loop over independent lanes with no branches, so the
// compiler runs it on whole vectors; a lane's arithmetic is exactly that of a
// filter rendered alone.
QUARMELO_VECTOR_CLONES
void Filter::runCoreStep (CoreLanes& c, const double* u, double* lowPass, double* bandPass) noexcept
{
    const std::size_t n = c.count;
    double a[maximumLanes], b[maximumLanes];

    // Op-amp outputs at the start of the step; a lane without crossover residual
    // reuses those it cached at the end of the last step.
    crossoverLanes (c.integrator1, c.residualAmount1, c.residual1, c.crossoverThreshold, c.crossoverCoefficient,
                    c.nonlinear, a, n);
    softClipLanes (a, c.positiveLevel, c.negativeLevel, c.e, n);
    crossoverLanes (c.integrator2, c.residualAmount2, c.residual2, c.crossoverThreshold, c.crossoverCoefficient,
                    c.nonlinear, a, n);
    softClipLanes (a, c.positiveLevel, c.negativeLevel, c.d, n);
    for (std::size_t i = 0; i < n; ++i)
    {
        c.e[i] = c.nonlinear[i] != 0.0 ? c.e[i] : c.bandPassCache[i];
        c.d[i] = c.nonlinear[i] != 0.0 ? c.d[i] : c.lowPassCache[i];
    }

    // High-pass node into integrator 1.
    for (std::size_t i = 0; i < n; ++i)
    {
        const double damping = c.dampingBase[i] + c.dampingLevel[i] * std::min (std::abs (u[i]), 1.0);
        a[i] = u[i] - c.d[i] - damping * c.e[i];
    }
    softClipLanes (a, c.stagePositive, c.stageNegative, b, n);
    for (std::size_t i = 0; i < n; ++i)
        a[i] = (b[i] - c.integrator1[i] / c.leak[i]) * c.omega1[i];
    softClipLanes (a, c.slew1Up, c.slew1Down, b, n);
    for (std::size_t i = 0; i < n; ++i)
        c.integrator1[i] = advanceIntegrator (c.integrator1[i], b[i], c.period[i], c.positiveRail[i], c.negativeRail[i]);

    // Band-pass output, fed on to integrator 2.
    for (std::size_t i = 0; i < n; ++i)
        a[i] = c.integrator1[i] + c.residualAmount1[i] * c.residual1[i];
    softClipLanes (a, c.positiveLevel, c.negativeLevel, b, n);
    for (std::size_t i = 0; i < n; ++i)
        c.bandPassCache[i] = bandPass[i] = flushSubnormal (b[i]);
    softClipLanes (b, c.stagePositive, c.stageNegative, a, n);
    for (std::size_t i = 0; i < n; ++i)
        a[i] = (a[i] - c.integrator2[i] / c.leak[i]) * c.omega2[i];
    softClipLanes (a, c.slew2Up, c.slew2Down, b, n);
    for (std::size_t i = 0; i < n; ++i)
        c.integrator2[i] = advanceIntegrator (c.integrator2[i], b[i], c.period[i], c.positiveRail[i], c.negativeRail[i]);

    // Low-pass output.
    for (std::size_t i = 0; i < n; ++i)
        a[i] = c.integrator2[i] + c.residualAmount2[i] * c.residual2[i];
    softClipLanes (a, c.positiveLevel, c.negativeLevel, b, n);
    for (std::size_t i = 0; i < n; ++i)
        c.lowPassCache[i] = lowPass[i] = flushSubnormal (b[i]);
}
} // namespace vornith::dsp::polivoks
