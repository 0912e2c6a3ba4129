#pragma once

#include "DSP/Polivoks/PolivoksFilter.h"

namespace vornith::dsp::polivoks
{
/** Reads the filter's private calibration, mode cross-fade and input limits,
    and reaches its fused-multiply-add tanh. */
struct FilterInspector
{
    static const Calibration& calibration (const Filter& f) noexcept { return f.calibration; }
    static double smoothedModeMix (const Filter& f) noexcept { return f.modeMix; }
    /** The input ceiling seen before the drive gain. */
    static double inputCeilingAtDrive (const Filter& f) noexcept { return f.inputCeiling / f.driveGain; }
    static double clipTanh (double x) noexcept { return Filter::clipTanh (x); }
};
} // namespace vornith::dsp::polivoks
