/*
 * Produces three rows of tone and a white and pink noise stream for one oscillator copy, frame by
 * frame, alone or in a batch with other copies. Setters only mark a row's increment as dirty;
 * before a sounding frame, owed silent frames are settled, the increments are brought up to date,
 * and drift ratios scale them for rendering. Silent copies may put off tonal frames and noise
 * steps, so code that changes pitch or steps the noise settles that debt first. prepare must
 * succeed before processStems will run, and the rows sound only between beginNote and endNote.
 */
#include "DSP/TembraV2/Oscillator.h"

#include "DSP/Common/DspMath.h"
#include "DSP/Common/ParameterLimits.h"
#include "DSP/Common/SplitMix64.h"
#include "DSP/TembraV2/VectorExp2.h"

#include <algorithm>
#include <cmath>

namespace vornith::dsp::tembra_v2
{
namespace
{
constexpr std::uint64_t golden = 0x9E3779B97F4A7C15ull;
constexpr std::uint64_t copyMultiplier = 0xD1B54A32D192ED03ull;
constexpr double copyDriftAmount = 0.1;
// Silent copies may owe this many blocks of their timing (counted at 48 kHz);
// beyond it they run it as it comes. Owed frames that a note never needs are
// never run, and a pitch change or a copy brought in runs at most this much at
// once. The catch-up costs per sample what every block used to, so it is
// bounded in blocks; a higher rate leaves less time per sample, hence fewer.
constexpr double owedBlocksAt48k = 32.0;

// -2 pi f for the pink-noise low-passes at 37, 173, 811 and 3803 Hz.
constexpr double noisePoleConstants[4] {
    -232.4778563656447, -1086.9910581420684, -5095.663284122645, -23894.953723203966
};

// Rejects NaN, zero, subnormals and 1 or more, so each low-pass moves part of the way towards its
// input and never stalls or overshoots.
bool isNormalUnitCoefficient (double c) noexcept
{
    return std::isnormal (c) && c > 0.0 && c < 1.0;
}
} // namespace

Oscillator::Oscillator() noexcept
{
    rows[0].waveform = saw;
    rows[0].fineCents = -7.0;
    rows[0].level = 0.7132019366;
    rows[1].waveform = square;
    rows[1].level = 0.5547126173;
    rows[2].waveform = triangle;
    rows[2].fineCents = 7.0;
    rows[2].level = 0.5547126173;
}

bool Oscillator::prepare (double newSampleRate, std::size_t newMaxBlockSize) noexcept
{
    // Cleared before the checks, so after a refused rate or block size processStems also refuses
    // until a later prepare succeeds.
    prepared = false;
    faultLatched = false;

    if (newMaxBlockSize == 0 || ! std::isfinite (newSampleRate) || newSampleRate < 8000.0 || newSampleRate > 384000.0)
        return false;

    sampleRate = newSampleRate;
    maxBlockSize = newMaxBlockSize;

    bool coefficientsUsable = true;
    for (int k = 0; k < 4; ++k)
    {
        // One-pole coefficient for each low-pass: at 48 kHz the 37 Hz pole gives about 0.0048 and
        // the 3803 Hz pole about 0.392.
        noiseCoefficient[k] = 1.0 - std::exp (noisePoleConstants[k] / sampleRate);
        coefficientsUsable = coefficientsUsable && isNormalUnitCoefficient (noiseCoefficient[k]);
    }
    prepared = coefficientsUsable;

    drift.setSampleRate (sampleRate);
    reducedDriftProcessing = false;
    // One control interval is about a millisecond of whole samples: 48 at 48 kHz, 44 at 44.1 kHz,
    // and at least 1.
    driftControlInterval = (std::uint32_t) std::max (1.0, std::round (0.001 * sampleRate));
    resetReducedDriftInterpolation();
    sourceFadeStep = 1.0 / std::max (1.0, 0.005 * sampleRate);
    // With 512-frame blocks this allows 16384 owed frames at 48 kHz and 8192 at 96 kHz.
    owedLimit = (std::size_t) std::lround (owedBlocksAt48k * (double) maxBlockSize * 48000.0 / sampleRate);

    resolvedVectorExp2();

    // The upper limit depends on the sample rate and on prepared, so the stored frequency is
    // bounded again only after both are set.
    frequencyHz = boundedFrequency (frequencyHz);
    // The increments are per sample and go stale with the rate. The pitch ratios do not depend on
    // it, so pitchDirty is left alone.
    for (std::size_t r = 0; r < rowCount; ++r)
        incrementDirty[r] = true;

    reset (0, 0);
    return prepared;
}

void Oscillator::reset (std::uint64_t seed, std::size_t copyIndex) noexcept
{
    // The index is raised by one so that copy 0 still contributes the multiplier; otherwise its
    // product would be zero and only the seed would count.
    const std::uint64_t mix = SplitMix64::mix (((((std::uint64_t) copyIndex + 1) * copyMultiplier) ^ seed) + golden);

    if (seed == 0 && copyIndex == 0)
    {
        // Seed 0 with copy 0 starts from the plain tag, the same noise state that
        // resetAuthorityParity sets.
        noiseState = noiseTag;
    }
    else
    {
        const std::uint64_t x = (mix ^ noiseTag) + golden;
        // A xorshift generator at state 0 stays at 0 for good, so that value is replaced by the
        // tag.
        noiseState = x == 0 ? noiseTag : SplitMix64::mix (x);
    }

    for (auto& y : noiseLowpass)
        y = 0.0;
    whiteSample = pinkSample = 0.0;
    noiseAdvanceCount = 0;
    // Owed steps belonged to the stream just replaced, so they are dropped rather than run.
    owedNoise = 0;

    drift.reset (seed, mix, copyDriftAmount);
    resetReducedDriftInterpolation();

    oneShotFrame = false;
    if (oneShotRowMask != 0)
        stopPlayers();

    restartRows();
    noteActive = false;
    faultLatched = false;
}

void Oscillator::restartRows() noexcept
{
    // Owed silent frames would have moved rows that now start afresh.
    owedFrames = 0;
    for (auto& row : rows)
    {
        // The triangle carries its own state beside the phase, so the two are always set as a
        // pair; beginNote does the same with triangleForPhase.
        row.phase = 0.0;
        row.triangleState = -1.0;
    }
}

void Oscillator::stopPlayers() noexcept
{
    for (auto* p : player)
        if (p != nullptr)
            p->stop();
}

void Oscillator::setRowParameters (std::size_t row, const RowParameters& p) noexcept
{
    if (row >= rowCount)
        return;

    auto& state = rows[row];
    const double semitone = sanitiseTo (p.semitone, parameters::semitones, 0.0);
    const double fine = sanitiseTo (p.fineCents, parameters::parameter ("osc1.fine").bounds, 0.0);
    const std::int32_t octave = std::clamp (p.octave, -2, 2);

    // Only a real pitch change costs a settlement and a new exponential. Waveform and level
    // changes pass straight through.
    if (octave != state.octave || ! (semitone == state.semitone) || ! (fine == state.fineCents))
    {
        // Owed frames belong to the old pitch, so they have to run before the new values are
        // stored below.
        settleOwedSilentFrames();
        incrementDirty[row] = pitchDirty[row] = true;
    }

    state.octave = octave;
    state.semitone = semitone;
    state.fineCents = fine;
    state.waveform = std::clamp (p.waveform, 0, 7);
    // A negative or non-finite level becomes silence, and a level above the maximum is capped.
    state.level = (std::isfinite (p.level) && p.level >= 0.0) ? std::min (p.level, maximumLevel) : 0.0;
}

void Oscillator::setRowParametersBatch (Oscillator* copies, std::size_t count, std::size_t row, const RowParameters& p) noexcept
{
    if (copies == nullptr || row >= rowCount)
        return;
    for (std::size_t k = 0; k < count; ++k)
        copies[k].setRowParameters (row, p);
}

// Keeps a frequency between 1 Hz and a fifth of the sample rate, at most 19200 Hz: the ceiling is
// 9600 Hz at 48 kHz. NaN would pass through, so setFrequencyHz turns non-finite values away first.
double Oscillator::boundedFrequency (double hz) const noexcept
{
    const double limit = prepared ? std::min (0.2 * sampleRate, 19200.0) : 19200.0;
    return hz < 1.0 ? 1.0 : std::min (hz, limit);
}

void Oscillator::setFrequencyHz (double hz) noexcept
{
    if (! std::isfinite (hz))
        return;
    const double bounded = boundedFrequency (hz);
    // Bounded values are compared, so at 48 kHz a move from 12000 to 15000 Hz changes nothing and
    // settles nothing.
    if (bounded != frequencyHz)
    {
        settleOwedSilentFrames();
        frequencyHz = bounded;
        for (auto& dirty : incrementDirty)
            dirty = true;
    }
}

void Oscillator::setRowFrequencyRatio (std::size_t row, double ratio) noexcept
{
    if (row >= rowCount || ! std::isfinite (ratio) || ratio <= 0.0)
        return;
    // The range is 16 octaves either way, from 2^-16 to 2^16. Zero, negative and non-finite ratios
    // were ignored above rather than clamped.
    ratio = std::clamp (ratio, 0x1.0p-16, 65536.0);
    if (ratio != rowFrequencyRatio[row])
    {
        settleOwedSilentFrames();
        rowFrequencyRatio[row] = ratio;
        incrementDirty[row] = true;
    }
}

void Oscillator::setRowCopyPitchOffsetCents (std::size_t row, double cents) noexcept
{
    if (row >= rowCount)
        return;
    cents = sanitise (cents, -50.0, 50.0, 0.0);
    if (cents != rows[row].copyPitchOffsetCents)
    {
        settleOwedSilentFrames();
        rows[row].copyPitchOffsetCents = cents;
        incrementDirty[row] = pitchDirty[row] = true;
    }
}

void Oscillator::setRowWavetable (std::size_t row, WavetableOscillator* osc, bool active) noexcept
{
    if (row >= rowCount)
        return;
    const auto bit = (std::uint8_t) (1u << row);

    wavetableOscillator[row] = osc;
    // Entering wavetable mode from silence: join in phase with the analog wave.
    if (osc != nullptr && active && ! wavetableActive[row] && wavetableMix[row] == 0.0)
    {
        // The row's phase is behind while frames are owed; settling first gives the wavetable the
        // phase the row would really have reached.
        settleOwedSilentFrames();
        osc->reset (rows[row].phase);
    }

    wavetableActive[row] = osc != nullptr && active;
    // With no note there is nothing to fade, so the mix jumps to its end. During a note it is left
    // where it is.
    if (! noteActive)
        wavetableMix[row] = active ? 1.0 : 0.0;

    // The bit stays set while any mix remains, so a row switched off in mid-note still counts as a
    // wavetable row.
    if (active || wavetableMix[row] > 0.0)
        wavetableRowMask |= bit;
    else
        wavetableRowMask &= (std::uint8_t) ~bit;
}

void Oscillator::setRowOneShot (std::size_t row, oneshot::Player* newPlayer, bool active) noexcept
{
    if (row >= rowCount)
        return;
    const auto bit = (std::uint8_t) (1u << row);

    player[row] = newPlayer;
    // A player restarts only when it comes in from silence. One switched back on while its mix is
    // above zero keeps its position.
    if (newPlayer != nullptr && active && ! oneShotActive[row] && oneShotMix[row] == 0.0)
        newPlayer->restart();

    oneShotActive[row] = newPlayer != nullptr && active;
    if (! noteActive)
        oneShotMix[row] = active ? 1.0 : 0.0;

    if (active || oneShotMix[row] > 0.0)
        oneShotRowMask |= bit;
    else
        oneShotRowMask &= (std::uint8_t) ~bit;
}

void Oscillator::setDriftDepth (double depth) noexcept
{
    if (! std::isfinite (depth))
        return;
    const bool wasOff = drift.getDepth() == 0.0;
    drift.setDepth (depth);
    // Switching the drift on or off makes the old interpolation ratios stale, so they go back to
    // 1.0 and the next frame asks for a new target.
    if (reducedDriftProcessing && (wasOff || drift.getDepth() == 0.0))
        resetReducedDriftInterpolation();
}

void Oscillator::setDriftTimeScale (double scale) noexcept
{
    drift.setTimeScale (scale);
}

void Oscillator::setReducedDriftProcessing (bool on) noexcept
{
    if (on == reducedDriftProcessing)
        return;
    reducedDriftProcessing = on;
    resetReducedDriftInterpolation();
}

void Oscillator::resetReducedDriftInterpolation() noexcept
{
    reducedCountdown = 0;
    for (std::size_t r = 0; r < rowCount; ++r)
    {
        reducedRatio[r] = reducedTargetRatio[r] = 1.0;
        reducedRatioStep[r] = 0.0;
    }
}

// Drift at control rate: a new target is fetched once per interval and the ratios move to it in a
// straight line. With an interval of 48, each frame adds 1/48 of the difference, and the 48th
// frame lands on the target.
std::array<double, 3> Oscillator::advanceReducedDriftRatios() noexcept
{
    const auto interval = driftControlInterval;
    if (reducedCountdown == 0)
    {
        const auto cents = drift.advanceControl (interval);
        for (std::size_t r = 0; r < rowCount; ++r)
        {
            reducedRatio[r] = reducedTargetRatio[r];
            // 1200 cents make an octave, so the quotient is the exponent of two.
            reducedTargetRatio[r] = driftExp2 (cents[r] / 1200.0);
            reducedRatioStep[r] = (reducedTargetRatio[r] - reducedRatio[r]) / (double) interval;
        }
        reducedCountdown = interval;
        ++reducedUpdateCount;
    }

    for (std::size_t r = 0; r < rowCount; ++r)
        reducedRatio[r] += reducedRatioStep[r];

    // Repeated adding gathers rounding error; setting the exact target here keeps it from carrying
    // into the next interval.
    if (--reducedCountdown == 0)
        for (std::size_t r = 0; r < rowCount; ++r)
            reducedRatio[r] = reducedTargetRatio[r];

    return { reducedRatio[0], reducedRatio[1], reducedRatio[2] };
}

double Oscillator::phaseFromSeed (std::uint64_t seed) noexcept
{
    // The top 53 bits fit a double exactly, so the phase lies in [0, 1) and never reaches 1.
    return (double) (SplitMix64::mix (seed + golden) >> 11) * 0x1.0p-53;
}

void Oscillator::beginNote (std::uint64_t noteSeed) noexcept
{
    // Every row takes a fresh phase: frames owed by the last note are void.
    owedFrames = 0;
    wavetableRowMask = 0;
    oneShotRowMask = 0;
    oneShotFrame = false;

    for (std::size_t r = 0; r < rowCount; ++r)
    {
        const auto bit = (std::uint8_t) (1u << r);
        // Each row gets its own seed, and so its own start phase; r + 1 keeps row 0 from using the
        // bare note seed.
        const double u = phaseFromSeed (noteSeed ^ (((std::uint64_t) r + 1) * golden));
        rows[r].phase = u;
        rows[r].triangleState = triangleForPhase (u);

        if (wavetableOscillator[r] != nullptr && wavetableActive[r])
            wavetableOscillator[r]->reset (u);
        // A new note has no earlier sound to fade from, so both mixes start at their ends.
        wavetableMix[r] = wavetableActive[r] ? 1.0 : 0.0;
        if (wavetableActive[r])
            wavetableRowMask |= bit;

        if (player[r] != nullptr)
        {
            if (oneShotActive[r])
                player[r]->restart();
            else
                player[r]->stop();
        }
        oneShotMix[r] = oneShotActive[r] ? 1.0 : 0.0;
        if (oneShotActive[r])
            oneShotRowMask |= bit;
    }

    noteActive = true;
}

void Oscillator::endNote() noexcept
{
    // The rows keep their phases for now; the next idle frame or block parks them.
    noteActive = false;
    oneShotFrame = false;
    stopPlayers();
}

void Oscillator::recomputeDirtyIncrements() noexcept
{
    const double limit = prepared ? std::min (0.2 * sampleRate, 19200.0) : 19200.0;
    for (std::size_t r = 0; r < rowCount; ++r)
    {
        if (! incrementDirty[r])
            continue;
        const auto& row = rows[r];
        if (pitchDirty[r])
        {
            // Example: octave -1, semitone 7 and 7 cents give -12 + 7 + 0.07 = -4.93 semitones, a
            // ratio of about 0.752. It is cached because frequency changes do not affect it.
            const double semitones = 12.0 * row.octave + row.semitone + (row.fineCents + row.copyPitchOffsetCents) / 100.0;
            pitchRatio[r] = std::exp2 (semitones / 12.0);
            pitchDirty[r] = false;
        }
        double f = pitchRatio[r] * frequencyHz;
        if (rowFrequencyRatio[r] != 1.0)
            f *= rowFrequencyRatio[r];
        // The pitch and row ratios can push a bounded frequency out of range again, so the product
        // is clamped once more.
        f = f < 1.0 ? 1.0 : std::min (f, limit);
        baseIncrement[r] = f / sampleRate;
        incrementDirty[r] = false;
    }
}

void Oscillator::advanceNoise() noexcept
{
    // Owed steps come earlier in the stream, so they must run before this one to keep the sequence
    // the same.
    settleOwedNoise();
    auto s = noiseState;
    s ^= s >> 12;
    s ^= s << 25;
    s ^= s >> 27;
    noiseState = s;
    const double white = (double) ((s * 0x2545F4914F6CDD1Dull) >> 11) * 0x1.0p-53 * 2.0 - 1.0;

    for (int k = 0; k < 4; ++k)
        noiseLowpass[k] += (white - noiseLowpass[k]) * noiseCoefficient[k];

    // The weights add up to 1 and each low-pass stays within the range of the white noise, so the
    // clamp below only has rounding to catch.
    const double pink = 0.08 * white + 0.34 * noiseLowpass[0] + 0.27 * noiseLowpass[1]
                      + 0.19 * noiseLowpass[2] + 0.12 * noiseLowpass[3];
    whiteSample = white;
    pinkSample = std::clamp (pink, -1.0, 1.0);
    ++noiseAdvanceCount;
}

void Oscillator::advanceNoiseSteps (std::size_t steps) noexcept
{
    settleOwedNoise();
    runNoiseSteps (steps);
}

// Runs steps without looking at the debt, so advanceNoiseSteps settles it first. The arithmetic
// has to match advanceNoise operation for operation, or a stream's numbers would depend on which
// of the two ran it.
void Oscillator::runNoiseSteps (std::size_t steps) const noexcept
{
    if (steps == 0)
        return;
    // advanceNoise with the state in registers; the pink sum is only formed for
    // the last step, the one that is kept.
    auto s = noiseState;
    double y0 = noiseLowpass[0], y1 = noiseLowpass[1], y2 = noiseLowpass[2], y3 = noiseLowpass[3];
    const double c0 = noiseCoefficient[0], c1 = noiseCoefficient[1], c2 = noiseCoefficient[2], c3 = noiseCoefficient[3];
    double white = whiteSample;
    for (std::size_t i = 0; i < steps; ++i)
    {
        s ^= s >> 12;
        s ^= s << 25;
        s ^= s >> 27;
        white = (double) ((s * 0x2545F4914F6CDD1Dull) >> 11) * 0x1.0p-53 * 2.0 - 1.0;
        y0 += (white - y0) * c0;
        y1 += (white - y1) * c1;
        y2 += (white - y2) * c2;
        y3 += (white - y3) * c3;
    }
    noiseState = s;
    noiseLowpass[0] = y0;
    noiseLowpass[1] = y1;
    noiseLowpass[2] = y2;
    noiseLowpass[3] = y3;
    const double pink = 0.08 * white + 0.34 * y0 + 0.27 * y1 + 0.19 * y2 + 0.12 * y3;
    whiteSample = white;
    pinkSample = std::clamp (pink, -1.0, 1.0);
    noiseAdvanceCount += steps;
}

void Oscillator::advanceSilentFrames (std::size_t steps) noexcept
{
    if (steps == 0)
        return;
    oweSilentFrames (steps);
    settleOwedSilentFrames();
}

void Oscillator::oweSilentFrames (std::size_t steps) noexcept
{
    // Owed frames all run at one pitch: a pitch change not yet taken up into
    // the increments settles what is owed at the old one first.
    if (incrementDirty[0] || incrementDirty[1] || incrementDirty[2])
    {
        // Settling uses the increments as they stand, so it must come before the recomputation.
        settleOwedSilentFrames();
        recomputeDirtyIncrements();
    }
    owedFrames += steps;
    oneShotFrame = false;
    for (auto& right : rightRowSample)
        right = 0.0f;
}

void Oscillator::latchFault() noexcept
{
    // While this is set, processStems refuses to run. reset, resetAuthorityParity and prepare
    // clear it; beginNote does not.
    faultLatched = true;
    oneShotFrame = false;
    if (oneShotRowMask != 0)
        stopPlayers();
    restartRows();
}

// Silences the rows and players but leaves the noise stream, the drift and the note itself as they
// are.
void Oscillator::clearTonalState() noexcept
{
    stopPlayers();
    oneShotFrame = false;
    restartRows();
}

void Oscillator::resetAuthorityParity() noexcept
{
    owedNoise = 0;
    noiseState = noiseTag;
    for (auto& y : noiseLowpass)
        y = 0.0;
    whiteSample = pinkSample = 0.0;
    noiseAdvanceCount = 0;
    drift.resetToReferenceStart();
    stopPlayers();
    oneShotFrame = false;
    restartRows();
    noteActive = false;
    faultLatched = false;
}

void Oscillator::beginAuthorityParityNote() noexcept
{
    // Runs first because it sets the mixes and masks but also seeds the phases and restarts
    // players; the lines after it put the rows and active wavetables at phase 0 and stop the
    // players.
    beginNote (0);
    restartRows();
    stopPlayers();
    for (std::size_t r = 0; r < rowCount; ++r)
        if (wavetableOscillator[r] != nullptr && wavetableActive[r])
            wavetableOscillator[r]->reset (0.0);
}

void Oscillator::silenceWhileIdle (float* out) noexcept
{
    // A copy without a note keeps its rows parked at phase 0 so the next note
    // starts from its seeded phases, not from wherever it stopped.
    oneShotFrame = false;
    stopPlayers();
    restartRows();
    out[0] = out[1] = out[2] = 0.0f;
}

std::array<double, 3> Oscillator::driftedIncrements (const std::array<double, 3>& ratios) const noexcept
{
    return { baseIncrement[0] * ratios[0], baseIncrement[1] * ratios[1], baseIncrement[2] * ratios[2] };
}

std::array<double, 3> Oscillator::fullDriftRatios() noexcept
{
    const auto cents = drift.advance();
    return { driftExp2 (cents[0] / 1200.0), driftExp2 (cents[1] / 1200.0), driftExp2 (cents[2] / 1200.0) };
}

bool Oscillator::processOneSampleBatchWithoutDrift (Oscillator* const* copies, std::size_t count, float* out) noexcept
{
    if (copies == nullptr || out == nullptr || count == 0 || count > maxBatch)
        return false;

    for (std::size_t k = 0; k < count; ++k)
    {
        auto& copy = *copies[k];
        if (! copy.isReady())
            return false;
        // Noise steps whether or not a note sounds, so the stream's position does not depend on
        // the notes played.
        if (! copy.noiseHeldBack)
            copy.advanceNoise();
        if (copy.noteActive)
        {
            copy.settleOwedSilentFrames();
            copy.updateBaseIncrements();
        }
        else
        {
            // Idle copies get their three zeros here, because renderQueuedFrames passes over them
            // without writing.
            copy.silenceWhileIdle (out + 3 * k);
        }
    }

    return renderQueuedFrames (copies, count, out, nullptr);
}

bool Oscillator::renderQueuedFrames (Oscillator* const* copies, std::size_t count, float* out,
                                     const double* driftRatios) noexcept
{
    for (std::size_t k = 0; k < count; ++k)
    {
        auto& copy = *copies[k];
        if (! copy.noteActive)
            continue;
        std::array<double, 3> increments { copy.baseIncrement[0], copy.baseIncrement[1], copy.baseIncrement[2] };
        // Ratios are laid out three per copy, in row order. A copy without drift keeps its base
        // increments even in a drifting batch.
        if (driftRatios != nullptr && copy.drift.getDepth() != 0.0)
            increments = copy.driftedIncrements ({ driftRatios[3 * k], driftRatios[3 * k + 1], driftRatios[3 * k + 2] });
        // True means this frame is complete; otherwise the full render takes it.
        if (copy.advancePlainPhaseOnlyFrame (increments, out + 3 * k))
            continue;
        if (! copy.renderFrameWithIncrements (increments, out + 3 * k))
            return false;
    }
    return true;
}

bool Oscillator::processOneSampleBatch (Oscillator* const* copies, std::size_t count, float* out) noexcept
{
    if (copies == nullptr || out == nullptr || count == 0 || count > maxBatch)
        return false;

    bool anyDrift = false;
    bool anyReduced = false;
    for (std::size_t k = 0; k < count; ++k)
    {
        anyDrift = anyDrift || copies[k]->drift.getDepth() != 0.0;
        anyReduced = anyReduced || copies[k]->reducedDriftProcessing;
    }

    if (! anyDrift)
        return processOneSampleBatchWithoutDrift (copies, count, out);

    // One copy with reduced drift sends the whole batch down the copy-by-copy path, since the
    // shared path below advances every drift walk at full rate.
    if (anyReduced)
    {
        for (std::size_t k = 0; k < count; ++k)
        {
            auto& copy = *copies[k];
            float* frame = out + 3 * k;
            if (copy.reducedDriftProcessing && copy.noteActive)
            {
                if (! copy.isReady())
                    return false;
                copy.settleOwedSilentFrames();
                copy.updateBaseIncrements();
                if (! copy.noiseHeldBack)
                    copy.advanceNoise();
                std::array<double, 3> increments { copy.baseIncrement[0], copy.baseIncrement[1], copy.baseIncrement[2] };
                if (copy.drift.getDepth() != 0.0)
                    increments = copy.driftedIncrements (copy.advanceReducedDriftRatios());
                if (! copy.renderFrameWithIncrements (increments, frame))
                    return false;
            }
            else if (! copy.processStems (frame, frame + 1, frame + 2, 1))
            {
                return false;
            }
        }
        return true;
    }

    // Full drift: gather every copy's exponents first so that all 3 x count
    // ratios come from one vectorised exponential call.
    double exponents[3 * maxBatch];
    double ratios[3 * maxBatch];
    for (std::size_t k = 0; k < count; ++k)
    {
        auto& copy = *copies[k];
        double* e = exponents + 3 * k;
        // A zero exponent becomes a ratio of 1, so idle and drift-free copies can stay in the
        // batch without special handling.
        e[0] = e[1] = e[2] = 0.0;
        if (! copy.isReady())
            return false;

        if (! copy.noiseHeldBack)
            copy.advanceNoise();
        if (copy.noteActive)
        {
            copy.settleOwedSilentFrames();
            copy.updateBaseIncrements();
            if (copy.drift.getDepth() != 0.0)
            {
                const auto cents = copy.drift.advance();
                for (int r = 0; r < 3; ++r)
                    e[r] = cents[(std::size_t) r] / 1200.0;
            }
        }
        else
        {
            // The walk moves on while the copy is idle, as it does in processStems; the cents are
            // not needed.
            if (copy.drift.getDepth() != 0.0)
                copy.drift.advance();
            copy.silenceWhileIdle (out + 3 * k);
        }
    }

    exp2Batch (ratios, exponents, (int) (3 * count));
    return renderQueuedFrames (copies, count, out, ratios);
}

bool Oscillator::processStems (float* row0, float* row1, float* row2, std::size_t frames) noexcept
{
    if (! prepared || row0 == nullptr || row1 == nullptr || row2 == nullptr || faultLatched || frames > maxBlockSize)
        return false;

    const bool drifting = drift.getDepth() != 0.0;

    if (! noteActive)
    {
        // Without a note nobody hears the drift: its walks still move, so the
        // next note starts where the wander has got to, but the full drift's
        // cents are only worked out for the last frame.
        for (std::size_t i = 0; i < frames; ++i)
        {
            if (! noiseHeldBack)
                advanceNoise();
            if (drifting && reducedDriftProcessing)
                advanceReducedDriftRatios();
            row0[i] = row1[i] = row2[i] = 0.0f;
        }
        // Full drift catches up on the whole block in one call, while reduced drift has already
        // stepped frame by frame in the loop above.
        if (drifting && ! reducedDriftProcessing)
            drift.advanceUnheard (frames);
        oneShotFrame = false;
        if (oneShotRowMask != 0)
            stopPlayers();
        restartRows();
        return true;
    }

    // Once per block is enough, as nothing in the loop changes the pitch settings.
    settleOwedSilentFrames();
    updateBaseIncrements();
    for (std::size_t i = 0; i < frames; ++i)
    {
        if (! noiseHeldBack)
            advanceNoise();
        std::array<double, 3> increments { baseIncrement[0], baseIncrement[1], baseIncrement[2] };
        if (drifting)
            increments = driftedIncrements (reducedDriftProcessing ? advanceReducedDriftRatios() : fullDriftRatios());

        float frame[3];
        if (! renderFrameWithIncrements (increments, frame))
        {
            // The failing frame is silenced and the block ends there; frames after it are not
            // written.
            row0[i] = row1[i] = row2[i] = 0.0f;
            return false;
        }
        row0[i] = frame[0];
        row1[i] = frame[1];
        row2[i] = frame[2];
    }
    return true;
}
} // namespace vornith::dsp::tembra_v2
