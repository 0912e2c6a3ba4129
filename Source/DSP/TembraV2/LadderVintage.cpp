/*
 * Runs two filter engines behind one interface and cross-fades between them when the vintage
 * switch changes. With the switch off and the fade finished, samples go straight to the ladder,
 * and the four-pole engine gets neither samples nor parameters; selectVintage brings it up to date
 * from the ladder's targets before it sounds. During a fade both engines process the same input
 * and processSample mixes them by one blend value. The batch and stretch calls hand the ladders on
 * as a group only when every pair sounds the ladder alone.
 */
#include "DSP/TembraV2/LadderVintage.h"

#include "DSP/Common/DspMath.h"

#include <algorithm>
#include <cmath>

namespace vornith::dsp
{
using tembra_v2::Ladder;
using tembra_v2::LadderParameters;

bool LadderVintage::prepare (double sampleRate) noexcept
{
    const bool ladderReady = ladder.prepare (sampleRate);
    const bool fourPoleReady = fourPole.prepare (sampleRate);
    if (! ladderReady || ! fourPoleReady)
        return false;

    blendStep = 1.0 / (double) samplesForSeconds (0.005, sampleRate);
    // One-pole coefficient with a 10 ms time constant: at 48 kHz it is 1 - exp(-1/480), about
    // 0.0021 of the remaining distance per sample.
    driveSmoothing = 1.0 - std::exp (-1.0 / (0.01 * sampleRate));
    vintage = false;
    // The target gain goes back to 1.0 below, so the cached decibel value must not count as
    // current, even if the next drive setting equals it.
    driveGainValid = false;
    blend = 0.0;
    smoothedDriveGain = targetDriveGain = 1.0;
    return true;
}

void LadderVintage::refreshDriveGain (double driveDb) noexcept
{
    if (driveGainValid && driveDb == lastDriveDb)
        return;
    targetDriveGain = Ladder::driveDbToGain (driveDb);
    lastDriveDb = driveDb;
    driveGainValid = true;
}

bool LadderVintage::setParameters (LadderParameters p) noexcept
{
    // The ladder judges the parameters first; if it refuses them, the drive gain and the four-pole
    // engine keep their old settings.
    if (! ladder.setParameters (p))
        return false;
    if (ladderOnly())
        return true; // the four-pole engine catches up when it is selected
    refreshDriveGain (p.driveDb);
    return fourPole.setParameters ({ p.cutoffHz, p.resonance, 0.0 });
}

void LadderVintage::reset() noexcept
{
    ladder.reset();
    fourPole.reset();
    blend = vintage ? 1.0 : 0.0;
    smoothedDriveGain = targetDriveGain;
}

void LadderVintage::selectVintage (bool selection, bool immediate) noexcept
{
    // Repeating the current selection leaves a running fade alone. An immediate call goes through
    // even then, so it can cut that fade short.
    if (! immediate && selection == vintage)
        return;

    if (selection)
    {
        const LadderParameters targets = ladder.targetParameters();
        refreshDriveGain (targets.driveDb);
        fourPole.setParameters ({ targets.cutoffHz, targets.resonance, 0.0 });
        // The exact comparison works because processSample clamps the blend to 0.0 and 1.0. If a
        // fade-out is turned round at 0.4, say, the engine is still sounding and keeps its state.
        if (blend == 0.0)
        {
            // The engine was silent: bring it in from rest.
            fourPole.reset();
            smoothedDriveGain = targetDriveGain;
        }
    }
    else if (blend == 1.0)
    {
        // At full blend the ladder is not being run, so its state dates from before the fade
        // ended. It starts from rest instead.
        ladder.reset();
    }

    vintage = selection;
    if (immediate)
        blend = vintage ? 1.0 : 0.0;
}

double LadderVintage::driveFourPoleInput (double x) noexcept
{
    smoothedDriveGain += (targetDriveGain - smoothedDriveGain) * driveSmoothing;
    double driven = x * smoothedDriveGain;
    // The share of soft clipping grows with the gain: 0 at a gain of 1, 0.5 at 2.5 and 1 from 4
    // upwards.
    const double amount = std::clamp ((smoothedDriveGain - 1.0) / 3.0, 0.0, 1.0);
    // With no clipping share a finite sample needs no tanh. A non-finite one still takes this step
    // and comes out as NaN.
    if (amount > 0.0 || ! std::isfinite (driven))
        driven += amount * (std::tanh (driven) - driven);
    return driven;
}

double LadderVintage::processSample (double x) noexcept
{
    if (vintage)
    {
        blend = std::min (blend + blendStep, 1.0);
    }
    else
    {
        if (blend <= 0.0)
            return ladder.processSample (x);
        blend = std::max (blend - blendStep, 0.0);
    }

    // Smoothstep weight, flat at both ends: a blend of 0.25 gives 0.156 and 0.5 gives 0.5. At
    // exactly 0 or 1 the unheard engine is skipped.
    const double w = blend * blend * (3.0 - 2.0 * blend);
    const double a = w < 1.0 ? ladder.processSample (x) : 0.0;
    const double b = w > 0.0 ? fourPole.processSample (driveFourPoleInput (x)) : 0.0;
    return b * w + (1.0 - w) * a;
}

bool LadderVintage::processStereoSample (LadderVintage& left, LadderVintage& right, double l, double r,
                                         double& outLeft, double& outRight) noexcept
{
    if (left.ladderOnly() && right.ladderOnly())
        return left.ladder.processStereoSample (right.ladder, l, r, outLeft, outRight);

    outLeft = left.processSample (l);
    outRight = right.processSample (r);

    const auto sideFailed = [] (const LadderVintage& side)
    {
        // An unhealthy engine fails the side only while it can be heard or is selected.
        const bool ladderFailed = ! side.ladder.healthy() && side.blend < 1.0;
        const bool fourPoleFailed = ! side.fourPole.healthy() && (side.vintage || side.blend > 0.0);
        return ladderFailed || fourPoleFailed;
    };
    if (sideFailed (left) || sideFailed (right) || ! std::isfinite (outLeft))
        return false;
    return std::isfinite (outRight);
}

bool LadderVintage::processStereoBatch (LadderVintage* const* lefts, LadderVintage* const* rights,
                                        const double* inLeft, const double* inRight, double* outLeft,
                                        double* outRight, int count) noexcept
{
    if (lefts == nullptr || rights == nullptr || inLeft == nullptr || inRight == nullptr || outLeft == nullptr
        || outRight == nullptr || count < 1 || count > maximumBatchPairs)
        return false;

    // Usually every pair runs the ladder alone: its ladders go to the ladder's
    // batch as they are gathered, in one pass.
    Ladder* leftLadders[maximumBatchPairs];
    Ladder* rightLadders[maximumBatchPairs];
    bool allLadderOnly = true;
    for (int i = 0; i < count; ++i)
    {
        if (lefts[i] == nullptr || rights[i] == nullptr)
            return false;
        allLadderOnly = allLadderOnly & lefts[i]->ladderOnly() & rights[i]->ladderOnly();
        leftLadders[i] = &lefts[i]->ladder;
        rightLadders[i] = &rights[i]->ladder;
    }
    if (allLadderOnly)
        return Ladder::processStereoBatch (leftLadders, rightLadders, inLeft, inRight, outLeft, outRight, count);

    // If a pair fails below, the pairs after it stay silent. The inputs are read after this, so
    // they must not overlap the outputs.
    std::fill (outLeft, outLeft + count, 0.0);
    std::fill (outRight, outRight + count, 0.0);
    for (int i = 0; i < count; ++i)
        if (! processStereoSample (*lefts[i], *rights[i], inLeft[i], inRight[i], outLeft[i], outRight[i]))
            return false;
    return true;
}

bool LadderVintage::processStereoStretch (LadderVintage* const* lefts, LadderVintage* const* rights,
                                          const double* const* inLeft, const double* const* inRight,
                                          double* const* outLeft, double* const* outRight, int count,
                                          int length, tembra_v2::noiseLanes::CarriedNoiseLanes* carried) noexcept
{
    if (lefts == nullptr || rights == nullptr || count < 1 || count > maximumBatchPairs)
        return false;
    // The four-pole engine and the vintage fade step sample by sample.
    Ladder* leftLadders[maximumBatchPairs];
    Ladder* rightLadders[maximumBatchPairs];
    for (int i = 0; i < count; ++i)
    {
        // One unsuitable pair refuses the whole call, before any ladder has stepped.
        if (lefts[i] == nullptr || rights[i] == nullptr || ! lefts[i]->ladderOnly() || ! rights[i]->ladderOnly())
            return false;
        leftLadders[i] = &lefts[i]->ladder;
        rightLadders[i] = &rights[i]->ladder;
    }
    return Ladder::processStereoStretch (leftLadders, rightLadders, inLeft, inRight, outLeft, outRight, count,
                                         length, carried);
}
} // namespace vornith::dsp
