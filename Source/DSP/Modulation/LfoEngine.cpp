/*
 * Holds the state of a set of LFOs and turns parameters, host transport and drawn shapes into a
 * phase step per sample. Phase is not accumulated: it is an origin plus the tick count times the
 * step, so a change of step or shape has to carry the origin over. Setters clamp their input on
 * entry, which lets later code index tables without checks, and refreshIncrements then derives the
 * steps. prepare comes first, as it sets the sample rate and resets the rest; note-ons are queued
 * by sample offset.
 */
#include "DSP/Modulation/LfoEngine.h"

#include "DSP/Modulation/LfoPhase.h"
#include "DSP/Modulation/LfoWaveforms.h"
#include "DSP/Modulation/ModDestinations.h"

#include <algorithm>
#include <cmath>

namespace vornith::dsp::mod
{
namespace
{
    constexpr double minimumSampleRate = 8000.0;
    constexpr double maximumSampleRate = 768000.0;
    constexpr double fallbackSampleRate = 48000.0;
    constexpr double minimumSquareWidth = 1.0e-9;
    constexpr double maximumSquareWidth = 0.49;

    constexpr std::array<std::uint64_t, LfoEngine::lfoCount> startPhaseConstants {
        0x6FECC3EC50DD6918ull, 0x41A20E1F2270561Bull, 0x13575851F403431Eull
    };

    /** Seed 0 means "no seed": every LFO starts at phase 0. Any other seed
        gives each LFO its own reproducible phase. */
    double startPhaseFromSeed (std::uint64_t seed, std::size_t lfo) noexcept
    {
        // lfo must be below lfoCount, as the table is read without a check. The steps below are
        // the SplitMix64 finaliser, its last xor-shift merged with the cut to 53 bits, so scaling
        // by 2^-53 gives an exact double in 0 up to but not including 1.
        if (seed == 0)
            return 0.0;
        std::uint64_t z = seed + startPhaseConstants[lfo];
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return wave::clampPhase ((double) ((z >> 11) ^ (z >> 42)) * 0x1.0p-53);
    }

    float sanitiseRate (float rate) noexcept
    {
        // Infinity also gives the minimum rate, not the maximum.
        if (! std::isfinite (rate))
            return (float) LfoEngine::minimumRateHz;
        return std::clamp (rate, (float) LfoEngine::minimumRateHz, (float) LfoEngine::maximumRateHz);
    }

    float sanitiseDepth (float percent) noexcept
    {
        // Converts percent to a factor: 50 gives 0.5, 250 gives 1, and negative or non-finite
        // values switch the LFO off.
        if (! std::isfinite (percent) || percent < 0.0f)
            return 0.0f;
        return std::min (percent, 100.0f) / 100.0f;
    }

    double sanitiseStartPhase (float degrees) noexcept
    {
        if (! std::isfinite (degrees) || degrees < 0.0f)
            return 0.0;
        // 90 degrees gives 0.25. A full turn is the same place as the start, so 360 and above give
        // 0 and the result stays below 1.
        const double fraction = (double) std::min (degrees, 360.0f) / 360.0;
        return fraction >= 1.0 ? 0.0 : fraction;
    }

    std::size_t clampLfo (std::size_t lfo) noexcept
    {
        return std::min (lfo, LfoEngine::lfoCount - 1);
    }
} // namespace

// The note-on list gets its full size here, and scheduleNoteOn writes into it by index without
// growing it. The reset below runs before a sample rate has been prepared, which is why
// refreshIncrements has a fallback rate.
LfoEngine::LfoEngine()
    : schedule (maximumScheduledNoteOns, 0u),
      segments (maximumSegments),
      phaseBases (maximumSegments)
{
    for (auto& shape : userShapes)
        shape = sanitizeShape (EditableShape {});
    reset (0);
}

bool LfoEngine::prepare (double newSampleRate) noexcept
{
    // A rejected rate clears prepared but leaves the previous rate and LFO state as they were.
    if (! std::isfinite (newSampleRate) || newSampleRate < minimumSampleRate || newSampleRate > maximumSampleRate)
    {
        prepared = false;
        return false;
    }
    sampleRate = newSampleRate;
    samplesPerMs = std::max (sampleRate / 1000.0, 1.0);
    reset (0);
    prepared = true;
    return true;
}

void LfoEngine::reset (std::uint64_t seed) noexcept
{
    segmentTotal = 0;
    samplesCovered = 0;
    irregular = false;
    scheduleTotal = 0;
    // Must be zero before refreshIncrements runs below; a leftover tick could shift the user
    // phases just set by the loop.
    tick = 0;
    sampleClock = 0;

    tempoBpm = 0.0;
    // Until setTransport supplies a tempo again, synced LFOs run at their free rate in Hz.
    tempoKnown = false;
    playing = false;
    positionBeats = 0.0;
    positionValid = false;
    snapped = false;

    for (std::size_t i = 0; i < lfoCount; ++i)
    {
        auto& lfo = lfos[i];
        const double phase = startPhaseFromSeed (seed, i);
        lfo.gridPhase = phase;
        lfo.gridCycle = 0;
        lfo.userBase = phase;
        lfo.userCycle = 0;
        lfo.gridInterrupted = false;
        lfo.restarts = 0;
        lfo.lastRestartSample = 0;
    }

    // Comes before the loop because blockIncrements copies the new steps and currentValue uses
    // them for user shapes.
    refreshIncrements();
    for (std::size_t i = 0; i < lfoCount; ++i)
    {
        blockIncrements[i] = lfos[i].increment;
        rebuildLine (i);
        lfos[i].blockValue = currentValue (i);
    }
}

// Shapes are switched for all LFOs first and the steps refreshed once afterwards, so a user
// shape's origin is already in place when a new rate shifts it.
void LfoEngine::setParameters (const LfoParameterSet& parameters) noexcept
{
    for (std::size_t i = 0; i < lfoCount; ++i)
        applyParameters (i, parameters[i]);
    refreshIncrements();
}

void LfoEngine::applyParameters (std::size_t i, const LfoParameters& p) noexcept
{
    auto& lfo = lfos[i];
    lfo.rateHz = sanitiseRate (p.rateHz);
    lfo.depth = sanitiseDepth (p.depthPercent);

    const std::int32_t newShape = std::clamp (p.shape, lfoShape::sine, lfoShape::user);
    // phaseAtTick reads a different origin for user shapes, so the origin is copied across on a
    // switch and the phase runs on without a jump.
    if (newShape == lfoShape::user && lfo.shape != lfoShape::user)
    {
        lfo.userBase = lfo.gridPhase;
        lfo.userCycle = lfo.gridCycle;
    }
    else if (newShape != lfoShape::user && lfo.shape == lfoShape::user)
    {
        // refreshIncrements may have pushed userBase outside 0..1, so it is split into a phase and
        // a cycle count before the grid fields take it.
        const auto carried = lfophase::carry (lfo.userBase, lfo.userCycle);
        lfo.gridPhase = carried.phase;
        lfo.gridCycle = carried.cycle;
        lfo.gridInterrupted = false;
    }
    lfo.shape = newShape;

    // The destination and division are later used as table indices without a check, so both are
    // held inside their tables here.
    lfo.destination = std::clamp (p.destination, 0, (std::int32_t) destinationCount - 1);
    const std::int32_t division = std::clamp (p.division, 0, (std::int32_t) syncDivisionBeats.size() - 1);
    const std::int32_t phaseMode = p.phaseMode > 0 ? 1 : 0;
    // Compared with the old settings, so this has to stand before they are overwritten. Setting
    // the same values again leaves snapped alone.
    if (p.sync != lfo.sync || division != lfo.division || phaseMode != lfo.phaseMode)
        snapped = false;
    lfo.sync = p.sync;
    lfo.division = division;
    lfo.phaseMode = phaseMode;
    lfo.startPhase = sanitiseStartPhase (p.startPhaseDegrees);
}

void LfoEngine::setEditableShape (std::size_t lfo, const EditableShape& shape) noexcept
{
    // An index out of range is ignored here, unlike in the getters, so a bad index cannot
    // overwrite the last LFO's shape.
    if (lfo < lfoCount)
        userShapes[lfo] = sanitizeShape (shape);
}

void LfoEngine::setTransport (double bpm, double position, bool isPlaying) noexcept
{
    // A zero, negative or non-finite tempo is skipped and the last good one stays in use.
    if (std::isfinite (bpm) && bpm > 0.0)
    {
        // The small tolerance keeps rounding noise in the reported tempo from clearing snapped on
        // each call.
        if (std::abs (bpm - tempoBpm) > 1.0e-9)
            snapped = false;
        tempoBpm = bpm;
        tempoKnown = true;
    }
    if (isPlaying != playing)
        snapped = false;
    playing = isPlaying;

    // A position counts only while playing. Otherwise positionBeats keeps its old number and
    // positionValid marks it as not to be used.
    if (playing && std::isfinite (position))
    {
        positionBeats = position;
        positionValid = true;
    }
    else
    {
        snapped = false;
        positionValid = false;
    }
    refreshIncrements();
}

void LfoEngine::setUserShapeMasks (std::uint32_t perVoiceMask, std::uint32_t globalMask) noexcept
{
    // Keeps the low three bits, so a mask of 10 becomes 2.
    perVoiceUserMask = perVoiceMask & 7u;
    globalUserMask = globalMask & 7u;
}

void LfoEngine::clearScheduledNoteOns() noexcept
{
    scheduleTotal = 0;
}

void LfoEngine::scheduleNoteOn (std::size_t offset) noexcept
{
    // Note-ons are dropped when no LFO has phase mode 1, so parameters must be set before notes
    // are scheduled. They are also dropped once the list is full.
    if (! anyLfoRestarts() || scheduleTotal >= maximumScheduledNoteOns)
        return;
    // Offsets are at most the block length (65536), so they fit the 32-bit list.
    const auto stamped = (std::uint32_t) std::min<std::size_t> (offset, 0xFFFFFFFFu);
    // Notes of a chord share one entry: offsets 64, 64, 128 store 64 and 128. Only the previous
    // entry is compared, so equal offsets must arrive together to be merged.
    if (scheduleTotal > 0 && schedule[scheduleTotal - 1] == stamped)
        return;
    schedule[scheduleTotal++] = stamped;
}

bool LfoEngine::anyLfoRestarts() const noexcept
{
    return std::any_of (lfos.begin(), lfos.end(), [] (const LfoState& lfo) { return lfo.phaseMode == 1; });
}

//==============================================================================
void LfoEngine::refreshIncrements() noexcept
{
    const double rate = sampleRate > 0.0 ? sampleRate : fallbackSampleRate;
    for (auto& lfo : lfos)
    {
        double cyclesPerSecond = (double) lfo.rateHz;
        // Beats times 60 / bpm is the cycle length in seconds. One beat at 120 bpm lasts 0.5 s,
        // giving 2 cycles per second.
        if (lfo.sync && tempoKnown)
            cyclesPerSecond = 1.0 / (syncDivisionBeats[(std::size_t) lfo.division] * 60.0 / tempoBpm);

        double increment = cyclesPerSecond / rate;
        increment = std::isfinite (increment) ? std::clamp (increment, 0.0, maximumIncrement) : 0.0;

        // A user shape keeps its phase at the current tick when its rate moves.
        if (lfo.shape == lfoShape::user && increment != lfo.increment)
            lfo.userBase += (double) tick * (lfo.increment - increment);

        // Stored last because the shift above needs the old step. At tick 100, going from 0.001 to
        // 0.002 moves the origin by -0.1, and -0.1 + 0.2 is the same phase 0.1 as before.
        lfo.increment = increment;
        // One millisecond expressed as a part of the cycle: 2 Hz at 48 kHz gives 2 / 48000 * 48 =
        // 0.002. The upper limit keeps each edge under half a cycle at high rates.
        lfo.squareWidth = std::clamp (increment * samplesPerMs, minimumSquareWidth, maximumSquareWidth);
    }
}

double LfoEngine::phaseAtTick (const LfoState& lfo, double increment) const noexcept
{
    // Multiplying from the origin avoids the rounding error that adding the step once per sample
    // would build up.
    const double origin = lfo.shape == lfoShape::user ? lfo.userBase : lfo.gridPhase;
    return lfophase::wrap (origin + (double) tick * increment);
}

//==============================================================================
float LfoEngine::currentValue (std::size_t lfo) const noexcept
{
    const std::size_t i = clampLfo (lfo);
    const auto& state = lfos[i];
    // A user shape is evaluated at its exact phase; the other shapes follow a straight line from
    // baseValue. Depth is not applied to either result.
    if (state.shape == lfoShape::user)
        return evaluateShape (userShapes[i], phaseAtTick (state, state.increment));
    return state.baseValue + state.slope * (float) tick;
}

LfoEngine::SteppedPhase LfoEngine::steppedPhase (std::size_t lfo, double phase, std::int64_t cycle, double steps) const noexcept
{
    // Looks ahead without changing the LFO. steps may be fractional, and the returned pair puts
    // the cycle before the phase, the reverse of the arguments.
    const auto carried = lfophase::carry (phase + steps * lfos[clampLfo (lfo)].increment, cycle);
    return { carried.cycle, carried.phase };
}

float LfoEngine::sampleHoldValue (std::size_t lfo, std::int64_t cycle) const noexcept
{
    // The value depends on the seed and the cycle number, with no running generator to advance, so
    // cycles can be asked for in any order.
    return (float) wave::randomStep (sampleHoldSeeds[clampLfo (lfo)], cycle);
}

bool LfoEngine::hasActiveVoiceModulation() const noexcept
{
    // An LFO at depth 0 does not count, whatever its destination.
    return std::any_of (lfos.begin(), lfos.end(), [] (const LfoState& lfo)
                        { return lfo.depth > 0.0f && destinations[(std::size_t) lfo.destination].perVoice; });
}

bool LfoEngine::hasActiveEffectModulation() const noexcept
{
    return std::any_of (lfos.begin(), lfos.end(), [] (const LfoState& lfo)
                        { return lfo.depth > 0.0f && ! destinations[(std::size_t) lfo.destination].perVoice; });
}

// These getters clamp the index, so one past the end reads the last LFO instead of running off the
// array.
float LfoEngine::blockValue (std::size_t lfo) const noexcept { return lfos[clampLfo (lfo)].blockValue; }
float LfoEngine::depth (std::size_t lfo) const noexcept { return lfos[clampLfo (lfo)].depth; }
std::int32_t LfoEngine::destination (std::size_t lfo) const noexcept { return lfos[clampLfo (lfo)].destination; }
std::int32_t LfoEngine::shape (std::size_t lfo) const noexcept { return lfos[clampLfo (lfo)].shape; }
float LfoEngine::rateHz (std::size_t lfo) const noexcept { return lfos[clampLfo (lfo)].rateHz; }
double LfoEngine::phaseIncrement (std::size_t lfo) const noexcept { return lfos[clampLfo (lfo)].increment; }
double LfoEngine::squareEdgeWidth (std::size_t lfo) const noexcept { return lfos[clampLfo (lfo)].squareWidth; }
const EditableShape& LfoEngine::editableShape (std::size_t lfo) const noexcept { return userShapes[clampLfo (lfo)]; }
std::uint64_t LfoEngine::lastRestartSample (std::size_t lfo) const noexcept { return lfos[clampLfo (lfo)].lastRestartSample; }

double LfoEngine::renderedPhase (std::size_t lfo) const noexcept
{
    const auto& state = lfos[clampLfo (lfo)];
    return phaseAtTick (state, state.increment);
}

} // namespace vornith::dsp::mod
