#pragma once

#include "DSP/Modulation/SlowTargetInterpolator.h"

#include <cstdint>

namespace vornith::dsp::mod
{
/** Reads the absolute samples where the current interpolation segment starts and ends. */
struct SlowTargetInterpolatorInspector
{
    static std::uint64_t segmentStart (const SlowTargetInterpolator& s) noexcept { return s.segmentStart; }
    static std::uint64_t segmentEnd (const SlowTargetInterpolator& s) noexcept { return s.segmentEnd; }
};
} // namespace vornith::dsp::mod
