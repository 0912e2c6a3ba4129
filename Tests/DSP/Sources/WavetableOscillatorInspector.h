#pragma once

#include "DSP/Wavetable/WavetableOscillator.h"

#include <cstddef>
#include <cstdint>

namespace vornith::dsp
{
/** Reads a wavetable oscillator's private state: pitch, phase, the mip level
    and morph it reads and the length of its cross-fades. */
struct WavetableOscillatorInspector
{
    using Oscillator = WavetableOscillator;

    static double frequencyHz (const Oscillator& o) noexcept { return o.frequencyHz; }
    static double phase (const Oscillator& o) noexcept { return o.phase; }
    static std::size_t mipLevel (const Oscillator& o) noexcept { return (std::size_t) o.mipLevel; }
    static float mipBlend (const Oscillator& o) noexcept { return o.mipBlend; }
    static std::size_t morphLow (const Oscillator& o) noexcept { return (std::size_t) o.morphLow; }
    static std::size_t morphHigh (const Oscillator& o) noexcept { return (std::size_t) o.morphHigh; }
    static float morphFraction (const Oscillator& o) noexcept { return o.morphFraction; }
    static Oscillator::Table table (const Oscillator& o) noexcept { return o.table; }
    static std::uint64_t fadeLength (const Oscillator& o) noexcept { return o.fadeLength; }
};
} // namespace vornith::dsp
