/*
 * The functions take the gain by const reference and return copies, so a test can look into a ramp
 * between two blocks without disturbing it.
 */
#pragma once

#include "DSP/MasterGain.h"

#include <cstdint>

namespace vornith::dsp
{
/** Reads the master gain's private ramp. */
struct MasterGainInspector
{
    static float currentGain (const MasterGain& gain) noexcept { return gain.current; }
    static float targetGain (const MasterGain& gain) noexcept { return gain.target; }
    static std::int32_t rampSamples (const MasterGain& gain) noexcept { return gain.rampSamples; }
    static std::int32_t remainingSamples (const MasterGain& gain) noexcept { return gain.remaining; }
};
} // namespace vornith::dsp
