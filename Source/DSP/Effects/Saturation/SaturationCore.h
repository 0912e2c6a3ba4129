#pragma once

#include "DSP/Effects/EffectParameters.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace vornith::dsp::fx
{
/** The saturation slot: a "TAPE" model (pre-emphasis, hysteresis, slew, compression)
    or a "TUBE" model (bias, soft knee, coupling, asymmetric slew), optionally inside a
    polyphase halfband oversampler, then tone tilt, DC block and a linear dry/wet mix.
    Switching models cross-fades them over 10 ms. */
class SaturationCore
{
public:
    enum Oversampling
    {
        none = 0,
        oversampled = 1
    };

    struct Branch
    {
        std::array<float, 6> coefficients {};
        std::array<float, 6> x1 {}, y1 {};
        std::size_t sections = 0;

        float process (float x) noexcept;
        void reset() noexcept { x1 = {}; y1 = {}; }
    };

    struct HalfbandFilter
    {
        Branch a, b;

        void configure (const float* aCoefficients, std::size_t aCount, const float* bCoefficients, std::size_t bCount) noexcept;
        void reset() noexcept { a.reset(); b.reset(); }
        void upsample (float x, float& even, float& odd) noexcept { even = a.process (x); odd = b.process (x); }
        float downsample (float even, float odd) noexcept { return (a.process (odd) + b.process (even)) * 0.5f; }
    };

    struct TapeState
    {
        float preEmphasis = 0, hysteresis0 = 0, hysteresis1 = 0, lowTracker = 0, slew = 0, envelope = 0,
              lowpass1 = 0, lowpass2 = 0, bass = 0;
        void reset() noexcept { *this = {}; }
    };

    struct TubeState
    {
        float dcTracker = 0, lowpass = 0, coupling = 0, envelope = 0, slew = 0, presence = 0, sub = 0;
        void reset() noexcept { *this = {}; }
    };

    struct ChannelState
    {
        HalfbandFilter upSteep, upLight, downSteep, downLight;
        TapeState tape;
        TubeState tube;
        float toneLowpass = 0.0f;
        float dcPreviousInput = 0.0f, dcPreviousOutput = 0.0f;
        std::array<float, 32> dryRing {};
        void reset() noexcept;
    };

    /** Model coefficients, refreshed from the smoothed drive every 16 samples. */
    struct ModelCoefficients
    {
        float drive = 0.0f;
        float tapePreEmphasis = 0, tapePreEmphasisMix = 0, tapeBias = 0, tapeBiasOffset = 0;
        float tapeWidth0 = 0, tapeWidth1 = 0, tapeBlend = 0, tapeRelax = 0, tapeLowTracker = 0;
        float tapeSlewStep = 0, tapeSlewInverse = 0, tapeCompression = 0, tapeAttack = 0, tapeRelease = 0;
        float tapeLowpass = 0, tapeLowpassMix = 0, tapeBass = 0, tapeBassMix = 0, tapeGain = 1;
        float tubeDcTracker = 0, tubeLowpass = 0, tubeLowpassMix = 0, tubeCoupling = 0, tubeBiasScale = 0,
              tubeBiasOffset = 0, tubeAttack = 0, tubeRelease = 0, tubeKneeDepth = 0, tubeLimit = 16,
              tubeLimitInverse = 1.0f / 16.0f, tubeRise = 0, tubeRiseInverse = 0, tubeFall = 0, tubeFallInverse = 0,
              tubePresence = 0, tubePresenceMix = 0, tubeSub = 0, tubeSubMix = 0, tubeGain = 1;
    };

    SaturationCore() noexcept;

    bool prepare (double sampleRate, std::uint64_t maxBlockSize, Oversampling oversampling);
    void reset() noexcept;
    void setParameters (const SaturationParameters& raw) noexcept;
    static SaturationParameters sanitizeParameters (const SaturationParameters& raw) noexcept;
    const SaturationParameters& getParameters() const noexcept { return parameters; }
    void process (float* left, float* right, std::uint64_t n) noexcept;

    double tailSeconds() const noexcept { return 0.05; }
    bool isSilent() const noexcept { return ! crossfading && peakEnvelope < 1.0e-6f; }

    bool isCrossfading() const noexcept { return crossfading; }

    /** Drive gain, make-up, output gain, mix, tone low gain, tone high gain, drive amount. */
    struct Targets
    {
        float driveGain, makeup, outputGain, mix, toneLowGain, toneHighGain, driveAmount;
    };
    static Targets derivedTargetsFor (const SaturationParameters& p) noexcept;
    static float s8 (float z) noexcept;

private:
    friend struct SaturationCoreInspector;

    struct Smoothed
    {
        float current = 0.0f, target = 0.0f;
    };

    void configureOversampler (Oversampling oversampling) noexcept;
    void updateDerivedTargets() noexcept;
    void jumpSmoothers() noexcept;
    void advanceSmoothers() noexcept;
    void updateModelCoefficients() noexcept;
    float processChannel (float x, ChannelState& state, const float* weights, std::size_t dryIndex) noexcept;
    float tapeModel (float u, TapeState& s) const noexcept;
    float tubeModel (float u, TubeState& s) const noexcept;
    float modelOutput (float u, ChannelState& state, float weight) noexcept;
    /** Without oversampling and outside a model cross-fade, both channels run through
        the model side by side as lanes (same arithmetic per channel). */
    bool canProcessChannelsTogether() const noexcept;
    void processChannelsTogether (float* left, float* right, std::uint64_t n) noexcept;
    template <typename Model, bool controlsAtRest>
    void processChannelsTogether (float* left, float* right, std::uint64_t n) noexcept;
    /** True when one more smoothing step would leave every smoothed control as it is:
        from then on they hold still until a setting changes. */
    bool smoothersAtRest() const noexcept;
    /** With the controls at rest: true when the model coefficients already belong to the
        resting drive, so every refresh due in the block would give them again. */
    bool coefficientsSettled() const noexcept;
    /** The resting, settled case in three passes over short stretches (the model up to
        its slew limiter, the slew limiter, the rest), each sample with the same steps. */
    template <typename Model>
    void processStaged (float* left, float* right, std::uint64_t n) noexcept;

    SaturationParameters parameters;
    bool prepared = false;
    double sampleRate = 48000.0, internalRate = 48000.0;
    std::uint64_t maxBlockSize = 0, oversamplingStages = 0, oversamplingFactor = 1, latencySamples = 0;
    float smoothingCoefficient = 0.0f, dcCoefficient = 0.0f, toneCoefficient = 0.0f;
    float crossfadeIncrement = 0.0f, peakDecay = 0.0f;
    static constexpr float e2Constant = 6.129283f;
    Smoothed driveGain, makeup, outputGain, mix, toneLowGain, toneHighGain, driveAmount;
    ModelCoefficients coefficients;
    std::int32_t currentModel = 0, previousModel = 0;
    float crossfadePosition = 1.0f;
    bool crossfading = false;
    std::uint64_t coefficientCountdown = 1, dryWriteIndex = 0;
    ChannelState leftState, rightState;
    float peakEnvelope = 0.0f;
};
} // namespace vornith::dsp::fx
