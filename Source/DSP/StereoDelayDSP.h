#pragma once

#include "DSP/RecoveredStability/src/StabilityDSP.h"
#include "Parameters/ParameterTable.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vornith::dsp
{
/** Plain delay settings after the delay block has resolved tempo sync. */
struct StereoDelayParameters
{
    float timeMs = parameters::defaultOf ("delay.time");
    float feedbackPercent = parameters::defaultOf ("delay.feedback");
    float mixPercent = parameters::defaultOf ("delay.mix");
    bool enabled = parameters::isOnByDefault ("delay.active");
    float driftPercent = parameters::defaultOf ("stability.drift");
    float driftRatePercent = parameters::defaultOf ("stability.rate");
    float driftColourPercent = parameters::defaultOf ("stability.color");
};

struct StereoDelayState
{
    std::uint32_t version = 4;
    StereoDelayParameters parameters;
};

/** A stereo feedback delay of up to 2 s. Time changes cross-fade two read heads over
    20 ms so the pitch never bends; feedback, mix and on/off glide over 10 ms; the tape
    transport colours the repeats. A switched-off delay lets its repeats ring out and
    then goes silent at no cost. Any non-finite value empties the line and bypasses the
    delay for the rest of the block; it resumes from an empty line at the next block. */
class StereoDelayDSP
{
public:
    using LinearSmoother = oskel::dsp::stability::LinearSmoother;

    StereoDelayDSP() noexcept;

    bool prepare (double sampleRate, std::size_t maxBlockSize);
    void releaseResources() noexcept;

    void setParameters (const StereoDelayParameters& raw) noexcept;
    static StereoDelayParameters sanitizeParameters (const StereoDelayParameters& raw) noexcept;
    StereoDelayParameters getParameters() const noexcept { return parameters; }

    void process (float* left, float* right, std::size_t n) noexcept;
    void reset() noexcept;

    StereoDelayState captureState() const noexcept;
    static bool stateIsValid (const StereoDelayState& state) noexcept;
    bool restoreState (const StereoDelayState& state) noexcept;

    /** Worst-case ring-out: repeats at the greatest feedback, each at the longest time. */
    static double diagnosticTailSeconds (double threshold) noexcept;
    /** Ring-out for the given settings, never longer than the worst case. */
    static double tailSecondsFor (float timeMs, float feedbackPercent, double threshold) noexcept;

    bool isSilent() const noexcept { return silent; }
    bool isReady() const noexcept { return ready; }

private:
    friend struct StereoDelayDSPInspector;

    void snapTimeTarget (double delaySamples) noexcept;
    void queueTimeTarget (double delaySamples) noexcept;
    void startTimeTransition (double delaySamples) noexcept;
    double nextTimeReadPositions (double& from, double& to) noexcept;
    void synchronizeTargets (bool snap) noexcept;
    void consumePendingReset() noexcept;
    void consumePendingFiniteFault() noexcept;
    void recoverFromFault() noexcept;
    void latchFiniteFault() noexcept;
    void invalidateTailState() noexcept;
    void raiseTagGeneration() noexcept;
    void applyStabilityParameters() noexcept;
    float readTaggedSample (std::size_t channel, std::size_t index) const noexcept;
    float readFractional (std::size_t channel, double delaySamples) noexcept;
    /** Both channels at one delay: the interpolation weights are shared. */
    void readFractionalPair (double delaySamples, float& left, float& right) noexcept;
    double targetDelaySamples() const noexcept;
    static float suppressDenormal (float value) noexcept;

    // The per-sample loop, and the same loop run over a stretch of samples at once.
    // Every repeat is read from before the stretch (it is shorter than the shortest
    // delay), so the stretch reads all its repeats first, sends them through the tape
    // transport in one call, then writes and mixes sample by sample.
    struct ControlState
    {
        LinearSmoother feedback, mix, enable;
        double settledDelay = 0.0, transitionFrom = 0.0, transitionTo = 0.0, queuedDelay = 0.0;
        bool hasQueuedDelay = false;
        std::uint32_t transitionRemaining = 0;
    };
    static constexpr std::size_t longestRun = 256;

    void processSample (float& left, float& right) noexcept;
    bool restsSilently (const float* left, const float* right, std::size_t n) const noexcept;
    /** How many samples from the start have both channels finite. */
    static std::size_t finitePrefix (const float* left, const float* right, std::size_t n) noexcept;
    std::size_t runLength (std::size_t available) const noexcept;
    void processRun (float* left, float* right, std::size_t n) noexcept;
    ControlState captureControls() const noexcept;
    /** Puts the controls back as they stood and steps them again: `withReads` samples
        that read the line, then `smoothersOnly` samples of a silent delay. */
    void replayControls (const ControlState& start, std::size_t withReads, std::size_t smoothersOnly) noexcept;
    bool readPairAt (double delaySamples, std::size_t writePosition, bool tagsCurrent, float& left,
                     float& right) noexcept;
    /** Where a read `delaySamples` behind `writePosition` lands: the first of its six
        taps (wrapped into the ring) and the interpolation point among them (in [2, 3)). */
    struct ReadPlace
    {
        std::size_t firstTap;
        double x;
    };
    ReadPlace placeRead (double delaySamples, std::size_t writePosition) const noexcept;
    /** The reads of a stretch in which no delay-time transition runs and every tap the
        reads reach holds a current sample; returns how many samples read cleanly. */
    std::size_t readSettledRun (std::size_t n, float* feedback, float* mix, float* enable, float* wetL,
                                float* wetR) noexcept;
    void updateLagrangeWeights (double x) noexcept;
    /** Where each of the next `n` samples (at most the longest run) reads at the settled
        delay; the arrays are filled up to the next multiple of four. */
    void locateSettledReads (std::size_t n, double* fractions, std::int32_t* firsts) const noexcept;
    void writeFrame (float writeL, float writeR) noexcept;
    /** `writeFrame` for each of `n` frames in turn. */
    void writeFrames (const float* writesL, const float* writesR, std::size_t n) noexcept;
    /** The end of `processRun` while the delay is on, four samples at a time: writes the
        repeats back and mixes the output up to the first group holding a non-finite
        repeat or write, and returns how many samples it finished. */
    std::size_t finishInFours (float* left, float* right, std::size_t n, const float* feedback, const float* mix,
                               const float* enable, const float* wetL, const float* wetR) noexcept;
    static void mixOutput (float inL, float inR, float wetL, float wetR, float mix, float enable, float& left,
                           float& right) noexcept;
    bool detectSilence (float wetL, float wetR, float enable, double longestDelay) noexcept;

    StereoDelayParameters parameters;
    std::vector<float> leftLine, rightLine;
    std::vector<std::uint64_t> sampleTags;
    std::size_t writeIndex = 0, capacity = 0, maxBlockSize = 0;
    double sampleRate = 0.0;
    std::uint64_t tagGeneration = 1;
    /** How many of the newest slots (up to the capacity) were written since the line was
        last emptied: every one of them carries the current tag. */
    std::size_t filledSlots = 0;

    LinearSmoother feedbackSmoother, mixSmoother, enableSmoother;

    /** The interpolation weights of the last read and the fraction they belong to. */
    std::array<double, 6> lagrangeWeights {};
    double lagrangeX = -1.0;

    double settledDelay = 0.0, transitionFrom = 0.0, transitionTo = 0.0, queuedDelay = 0.0;
    bool hasQueuedDelay = false;
    std::uint32_t transitionLength = 1, transitionRemaining = 0;

    oskel::dsp::stability::StabilityDSP stability;

    std::atomic<std::uint64_t> resetRequests { 0 }, faultRequests { 0 };
    std::uint64_t resetRequestsSeen = 0, faultRequestsSeen = 0;
    std::uint64_t silenceRun = 0;
    bool silent = false;
    bool faultLatched = false;
    bool ready = false;
};

// Per-sample steps shared by both sample loops, kept here so they inline into them.
inline float StereoDelayDSP::suppressDenormal (float value) noexcept
{
    return (value < 1.0e-20f && value > -1.0e-20f) ? 0.0f : value;
}

inline void StereoDelayDSP::writeFrame (float writeL, float writeR) noexcept
{
    leftLine[writeIndex] = suppressDenormal (writeL);
    rightLine[writeIndex] = suppressDenormal (writeR);
    sampleTags[writeIndex] = tagGeneration;
    writeIndex = writeIndex + 1 == capacity ? 0 : writeIndex + 1;
    filledSlots += filledSlots < capacity ? 1 : 0;
}

inline void StereoDelayDSP::mixOutput (float inL, float inR, float wetL, float wetR, float mix, float enable,
                                       float& left, float& right) noexcept
{
    float outL = inL, outR = inR;
    if (mix >= 1.0f)
    {
        outL = (1.0f - enable) * inL + wetL;
        outR = (1.0f - enable) * inR + wetR;
    }
    else if (mix > 0.0f)
    {
        const float dryGain = 1.0f - (1.0f - std::sqrt (std::max (1.0f - mix, 0.0f))) * enable;
        const float wetGain = std::sqrt (mix);
        outL = dryGain * inL + wetGain * wetL;
        outR = dryGain * inR + wetGain * wetR;
    }
    left = std::isfinite (outL) ? outL : 0.0f;
    right = std::isfinite (outR) ? outR : 0.0f;
}
} // namespace vornith::dsp
