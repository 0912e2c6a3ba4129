#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vornith::dsp::mod
{

/** How a modulation amount acts on a destination. */
namespace scaleKind
{
    inline constexpr std::int32_t plain       = 0; ///< added in the target's unit
    inline constexpr std::int32_t exponential = 1; ///< octaves: frequencies and times
    inline constexpr std::int32_t pitch       = 2; ///< semitones
    inline constexpr std::int32_t gain        = 3; ///< scales a level
    inline constexpr std::int32_t resonance   = 4;
}

/** One modulation destination: what the matrix and the LFOs can drive. */
struct ModulationDestination
{
    std::string_view label;       ///< text shown for the destination
    std::string_view parameterId; ///< id of the driven parameter, or a pattern whose '*' is one digit
    bool perVoice;                ///< evaluated per voice (false: global or effect target)
    std::int32_t scaleKind;       ///< one of the scaleKind constants
    float span;                   ///< change at full source and 100 % depth, in the target's units
    float minimum;                ///< the modulated target is clamped to minimum..maximum
    float maximum;
    std::array<std::int64_t, 3> targets; ///< indices into the modulation targets, -1 for none
};

inline constexpr std::size_t destinationCount = 110;
inline constexpr std::size_t modulationTargetCount = 107;
inline constexpr std::size_t modSourceCount = 19;

/** Index = destination number 0..109. */
extern const std::array<ModulationDestination, destinationCount> destinations;

/** Index = modulation source number; 0 is "NONE", 11..14 are the macros. */
extern const std::array<std::string_view, modSourceCount> modSourceNames;

inline constexpr int firstMacroSource = 11;
inline constexpr int lastMacroSource = 14;

} // namespace vornith::dsp::mod
