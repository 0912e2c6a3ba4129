/*
 * Adds reverb to a stereo pair in place, keeping its state between calls so that a tail runs on
 * across blocks. Parameters become smoothed targets and per-line gains, and the audio then passes
 * through delay lines and filters into the wet arrays, which are coloured and finally mixed over
 * the dry signal. The small structs hold the state of one line or filter plus its arithmetic for
 * one sample. The render code either calls them directly or loads their state into four-wide lanes
 * and writes it back after the block, so their fields must be current at each block boundary.
 */
#pragma once

#include "DSP/Effects/EffectParameters.h"
#include "DSP/RecoveredStability/src/StabilityDSP.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vornith::dsp::fx
{
/** The reverb slot: a pre-delayed, softly clipped mono feed into eight early-reflection
    allpasses and a twelve-line feedback tank with a Butterworth loop low-pass, a
    two-band RT60 decay and a Householder mix; then optional tape drift, a tone low-pass,
    a DC block and an equal-power mix. Twenty-two voicings are rows of a profile table. */
class ReverbCore
{
public:
    static constexpr int numModes = 22;
    // Row 11 of the voicing tables, counted from zero, is SILK PLATE.
    static constexpr int defaultModeIndex = 11;
    // Must stay a multiple of four for the lane code. The feedback mix also divides the line sum
    // by 6, half of this count, so changing one without the other breaks the energy balance of the
    // loop.
    static constexpr std::size_t numTankLines = 12;
    // The lane renderer asserts two groups of four, because the first four units share one allpass
    // gain and the last four another.
    static constexpr std::size_t numEarlyUnits = 8;

    // One voicing. The table fills it by position and every member is a float, so reordering the
    // members would still compile while sending each column to the wrong control.
    struct ModeProfile
    {
        float scale, reserved, tankLevel, modulationRate, earlyLevel, dampingScale, drive, feedDelay;
    };

    // This table and the next three are indexed by the same mode number, so a voicing has to be
    // inserted at the same place in all of them. A table left too short still compiles, with zeros
    // or null names at its end.
    static const std::array<ModeProfile, numModes> modeProfiles;
    static const std::array<float, numModes> modeWetMakeup;
    static const std::array<float, numModes> modeInternalModDepth;
    static const std::array<const char*, numModes> modeNames;
    static constexpr std::array<float, numTankLines> tankBaseMs { 37.1f, 41.7f, 47.3f, 53.9f, 61.1f, 70.7f,
                                                                   79.3f, 89.9f, 101.3f, 113.9f, 127.7f, 149.3f };
    static constexpr std::array<float, numEarlyUnits> earlyBaseMs { 7.3f, 11.9f, 17.1f, 23.7f,
                                                                     31.3f, 39.7f, 48.1f, 59.3f };

    // A ring buffer with two lengths. Samples live in storageSize cells addressed from writeIndex,
    // while read works out the position and fraction on a ring of nominalLength driven by a clock
    // the caller owns. Lines with different storage can therefore share one clock.
    struct DelayLine
    {
        std::vector<float> buffer;
        std::int32_t writeIndex = 0;
        // False until writeIndex first returns to zero; until then the cells from writeIndex
        // upwards hold nothing valid and read as silence.
        bool wrapped = false;
        std::int32_t nominalLength = 4;
        std::int32_t storageSize = 0;   ///< buffer.size(), kept for the render loop
        float readLimit = 1.0f;         ///< longest delay the storage can serve

        void setMaxSize (std::size_t capacity, std::int32_t nominal);
        // Takes constant time because the old samples stay in the buffer; with wrapped false, read
        // hides them until they are overwritten.
        void clear() noexcept { writeIndex = 0; wrapped = false; }
        void push (float x) noexcept;
        float read (float delay, std::int32_t clock) const noexcept;
        float maximumDelay() const noexcept { return nominalLength >= 4 ? (float) (nominalLength - 2) : 1.0f; }
    };

    // The coefficient is the share of the old state kept at each sample: 0 passes the input
    // straight through, and values nearer 1 follow it more slowly. With 0.75, a step from 0 to 1
    // gives 0.25 and then 0.4375.
    struct OnePoleLowpass
    {
        float coefficient = 0.0f;
        float state = 0.0f;

        static float coefficientFor (float cutoffHz, double sampleRate) noexcept;
        void setCutoff (float cutoffHz, double sampleRate) noexcept { coefficient = coefficientFor (cutoffHz, sampleRate); }
        float process (float x) noexcept;
    };

    // The defaults pass the signal unchanged. One set serves all twelve tank lines, so only the
    // filter states are kept per line.
    struct LoopFilterCoefficients
    {
        float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    };

    struct LoopFilter
    {
        float z1 = 0.0f, z2 = 0.0f;
        float process (float x, const LoopFilterCoefficients& c) noexcept;
    };

    // A linear ramp counted in samples. With remaining at 0 the value is at rest and next returns
    // it unchanged, which lets the renderer work out delays and mix gains once for a whole block.
    struct Smoother
    {
        float current = 0.0f, target = 0.0f, step = 0.0f;
        std::uint32_t remaining = 0;
        std::uint32_t rampSamples = 1;

        void reset (double seconds, double sampleRate, float value) noexcept;
        void setTarget (float value) noexcept;
        void advance (std::size_t n) noexcept;
        float next() noexcept;
        void snap (float value) noexcept;
    };

    ReverbCore();
    ~ReverbCore();

    bool prepare (double sampleRate, std::uint64_t maxBlockSize);
    void reset() noexcept;
    void setParameters (const ReverbParameters& raw) noexcept;
    static ReverbParameters sanitizeParameters (const ReverbParameters& raw) noexcept;
    const ReverbParameters& getParameters() const noexcept { return parameters; }
    void process (float* left, float* right, std::uint64_t n) noexcept;

    double tailSeconds() const noexcept;
    bool isSilent() const noexcept;

    float decayGainForRt60 (float delaySamples, float rt60) const noexcept;
    float effectiveDampHz() const noexcept;
    const ModeProfile& currentProfile() const noexcept;
    float tankScaleTargetFor (const ModeProfile& profile, float modulationDepth) const noexcept;
    static LoopFilterCoefficients loopFilterFor (float cutoffHz, double sampleRate) noexcept;
    /** The wet make-up the mode and its profile ask for. */
    static float makeupTargetFor (int mode) noexcept;

private:
    friend struct ReverbCoreInspector;

    void processChunk (float* left, float* right, std::size_t n) noexcept;
    void updateBlockControls (std::size_t n, bool snap) noexcept;
    void refreshDecayCalibration() noexcept;
    void updateLoopFilter (float cutoffHz) noexcept;
    void updateDecayGains() noexcept;
    void renderWet (const float* left, const float* right, std::size_t n) noexcept;
    template <bool settled>
    void renderWetLanes (const float* left, const float* right, std::size_t n) noexcept;
    bool delayLinesSettled() const noexcept;
    /** `renderWetLanes<true>` for a block in which neither line scale moves, in runs
        shorter than every line's delay (see ReverbRuns.cpp). */
    void renderWetRuns (const float* left, const float* right, std::size_t n) noexcept;
    struct RunScratch;
    void renderRun (const float* left, const float* right, std::size_t offset, std::size_t n,
                    const std::array<float, numEarlyUnits>& earlyDelay,
                    const std::array<float, numTankLines>& tankDelay, RunScratch& scratch, float& inputPeak) noexcept;
    void runFrontEnd (const float* left, const float* right, std::size_t n, RunScratch& scratch,
                      float& inputPeak) noexcept;
    bool frontEndAtRest() const noexcept;
    void runFrontEndAtRest (const float* left, const float* right, std::size_t n, RunScratch& scratch,
                            float& inputPeak) noexcept;
    void runEarlyUnits (std::size_t n, const std::array<float, numEarlyUnits>& earlyDelay, RunScratch& scratch) noexcept;
    void runTankReads (std::size_t n, const std::array<float, numTankLines>& tankDelay, RunScratch& scratch) noexcept;
    void runTankLoop (std::size_t offset, std::size_t n, RunScratch& scratch) noexcept;
    void runTankWrites (std::size_t n, const RunScratch& scratch) noexcept;
    void runStabilityStage (std::size_t n) noexcept;
    void mixWet (float* left, float* right, std::size_t n) noexcept;
    void sizeBuffers (double rate);
    void computeBaseLengths() noexcept;

    ReverbParameters parameters;
    DelayLine preDelayLine, feedDelayLine;
    std::array<DelayLine, numEarlyUnits> earlyLines;
    std::array<DelayLine, numTankLines> tankLines;
    // Each clock counts from 0 to its lines' nominal length minus one. The feed delay has no clock
    // of its own and is read with earlyClock.
    std::int32_t preDelayClock = 0, earlyClock = 0, tankClock = 0;
    std::array<LoopFilter, numTankLines> loopFilters {};
    std::array<OnePoleLowpass, numTankLines> crossovers {};
    OnePoleLowpass toneLeft, toneRight, dcLeft, dcRight;
    std::array<float, numTankLines> tankBaseSamples {};
    std::array<float, numEarlyUnits> earlyBaseSamples {};
    // Per-line feedback gains on either side of the crossover: the low gain scales the one-pole
    // output, and the high gain scales what remains after subtracting it.
    std::array<float, numTankLines> highBandGain {}, lowBandGain {};
    static constexpr std::array<float, numTankLines> feedSign { 1, 1, -1, -1, 1, 1, -1, -1, 1, 1, -1, -1 };
    /** How strongly each line takes the delayed input: 0.28 + 0.14 x its feed sign. */
    static constexpr float injectionUp = 0.28f + 0.14f, injectionDown = 0.28f - 0.14f;
    static constexpr std::array<float, numTankLines> injectionGain { injectionUp, injectionUp, injectionDown, injectionDown,
                                                                    injectionUp, injectionUp, injectionDown, injectionDown,
                                                                    injectionUp, injectionUp, injectionDown, injectionDown };

    Smoother tankScaleSmoother, earlyScaleSmoother, feedDelaySmoother, preDelaySmoother, earlyLevelSmoother,
        tankLevelSmoother, makeupSmoother, driveSmoother, modulationDepthSmoother, toneSmoother, mixSmoother;

    oskel::dsp::stability::StabilityDSP stability;
    // The wet signal of the current chunk, written by the renderer, altered in place by the next
    // two stages and read by the mix. A chunk must not be longer than these arrays.
    std::vector<float> wetLeft, wetRight;
    double sampleRate = 44100.0;
    std::uint64_t maxBlockSize = 0;
    float samplesPerMs = 44.1f;
    float lastToneHz = -1.0f, lastDampingHz = -1.0f;
    // Peak follower of the wet signal: at each sample it takes the larger of the old peak times
    // the decay factor and the new absolute level of either channel.
    float wetPeak = 0.0f, wetPeakDecay = 0.0f;

    struct DecayGainCache
    {
        float tankScale = 0.0f, upperRt60 = 0.0f, lowerRt60 = 0.0f, compensation = 0.0f;
        bool valid = false;
    } gainCache;

    LoopFilterCoefficients loopCoefficients;
    float loopLossAt1k = 0.0f;
    float calibratedDecay = 3.0f;
    double tanAt1k = 0.0;
    // The count grows by whole blocks and returns to 0 if any sample of a block exceeds the
    // silence level, so it can understate the silence but not overstate it.
    std::uint64_t samplesSinceInput = 0, silenceHoldSamples = 0;
    // Countdown that keeps the stability stage running for a while after drift has been turned
    // down to zero.
    std::int32_t stabilityHoldChunks = 0;
    bool prepared = false;
};

/** Recursive states below 1e-25 in magnitude become exactly 0 (written as a select so
    the render loop stays free of branches). */
inline float reverbFlush (float value) noexcept
{
    // The limit lies far above the smallest normal float, about 1.2e-38, so a decaying state
    // reaches zero before slow denormal arithmetic begins. A NaN fails the comparison and passes
    // through.
    return std::fabs (value) < 1.0e-25f ? 0.0f : value;
}

// The per-sample operations of the components live here so they inline into the render loop.
inline void ReverbCore::DelayLine::push (float x) noexcept
{
    if (storageSize == 0)
        return;
    buffer[(std::size_t) writeIndex] = x;
    if (++writeIndex >= storageSize)
    {
        writeIndex = 0;
        wrapped = true;
    }
}

// Reads with linear interpolation, counting back from writeIndex. With nominal length 100, clock 2
// and delay 3.5, p is -1.5 and wraps to 98.5; whole is 98, the fraction 0.5 and the offset 96 -
// 100 = -4. The result lies halfway between the cells four and three behind writeIndex. A caller
// that pushes first gets the newest sample at delay 1. A delay below 1, or a NaN, is served as 1.
inline float ReverbCore::DelayLine::read (float delay, std::int32_t clock) const noexcept
{
    const std::int32_t storage = storageSize;
    if (nominalLength < 4 || storage < 4)
        return 0.0f;
    // Clamped to the storage too (readLimit), so an over-long request can never index outside it.
    float d = delay >= 1.0f ? delay : 1.0f;
    d = std::min (d, readLimit);

    float p = (float) clock - d;
    if (p < 0.0f)
        p += (float) nominalLength;
    const auto whole = (std::int32_t) p;
    const float fraction = p - (float) whole;

    std::int32_t offset = whole - clock;
    // A tiny negative p can round up to exactly nominalLength when wrapped; this treats it as
    // position 0.
    if (whole >= nominalLength)
        offset -= nominalLength;
    if (offset >= 0)
        offset -= nominalLength;
    std::int32_t older = offset + writeIndex;
    while (older < 0)
        older += storage;
    const std::int32_t newer = older + 1 >= storage ? 0 : older + 1;

    // Before the first wrap, cells at or beyond writeIndex may hold samples from before a clear,
    // so they count as zero.
    auto cell = [this] (std::int32_t index) noexcept
    { return (! wrapped && index >= writeIndex) ? 0.0f : buffer[(std::size_t) index]; };
    const float a = cell (older);
    return a + fraction * (cell (newer) - a);
}

inline float ReverbCore::OnePoleLowpass::process (float x) noexcept
{
    state = reverbFlush ((1.0f - coefficient) * x + coefficient * state);
    return state;
}

inline float ReverbCore::LoopFilter::process (float x, const LoopFilterCoefficients& c) noexcept
{
    const float y = c.b0 * x + z1;
    // z1 needs the previous z2, so it has to be updated first.
    z1 = reverbFlush (c.b1 * x - c.a1 * y + z2);
    z2 = reverbFlush (c.b2 * x - c.a2 * y);
    return y;
}

inline float ReverbCore::Smoother::next() noexcept
{
    if (remaining > 0)
    {
        current += step;
        // Landing on the target itself removes the rounding error built up by the repeated steps.
        if (--remaining == 0)
            current = target;
    }
    return current;
}
} // namespace vornith::dsp::fx
