// One voice turned into one stereo frame, sample by sample: the per-sample
// control work, the oscillator frame, mixing the rows and their unison copies
// into the three filter paths, the envelope-modulated cutoffs, the filters and
// the amp.

#include "DSP/ZedudeZ1Voice.h"

#include "DSP/Common/DspMath.h"
#include "DSP/Common/ParameterLimits.h"

#include <algorithm>
#include <cmath>

namespace vornith::dsp
{
void ZedudeZ1Voice::render (float* left, float* right, std::size_t n) noexcept
{
    if (left == nullptr || right == nullptr || ! prepared || n == 0 || n > maxBlockSize || ! noteActive)
        return;

    beginControlStretch (true);
    for (std::size_t i = 0; i < n; ++i)
    {
        PathInputs inputsLeft {};
        PathInputs inputsRight {};
        double amp = 0.0;
        if (! prepareFrameForFilters (inputsLeft, inputsRight, amp))
            return;

        double outLeft = 0.0;
        double outRight = 0.0;
        if (! processFilterFrame (inputsLeft, inputsRight, outLeft, outRight))
        {
            stopVoice();
            return;
        }
        finishFrame (left + i, right + i, outLeft, outRight, amp);
        if (! noteActive)
            return;
    }
}

bool ZedudeZ1Voice::prepareFrameForFilters (PathInputs& inputsLeft, PathInputs& inputsRight, double& amp) noexcept
{
    float ampEnvelope = 0.0f;
    float filterEnvelope = 0.0f;
    prepareOscillatorFrame (ampEnvelope, filterEnvelope);

    tembra_v2::Oscillator* copies[copyCount];
    const std::size_t count = lightCpuMode ? lightCopyCount : copyCount;
    for (std::size_t k = 0; k < count; ++k)
        copies[k] = &oscillators[k];
    float rowSamples[3 * copyCount] {};
    if (! tembra_v2::Oscillator::processOneSampleBatch (copies, count, rowSamples))
    {
        stopVoice();
        return false;
    }
    return finishOscillatorFrame (rowSamples, ampEnvelope, filterEnvelope, inputsLeft, inputsRight, amp);
}

//==============================================================================
void ZedudeZ1Voice::advanceLightCpuFade() noexcept
{
    if (requestedLightCpuMode != lightCpuMode)
    {
        lightCpuFadeGain = std::max (lightCpuFadeGain - lightCpuFadeStep, 0.0);
        if (lightCpuFadeGain == 0.0)
            applyCpuQuality (requestedLightCpuMode);
    }
    else if (lightCpuFadeGain < 1.0)
    {
        lightCpuFadeGain = std::min (lightCpuFadeGain + lightCpuFadeStep, 1.0);
    }
}

void ZedudeZ1Voice::advanceCopySmoothing() noexcept
{
    for (std::size_t r = 0; r < rowCount; ++r)
    {
        double sum = 0.0;
        for (std::size_t k = 0; k < copyCount; ++k)
        {
            copyGain[r][k] += (copyGainTarget[r][k] - copyGain[r][k]) * copySmoothing;
            copyPitchCents[r][k] += (copyPitchTarget[r][k] - copyPitchCents[r][k]) * copySmoothing;
            sum += std::abs (copyGain[r][k]);
        }
        rowGainSum[r] = std::max (sum, 1.0);
    }
    for (std::size_t k = 0; k < copyCount; ++k)
        for (std::size_t r = 0; r < rowCount; ++r)
            oscillators[k].setRowCopyPitchOffsetCents (r, copyPitchCents[r][k]);
    settleCopyTargetsIfArrived();
}

bool ZedudeZ1Voice::controlsAtRest() const noexcept
{
    if (requestedLightCpuMode != lightCpuMode || ! (lightCpuFadeGain >= 1.0) || stealPending || velocityRampLeft != 0
        || routeCrossfadeActive || copyTargetsMoving || glideRunning())
        return false;
    for (const auto& fade : modeCrossfade)
        if (fade.position != fade.target || fade.weight != fade.position)
            return false;
    // A Polivoks request waiting for both Polivoks shares to go is taken up
    // by the per-sample step.
    const bool polivoksRequested = parameters.filterModel != 0 || parameters.filter2Model != 0;
    return ! polivoksRequested || modeCrossfade[0].position != 0.0 || modeCrossfade[1].position != 0.0;
}

void ZedudeZ1Voice::beginControlStretch (bool callStart) noexcept
{
    // Within a render call only the voice's own fades and glides change its
    // controls, and once they have all finished they stay so until the next
    // call; so the check is made once per stretch instead of every sample,
    // and not again once a stretch of the call found them at rest. For the
    // same reason a frame held at the end of one stretch of a call is still
    // held at the start of the next, as it is through a single voice's render
    // call: only a call's start or moving controls take the full steps.
    if (callStart || ! controlsResting)
    {
        controlsResting = controlsAtRest();
        heldFrame = false;
    }
    if (callStart)
    {
        filterTargetsStale = true;
        laddersHeldThroughStretch = false;
    }
}

bool ZedudeZ1Voice::envelopesHolding() const noexcept
{
    if (envelopes[0].getRemaining() != 0 || envelopes[1].getRemaining() != 0)
        return false;
    for (std::size_t i = 0; i < 4; ++i)
        if (envelopeAdvancing[i] && envelopes[i + 2].getRemaining() != 0)
            return false;
    return true;
}

void ZedudeZ1Voice::advanceMovingControls() noexcept
{
    advanceLightCpuFade();
    advanceStealFade();
    advanceVelocityRamp();
    if (routeCrossfadeActive)
        advanceFilterRouteCrossfade();
    advanceFilterModeCrossfade();
    if (glideRunning())
    {
        advanceGlide();
        pushGlidedFrequency();
    }
}

bool ZedudeZ1Voice::prepareOscillatorFrame (float& ampEnvelope, float& filterEnvelope) noexcept
{
    if (heldFrame)
    {
        // A held envelope level only passes the silence flush, which the
        // previous step has already applied.
        ampEnvelope = heldAmpEnvelope;
        filterEnvelope = heldFilterEnvelope;
        return true;
    }
    if (! controlsResting)
    {
        advanceMovingControls();
        filterTargetsStale = true;
    }

    ampEnvelope = heldAmpEnvelope = envelopes[0].getNextValue();
    filterEnvelope = heldFilterEnvelope = envelopes[1].getNextValue();
    for (std::size_t i = 0; i < 4; ++i)
        if (envelopeAdvancing[i])
            envelopes[i + 2].getNextValue();

    if (copyTargetsMoving)
        advanceCopySmoothing();
    return true;
}

//==============================================================================
std::size_t ZedudeZ1Voice::mixedCopyCount() const noexcept
{
    std::size_t count = lightCpuMode ? lightCopyCount : copyCount;
    while (count > 1 && oscillators[count - 1].isCopySilent())
        --count;
    return count;
}

void ZedudeZ1Voice::refreshRowRoutes() noexcept
{
    // Where each row goes: route shares d to filter 3, e to filter 2 and the
    // rest to filter 1. Paths a row does not feed are left out, and so are rows
    // whose level is 0 (they would add exact zeros).
    for (std::size_t r = 0; r < rowCount; ++r)
    {
        const double d = routeToFilter3.weight[r];
        const double e = routeToFilter2.weight[r] * (1.0 - d);
        const double shares[3] { (1.0 - d) - e, e, d };
        auto& route = rowRoutes[r];
        route = {};
        for (std::size_t p = 0; p < 3; ++p)
        {
            if (! (shares[p] > 0.0))
                continue;
            route.share[route.count] = shares[p];
            route.path[route.count] = (std::uint8_t) p;
            ++route.count;
        }
        route.silent = parameters.rows[r].level == 0.0;
    }
}

void ZedudeZ1Voice::mixSourcesIntoPaths (const float* rowSamples, PathInputs& inputsLeft, PathInputs& inputsRight) noexcept
{
    // The one-group form of mixSources below, with the six sums kept in
    // locals: each path still receives its terms in the same order.
    bool feeds[rowCount][3] {};
    double share[rowCount][3] {};
    bool active[rowCount] {};
    for (std::size_t r = 0; r < rowCount; ++r)
    {
        const auto& route = rowRoutes[r];
        active[r] = ! route.silent && route.count > 0;
        for (std::size_t j = 0; j < route.count; ++j)
        {
            feeds[r][route.path[j]] = true;
            share[r][route.path[j]] = route.share[j];
        }
    }
    const double inputFade = lightCpuFadeGain < 1.0 ? smoothstep (lightCpuFadeGain) : 1.0;

    double left0 = 0.0, left1 = 0.0, left2 = 0.0;
    double right0 = 0.0, right1 = 0.0, right2 = 0.0;
    const std::size_t count = mixedCopyCount();
    for (std::size_t k = 0; k < count; ++k)
    {
        const auto& copy = oscillators[k];
        const bool stereoSource = copy.isOneShotFrame();
        for (std::size_t r = 0; r < rowCount; ++r)
        {
            if (! active[r])
                continue;
            const double xL = rowSamples[3 * k + r];
            const double xR = stereoSource ? (double) copy.rightSample (r) : xL;
            const double w = (copyTargetsMoving ? copyGain[r][k] / rowGainSum[r] : copyMixGain[r][k]) * inputFade;
            const double hL = xL * w * panLeft[r];
            const double hR = xR * w * panRight[r];
            if (feeds[r][0])
            {
                left0 += share[r][0] * hL;
                right0 += share[r][0] * hR;
            }
            if (feeds[r][1])
            {
                left1 += share[r][1] * hL;
                right1 += share[r][1] * hR;
            }
            if (feeds[r][2])
            {
                left2 += share[r][2] * hL;
                right2 += share[r][2] * hR;
            }
        }
    }
    inputsLeft = { left0, left1, left2 };
    inputsRight = { right0, right1, right2 };
}

void ZedudeZ1Voice::mixSources (const float* rowSamples, PathInputs& inputsLeft, PathInputs& inputsRight) noexcept
{
    inputsLeft = {};
    inputsRight = {};
    const bool grouped = groupCount >= 2;
    if (! grouped)
    {
        mixSourcesIntoPaths (rowSamples, inputsLeft, inputsRight);
        return;
    }
    double* sumLeft[rowCount][3] {};
    double* sumRight[rowCount][3] {};
    std::size_t active[rowCount] {};
    if (grouped)
    {
        groupInputLeft = {};
        groupInputRight = {};
        groupPathUsed = {};
    }
    for (std::size_t r = 0; r < rowCount; ++r)
    {
        const auto& route = rowRoutes[r];
        const std::size_t g = sourceGroup[r];
        for (std::size_t j = 0; j < route.count; ++j)
        {
            const std::size_t p = route.path[j];
            sumLeft[r][j] = grouped ? &groupInputLeft[g][p] : &inputsLeft[p];
            sumRight[r][j] = grouped ? &groupInputRight[g][p] : &inputsRight[p];
            if (grouped)
                groupPathUsed[g][p] = true;
        }
        active[r] = route.silent ? 0 : route.count;
    }

    // Around a light-CPU switch the filters' inputs fade with the output: a
    // freshly reset filter then starts from silence instead of from a jump,
    // whose ringing (delayed by the Polivoks resamplers) would otherwise reach
    // the output part way up the fade-in.
    const double inputFade = lightCpuFadeGain < 1.0 ? smoothstep (lightCpuFadeGain) : 1.0;

    const std::size_t count = mixedCopyCount();
    for (std::size_t k = 0; k < count; ++k)
    {
        const auto& copy = oscillators[k];
        const bool stereoSource = copy.isOneShotFrame();
        for (std::size_t r = 0; r < rowCount; ++r)
        {
            if (active[r] == 0)
                continue;
            const auto& route = rowRoutes[r];
            const double xL = rowSamples[3 * k + r];
            const double xR = stereoSource ? (double) copy.rightSample (r) : xL;
            const double w = (copyTargetsMoving ? copyGain[r][k] / rowGainSum[r] : copyMixGain[r][k]) * inputFade;
            const double hL = xL * w * panLeft[r];
            const double hR = xR * w * panRight[r];
            for (std::size_t j = 0; j < active[r]; ++j)
            {
                *sumLeft[r][j] += route.share[j] * hL;
                *sumRight[r][j] += route.share[j] * hR;
            }
        }
    }
}

float ZedudeZ1Voice::pathEnvelopeValue (std::size_t path, float filterEnvelope) const noexcept
{
    const auto source = parameters.envSource (path);
    if (source == 1)
        return filterEnvelope;
    if (source >= 2 && source <= 5)
        return (float) envelopes[(std::size_t) source].getValue();
    return 0.0f;
}

double ZedudeZ1Voice::filterEnvelopeTargetHz (double cutoff, double amount, float envelopeValue, double rate) noexcept
{
    return envelopeTargetBelow (cutoff, amount, envelopeValue, tembra_v2::Ladder::cutoffCeiling (rate));
}

double ZedudeZ1Voice::envelopeTargetBelow (double cutoff, double amount, float envelopeValue, double ceiling) noexcept
{
    return EnvelopeCutoff::forPath (cutoff, amount).targetHz (envelopeValue, std::max (ceiling, 20.0));
}

ZedudeZ1Voice::EnvelopeCutoff ZedudeZ1Voice::EnvelopeCutoff::forPath (double cutoff, double amount) noexcept
{
    EnvelopeCutoff e;
    // The filters' cutoff and envelope amount parameters share these ranges and defaults.
    e.cutoffHz = sanitiseTo (cutoff, parameters::audibleHz, (double) parameters::defaultOf ("filter.frequency"));
    amount = sanitiseTo (amount, parameters::envelopeAmountPercent, 0.0);
    e.follows = amount != 0.0;
    e.octavesAtFull = amount / 100.0 * 6.0;
    return e;
}

double ZedudeZ1Voice::EnvelopeCutoff::targetHz (float envelopeValue, double ceilingHz) const noexcept
{
    double hz = cutoffHz;
    if (follows)
        hz *= std::exp2 (octavesAtFull * sanitise ((double) envelopeValue, 0.0, 1.0, 0.0));
    return std::clamp (hz, 20.0, ceilingHz);
}

void ZedudeZ1Voice::refreshEnvelopeCutoffs() noexcept
{
    const double amounts[3] { parameters.filterEnvAmount, parameters.filter2EnvAmount, parameters.filter3EnvAmount };
    for (std::size_t p = 0; p < 3; ++p)
        envelopeCutoffs[p] = EnvelopeCutoff::forPath (pathCutoff (p), amounts[p]);
    lastFilterEnvelopeValue = { -1.0f, -1.0f, -1.0f };
}

bool ZedudeZ1Voice::updateFilterTargetsFromEnvelopes (float filterEnvelope) noexcept
{
    // Path 2 is followed only while it runs, and so is path 1: a path that
    // starts running again meets a stale stored envelope value and recomputes,
    // and every parameter change marks all of them stale. A path whose
    // envelope amount is zero does not follow its envelope: its target is
    // computed once, for the value 0.
    const double ceiling = std::max (cutoffCeilingHz, 20.0);
    bool moved = false;
    for (std::size_t p = 0; p < 3; ++p)
    {
        if (p > 0 && ! filterPathNeededFlags[p])
            continue;
        const auto& cutoff = envelopeCutoffs[p];
        const float v = cutoff.follows ? pathEnvelopeValue (p, filterEnvelope) : 0.0f;
        if (v == lastFilterEnvelopeValue[p])
            continue;
        lastFilterEnvelopeValue[p] = v;
        const double hz = cutoff.targetHz (v, ceiling);
        moved = moved || hz != filterTargetHz[p];
        filterTargetHz[p] = hz;
    }
    return moved;
}

bool ZedudeZ1Voice::giveLadderTargets (std::size_t path, const tembra_v2::LadderParameters& target) noexcept
{
    // Handing a filter the targets it already holds changes nothing; skip the call.
    const auto holds = [&target] (const LadderVintage& filter)
    {
        const auto ladder = filter.ladderEngine().targetParameters();
        if (! (ladder.cutoffHz == target.cutoffHz && ladder.resonance == target.resonance
               && ladder.driveDb == target.driveDb))
            return false;
        if (! filter.vintageSelected() && filter.blendAmount() <= 0.0)
            return true; // the four-pole engine is silent and catches up when selected
        const auto fourPole = filter.fourPoleEngine().targetParameters();
        return fourPole.cutoffHz == target.cutoffHz && fourPole.resonance == target.resonance;
    };
    auto& pair = ladders[path];
    if (holds (pair[0]) && holds (pair[1]))
        return true;
    const bool left = pair[0].setParameters (target);
    const bool right = pair[1].setParameters (target);
    return left && right;
}

bool ZedudeZ1Voice::applyHeavyFilterParameters() noexcept
{
    for (std::size_t p = 0; p < 2; ++p)
    {
        if (p == 1 && ! filterPathNeededFlags[1])
            break;
        const double w = modeCrossfade[p].weight;
        if (w < 1.0 && ! giveLadderTargets (p, { filterTargetHz[p], pathResonance (p), pathDriveDb (p) }))
            return false;
        if (w > 0.0 && ! updateFilterTargets (p, filterTargetHz[p]))
            return false;
    }
    if (filterPathNeededFlags[2])
        filter3.setParameters (filter3Parameters (filterTargetHz[2]));
    return true;
}

bool ZedudeZ1Voice::finishOscillatorFrame (const float* rowSamples, float ampEnvelope, float filterEnvelope,
                                           PathInputs& inputsLeft, PathInputs& inputsRight, double& amp) noexcept
{
    mixSources (rowSamples, inputsLeft, inputsRight);
    return finishMixedFrame (ampEnvelope, filterEnvelope, amp);
}

bool ZedudeZ1Voice::finishMixedFrame (float ampEnvelope, float filterEnvelope, double& amp) noexcept
{
    // In a held frame the cutoffs already follow these envelope values.
    const bool cutoffMoved = ! heldFrame && updateFilterTargetsFromEnvelopes (filterEnvelope);
    heldFrame = controlsResting && (heldFrame || envelopesHolding());

    amp = (double) velocity * (double) ampEnvelope * stealFadeGain;
    if (lightCpuFadeGain < 1.0)
        amp *= lightCpuFadeGain;
    if (lightCpuMode)
        return true;

    // The filters already hold unmoved targets: handing them again changes nothing.
    if (! cutoffMoved && ! filterTargetsStale)
        return true;
    if (! applyHeavyFilterParameters())
    {
        stopVoice();
        return false;
    }
    filterTargetsStale = false;
    return true;
}

//==============================================================================
bool ZedudeZ1Voice::processFilterPathFrame (std::size_t path, double l, double r, double& outLeft, double& outRight) noexcept
{
    const double w = modeCrossfade[path].weight;
    double aL = 0.0;
    double aR = 0.0;
    if (w < 1.0)
    {
        if (! LadderVintage::processStereoSample (ladders[path][0], ladders[path][1], l, r, aL, aR))
            return false;
        if (w <= 0.0)
        {
            outLeft = aL;
            outRight = aR;
            return true;
        }
    }

    polivoks::Filter* left = &polivoksFilters[path][0];
    polivoks::Filter* right = &polivoksFilters[path][1];
    double pL = 0.0;
    double pR = 0.0;
    if (! polivoks::Filter::processStereoBatch (&left, &right, &l, &r, &pL, &pR, 1))
        return false;

    if (w < 1.0)
    {
        outLeft = aL * (1.0 - w) + pL * (w * polivoksMakeUpGain);
        outRight = aR * (1.0 - w) + pR * (w * polivoksMakeUpGain);
    }
    else
    {
        outLeft = pL * polivoksMakeUpGain;
        outRight = pR * polivoksMakeUpGain;
    }
    return true;
}

void ZedudeZ1Voice::processFilter3Frame (double& left, double& right) noexcept
{
    filter3.processFrame (left, right);
}

bool ZedudeZ1Voice::processFilterFrame (const PathInputs& inputsLeft, const PathInputs& inputsRight, double& outLeft,
                                        double& outRight) noexcept
{
    if (lightCpuMode)
    {
        renderLightFilterGroup (0, inputsLeft, inputsRight, outLeft, outRight);
        return true;
    }

    double sumLeft = 0.0;
    double sumRight = 0.0;
    for (std::size_t p = 0; p < 2; ++p)
    {
        if (! filterPathNeededFlags[p])
            continue;
        double l = 0.0;
        double r = 0.0;
        if (! processFilterPathFrame (p, inputsLeft[p], inputsRight[p], l, r))
            return false;
        sumLeft += l;
        sumRight += r;
    }
    if (filterPathNeededFlags[2])
    {
        double l = inputsLeft[2];
        double r = inputsRight[2];
        processFilter3Frame (l, r);
        sumLeft += l;
        sumRight += r;
    }
    outLeft = sumLeft;
    outRight = sumRight;
    return true;
}

//==============================================================================
void ZedudeZ1Voice::endOscillators() noexcept
{
    for (auto& copy : oscillators)
        copy.endNote();
}

void ZedudeZ1Voice::stopVoice() noexcept
{
    noteActive = false;
    endOscillators();
}

void ZedudeZ1Voice::finishFrame (float* left, float* right, double outLeft, double outRight, double amp) noexcept
{
    const double l = outLeft * amp;
    const double r = outRight * amp;
    if (! std::isfinite (l) || ! std::isfinite (r))
    {
        stopVoice();
        return;
    }
    *left += (float) l;
    *right += (float) r;
    endNoteIfFinished();
}

void ZedudeZ1Voice::endNoteIfFinished() noexcept
{
    if (envelopes[0].getStage() == AmpEnvelope::Stage::Idle && ! stealPending)
    {
        noteActive = false;
        velocity = velocityTarget = 0.0f;
        velocityStep = 0.0;
        velocityRampLeft = 0;
        endOscillators();
        // A light-CPU change asked for while the note sounded takes effect now,
        // instead of dipping the start of the next note.
        if (requestedLightCpuMode != lightCpuMode)
            applyCpuQuality (requestedLightCpuMode);
        lightCpuFadeGain = 1.0;
    }
}
} // namespace vornith::dsp
