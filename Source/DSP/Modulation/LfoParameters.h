#pragma once

#include <array>
#include <cstdint>

namespace vornith::dsp::mod
{

/** Built-in LFO waveforms and the user-drawn shape. */
namespace lfoShape
{
    inline constexpr std::int32_t sine = 0;
    inline constexpr std::int32_t triangle = 1;
    inline constexpr std::int32_t sawDown = 2;    ///< "SAW"
    inline constexpr std::int32_t sawUp = 3;      ///< "RAMP"
    inline constexpr std::int32_t square = 4;
    inline constexpr std::int32_t randomStep = 5; ///< "S&H"
    inline constexpr std::int32_t user = 6;
}

/** Beats per LFO cycle for the sync divisions "1/32" .. "4/1". */
inline constexpr std::array<double, 8> syncDivisionBeats { 0.125, 0.25, 0.5, 1.0, 2.0, 4.0, 8.0, 16.0 };

/** One LFO's settings as the processor reads them from the host parameters.
    The engine clamps every field itself. */
struct LfoParameters
{
    float rateHz = 2.0f;             ///< free-running rate
    float depthPercent = 0.0f;       ///< 0..100
    std::int32_t shape = lfoShape::sine;
    std::int32_t destination = 0;    ///< 0..109
    bool sync = false;               ///< follow the host tempo
    std::int32_t division = 3;       ///< index into syncDivisionBeats
    std::int32_t phaseMode = 0;      ///< above 0: restart on every note-on
    float startPhaseDegrees = 0.0f;  ///< 0..360

    bool operator== (const LfoParameters&) const = default;
};

using LfoParameterSet = std::array<LfoParameters, 3>;

} // namespace vornith::dsp::mod
