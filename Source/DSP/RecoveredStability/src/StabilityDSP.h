#pragma once

#include "StabilityColoration.h"
#include "StabilityDelayLine.h"
#include "StabilityMotion.h"
#include "StabilityTypes.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace oskel::dsp::stability
{
/** An unstable tape transport: a short delay whose time wanders with wow and flutter,
    an optional stereo spread, an extreme mode in which the read head overtakes the
    write head, and a colour stage. Resets, seeds and restored states are requests
    carried out at the start of the next processing call, so they are safe to make
    from outside the audio callback. */
class StabilityDSP
{
public:
    using LinearSmoother = stability::LinearSmoother;

    static constexpr std::uint64_t defaultSeed = 0xfff1;

    StabilityDSP() noexcept;

    bool prepare (double sampleRate, std::size_t maxBlockSize);
    void releaseResources() noexcept;

    void setParameters (const Parameters& newParameters) noexcept;
    static Parameters sanitizeParameters (const Parameters& raw) noexcept;
    Parameters getParameters() const noexcept { return parameters; }

    void setSeed (std::uint64_t newSeed) noexcept;
    std::uint64_t getSeed() const noexcept { return seed; }
    void reset() noexcept;

    State captureState() const noexcept;
    static bool validState (const State& state) noexcept;
    bool restoreState (const State& state) noexcept;

    void processStereo (float* left, float* right, std::size_t n) noexcept;
    void processMono (float* samples, std::size_t n) noexcept;

    void setRateLaw (StabilityMotion::RateLaw law) noexcept
    {
        motion.setRateLaw (law);
        steadyPlanned = false;
    }
    bool isPrepared() const noexcept { return prepared; }

private:
    void processInternal (float* left, float* right, std::size_t n, bool mono) noexcept;
    bool controlsAtRest() const noexcept;
    void planSteadyBlock() noexcept;
    void processSteady (float* left, float* right, std::size_t n, bool mono) noexcept;
    void processSteadyChunk (float* left, float* right, std::size_t n, std::size_t reach) noexcept;
    /** Copies frames with every non-finite value as 0. */
    static void sanitise (const float* in, float* out, std::size_t n) noexcept;
    void synchronizeTargets (bool snap) noexcept;
    void consumePendingReset() noexcept;
    void setSmootherLengths() noexcept;

    Parameters parameters;
    std::uint64_t seed = defaultSeed;
    std::atomic<std::uint64_t> resetRequests { 0 };
    std::uint64_t resetRequestsSeen = 0;

    LinearSmoother driftSmoother, enableSmoother, rateSmoother, mixSmoother, spreadSmoother, colourSmoother;

    StabilityMotion motion;
    StabilityDelayLine line;
    StabilityColoration colour;

    // While the controls rest and the overtaking read is shut, the settings and the motion
    // depths hold from call to call; the delay calls once per sample, so they are worked
    // out once and kept until a setting changes, a reset lands or the rate law changes.
    StabilityMotion::SteadyDepths steadyDepths;
    static constexpr std::size_t steadyChunk = StabilityColoration::maxSteadyRun;
    bool steadyPlanned = false;

    double sampleRate = 0.0;
    std::size_t maxBlockSize = 0;
    bool prepared = false;
};
} // namespace oskel::dsp::stability
