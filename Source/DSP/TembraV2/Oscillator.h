#pragma once

#include "DSP/OneShot/Player.h"
#include "DSP/TembraV2/OscillatorDrift.h"
#include "DSP/Wavetable/WavetableOscillator.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace vornith::dsp::tembra_v2
{
namespace noiseLanes
{
struct CarriedNoiseLanes;
}

/** One unison copy of a voice's three oscillator rows.

    Each row is a band-limited analog waveform (PolyBLEP edges, an integrated
    triangle, two noise colours and a polynomial sine) that can hand over to a
    lent wavetable oscillator or one-shot player with a 5 ms linear
    cross-fade. The copy owns the noise its rows share and its pitch drift.
    Everything random derives from the seed given to reset(), so a seed always
    sounds the same. A non-finite output latches a fault that keeps the copy
    silent until reset. */
class Oscillator
{
public:
    using Drift = OscillatorDrift;
    using DriftStream = OscillatorDriftStream;

    struct RowParameters
    {
        std::int32_t waveform = 0;
        std::int32_t octave = 0;
        double semitone = 0.0;
        double fineCents = 0.0;
        double level = 0.0;
    };

    struct RowState
    {
        double phase = 0.0;
        double triangleState = -1.0;
        std::int32_t waveform = 0;
        std::int32_t octave = 0;
        double semitone = 0.0;
        double fineCents = 0.0;
        double level = 0.0;
        double copyPitchOffsetCents = 0.0;
    };

    enum Waveform : std::int32_t
    {
        triangle = 0,
        saw = 1,
        square = 2,
        wide = 3,
        narrow = 4,
        whiteNoise = 5,
        pinkNoise = 6,
        sine = 7
    };

    static constexpr std::size_t rowCount = 3;
    static constexpr std::size_t maxBatch = 64;
    static constexpr std::uint64_t noiseTag = 0x54454D4252415632ull;
    static constexpr double maximumLevel = 1.25892541179;

    Oscillator() noexcept;

    bool prepare (double newSampleRate, std::size_t newMaxBlockSize) noexcept;
    void reset (std::uint64_t seed, std::size_t copyIndex) noexcept;

    void setRowParameters (std::size_t row, const RowParameters& p) noexcept;
    static void setRowParametersBatch (Oscillator* copies, std::size_t count, std::size_t row, const RowParameters& p) noexcept;
    void setFrequencyHz (double hz) noexcept;
    void setRowFrequencyRatio (std::size_t row, double ratio) noexcept;
    void setRowCopyPitchOffsetCents (std::size_t row, double cents) noexcept;
    void setRowWavetable (std::size_t row, WavetableOscillator* osc, bool active) noexcept;
    void setRowOneShot (std::size_t row, oneshot::Player* player, bool active) noexcept;
    void setCopySilent (bool silent) noexcept { copySilent = silent; }

    void setDriftDepth (double depth) noexcept;
    void setDriftTimeScale (double scale) noexcept;
    void setReducedDriftProcessing (bool on) noexcept;
    void resetReducedDriftInterpolation() noexcept;
    std::array<double, 3> advanceReducedDriftRatios() noexcept;

    void beginNote (std::uint64_t noteSeed) noexcept;
    void endNote() noexcept;

    static bool processOneSampleBatch (Oscillator* const* copies, std::size_t count, float* out) noexcept;
    static bool processOneSampleBatchWithoutDrift (Oscillator* const* copies, std::size_t count, float* out) noexcept;
    bool processStems (float* row0, float* row1, float* row2, std::size_t frames) noexcept;

    void updateBaseIncrements() noexcept
    {
        // Pitches change rarely; most samples find every row clean.
        if (incrementDirty[0] || incrementDirty[1] || incrementDirty[2])
            recomputeDirtyIncrements();
    }
    void advanceNoise() noexcept;
    bool renderFrameWithIncrements (const std::array<double, 3>& increments, float* out) noexcept;
    /** A silent copy without lent sources only keeps time: its rows' phases and
        integrators advance and its frame is zeros. False when the copy is not
        such a copy and must render its frame in full. */
    bool advancePlainPhaseOnlyFrame (const std::array<double, 3>& increments, float* out) noexcept
    {
        if (! copySilent || wavetableRowMask != 0 || oneShotRowMask != 0)
            return false;
        settleOwedSilentFrames();
        oneShotFrame = false;
        for (std::size_t r = 0; r < rowCount; ++r)
        {
            advanceSquareAndTriangle (rows[r], increments[r]);
            advancePhase (rows[r], increments[r]);
            rightRowSample[r] = 0.0f;
            out[r] = 0.0f;
        }
        return true;
    }

    //==============================================================================
    // Work an owner may hold back for a whole block and settle at its end. Within
    // a block a silent copy's timing and any copy's noise are read by nothing
    // else, so running them late, in tight loops, gives the same numbers.

    /** True when none of the rows plays white or pink noise. */
    bool rowsIgnoreNoise() const noexcept
    {
        for (const auto& row : rows)
            if (row.waveform == whiteNoise || row.waveform == pinkNoise)
                return false;
        return true;
    }
    /** While held back, the batch renderers and processStems leave the noise
        alone; the owner then runs advanceNoiseSteps for the samples it rendered. */
    void holdBackNoise (bool held) noexcept { noiseHeldBack = held; }
    bool isNoiseHeldBack() const noexcept { return noiseHeldBack; }
    /** The noise generator advanced by `steps` samples, as that many advanceNoise calls. */
    void advanceNoiseSteps (std::size_t steps) noexcept;
    /** A sounding silent copy with only analog rows and no drift: its frames are
        phase-only frames at the base increments, which nothing changes while
        its voice's pitch and copy settings hold still. */
    bool silentFramesCanBeHeldBack() const noexcept
    {
        return copySilent && noteActive && wavetableRowMask == 0 && oneShotRowMask == 0 && drift.getDepth() == 0.0
            && isReady();
    }
    /** advanceNoiseSteps on several copies, owed as silent frames are: the
        steps run (copies side by side in fours, up to 32 in one loop, the
        same numbers) when the noise is next read or advanced, and past
        owedFramesLimit what goes beyond it runs each call. Each copy's stream
        waits on its own last step, so the more copies one call gets (several
        voices' copies at once), the more of them run in the same time. A copy reset before then never runs them: its stream
        starts afresh. */
    static void advanceNoiseStepsTogether (Oscillator* const* copies, std::size_t count, std::size_t steps) noexcept;
    /** `steps` phase-only frames at the base increments, as the batch renderer
        would have run them one by one (the noise is separate). */
    void advanceSilentFrames (std::size_t steps) noexcept;
    /** advanceSilentFrames on several copies, owed rather than run: each copy
        runs its owed frames (rows side by side, the same numbers as one by one)
        only when something next looks at or moves its rows' timing; past
        owedFramesLimit it runs, each call, what goes beyond the limit. A copy
        that stays silent until its note ends never runs the rest: the next
        note starts its rows afresh. */
    static void advanceSilentFramesTogether (Oscillator* const* copies, std::size_t count, std::size_t steps) noexcept;
    /** Phase-only frames this copy owes its rows (see advanceSilentFramesTogether). */
    std::size_t owedSilentFrames() const noexcept { return owedFrames; }
    /** The most phase-only frames, and the most noise steps, a copy may owe:
        the catch-up when a held chord is bent, a silent copy is brought in or
        a row turns to noise must stay well inside one audio block. */
    std::size_t owedFramesLimit() const noexcept { return owedLimit; }
    /** A sounding copy whose frames depend on nothing but its own rows and
        drift: analog waveforms other than noise (its noise held back), no lent
        sources, drift (if any) in its full or reduced form. Such copies can
        render a stretch of frames ahead. */
    bool analogFramesCanRunAhead() const noexcept;
    /** Whether the copy's pitch drifts at all. */
    bool drifts() const noexcept { return drift.getDepth() != 0.0; }
    /** `steps` frames of up to eight such copies with the same waveforms, rows
        side by side: row r of copy k at sample i lands at
        out[(3 k + r) * rowStride + i], the value the batch would have written
        (same numbers). False, with the copies untouched, when a frame would
        not fit in a float or steps exceeds rowStride. */
    static bool renderAnalogFramesTogether (Oscillator* const* copies, std::size_t count, std::size_t steps,
                                            float* out, std::size_t rowStride) noexcept;
    /** renderAnalogFramesTogether for the lone copies of up to eight voices,
        at their base increments (no drift): copy k's row r at sample i lands
        at outs[k][r * rowStride + i]. Each row must play one waveform in
        every copy that does not mute it. Bit r of rowsHoldingZeros[k] says
        that copy k's row r already holds zeros through the whole rowStride
        (its zeros are then not written again); the bits are kept up to date.
        False, with the copies' rows where they stood (their owed phase-only
        frames settled), when that does not hold, a copy drifts, a frame would
        not fit in a float, or steps exceeds rowStride or maximumAheadSteps. */
    static bool renderLoneCopiesTogether (Oscillator* const* copies, std::size_t count, std::size_t steps,
                                          float* const* outs, std::size_t rowStride,
                                          std::uint8_t* rowsHoldingZeros) noexcept;
    static constexpr std::size_t maximumAheadSteps = 256;

    /** The reduced drift's interpolation between its control points. */
    struct ReducedDriftState
    {
        std::uint32_t countdown = 0;
        double ratio[rowCount] {};
        double targetRatio[rowCount] {};
        double ratioStep[rowCount] {};
        std::uint64_t updateCount = 0;
    };
    ReducedDriftState reducedDriftState() const noexcept
    {
        ReducedDriftState s;
        s.countdown = reducedCountdown;
        s.updateCount = reducedUpdateCount;
        for (std::size_t r = 0; r < rowCount; ++r)
        {
            s.ratio[r] = reducedRatio[r];
            s.targetRatio[r] = reducedTargetRatio[r];
            s.ratioStep[r] = reducedRatioStep[r];
        }
        return s;
    }
    void restoreReducedDriftState (const ReducedDriftState& s) noexcept
    {
        reducedCountdown = s.countdown;
        reducedUpdateCount = s.updateCount;
        for (std::size_t r = 0; r < rowCount; ++r)
        {
            reducedRatio[r] = s.ratio[r];
            reducedTargetRatio[r] = s.targetRatio[r];
            reducedRatioStep[r] = s.ratioStep[r];
        }
    }

    static double polyBlep (double t, double dt) noexcept
    {
        if (dt <= 0.0)
            return 0.0;
        if (t < dt)
        {
            const double x = t / dt;
            return 2.0 * x - x * x - 1.0;
        }
        if (t > 1.0 - dt)
        {
            const double x = (t - 1.0) / dt;
            return x * x + 2.0 * x + 1.0;
        }
        return 0.0;
    }

    static double bandlimitedPulse (double phase, double dt, double width, double blepAtZero) noexcept
    {
        const double q = phase < width ? 1.0 : -1.0;
        double pw = phase - width;
        if (pw < 0.0)
            pw += 1.0;
        return blepAtZero + q - polyBlep (pw, dt);
    }

    static double triangleForPhase (double phase) noexcept
    {
        return phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase;
    }

    static double phaseFromSeed (std::uint64_t seed) noexcept;
    double boundedFrequency (double hz) const noexcept;

    void latchFault() noexcept;
    void clearTonalState() noexcept;
    void resetAuthorityParity() noexcept;
    void beginAuthorityParityNote() noexcept;

    bool isPrepared() const noexcept { return prepared; }
    bool healthy() const noexcept { return ! faultLatched; }
    bool isNoteActive() const noexcept { return noteActive; }
    bool isCopySilent() const noexcept { return copySilent; }
    bool isOneShotFrame() const noexcept { return oneShotFrame; }
    float rightSample (std::size_t row) const noexcept { return row < rowCount ? rightRowSample[row] : 0.0f; }
    const RowState& rowState (std::size_t row) const noexcept
    {
        settleOwedSilentFrames();
        return rows[row < rowCount ? row : 0];
    }
    /** Puts this copy's noise stream in lane `lane` of `lanes`. */
    void loadNoiseLane (noiseLanes::CarriedNoiseLanes& lanes, std::size_t lane) const noexcept;
    /** Takes the stream back from lane `lane` after the lanes' `steps` steps,
        which were the oldest this copy owed: they are owed no longer. */
    void takeOwedNoiseLane (const noiseLanes::CarriedNoiseLanes& lanes, std::size_t lane) noexcept;
    /** Noise steps this copy owes (see advanceNoiseStepsTogether). */
    std::size_t owedNoiseSteps() const noexcept { return owedNoise; }
    /** Bit r set: row r plays a lent wavetable or still fades out of one. */
    std::uint8_t wavetableRows() const noexcept { return wavetableRowMask; }
    /** Bit r set: row r plays a lent one-shot or still fades out of one. */
    std::uint8_t oneShotRows() const noexcept { return oneShotRowMask; }

private:
    friend struct OscillatorInspector;

    /** Runs the owed phase-only frames; const because the rows' timing reads
        the same before and after, only the work moves. */
    void settleOwedSilentFrames() const noexcept
    {
        if (owedFrames != 0)
            runOwedSilentFrames();
    }
    void runOwedSilentFrames() const noexcept;
    /** Runs the owed noise steps; const for the same reason. */
    void settleOwedNoise() const noexcept
    {
        if (owedNoise != 0)
        {
            runNoiseSteps (owedNoise);
            owedNoise = 0;
        }
    }
    void runNoiseSteps (std::size_t steps) const noexcept;
    /** Takes the stream back from lane `lane` after `steps` steps there. */
    void takeNoiseLane (const noiseLanes::CarriedNoiseLanes& lanes, std::size_t lane, std::size_t steps) const noexcept;
    static void runNoiseStepsTogether (const Oscillator* const* copies, std::size_t count, std::size_t steps) noexcept;
    void oweSilentFrames (std::size_t steps) noexcept;
    static void runSilentFramesTogether (const Oscillator* const* copies, std::size_t count, std::size_t steps) noexcept;
    static void settleOwedFramesTogether (const Oscillator* const* copies, std::size_t count, std::size_t keep) noexcept;
    void recomputeDirtyIncrements() noexcept;
    static bool renderQueuedFrames (Oscillator* const* copies, std::size_t count, float* out, const double* driftRatios) noexcept;
    /** The copies' rows as lanes (copy k in lane k), every copy settled and
        at its current base increments; spare lanes up to a whole vector copy
        the first copy. And back: the lanes' phases and triangles to the
        copies' rows after a stretch. */
    template <typename Lanes>
    static void takeRowsIntoLanes (Oscillator* const* copies, std::size_t count, Lanes& lanes) noexcept;
    template <typename Lanes>
    static void returnRowsFromLanes (Oscillator* const* copies, std::size_t count, const Lanes& lanes) noexcept;
    /** The increments of `steps` frames of up to eight drifting copies (base
        increments already current), at drifted[(rowCount * i + r) * 8 + k]
        for sample i, row r, copy k; lanes from `count` on get the first copy's base increments. */
    static void fillDriftedIncrements (Oscillator* const* copies, std::size_t count, std::size_t steps,
                                       double* drifted) noexcept;
    template <bool withLentRows, bool withOneShotRows>
    bool renderFrameWithIncrementsImpl (const std::array<double, 3>& increments, float* out) noexcept;
    void renderPhaseOnlyFrame (const std::array<double, 3>& increments, float* out) noexcept;

    double analogValue (RowState& row, double dt) const noexcept;
    static double advanceSquareAndTriangle (RowState& row, double dt) noexcept
    {
        const double p = row.phase;
        double half = p - 0.5;
        if (half < 0.0)
            half += 1.0;
        const double s = (p < 0.5 ? 1.0 : -1.0) + polyBlep (p, dt) - polyBlep (half, dt);
        row.triangleState = std::clamp (row.triangleState + 4.0 * dt * s, -1.0, 1.0);
        return s;
    }

    static void advancePhase (RowState& row, double dt) noexcept
    {
        row.phase += dt;
        if (row.phase >= 1.0)
            row.phase -= 1.0;
    }
    double moveMix (double mix, bool active) const noexcept;
    void stopPlayers() noexcept;
    void restartRows() noexcept;
    void silenceWhileIdle (float* out) noexcept;
    bool isReady() const noexcept { return prepared && ! faultLatched && maxBlockSize != 0; }
    std::array<double, 3> driftedIncrements (const std::array<double, 3>& ratios) const noexcept;
    std::array<double, 3> fullDriftRatios() noexcept;

    double sampleRate = 48000.0;
    std::size_t maxBlockSize = 0;
    double frequencyHz = 440.0;
    double baseIncrement[rowCount] {};
    double rowFrequencyRatio[rowCount] { 1.0, 1.0, 1.0 };
    bool incrementDirty[rowCount] { true, true, true };
    // Mutable for the owed silent frames only (settleOwedSilentFrames).
    mutable RowState rows[rowCount];
    mutable std::size_t owedFrames = 0;
    std::size_t owedLimit = 8192;
    // Mutable for the owed noise steps only (settleOwedNoise).
    mutable std::uint64_t noiseState = noiseTag;
    mutable double noiseLowpass[4] {};
    double noiseCoefficient[4] {};
    mutable double whiteSample = 0.0;
    mutable double pinkSample = 0.0;
    mutable std::uint64_t noiseAdvanceCount = 0;
    mutable std::size_t owedNoise = 0;
    Drift drift;
    bool reducedDriftProcessing = false;
    std::uint32_t driftControlInterval = 48;
    std::uint32_t reducedCountdown = 0;
    double reducedRatio[rowCount] { 1.0, 1.0, 1.0 };
    double reducedTargetRatio[rowCount] { 1.0, 1.0, 1.0 };
    double reducedRatioStep[rowCount] {};
    std::uint64_t reducedUpdateCount = 0;
    bool noteActive = false;
    bool prepared = false;
    bool faultLatched = false;
    bool copySilent = false;
    bool noiseHeldBack = false;
    double pitchRatio[rowCount] { 1.0, 1.0, 1.0 };
    bool pitchDirty[rowCount] { true, true, true };
    std::uint8_t wavetableRowMask = 0;
    WavetableOscillator* wavetableOscillator[rowCount] {};
    double wavetableMix[rowCount] {};
    bool wavetableActive[rowCount] {};
    oneshot::Player* player[rowCount] {};
    double oneShotMix[rowCount] {};
    bool oneShotActive[rowCount] {};
    float rightRowSample[rowCount] {};
    std::uint8_t oneShotRowMask = 0;
    bool oneShotFrame = false;

    double sourceFadeStep = 1.0 / 240.0;
};
} // namespace vornith::dsp::tembra_v2
