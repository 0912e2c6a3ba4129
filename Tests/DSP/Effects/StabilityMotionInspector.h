#pragma once

#include "DSP/RecoveredStability/src/StabilityMotion.h"

namespace oskel::dsp::stability
{
/** Reads how far the motion has faded into its extreme mode, 0..1. */
struct StabilityMotionInspector
{
    static double extremeGate (const StabilityMotion& motion) noexcept { return motion.extremeGate; }
};
} // namespace oskel::dsp::stability
