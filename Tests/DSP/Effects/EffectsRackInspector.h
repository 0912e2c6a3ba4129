#pragma once

#include "DSP/Effects/EffectsRack.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace vornith::dsp::fx
{
/** Reads a rack's private state: its slot gates, ramps, order and cores. */
struct EffectsRackInspector
{
    /** The gain the slot's gate applies now; 0 for a slot that does not exist. */
    static float slotGain (const EffectsRack& rack, std::size_t slot) noexcept
    {
        if (slot >= numEffects || rack.gateTable.empty())
            return 0.0f;
        return rack.gateTable[std::min<std::size_t> (rack.gates[slot].position, rack.gateTable.size() - 1)];
    }
    static const EffectsRack::SlotGate& gate (const EffectsRack& rack, std::size_t slot) noexcept { return rack.gates[slot]; }
    static std::uint32_t gateRampSamples (const EffectsRack& rack) noexcept { return rack.gateRampSamples; }
    static std::uint32_t orderRampSamples (const EffectsRack& rack) noexcept { return rack.orderRampSamples; }
    static std::size_t drainLimitSamples (const EffectsRack& rack, double tail) noexcept { return rack.drainLimitSamples (tail); }

    static EffectsRack::Order currentOrder (const EffectsRack& rack) noexcept { return rack.currentOrder; }
    static int orderPhase (const EffectsRack& rack) noexcept { return rack.orderPhase; }

    static DelayBlock& delay (EffectsRack& rack) noexcept { return rack.delay; }
    static ReverbCore& reverb (EffectsRack& rack) noexcept { return rack.reverb; }
    static ModulationCore& modulation (EffectsRack& rack) noexcept { return rack.modulation; }
};
} // namespace vornith::dsp::fx
