#pragma once

#include "DSP/TembraV2/Ladder.h"

namespace vornith::dsp::tembra_v2
{
/** Reads the ladder's private feedback amount, set from the resonance. */
struct LadderInspector
{
    static double feedbackAmount (const Ladder& ladder) noexcept { return ladder.feedback; }
};
} // namespace vornith::dsp::tembra_v2
