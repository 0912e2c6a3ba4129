#pragma once

#include "DSP/TembraV2/OscillatorDrift.h"

#include <cstddef>
#include <cstdint>

namespace vornith::dsp::tembra_v2
{
/** Reads the drift's private walk: its rates, its peak, the random draws and
    movements so far, and each stream. */
struct OscillatorDriftInspector
{
    using Drift = OscillatorDrift;
    using Stream = OscillatorDriftStream;

    static double timeScale (const Drift& d) noexcept { return d.timeScale; }
    static double phaseIncrement (const Drift& d) noexcept { return d.phaseIncrement; }
    static double peakCents (const Drift& d) noexcept { return d.peakCents; }
    static double copyDriftAmount (const Drift& d) noexcept { return d.copyDriftAmount; }
    static std::uint64_t randomCount (const Drift& d) noexcept { return d.randomCount; }
    static std::uint64_t movementCount (const Drift& d) noexcept { return d.movementCount; }
    static const Stream& stream (const Drift& d, std::size_t i) noexcept { return d.streams[i]; }
    static const Stream& copyStream (const Drift& d) noexcept { return d.copyStream; }
};
} // namespace vornith::dsp::tembra_v2
