#pragma once

#include "DSP/Modulation/ModulationTargets.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace vornith::dsp::mod
{

/** One modulation route: a source value, a depth and where it goes. */
struct ModulationSource
{
    float value = 0.0f;           ///< LFO routes -1..1, matrix sources 0..1
    float amount = 0.0f;          ///< route depth -1..1
    std::uint32_t destination = 0;
    bool bipolar = false;         ///< the 0..1 source is centred first
    std::int32_t pitchSnap = 0;   ///< 0 none, 1 semitones, 2 octaves (LFO routes, pitch destinations only)

    bool operator== (const ModulationSource&) const = default;
};

/** One row of the modulation matrix as the audio thread reads it. */
struct MatrixSlot
{
    std::int32_t source = 0;      ///< 0..18, 0 = empty row
    std::uint32_t destination = 0;
    float depth = 0.0f;           ///< percent
    bool bipolar = false;
};

inline constexpr std::size_t matrixSlotCount = 24;
inline constexpr std::size_t maximumRoutes = 3 + matrixSlotCount;

/** Moves one destination's target fields by a summed amount `m`: octaves for
    exponential destinations, attenuation for gain destinations, an offset
    otherwise; the result is held within the destination's range. */
void applyAmount (const ModulationDestination& destination, float m, ModulationTargets& targets) noexcept;

/** Sums the routes per destination (gains combine as s + d - s*d, everything
    else adds) and applies each sum once, in the order the destinations were
    first reached. Routes with a zero or non-finite amount, a non-finite value
    or a destination above 109 do nothing. */
void applyModulation (ModulationTargets& targets, const ModulationSource* routes, std::size_t count) noexcept;

/** What one route contributes to its destination before the sum:
    applyModulation adds (or, for gains, combines) these. */
float routeContribution (const ModulationSource& route) noexcept;

/** The matrix-row source values of one bank: index = source number. */
using SourceValues = std::array<float, modSourceCount>;

/** Fills `out` with the three LFO routes (each with its LFO's pitch snap),
    then one route per listed matrix row with the bank's source values.
    Returns count + 3. */
std::size_t buildRoutes (const SourceValues& values, const MatrixSlot* slots, const std::uint8_t* rows,
                         std::size_t count, const std::array<ModulationSource, 3>& lfoRoutes,
                         const std::array<std::int32_t, 3>& lfoPitchSnap, ModulationSource* out) noexcept;

/** Unit-range LFO value for a matrix source: -1..1 clamped, mapped to 0..1
    (non-finite reads as the centre). */
float lfoSourceValue (float lfoValue) noexcept;

} // namespace vornith::dsp::mod
