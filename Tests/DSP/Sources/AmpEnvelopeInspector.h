#pragma once

#include "DSP/AmpEnvelope.h"

#include <cstdint>

namespace vornith::dsp
{
/** Reads the envelope's private segment timing. */
struct AmpEnvelopeInspector
{
    /** Samples the current segment was given when it began. */
    static std::uint32_t segmentLength (const AmpEnvelope& env) noexcept { return env.segmentLength; }
    static bool isReleaseRetimed (const AmpEnvelope& env) noexcept { return env.releaseRetimed; }
};
} // namespace vornith::dsp
