#pragma once

#include "DSP/Polivoks/PolivoksFilter.h"

// Private to the Polivoks filter's sources: the lane-by-lane layout of the batch.
namespace vornith::dsp::polivoks
{
struct Filter::CoreLanes
{
    static constexpr std::size_t size = maximumLanes;
    std::size_t count = 0;

    // Constants of each lane for this host sample.
    double positiveLevel[size], negativeLevel[size];
    double stagePositive[size], stageNegative[size];
    double positiveRail[size], negativeRail[size];
    double omega1[size], omega2[size];
    double slew1Up[size], slew1Down[size], slew2Up[size], slew2Down[size];
    double residualAmount1[size], residualAmount2[size];
    double dampingBase[size], dampingLevel[size];
    double leak[size], period[size];
    double crossoverThreshold[size], crossoverCoefficient[size];
    double nonlinear[size]; // 1 where the crossover residual runs, else 0

    // Circuit state.
    double integrator1[size], integrator2[size];
    double residual1[size], residual2[size];
    double bandPassCache[size], lowPassCache[size];
};
} // namespace vornith::dsp::polivoks
