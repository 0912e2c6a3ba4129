#include "DSP/TembraV2/Ladder.h"
#include "DSP/Common/VectorClones.h"

#include "DSP/TembraV2/LadderLaneLoops.h"
#include "DSP/TembraV2/LadderTanh.h"
#include "DSP/TembraV2/VectorTanh.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace vornith::dsp::tembra_v2
{
void Ladder::loadLane (Lanes& lanes, int lane, double input) const noexcept
{
    lanes.input[lane] = input;
    lanes.drive[lane] = driveGain;
    lanes.feedback[lane] = feedback;
    lanes.gain[lane] = stageGain;
    lanes.hold[lane] = stateGain;
    for (int s = 0; s < 4; ++s)
        lanes.state[s][lane] = stage[s];
    lanes.last[lane] = lastOutput;
}

void Ladder::storeLane (const Lanes& lanes, int lane) noexcept
{
    ++revision.value;
    for (int s = 0; s < 4; ++s)
        stage[s] = lanes.state[s][lane];
    lastOutput = lanes.last[lane];
}

namespace
{
using ladderLanes::runEveryLane;
using ladderLanes::runEveryStretchLane;
using noiseLanes::NoiseStepsAlongside;
using noiseLanes::NothingAlongside;

/** Every lane of a stretch, the stretch's carried noise (if any) stepped in
    vectors of `Doubles` beside them. */
template <int Width, typename MultiplyAdd, typename Doubles, typename Words>
[[gnu::always_inline]] inline bool runStretchCarrying (auto& stretch) noexcept
{
    if (stretch.carried == nullptr)
        return runEveryStretchLane<Width, MultiplyAdd> (stretch, NothingAlongside {});
    return runEveryStretchLane<Width, MultiplyAdd> (stretch, NoiseStepsAlongside<Doubles, Words> { *stretch.carried });
}

/** Every state, last output and sample output of the lanes within the runaway
    bound (NaN fails it too), for the platform's tanh path. */
[[gnu::always_inline]] inline bool lanesWithinBound (const auto& lanes) noexcept
{
    bool bounded = true;
    for (int i = 0; i < lanes.count; ++i)
    {
        const bool lane = (std::abs (lanes.state[0][i]) <= Ladder::runawayBound)
                        & (std::abs (lanes.state[1][i]) <= Ladder::runawayBound)
                        & (std::abs (lanes.state[2][i]) <= Ladder::runawayBound)
                        & (std::abs (lanes.state[3][i]) <= Ladder::runawayBound)
                        & (std::abs (lanes.last[i]) <= Ladder::runawayBound)
                        & (std::abs (lanes.sum[i] * 0.5) <= Ladder::runawayBound);
        bounded = bounded & lane;
    }
    return bounded;
}

// Processors with AVX-512 run eight lanes in one register, those with AVX2
// and FMA four, each with the processor's fused multiply-add; the others run
// four-lane vectors built for the baseline, whose fused multiply-adds come
// from the library. Each lane's arithmetic is the same correctly rounded
// operations at any width: same bits everywhere. Sanitizer builds keep the
// baseline only, as the shared vector clones do.
enum class LaneLoops
{
    eightWide,
    fourWide,
    baseline
};

#if QUARMELO_WIDER_VECTORS
 #define QUARMELO_LADDER_WIDER_LANES 1
const LaneLoops laneLoops = []
{
    __builtin_cpu_init();
    if (__builtin_cpu_supports ("avx512f") && __builtin_cpu_supports ("avx512dq") && __builtin_cpu_supports ("fma"))
        return LaneLoops::eightWide;
    if (__builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma"))
        return LaneLoops::fourWide;
    return LaneLoops::baseline;
}();
#else
 #define QUARMELO_LADDER_WIDER_LANES 0
constexpr LaneLoops laneLoops = LaneLoops::baseline;
#endif
} // namespace

#if QUARMELO_LADDER_WIDER_LANES
// The eight-wide loops take AVX-512's 64-bit lane multiply and unsigned
// conversion too, for the noise they may carry.
[[gnu::target ("avx512f,avx512dq,fma")]] bool Ladder::runLanesEightWide (Lanes& lanes) noexcept
{
    return runEveryLane<8, HardwareMultiplyAdd> (lanes);
}

[[gnu::target ("avx512f,avx512dq,fma")]] bool Ladder::runStretchEightWide (StretchLanes& stretch) noexcept
{
    return runStretchCarrying<8, HardwareMultiplyAdd, wideLanes::Doubles8, wideLanes::Words8> (stretch);
}

[[gnu::target ("avx2,fma")]] bool Ladder::runLanesFourWide (Lanes& lanes) noexcept
{
    return runEveryLane<4, HardwareMultiplyAdd> (lanes);
}

[[gnu::target ("avx2,fma")]] bool Ladder::runStretchFourWide (StretchLanes& stretch) noexcept
{
    return runStretchCarrying<4, HardwareMultiplyAdd, lanes::Doubles4, lanes::Words4> (stretch);
}
#else
// Never chosen here (laneLoops is the baseline); kept so the class is the same everywhere.
bool Ladder::runLanesEightWide (Lanes& lanes) noexcept
{
    return runLanesBaseline (lanes);
}

bool Ladder::runStretchEightWide (StretchLanes& stretch) noexcept
{
    return runStretchBaseline (stretch);
}

bool Ladder::runLanesFourWide (Lanes& lanes) noexcept
{
    return runLanesBaseline (lanes);
}

bool Ladder::runStretchFourWide (StretchLanes& stretch) noexcept
{
    return runStretchBaseline (stretch);
}
#endif

bool Ladder::runLanesBaseline (Lanes& lanes) noexcept
{
    return runEveryLane<4, PortableMultiplyAdd> (lanes);
}

bool Ladder::runStretchBaseline (StretchLanes& stretch) noexcept
{
    return runStretchCarrying<4, PortableMultiplyAdd, lanes::Doubles4, lanes::Words4> (stretch);
}

bool Ladder::runStretch (StretchLanes& stretch) noexcept
{
    switch (laneLoops)
    {
        case LaneLoops::eightWide: return runStretchEightWide (stretch);
        case LaneLoops::fourWide: return runStretchFourWide (stretch);
        case LaneLoops::baseline: break;
    }
    return runStretchBaseline (stretch);
}

bool Ladder::runLanes (Lanes& lanes) noexcept
{
    switch (laneLoops)
    {
        case LaneLoops::eightWide: return runLanesEightWide (lanes);
        case LaneLoops::fourWide: return runLanesFourWide (lanes);
        case LaneLoops::baseline: break;
    }
    return runLanesBaseline (lanes);
}

bool Ladder::runInternalSteps (Lanes& lanes) noexcept
{
    const VectorTanh::Routine platformTanh = VectorTanh::resolved();
    if (platformTanh == nullptr)
        return runLanes (lanes);
    return runWithPlatformTanh (lanes);
}

QUARMELO_VECTOR_CLONES
bool Ladder::runWithPlatformTanh (Lanes& lanes) noexcept
{
    const int n = lanes.count;
    for (int step = 0; step < 2; ++step)
    {
        for (int i = 0; i < n; ++i)
            lanes.argument[i] = std::fma (-lanes.feedback[i], lanes.last[i], lanes.input[i] * lanes.drive[i]);

        for (int s = 0; s < 4; ++s)
        {
            VectorTanh::apply (lanes.shaped, lanes.argument, n);
            double* const state = lanes.state[s];
            for (int i = 0; i < n; ++i)
            {
                const double y = std::fma (lanes.gain[i], lanes.shaped[i], lanes.hold[i] * state[i]);
                state[i] = flushSubnormal (2.0 * y - state[i]);
                lanes.argument[i] = y;
            }
        }

        for (int i = 0; i < n; ++i)
        {
            const double y4 = flushSubnormal (lanes.argument[i]);
            lanes.last[i] = y4;
            lanes.sum[i] = step == 0 ? y4 : lanes.sum[i] + y4;
        }
    }
    return lanesWithinBound (lanes);
}

[[gnu::always_inline]] inline void Ladder::copyGlidesFrom (const Ladder& other) noexcept
{
    currentLogCutoff = other.currentLogCutoff;
    targetLogCutoff = other.targetLogCutoff;
    smoothedCutoffHz = other.smoothedCutoffHz;
    currentResonance = other.currentResonance;
    currentDriveDb = other.currentDriveDb;
    feedback = other.feedback;
    driveGain = other.driveGain;
    stageGain = other.stageGain;
    stateGain = other.stateGain;
    targetLogCutoffStale = other.targetLogCutoffStale;
    smoothersAtRest = other.smoothersAtRest;
}

bool Ladder::glidesMatch (const Ladder& other) const noexcept
{
    // Everything a glide step reads, and what it leaves as it was when a
    // value does not move. A stale target logarithm is log (cutoffHz) on
    // both sides once taken.
    const bool targetsMatch = targetLogCutoffStale == other.targetLogCutoffStale
                           && (targetLogCutoffStale || targetLogCutoff == other.targetLogCutoff);
    return targetsMatch && cutoffHz == other.cutoffHz && resonance == other.resonance && driveDb == other.driveDb
        && currentLogCutoff == other.currentLogCutoff && smoothedCutoffHz == other.smoothedCutoffHz
        && currentResonance == other.currentResonance && currentDriveDb == other.currentDriveDb
        && feedback == other.feedback && driveGain == other.driveGain && stageGain == other.stageGain
        && stateGain == other.stateGain && smoothersAtRest == other.smoothersAtRest
        && cutoffSmoothing == other.cutoffSmoothing && resonanceSmoothing == other.resonanceSmoothing
        && driveSmoothing == other.driveSmoothing && internalRate == other.internalRate;
}

[[gnu::always_inline]] inline void Ladder::followGlideIntoLane (Lanes& lanes, const Ladder& alike,
                                                             double input) noexcept
{
    ++revision.value;
    copyGlidesFrom (alike);
    loadLane (lanes, lanes.count++, input);
}

[[gnu::always_inline]] inline void Ladder::followStepOf (const Ladder& left) noexcept
{
    // The pair matched before the step, and a step changes only the core
    // state and the glides, so copying those makes this ladder equal to the
    // left one again.
    for (int s = 0; s < 4; ++s)
        stage[s] = left.stage[s];
    lastOutput = left.lastOutput;
    // Glides at rest on both sides have the same values and the step left them
    // as they were (rest depends on those values alone).
    if (! (smoothersAtRest && left.smoothersAtRest))
        copyGlidesFrom (left);

    // Counted as a copy: past both sides' counts, so no earlier record matches.
    revision.value = std::max (revision.value, left.revision.value) + 1;
    copiedFrom = &left;
    copiedAtRevision = revision.value;
    sourceRevisionAtCopy = left.revision.value;
}

bool Ladder::processStereoSample (Ladder& right, double inLeft, double inRight, double& outLeft, double& outRight) noexcept
{
    outLeft = outRight = 0.0;
    if (! healthy() || ! right.healthy())
        return false;

    const bool leftAccepted = acceptableInput (inLeft);
    const bool rightAccepted = acceptableInput (inRight);
    if (! leftAccepted)
        latchFault();
    if (! rightAccepted)
        right.latchFault();
    if (! leftAccepted || ! rightAccepted)
        return false;

    // A mono source reaching both sides: one computation, then the copy.
    if (inLeft == inRight && matchedBy (right))
    {
        const double output = processSample (inLeft);
        if (! healthy())
            return false;
        right.followStepOf (*this);
        outLeft = outRight = output;
        return true;
    }

    const bool leftSmoothed = advanceSmoothers();
    const bool rightSmoothed = right.advanceSmoothers();
    if (! leftSmoothed || ! rightSmoothed)
    {
        latchFault();
        right.latchFault();
        return false;
    }

    Lanes lanes;
    lanes.count = 2;
    loadLane (lanes, 0, inLeft);
    right.loadLane (lanes, 1, inRight);
    const bool bounded = runInternalSteps (lanes);
    storeLane (lanes, 0);
    right.storeLane (lanes, 1);

    const double left = lanes.sum[0] * 0.5;
    const double rightOutput = lanes.sum[1] * 0.5;
    if (! bounded && (! outputIsBounded (left) || ! right.outputIsBounded (rightOutput)))
    {
        latchFault();
        right.latchFault();
        return false;
    }
    outLeft = flushSubnormal (left);
    outRight = flushSubnormal (rightOutput);
    return true;
}

[[gnu::always_inline]] inline bool Ladder::glideIntoLane (Lanes& lanes, double input) noexcept
{
    if (! advanceSmoothers())
    {
        latchFault();
        return false;
    }
    loadLane (lanes, lanes.count++, input);
    return true;
}

[[gnu::always_inline]] inline bool Ladder::takeLaneOutput (const Lanes& lanes, int lane, bool lanesBounded,
                                                         double& output) noexcept
{
    storeLane (lanes, lane);
    const double value = lanes.sum[lane] * 0.5;
    // Only when some lane left the bound does each ladder check its own values.
    if (! lanesBounded && ! outputIsBounded (value))
    {
        latchFault();
        return false;
    }
    output = flushSubnormal (value);
    return true;
}

bool Ladder::processStereoBatch (Ladder* const* lefts, Ladder* const* rights, const double* inLeft,
                                 const double* inRight, double* outLeft, double* outRight, int count) noexcept
{
    if (lefts == nullptr || rights == nullptr || inLeft == nullptr || inRight == nullptr || outLeft == nullptr
        || outRight == nullptr || count < 1 || count > maximumBatchPairs)
        return false;

    bool acceptable = true;
    for (int i = 0; i < count; ++i)
    {
        outLeft[i] = outRight[i] = 0.0;
        acceptable = acceptable && lefts[i] != nullptr && rights[i] != nullptr && lefts[i]->healthy()
                  && rights[i]->healthy() && acceptableInput (inLeft[i]) && acceptableInput (inRight[i]);
    }
    if (! acceptable)
        return false;

    int leftLane[maximumBatchPairs];
    int rightLane[maximumBatchPairs]; // -1: the right side mirrors the left
    Lanes lanes;
    for (int i = 0; i < count; ++i)
    {
        Ladder& left = *lefts[i];
        Ladder& right = *rights[i];
        // Sharing is decided on the pair's states before this sample's glide step.
        const bool mirrored = inLeft[i] == inRight[i] && left.matchedBy (right);
        // Sides that glide alike (the same targets from the same glide state,
        // as a voice gives them) take the left side's glide step instead of
        // working out the same exp and tan again.
        const bool glideAlike = ! mirrored && ! right.smoothersAtRest && left.glidesMatch (right);
        leftLane[i] = lanes.count;
        if (! left.glideIntoLane (lanes, inLeft[i]))
            return false;
        rightLane[i] = -1;
        if (! mirrored)
        {
            rightLane[i] = lanes.count;
            if (glideAlike)
                right.followGlideIntoLane (lanes, left, inRight[i]);
            else if (! right.glideIntoLane (lanes, inRight[i]))
                return false;
        }
    }

    const bool bounded = runInternalSteps (lanes);

    for (int i = 0; i < count; ++i)
    {
        Ladder& left = *lefts[i];
        if (! left.takeLaneOutput (lanes, leftLane[i], bounded, outLeft[i]))
            return false;

        Ladder& right = *rights[i];
        if (rightLane[i] < 0)
        {
            right.followStepOf (left);
            outRight[i] = outLeft[i];
        }
        else if (! right.takeLaneOutput (lanes, rightLane[i], bounded, outRight[i]))
        {
            return false;
        }
    }
    return true;
}

//==============================================================================
namespace
{
/** Both hold the same `count` samples, compared as numbers (zeros of either
    sign alike), and all of them finite. The difference of two finite doubles
    is a zero exactly where they are equal, and a NaN or an infinity never
    leaves a zero difference, so or-ing the differences' magnitude bits
    answers: no chain of roundings, so it runs on vectors. A pair given
    anything not finite runs as two lanes, whose inputs the stretch refuses.
    Checked for every pair of every stretch: built wide where the processor
    allows, as the or of the differences gives the same answer at any width. */
QUARMELO_VECTOR_CLONES
bool sameFiniteSamples (const double* a, const double* b, int count) noexcept
{
    std::uint64_t differing = 0;
    for (int t = 0; t < count; ++t)
        differing |= std::bit_cast<std::uint64_t> (a[t] - b[t]) & 0x7FFFFFFFFFFFFFFFull;
    return differing == 0;
}
} // namespace

void Ladder::loadStretchPair (StretchLanes& stretch, Ladder& left, Ladder& right, const double* inLeft,
                              const double* inRight, int& leftLane, int& rightLane) noexcept
{
    // A pair that matches and gets the same input on every sample mirrors for
    // the whole stretch, as it would sample by sample. A pair run as two lanes
    // gives the same numbers either way, since each lane's arithmetic is its own.
    // Both sides reading one buffer need no comparing: should it hold anything
    // not finite, the lane loops refuse the stretch whether it runs as one lane
    // or two.
    const bool sameInputs = left.matchedBy (right)
                         && (inLeft == inRight || sameFiniteSamples (inLeft, inRight, stretch.length));

    auto& core = stretch.core;
    leftLane = core.count;
    left.loadLane (core, core.count++, 0.0);
    stretch.input[leftLane] = inLeft;
    rightLane = -1;
    if (sameInputs)
        return;
    rightLane = core.count;
    right.loadLane (core, core.count++, 0.0);
    stretch.input[rightLane] = inRight;
}

void Ladder::takeStretchLane (const StretchLanes& stretch, int lane, double* output) noexcept
{
    advanceSmoothers(); // at rest: only counts the step
    storeLane (stretch.core, lane);
    std::copy_n (stretch.output[lane], stretch.length, output);
}

bool Ladder::processStereoStretch (Ladder* const* lefts, Ladder* const* rights, const double* const* inLeft,
                                   const double* const* inRight, double* const* outLeft, double* const* outRight,
                                   int count, int length, noiseLanes::CarriedNoiseLanes* carried) noexcept
{
    if (lefts == nullptr || rights == nullptr || inLeft == nullptr || inRight == nullptr || outLeft == nullptr
        || outRight == nullptr || count < 1 || count > maximumBatchPairs || length < 1
        || length > maximumStretchLength)
        return false;
    // The platform's tanh runs stage by stage over the lanes of one sample.
    if (VectorTanh::resolved() != nullptr)
        return false;

    // What would glide on the way is refused up front; inputs beyond the
    // bound are found by the lane loops, which change no ladder and no output
    // buffer: a refused stretch has touched nothing.
    for (int i = 0; i < count; ++i)
    {
        if (lefts[i] == nullptr || rights[i] == nullptr || inLeft[i] == nullptr || inRight[i] == nullptr
            || outLeft[i] == nullptr || outRight[i] == nullptr)
            return false;
        const Ladder& left = *lefts[i];
        const Ladder& right = *rights[i];
        if (! left.healthy() || ! right.healthy() || ! left.smoothersAtRest || ! right.smoothersAtRest)
            return false;
    }

    StretchLanes stretch;
    stretch.length = length;
    stretch.carried = carried;
    int leftLane[maximumBatchPairs];
    int rightLane[maximumBatchPairs]; // -1: the right side mirrors the left
    for (int i = 0; i < count; ++i)
        loadStretchPair (stretch, *lefts[i], *rights[i], inLeft[i], inRight[i], leftLane[i], rightLane[i]);

    // A lane that left the bound (or was given an input beyond it) is left to
    // the sample-by-sample steps, which latch the fault on the sample it
    // happens.
    if (! runStretch (stretch))
        return false;

    for (int i = 0; i < count; ++i)
    {
        Ladder& left = *lefts[i];
        Ladder& right = *rights[i];
        left.takeStretchLane (stretch, leftLane[i], outLeft[i]);
        if (rightLane[i] < 0)
        {
            right.followStepOf (left);
            std::copy_n (outLeft[i], length, outRight[i]);
        }
        else
        {
            right.takeStretchLane (stretch, rightLane[i], outRight[i]);
        }
    }
    return true;
}
} // namespace vornith::dsp::tembra_v2
