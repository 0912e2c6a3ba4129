#pragma once

#include "DSP/Effects/EffectParameters.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vornith::dsp::fx
{
/** The modulation slot: "FLUX", a modulated stereo delay with feedback and drive over
    chorus or flanger ranges, and "PHASER", a six-stage stereo allpass phaser, sharing
    one LFO that can follow the host tempo and lock to its position. Controls are
    computed once per 16-sample block and ramped across it; a mode change cross-fades
    the two paths over 10 ms. */
class ModulationCore
{
public:
    static constexpr std::uint32_t controlBlock = 16;
    static constexpr std::array<double, 8> fluxSyncDivisionBeats { 0.125, 0.25, 0.5, 1.0, 2.0, 4.0, 8.0, 16.0 };
    static constexpr std::array<std::uint32_t, 2> fluxSampleHoldSeeds { 0x7F4A7C15u, 0xC2B2AE35u };
    /** log2 of the flux delay range in ms: minimum and span, "FLANGE" then "CHORUS". */
    static constexpr std::array<std::array<float, 2>, 2> fluxRanges { { { -0.7369656f, 4.0588937f },
                                                                         { 2.321928f, 3.321928f } } };
    static constexpr double phaserCentreHz = 894.4271909999159;
    static constexpr double phaserHalfSweepOctaves = 2.1609640474436813;
    static constexpr std::array<double, 6> phaserStageRatios { 0.9592641202169798, 1.026689544850441,
                                                               0.9855493371327801, 1.0367011017906804,
                                                               0.96996191050203, 1.0217200823554982 };

    /** Reaches its target in exactly 16 steps; a sample uses the value before its step. */
    struct LinearRamp
    {
        float value = 0.0f, step = 0.0f, target = 0.0f;
        std::uint32_t remaining = 0;

        void setTarget (float t) noexcept;
        void snap (float t) noexcept { value = target = t; step = 0.0f; remaining = 0; }
        float next() noexcept;
    };

    bool prepare (double sampleRate, std::uint64_t maxBlockSize);
    void reset() noexcept;
    void setParameters (const ModulationParameters& raw) noexcept;
    static ModulationParameters sanitizeParameters (const ModulationParameters& raw) noexcept;
    const ModulationParameters& getParameters() const noexcept { return parameters; }
    void setTransport (double bpm, double positionInBeats, bool isPlaying) noexcept;
    void observeHostBpm (double bpm) noexcept;
    void process (float* left, float* right, std::uint64_t n) noexcept;

    double tailSeconds() const noexcept { return storedTail; }
    bool isSilent() const noexcept { return ! prepared || samplesSinceSignal >= silenceHoldSamples; }

    static double fluxTailSeconds (double gain, double delaySeconds) noexcept;
    double phaserTailSeconds() const noexcept;
    static float shapeValue (int shape, double phase, std::int64_t cycle, std::uint32_t seed) noexcept;
    static float sampleHoldValue (std::int64_t cycle, std::uint32_t seed) noexcept;
    static float softClip (float x) noexcept;
    double effectiveRateTarget() const noexcept;

private:
    friend struct ModulationCoreInspector;

    /** One flux chunk's per-sample values, padded to whole groups of eight. Lanes past
        the chunk's end hold earlier chunks' values and are never committed. */
    struct FluxRun
    {
        static constexpr std::size_t size = controlBlock;
        static_assert (size % 8 == 0);

        float dry[size] {}, wet[size] {}, mode[size] {}, feedback[size] {}, drive[size] {}, makeup[size] {},
            noise[size] {};
        /** The phaser feedback ramp's values: it moves on with the others but flux has no use for them. */
        float phaserFeedback[size] {};
        // Per channel, left then right.
        float delay[2][size] {}, input[2][size] {}, read[2][size] {}, filtered[2][size] {};
        float out[2][size] {}, written[2][size] {};
        float sign[2] {};
    };

    struct FluxChannel
    {
        LinearRamp delay;
        float lowpass1 = 0.0f, lowpass2 = 0.0f;
        float dcPreviousInput = 0.0f, dcPreviousOutput = 0.0f;
        float lowpassCoefficient = 1.0f, cutoffHz = 0.0f;
        /** The cutoff `lowpassCoefficient` was worked out for (negative: none). */
        float coefficientCutoffHz = -1.0f;
        std::vector<float> boxcar;
        double boxcarSum = 0.0;
        std::size_t boxcarIndex = 0, windowLength = 1;
    };

    struct PhaserChannel
    {
        std::array<LinearRamp, 6> coefficients {};
        std::array<float, 6> x1 {}, y1 {};
        float dcPreviousInput = 0.0f, dcPreviousOutput = 0.0f;
        float feedbackSample = 0.0f;
    };

    /** The flux loop's gain with what its tail length needs of it. */
    struct LoopDecay
    {
        double gain = NAN, magnitude = 0.0, logMagnitude = 0.0;
        static LoopDecay of (double gain) noexcept;
    };
    static double fluxTailSeconds (const LoopDecay& decay, double delaySeconds) noexcept;
    /** `fluxTailSeconds` at the current loop gain and delay. */
    double currentFluxTail() noexcept;

    void refreshSilenceHold (double tail) noexcept;
    void writeDelay (float left, float right) noexcept;
    float readDelay (std::size_t channel, float delay) const noexcept { return readDelayAt (channel, delay, writeIndex); }
    /** The delay read a sample makes when the line's next write goes to `writeAt`. */
    float readDelayAt (std::size_t channel, float delay, std::size_t writeAt) const noexcept;
    void resetFlux() noexcept;
    void resetPhaser() noexcept;
    void updateFluxControls (bool snap) noexcept;
    void updatePhaserCoefficients (bool snap) noexcept;
    void updateControls() noexcept;
    void advanceLfo() noexcept;
    void smoothControls() noexcept;
    void updateBoxcar (FluxChannel& channel, float value, std::size_t window, bool snap) noexcept;
    void flushStates() noexcept;
    void processChunk (float* left, float* right, std::size_t n) noexcept;
    /** `processChunk` while only the flux path runs. */
    void processFluxChunk (float* left, float* right, std::size_t n) noexcept;
    float stepFluxRamps (FluxRun& run, std::size_t n) noexcept;
    float clampFluxDelays (FluxRun& run, std::size_t n) noexcept;
    void readFluxRange (FluxRun& run, std::size_t begin, std::size_t end) const noexcept;
    void filterFluxRange (FluxRun& run, std::size_t begin, std::size_t end) noexcept;
    float shapeFluxGroups (FluxRun& run, std::size_t begin, std::size_t end) const noexcept;
    void commitFluxRange (const FluxRun& run, float* left, float* right, std::size_t begin, std::size_t end) noexcept;
    float nextNoise() noexcept;

    double sampleRate = 48000.0;
    std::uint64_t maxBlockSize = 0;
    bool prepared = false;
    std::vector<float> delayBuffer;
    std::size_t delayLength = 0, writeIndex = 0;
    float maxReadDelay = 0.0f;
    std::size_t controlWindowLength = 0;
    ModulationParameters parameters;

    // Smoothed controls: rate Hz, depth 0..1, feedback -0.9..0.9, mix 0..1,
    // flux time 0..1, drive 0..1, range minimum and span (log2 ms).
    float smoothedRate = 0.5f, smoothedDepth = 0.5f, smoothedFeedback = 0.0f, smoothedMix = 0.5f;
    float smoothedTime = 0.5f, smoothedDrive = 0.0f, smoothedRangeMin = 2.321928f, smoothedRangeSpan = 3.321928f;
    float controlSmoothing = 1.0f;
    std::uint32_t controlPosition = 0;
    bool firstUpdate = true;
    /** Every smoothed control sits exactly on its target and no setting or tempo has
        changed since, so smoothing them again would change nothing. */
    bool controlsSettled = false;

    double lfoPhase = 0.0;
    std::int64_t lfoCycle = 0;
    double hostBpm = 0.0, hostPosition = 0.0;
    bool hostBpmKnown = false, playing = false, positionPending = false, phaseLocked = false;
    std::uint64_t samplesSinceTransport = 0;

    LinearRamp dryGain, wetGain, phaserFeedback, fluxFeedbackRamp, driveGainRamp, makeupRamp, modeRamp;
    float modeMix = 0.0f, modeStep = 0.0f, modeTarget = 0.0f;
    bool fluxActive = true, phaserActive = false, fluxCleared = false, phaserCleared = false;
    /** True while the phaser's filter state is all zero, from its reset until it next runs. */
    bool phaserStateClear = true;
    float fluxFeedbackGain = 0.0f;
    bool nearUnityFeedback = false;
    std::uint32_t noiseState = 0x2545F491u;
    double fluxDelaySeconds = 0.0, storedTail = 0.1, fluxTail = 0.1;
    float fluxDcCoefficient = 0.0f, phaserDcCoefficient = 0.0f;
    std::array<FluxChannel, 2> flux;
    LoopDecay loopDecay;
    /** The flux averaging window and the controls it was worked out for (NaN: none yet). */
    struct WindowFor
    {
        float minimum = NAN, time = NAN, span = NAN;
        std::size_t window = 1;
    } windowFor;
    /** The flux drive and make-up gains and the drive control they belong to (NaN: none yet). */
    struct GainsFor
    {
        float drive = NAN, driveGain = 1.0f, makeup = 1.0f;
    } gainsFor;
    FluxRun fluxRun;
    std::array<PhaserChannel, 2> phaser;
    std::uint64_t samplesSinceSignal = 0, silenceHoldSamples = 1, maxHoldSamples = 1;
};

// Per-sample operations, kept here so they inline into the render loop.
inline float ModulationCore::LinearRamp::next() noexcept
{
    const float used = value;
    if (remaining > 0)
    {
        value += step;
        if (--remaining == 0)
            value = target;
    }
    return used;
}

inline float ModulationCore::softClip (float x) noexcept
{
    if (! std::isfinite (x))
        return 0.0f;
    const float u = 2.0f * x / 3.0f;
    if (u >= 1.0f)
        return 1.0f;
    if (u <= -1.0f)
        return -1.0f;
    return 1.5f * (u - u * u * u / 3.0f);
}

inline float ModulationCore::readDelayAt (std::size_t channel, float delay, std::size_t writeAt) const noexcept
{
    const float* line = delayBuffer.data() + channel * delayLength;
    const auto length = (double) delayLength;
    double position = (double) writeAt - (double) delay;
    if (position < 0.0)
        position += length;
    // floor() without SSE4.1 is a long instruction sequence; truncation corrected by
    // one below zero gives the same value for every position a delay line can have.
    double whole = (double) (std::int64_t) position;
    if (whole > position)
        whole -= 1.0;
    const auto f = (float) (position - whole);
    const auto i = (std::size_t) whole;
    const std::size_t i0 = i >= delayLength ? i - delayLength : i;
    const std::size_t im1 = i0 == 0 ? delayLength - 1 : i0 - 1;
    const std::size_t i1 = i0 + 1 == delayLength ? 0 : i0 + 1;
    const std::size_t i2 = i1 + 1 == delayLength ? 0 : i1 + 1;
    const float xm1 = line[im1], x0 = line[i0], x1 = line[i1], x2 = line[i2];
    return x0 + f * (0.5f * (x1 - xm1) + f * ((xm1 - 2.5f * x0 + 2.0f * x1 - 0.5f * x2) + f * (0.5f * (x2 - xm1) + 1.5f * (x0 - x1))));
}
} // namespace vornith::dsp::fx
