#pragma once

#include "DSP/Effects/EffectParameters.h"
#include "DSP/Modulation/ModulationTargets.h"

namespace vornith::dsp::mod
{

/** The effect fields a route can move (destinations 14..41) and the master
    gain, between a rack record and the modulation targets. Switches, modes,
    types and divisions are not targets and stay in the rack record. */
void writeEffectTargets (ModulationTargets& targets, const fx::RackParameters& rack, float masterGain) noexcept;
void readEffectTargets (fx::RackParameters& rack, const ModulationTargets& targets) noexcept;

} // namespace vornith::dsp::mod
