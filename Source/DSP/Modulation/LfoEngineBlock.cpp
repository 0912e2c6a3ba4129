// The block walk of the LFO engine: transport snap, note restarts, the grid
// and the segment list that the processor reads inside the block.

#include "DSP/Modulation/LfoEngine.h"

#include "DSP/Common/VectorClones.h"
#include "DSP/Modulation/LfoPhase.h"
#include "DSP/Modulation/LfoWaveforms.h"

#include <algorithm>
#include <cmath>

namespace vornith::dsp::mod
{
namespace
{
    /** Within this circular distance a synced LFO is left where it is, so a
        host whose position jitters slightly does not make the LFO jump. */
    constexpr double snapTolerance = 0.002;

    bool hasBit (std::uint32_t mask, std::size_t lfo) noexcept
    {
        return ((mask >> lfo) & 1u) != 0;
    }
} // namespace

std::size_t LfoEngine::advance (std::size_t samples) noexcept
{
    segmentTotal = 0;
    samplesCovered = 0;
    irregular = false;

    if (! prepared || samples > maximumBlockSize)
    {
        finishBlockWithoutSegments();
        return 0;
    }

    applyTransportSnap();
    positionValid = false;
    refreshIncrements();
    for (std::size_t i = 0; i < lfoCount; ++i)
        blockIncrements[i] = lfos[i].increment;
    refreshGrid();

    std::size_t readPosition = 0;
    if (samples == 0)
    {
        applyRestartsAt (0, readPosition, false);
        finishBlockWithoutSegments();
        return 0;
    }

    std::array<double, lfoCount> sums {};
    if (scheduleTotal == 0 && ! anyUserShape())
    {
        walkBuiltInLines (samples, sums);
    }
    else
    {
        std::size_t position = 0;
        while (position < samples)
        {
            applyRestartsAt (position, readPosition, true);

            std::size_t end = std::min (samples, position + (gridStep - (std::size_t) tick));
            if (readPosition < scheduleTotal)
                end = std::min (end, (std::size_t) schedule[readPosition]);

            if (segmentTotal == maximumSegments)
            {
                segmentTotal = 0;
                finishBlockWithoutSegments();
                return 0;
            }
            recordSegment (position, end - position, sums);
            position = end;
        }
    }

    // A note-on stamped at the block length restarts here, at the seam, so the
    // next block starts exactly at the start phase.
    applyRestartsAt (samples, readPosition, false);

    for (std::size_t i = 0; i < lfoCount; ++i)
    {
        const bool averaged = ! isUserShape (i) || hasBit (globalUserMask, i);
        lfos[i].blockValue = averaged ? (float) (sums[i] / (double) samples) : currentValue (i);
    }
    sampleClock += samples;
    scheduleTotal = 0;
    samplesCovered = samples;
    return segmentTotal;
}

void LfoEngine::finishBlockWithoutSegments() noexcept
{
    for (std::size_t i = 0; i < lfoCount; ++i)
        lfos[i].blockValue = currentValue (i);
    scheduleTotal = 0;
}

/** Restarts at `offset` when it is scheduled; offsets behind it are passed. */
void LfoEngine::applyRestartsAt (std::size_t offset, std::size_t& readPosition, bool markIrregular) noexcept
{
    bool scheduledHere = false;
    while (readPosition < scheduleTotal && schedule[readPosition] <= offset)
    {
        scheduledHere = scheduledHere || schedule[readPosition] == offset;
        ++readPosition;
    }
    if (! scheduledHere)
        return;
    if (markIrregular && tick != 0)
        irregular = true;
    applyNoteRestart (sampleClock + offset);
}

double LfoEngine::userPhaseAtTick (std::size_t i, double tickPosition) const noexcept
{
    return lfophase::wrap (tickPosition * blockIncrements[i] + lfos[i].userBase);
}

void LfoEngine::recordSegment (std::size_t position, std::size_t length, std::array<double, lfoCount>& sums) noexcept
{
    auto& seg = segments[segmentTotal];
    seg.start = (std::uint32_t) position;
    seg.tick = (std::uint32_t) tick;
    seg.length = (std::uint32_t) length;

    for (std::size_t i = 0; i < lfoCount; ++i)
    {
        auto& lfo = lfos[i];
        phaseBases[segmentTotal][i] = lfo.userBase;
        if (isUserShape (i))
        {
            const float value = evaluateShape (userShapes[i], userPhaseAtTick (i, (double) tick));
            seg.startValue[i] = value;
            seg.slope[i] = 0.0f;
            seg.baseValue[i] = value;
            if (hasBit (globalUserMask, i))
                for (std::size_t k = 0; k < length; ++k)
                    sums[i] += (double) evaluateShape (userShapes[i], userPhaseAtTick (i, (double) (tick + k)));
        }
        else
        {
            recordLineSegment (lfo, i, seg, sums[i]);
        }
    }

    ++segmentTotal;
    tick += length;
    if (tick == gridStep)
    {
        tick = 0;
        commitGridStep();
    }
}

// The grid points' values and lines live beside the walk that draws them
// sixteen samples at a time, so the compiler can fold them into it.
[[gnu::always_inline]] inline double LfoEngine::shapeValue (std::size_t i, double phase, std::int64_t cycle) const noexcept
{
    const double p = wave::clampPhase (phase);
    double value = 0.0;
    switch (lfos[i].shape)
    {
        case lfoShape::sine:       value = wave::sine (p); break;
        case lfoShape::triangle:   value = wave::triangle (p); break;
        case lfoShape::sawDown:    value = wave::sawDown (p); break;
        case lfoShape::sawUp:      value = wave::sawUp (p); break;
        case lfoShape::square:     value = wave::square (p, lfos[i].squareWidth); break;
        case lfoShape::randomStep: value = wave::randomStep (sampleHoldSeeds[i], cycle); break;
        default:                   value = (double) evaluateShape (userShapes[i], p); break;
    }
    return wave::clampUnit (value);
}

void LfoEngine::setNextGridPoint (std::size_t i, double unwrappedPhase, std::int64_t cycle) noexcept
{
    const auto next = lfophase::carry (unwrappedPhase, cycle);
    lfos[i].nextPhase = next.phase;
    lfos[i].nextCycle = next.cycle;
}

/** Draws the interpolation line from the current grid point to the next. */
void LfoEngine::rebuildLine (std::size_t i) noexcept
{
    auto& lfo = lfos[i];
    const double step = (double) gridStep * lfo.increment;
    if (lfo.shape == lfoShape::user)
    {
        setNextGridPoint (i, lfo.userBase + step, lfo.userCycle);
        return;
    }
    lfo.gridValue = (float) shapeValue (i, lfo.gridPhase, lfo.gridCycle);
    lfo.baseValue = lfo.gridValue;
    setNextGridPoint (i, lfo.gridPhase + step, lfo.gridCycle);
    lfo.nextValue = (float) shapeValue (i, lfo.nextPhase, lfo.nextCycle);
    lfo.slope = (lfo.nextValue - lfo.baseValue) / (float) gridStep;
    lfo.gridInterrupted = false;
}

/** Built-in shapes rebuild their line from the last grid point, so a new rate
    or shape takes effect at the block start; a line a note restart drew in
    the middle of the current grid interval is kept until the next grid point. */
void LfoEngine::refreshGrid() noexcept
{
    for (std::size_t i = 0; i < lfoCount; ++i)
    {
        if (isUserShape (i))
            setNextGridPoint (i, lfos[i].userBase + (double) gridStep * lfos[i].increment, lfos[i].userCycle);
        else if (! (lfos[i].gridInterrupted && tick != 0))
            rebuildLine (i);
    }
}

void LfoEngine::commitGridStep() noexcept
{
    for (std::size_t i = 0; i < lfoCount; ++i)
        moveToNextGridPoint (lfos[i], i);
}

[[gnu::always_inline]] inline void LfoEngine::moveToNextGridPoint (LfoState& lfo, std::size_t i) const noexcept
{
    lfo.gridPhase = lfo.nextPhase;
    lfo.gridCycle = lfo.nextCycle;
    lfo.userBase = lfo.nextPhase;
    lfo.userCycle = lfo.nextCycle;
    lfo.gridInterrupted = false;

    const double step = (double) gridStep * blockIncrements[i];
    const auto next = lfophase::carry (lfo.gridPhase + step, lfo.gridCycle);
    lfo.nextPhase = next.phase;
    lfo.nextCycle = next.cycle;
    if (lfo.shape == lfoShape::user)
        return;
    lfo.baseValue = lfo.nextValue;
    lfo.gridValue = lfo.nextValue;
    lfo.nextValue = (float) shapeValue (i, lfo.nextPhase, lfo.nextCycle);
    lfo.slope = (lfo.nextValue - lfo.baseValue) / (float) gridStep;
}

[[gnu::always_inline]] inline void LfoEngine::recordLineSegment (const LfoState& lfo, std::size_t i, Segment& seg, double& sum) const noexcept
{
    const float start = lfo.baseValue + lfo.slope * (float) seg.tick;
    seg.startValue[i] = start;
    seg.slope[i] = lfo.slope;
    seg.baseValue[i] = lfo.baseValue;
    sum += (double) seg.length * ((double) start + (double) lfo.slope * (double) (seg.length - 1) * 0.5);
}

bool LfoEngine::anyUserShape() const noexcept
{
    return std::any_of (lfos.begin(), lfos.end(), [] (const LfoState& lfo) { return lfo.shape == lfoShape::user; });
}

/** The usual block: no note restarts and only built-in shapes, so the block
    falls into whole grid intervals (and a part at either end) and each LFO
    only follows its own line. The three lines are walked side by side, so
    one LFO's grid point does not wait for the others'; every line, value and
    sum comes out as in the segment-by-segment walk. Each grid point's phase
    waits on the last one's whole-cycle split, which AVX2 does in one rounding
    instruction instead of the baseline's conversion round trip, so the walk
    is also built for it. */
QUARMELO_VECTOR_CLONES void LfoEngine::walkBuiltInLines (std::size_t samples, std::array<double, lfoCount>& sums) noexcept
{
    std::size_t position = 0;
    while (position < samples)
    {
        const auto length = std::min (samples - position, gridStep - (std::size_t) tick);
        auto& seg = segments[segmentTotal];
        seg.start = (std::uint32_t) position;
        seg.tick = (std::uint32_t) tick;
        seg.length = (std::uint32_t) length;
        const bool reachesGridPoint = (std::size_t) tick + length == gridStep;
        for (std::size_t i = 0; i < lfoCount; ++i)
        {
            phaseBases[segmentTotal][i] = lfos[i].userBase;
            recordLineSegment (lfos[i], i, seg, sums[i]);
            if (reachesGridPoint)
                moveToNextGridPoint (lfos[i], i);
        }
        ++segmentTotal;
        tick = reachesGridPoint ? 0 : tick + length;
        position += length;
    }
}

/** Every LFO in phase mode 1 restarts at its start phase at the current tick:
    its line is redrawn so that it passes through the start value here and
    meets the next grid point, which stays where it was. */
void LfoEngine::applyNoteRestart (std::uint64_t absoluteSample) noexcept
{
    const auto t = (double) tick;
    for (std::size_t i = 0; i < lfoCount; ++i)
    {
        auto& lfo = lfos[i];
        if (lfo.phaseMode != 1)
            continue;

        const double phaseAtTickZero = lfo.startPhase - t * lfo.increment;
        const auto grid = lfophase::carry (phaseAtTickZero, 0);
        lfo.gridPhase = grid.phase;
        lfo.gridCycle = grid.cycle;
        lfo.userBase = phaseAtTickZero;
        lfo.userCycle = 0;
        setNextGridPoint (i, phaseAtTickZero + (double) gridStep * lfo.increment, 0);

        if (! isUserShape (i))
        {
            const auto startValue = (float) shapeValue (i, lfo.startPhase, 0);
            lfo.nextValue = (float) shapeValue (i, lfo.nextPhase, lfo.nextCycle);
            lfo.slope = (lfo.nextValue - startValue) / (float) ((double) gridStep - t);
            lfo.baseValue = startValue - lfo.slope * (float) t;
            lfo.gridValue = lfo.baseValue;
        }
        lfo.gridInterrupted = tick != 0;

        if (lfo.restarts != ~std::uint64_t { 0 })
            ++lfo.restarts;
        lfo.lastRestartSample = absoluteSample;
    }
}

/** Synced free-running LFOs follow the host's song position. An LFO already
    in place (within the tolerance) is left alone; one that jumps re-anchors
    the grid at this sample, so the others keep their phase by folding the
    samples since their last grid point into it. */
void LfoEngine::applyTransportSnap() noexcept
{
    if (! tempoKnown || ! positionValid)
        return;

    std::array<bool, lfoCount> jumped {};
    bool anyJumped = false;
    for (std::size_t i = 0; i < lfoCount; ++i)
    {
        auto& lfo = lfos[i];
        if (! lfo.sync || lfo.phaseMode == 1)
            continue;
        const double cycles = positionBeats / syncDivisionBeats[(std::size_t) lfo.division];
        if (! std::isfinite (cycles) || std::abs (cycles) > lfophase::maximumCycles)
            continue;

        const double whole = std::floor (cycles);
        const double target = wave::clampPhase (cycles - whole);
        if (snapped)
        {
            const double distance = std::abs (target - phaseAtTick (lfo, lfo.increment));
            if (std::min (distance, 1.0 - distance) <= snapTolerance)
                continue;
        }
        lfo.gridPhase = target;
        lfo.gridCycle = (std::int64_t) whole;
        lfo.userBase = target;
        lfo.userCycle = (std::int64_t) whole;
        lfo.gridInterrupted = false;
        jumped[i] = true;
        anyJumped = true;
    }

    if (anyJumped)
    {
        for (std::size_t i = 0; i < lfoCount; ++i)
            if (! jumped[i])
                foldTickIntoPhase (i);
        tick = 0;
    }
    snapped = true;
}

void LfoEngine::foldTickIntoPhase (std::size_t i) noexcept
{
    auto& lfo = lfos[i];
    const double advanced = (double) tick * lfo.increment;
    if (isUserShape (i))
    {
        const auto carried = lfophase::carry (lfo.userBase + advanced, lfo.userCycle);
        lfo.userBase = carried.phase;
        lfo.userCycle = carried.cycle;
        lfo.gridPhase = carried.phase;
        lfo.gridCycle = carried.cycle;
        return;
    }
    const auto carried = lfophase::carry (lfo.gridPhase + advanced, lfo.gridCycle);
    lfo.gridPhase = carried.phase;
    lfo.gridCycle = carried.cycle;
    lfo.gridInterrupted = false;
}

} // namespace vornith::dsp::mod
