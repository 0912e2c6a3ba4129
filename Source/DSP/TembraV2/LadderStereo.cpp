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

// Each lane's arithmetic is the same at any vector width, so a four-wide build
// of the lane loops gives the same bits; the processor picks the one it can run.
QUARMELO_VECTOR_CLONES
void Ladder::runInternalSteps (Lanes& lanes) noexcept
{
    const int n = lanes.count;
    const VectorTanh::Routine platformTanh = VectorTanh::resolved();
    for (int step = 0; step < 2; ++step)
    {
        for (int i = 0; i < n; ++i)
            lanes.argument[i] = lanes.input[i] * lanes.drive[i] - lanes.feedback[i] * lanes.last[i];

        for (int s = 0; s < 4; ++s)
        {
            if (platformTanh != nullptr)
                VectorTanh::apply (lanes.shaped, lanes.argument, n);
            else
                for (int i = 0; i < n; ++i)
                    lanes.shaped[i] = ladderTanh (lanes.argument[i]);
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
        right.becomeCopyOf (*this);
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
    runInternalSteps (lanes);
    storeLane (lanes, 0);
    right.storeLane (lanes, 1);

    const double left = lanes.sum[0] * 0.5;
    const double rightOutput = lanes.sum[1] * 0.5;
    if (! outputIsBounded (left) || ! right.outputIsBounded (rightOutput))
    {
        latchFault();
        right.latchFault();
        return false;
    }
    outLeft = flushSubnormal (left);
    outRight = flushSubnormal (rightOutput);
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

    runInternalSteps (lanes);

    for (int i = 0; i < count; ++i)
    {
        Ladder& left = *lefts[i];
        left.storeLane (lanes, leftLane[i]);
        const double output = lanes.sum[leftLane[i]] * 0.5;
        if (! left.outputIsBounded (output))
        {
            left.latchFault();
            return false;
        }
        outLeft[i] = flushSubnormal (output);

        Ladder& right = *rights[i];
        if (rightLane[i] < 0)
        {
            right.becomeCopyOf (left);
            outRight[i] = outLeft[i];
            continue;
        }
        right.storeLane (lanes, rightLane[i]);
        const double rightOutput = lanes.sum[rightLane[i]] * 0.5;
        if (! right.outputIsBounded (rightOutput))
        {
            right.latchFault();
            return false;
        }
        outRight[i] = flushSubnormal (rightOutput);
    }
    return true;
}
} // namespace vornith::dsp::tembra_v2
