#pragma once

#include "DSP/Effects/Master/WearColour.h"

namespace vornith::dsp::fx
{
/** Reads the wear stage's private glide and low-pass. */
struct WearColourInspector
{
    static double amount (const WearColour& wear) noexcept { return wear.amount; }
    static double lowpassCutoffHz (const WearColour& wear) noexcept { return wear.lowpassCutoffHz; }
};
} // namespace vornith::dsp::fx
