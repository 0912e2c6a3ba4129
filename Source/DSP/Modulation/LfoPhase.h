#pragma once

#include "DSP/Modulation/LfoWaveforms.h"

#include <cmath>
#include <cstdint>

namespace vornith::dsp::mod::lfophase
{
/** Cycle counts only absorb whole cycles below this, so they stay exact. */
inline constexpr double maximumCycles = 9.0e15;

struct Carried
{
    double phase = 0.0;
    std::int64_t cycle = 0;
};

/** Splits an unwrapped phase into its fraction (kept in 0..0.999999999999)
    and whole cycles added to `cycle`. */
inline Carried carry (double unwrapped, std::int64_t cycle) noexcept
{
    if (! std::isfinite (unwrapped))
        return { 0.0, cycle };
    const double whole = std::floor (unwrapped);
    Carried result { wave::clampPhase (unwrapped - whole), cycle };
    if (std::abs ((double) cycle + whole) < maximumCycles)
        result.cycle = cycle + (std::int64_t) whole;
    return result;
}

/** The fractional part of a phase, kept in 0..0.999999999999. */
inline double wrap (double unwrapped) noexcept
{
    if (! std::isfinite (unwrapped))
        return 0.0;
    return wave::clampPhase (unwrapped - std::floor (unwrapped));
}
} // namespace vornith::dsp::mod::lfophase
