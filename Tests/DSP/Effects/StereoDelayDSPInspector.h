#pragma once

#include "DSP/StereoDelayDSP.h"

namespace vornith::dsp
{
/** Reads and sets a delay's private fault latch and tape-stability state. */
struct StereoDelayDSPInspector
{
    static bool isFaultLatched (const StereoDelayDSP& delay) noexcept { return delay.faultLatched; }
    static oskel::dsp::stability::State captureStabilityState (const StereoDelayDSP& delay) noexcept
    {
        return delay.stability.captureState();
    }
    /** Restores the stability state as the delay runs it: always fully wet. */
    static bool restoreStabilityState (StereoDelayDSP& delay, const oskel::dsp::stability::State& state) noexcept
    {
        auto forced = state;
        forced.parameters.mix = 100.0f;
        return delay.stability.restoreState (forced);
    }
};
} // namespace vornith::dsp
