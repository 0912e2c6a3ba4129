#include "DSP/TembraV2/Ladder.h"
#include "DSP/Common/VectorClones.h"

#include "DSP/TembraV2/LadderTanh.h"
#include "DSP/TembraV2/VectorTanh.h"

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
/** Lanes whose value lies within the runaway bound (NaN does not). */
[[gnu::always_inline]] inline lanes::Mask4 withinRunawayBound (lanes::Doubles4 v) noexcept
{
    using namespace lanes;
    const Doubles4 magnitude = doublesOf (bitsOf (v) & 0x7FFFFFFFFFFFFFFFull);
    return magnitude <= splat (Ladder::runawayBound);
}

/** The two internal steps of four ladders in registers: lanes never meet,
    so each vector runs both steps and all four stages before the next. Gives
    the lanes whose states, last output and sample output all stayed within
    the runaway bound. */
[[gnu::always_inline]] inline lanes::Mask4 runFourLanes (double* input, double* drive, double* feedback, double* gain,
                                                 double* hold, double* const* state, double* last, double* sum) noexcept
{
    using namespace lanes;
    const Doubles4 x = load (input), g = load (gain), h = load (hold);
    const Doubles4 in = x * load (drive);
    const Doubles4 fb = load (feedback);
    Doubles4 s[4] = { load (state[0]), load (state[1]), load (state[2]), load (state[3]) };
    Doubles4 previous = load (last);
    Doubles4 total {};
    const Doubles4 flushAbove = splat (Ladder::flushThreshold);
    const auto flush = [flushAbove] (Doubles4 v) noexcept
    {
        return (v < flushAbove) & (v > -flushAbove) ? splat (0.0) : v;
    };
    for (int step = 0; step < 2; ++step)
    {
        Doubles4 argument = in - fb * previous;
        for (int k = 0; k < 4; ++k)
        {
            const Doubles4 y = g * ladderTanh (argument) + h * s[k];
            s[k] = flush (2.0 * y - s[k]);
            argument = y;
        }
        previous = flush (argument);
        total = step == 0 ? previous : total + previous;
    }
    for (int k = 0; k < 4; ++k)
        store (state[k], s[k]);
    store (last, previous);
    store (sum, total);
    return withinRunawayBound (s[0]) & withinRunawayBound (s[1]) & withinRunawayBound (s[2])
         & withinRunawayBound (s[3]) & withinRunawayBound (previous) & withinRunawayBound (total * 0.5);
}
} // namespace

// Each lane's arithmetic is the same at any vector width, so a four-wide build
// of the lane loops gives the same bits; the processor picks the one it can run.
namespace
{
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
} // namespace

QUARMELO_VECTOR_CLONES
bool Ladder::runInternalSteps (Lanes& lanes) noexcept
{
    const int n = lanes.count;
    const VectorTanh::Routine platformTanh = VectorTanh::resolved();
    if (platformTanh == nullptr)
    {
        // Whole vectors of four; spare lanes run a silent ladder and are dropped.
        const int padded = (n + 3) / 4 * 4;
        for (int i = n; i < padded; ++i)
        {
            lanes.input[i] = lanes.drive[i] = lanes.feedback[i] = lanes.gain[i] = lanes.hold[i] = lanes.last[i] = 0.0;
            for (auto& stage : lanes.state)
                stage[i] = 0.0;
        }
        // Spare lanes hold zeroes, which are within the bound.
        lanes::Mask4 bounded = lanes::Mask4 {} - 1;
        for (int i = 0; i < padded; i += 4)
        {
            double* const state[4] = { lanes.state[0] + i, lanes.state[1] + i, lanes.state[2] + i, lanes.state[3] + i };
            bounded &= runFourLanes (lanes.input + i, lanes.drive + i, lanes.feedback + i, lanes.gain + i,
                                     lanes.hold + i, state, lanes.last + i, lanes.sum + i);
        }
        return (bounded[0] & bounded[1] & bounded[2] & bounded[3]) != 0;
    }

    for (int step = 0; step < 2; ++step)
    {
        for (int i = 0; i < n; ++i)
            lanes.argument[i] = lanes.input[i] * lanes.drive[i] - lanes.feedback[i] * lanes.last[i];

        for (int s = 0; s < 4; ++s)
        {
            VectorTanh::apply (lanes.shaped, lanes.argument, n);
            double* const state = lanes.state[s];
            for (int i = 0; i < n; ++i)
            {
                const double y = lanes.gain[i] * lanes.shaped[i] + lanes.hold[i] * state[i];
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

[[gnu::always_inline]] inline void Ladder::followStepOf (const Ladder& left) noexcept
{
    // The pair matched before the step, and a step changes only the core
    // state and the glides, so copying those makes this ladder equal to the
    // left one again.
    for (int s = 0; s < 4; ++s)
        stage[s] = left.stage[s];
    lastOutput = left.lastOutput;
    currentLogCutoff = left.currentLogCutoff;
    targetLogCutoff = left.targetLogCutoff;
    smoothedCutoffHz = left.smoothedCutoffHz;
    currentResonance = left.currentResonance;
    currentDriveDb = left.currentDriveDb;
    feedback = left.feedback;
    driveGain = left.driveGain;
    stageGain = left.stageGain;
    stateGain = left.stateGain;
    targetLogCutoffStale = left.targetLogCutoffStale;
    smoothersAtRest = left.smoothersAtRest;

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

    Ladder* laneOwner[maximumBatchLanes];
    int leftLane[maximumBatchPairs];
    int rightLane[maximumBatchPairs]; // -1: the right side mirrors the left
    Lanes lanes;
    for (int i = 0; i < count; ++i)
    {
        leftLane[i] = lanes.count;
        laneOwner[lanes.count] = lefts[i];
        lanes.input[lanes.count++] = inLeft[i];
        rightLane[i] = -1;
        if (! (inLeft[i] == inRight[i] && lefts[i]->matchedBy (*rights[i])))
        {
            rightLane[i] = lanes.count;
            laneOwner[lanes.count] = rights[i];
            lanes.input[lanes.count++] = inRight[i];
        }
    }

    // Sharing is decided on the states before this sample's glide step.
    for (int lane = 0; lane < lanes.count; ++lane)
    {
        Ladder& ladder = *laneOwner[lane];
        if (! ladder.advanceSmoothers())
        {
            ladder.latchFault();
            return false;
        }
        ladder.loadLane (lanes, lane, lanes.input[lane]);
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
} // namespace vornith::dsp::tembra_v2
