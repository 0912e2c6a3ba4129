#pragma once

#include "DSP/Effects/Modulation/ModulationCore.h"

#include <cstddef>
#include <cstdint>

namespace vornith::dsp::fx
{
/** Reads a modulation effect's private state: its LFO, the flux feedback
    and delay, and the lengths it was prepared with. */
struct ModulationCoreInspector
{
    static double lfoPhase (const ModulationCore& core) noexcept { return core.lfoPhase; }
    static float smoothedRateHz (const ModulationCore& core) noexcept { return core.smoothedRate; }
    static float fluxFeedbackGain (const ModulationCore& core) noexcept { return core.fluxFeedbackGain; }
    static bool isNearUnityFeedback (const ModulationCore& core) noexcept { return core.nearUnityFeedback; }
    static double fluxDelaySeconds (const ModulationCore& core) noexcept { return core.fluxDelaySeconds; }
    static std::size_t delayLength (const ModulationCore& core) noexcept { return core.delayLength; }
    static std::size_t controlWindowLength (const ModulationCore& core) noexcept { return core.controlWindowLength; }
    static std::uint64_t silenceHoldSamples (const ModulationCore& core) noexcept { return core.silenceHoldSamples; }
};
} // namespace vornith::dsp::fx
