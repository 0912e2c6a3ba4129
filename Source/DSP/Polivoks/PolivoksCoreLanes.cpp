#include "DSP/Polivoks/PolivoksCoreLanes.h"

#include <algorithm>
#include <cmath>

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
    lanes.nonlinear[i] = residualAmount1 != 0.0 || residualAmount2 != 0.0;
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
inline double advanceIntegrator (double integrator, double rate, double period, double positiveRail,
                                 double negativeRail) noexcept
{
    double step = rate * period;
    if ((integrator >= positiveRail && step > 0.0) || (integrator <= -negativeRail && step < 0.0))
        step = 0.0;
    return Filter::flushSubnormal (std::clamp (integrator + step, -negativeRail, positiveRail));
}
} // namespace

void Filter::runCoreStep (CoreLanes& c, const double* u, double* lowPass, double* bandPass) noexcept
{
    const std::size_t n = c.count;

    // Op-amp outputs at the start of the step; a lane without crossover residual
    // reuses those it cached at the end of the last step.
    for (std::size_t i = 0; i < n; ++i)
    {
        c.e[i] = c.bandPassCache[i];
        c.d[i] = c.lowPassCache[i];
        if (c.nonlinear[i])
        {
            c.e[i] = asymmetricSoftClip (crossoverStep (c.integrator1[i], c.residualAmount1[i], c.residual1[i],
                                                        c.crossoverThreshold[i], c.crossoverCoefficient[i]),
                                         c.positiveLevel[i], c.negativeLevel[i]);
            c.d[i] = asymmetricSoftClip (crossoverStep (c.integrator2[i], c.residualAmount2[i], c.residual2[i],
                                                        c.crossoverThreshold[i], c.crossoverCoefficient[i]),
                                         c.positiveLevel[i], c.negativeLevel[i]);
        }
    }

    // High-pass node into integrator 1.
    for (std::size_t i = 0; i < n; ++i)
    {
        const double damping = c.dampingBase[i] + c.dampingLevel[i] * std::min (std::abs (u[i]), 1.0);
        const double highPass = asymmetricSoftClip (u[i] - c.d[i] - damping * c.e[i], c.stagePositive[i], c.stageNegative[i]);
        const double rate = smoothAsymmetricRateLimit ((highPass - c.integrator1[i] / c.leak[i]) * c.omega1[i],
                                                       c.slew1Up[i], c.slew1Down[i]);
        c.integrator1[i] = advanceIntegrator (c.integrator1[i], rate, c.period[i], c.positiveRail[i], c.negativeRail[i]);
    }

    // Band-pass output, fed on to integrator 2.
    for (std::size_t i = 0; i < n; ++i)
    {
        const double band = asymmetricSoftClip (c.integrator1[i] + c.residualAmount1[i] * c.residual1[i],
                                                c.positiveLevel[i], c.negativeLevel[i]);
        c.bandPassCache[i] = bandPass[i] = flushSubnormal (band);
        const double fed = asymmetricSoftClip (band, c.stagePositive[i], c.stageNegative[i]);
        const double rate = smoothAsymmetricRateLimit ((fed - c.integrator2[i] / c.leak[i]) * c.omega2[i],
                                                       c.slew2Up[i], c.slew2Down[i]);
        c.integrator2[i] = advanceIntegrator (c.integrator2[i], rate, c.period[i], c.positiveRail[i], c.negativeRail[i]);
    }

    // Low-pass output.
    for (std::size_t i = 0; i < n; ++i)
    {
        const double low = asymmetricSoftClip (c.integrator2[i] + c.residualAmount2[i] * c.residual2[i],
                                               c.positiveLevel[i], c.negativeLevel[i]);
        c.lowPassCache[i] = lowPass[i] = flushSubnormal (low);
    }
}
} // namespace vornith::dsp::polivoks
