#pragma once

#include "DSP/Effects/Master/WearColour.h"
#include "DSP/MasterGain.h"
#include "DSP/MasterOutputGuard.h"
#include "DSP/StereoPeakLimiter.h"

#include <array>

namespace vornith::engine
{
/** The last stage of every block: wear colour, master gain, the peak limiter
    and the output guard that no sample passes unchecked. Audio thread. */
class MasterChain
{
public:
    /** What the chain leaves for the meters: when it passed the block as the
        limiter found it, that block's channel peaks. */
    struct Output
    {
        bool passedAsItIs = false;
        std::array<float, 2> peaks {};
    };

    void prepare (double sampleRate) noexcept;
    /** Gain and limiter at rest, the colour settled at `wearAmount` 0..1. */
    void reset (double sampleRate, double wearAmount) noexcept;
    void setTargets (float gain, double wearAmount) noexcept;
    Output process (float* left, float* right, int numSamples) noexcept;
    void clearGuardTelemetry() noexcept { guardTelemetry.clearExplicitly(); }

private:
    dsp::MasterGain masterGain;
    dsp::fx::WearColour wearColour;
    zarni::dsp::StereoPeakLimiter limiter;
    dsp::MasterOutputGuard outputGuard;
    dsp::MasterOutputGuardTelemetry guardTelemetry;
};
} // namespace vornith::engine
