/*
 * Static reads of private SaturationCore members, which compile only if that class grants this
 * struct access. Values are returned as copies and the core stays unchanged, so tests can call
 * them between blocks.
 */
#pragma once

#include "DSP/Effects/Saturation/SaturationCore.h"

#include <cstdint>

namespace vornith::dsp::fx
{
/** Reads a saturation's private oversampling and model cross-fade. */
struct SaturationCoreInspector
{
    static std::uint64_t oversamplingFactor (const SaturationCore& core) noexcept { return core.oversamplingFactor; }
    static std::uint64_t latencySamples (const SaturationCore& core) noexcept { return core.latencySamples; }
    static float crossfadePosition (const SaturationCore& core) noexcept { return core.crossfadePosition; }
};
} // namespace vornith::dsp::fx
