#pragma once

#include "DSP/Effects/DelayBlock.h"

namespace vornith::dsp::fx
{
/** Reaches the delay a delay block runs. */
struct DelayBlockInspector
{
    static const StereoDelayDSP& delay (const DelayBlock& block) noexcept { return block.delay; }
};
} // namespace vornith::dsp::fx
