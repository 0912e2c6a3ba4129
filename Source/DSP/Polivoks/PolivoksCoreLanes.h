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

    /** How many lanes the core runs for a batch of `count`: four, eight or
        sixteen. */
    static std::size_t paddedCount (std::size_t count) noexcept;

    /** Fills the lanes from `count` up to paddedCount with a silent circuit that the core runs and drops: no state, no
        rails, no speed, and levels and leak of one, so that, like every
        loaded lane, they divide by positive finite numbers only. The lanes
        loaded for the batch need no clearing first. */
    void clearSpareLanes() noexcept
    {
        using Row = double (CoreLanes::*)[size];
        constexpr Row ones[] = {
            &CoreLanes::positiveLevel, &CoreLanes::negativeLevel, &CoreLanes::stagePositive, &CoreLanes::stageNegative,
            &CoreLanes::slew1Up, &CoreLanes::slew1Down, &CoreLanes::slew2Up, &CoreLanes::slew2Down, &CoreLanes::leak
        };
        constexpr Row zeros[] = {
            &CoreLanes::positiveRail, &CoreLanes::negativeRail, &CoreLanes::omega1, &CoreLanes::omega2,
            &CoreLanes::residualAmount1, &CoreLanes::residualAmount2, &CoreLanes::dampingBase, &CoreLanes::dampingLevel,
            &CoreLanes::period, &CoreLanes::crossoverThreshold, &CoreLanes::crossoverCoefficient,
            &CoreLanes::nonlinear, &CoreLanes::integrator1, &CoreLanes::integrator2, &CoreLanes::residual1,
            &CoreLanes::residual2, &CoreLanes::bandPassCache, &CoreLanes::lowPassCache
        };
        for (std::size_t i = count; i < paddedCount (count); ++i)
        {
            for (const auto row : ones)
                (this->*row)[i] = 1.0;
            for (const auto row : zeros)
                (this->*row)[i] = 0.0;
        }
    }
};
} // namespace vornith::dsp::polivoks
