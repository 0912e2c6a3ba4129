#pragma once

#include "DSP/Effects/EffectParameters.h"
#include "DSP/RecoveredStability/src/StabilityDSP.h"

#include <cstddef>
#include <cstdint>

namespace vornith::dsp::fx
{
/** The rack's lo-fi slot: the tape transport with the percent rate law, plus the
    silence tracking the rack uses to stop feeding a switched-off slot. */
class LoFiCore
{
public:
    LoFiCore() noexcept;

    bool prepare (double sampleRate, std::size_t maxBlockSize);
    void reset() noexcept;
    void setParameters (const LoFiParameters& raw) noexcept;
    static LoFiParameters sanitizeParameters (const LoFiParameters& raw) noexcept;
    LoFiParameters getParameters() const noexcept { return parameters; }

    void process (float* left, float* right, std::size_t n) noexcept;

    double tailSeconds() const noexcept { return 0.25; }
    bool isSilent() const noexcept { return ! prepared || quietSamples >= silenceThreshold; }

private:
    oskel::dsp::stability::StabilityDSP processor;
    LoFiParameters parameters;
    double sampleRate = 0.0;
    std::size_t maxBlockSize = 0;
    std::uint64_t quietSamples = 0;
    std::uint64_t silenceThreshold = 0;
    bool prepared = false;
};
} // namespace vornith::dsp::fx
