// Light-CPU mode: each heavy filter of a path is replaced by one utility
// filter with a cheap input stage that keeps the replaced model's character
// (drive, resonance-dependent input level, band-pass output gain).

#include "DSP/ZedudeZ1Voice.h"

#include <algorithm>
#include <cmath>

namespace vornith::dsp
{
namespace
{
// Renders one stereo frame by shaping each needed path's input, running it through its utility
// filter and adding up the results. The gains for the shaping live in one state per group and path
// and ease towards targets taken from drive, resonance and model. Clearing a state makes it adopt
// its next targets without easing. Both the filter settings and the settled states are skipped
// while parametersRevision stands still, so it has to change whenever a parameter used here does.
constexpr double polivoksInputScale = 0.8131600000000001;
constexpr double ladderClipLevel = 0.5662699759614798;
constexpr double sqrtTwo = 1.4142135623730951;
// Kept apart from the model values, so that switching vintage on or off counts as a change of kind
// and the targets are worked out again.
constexpr std::int32_t vintageKind = 3;
} // namespace

void ZedudeZ1Voice::rearmLightSubstitutes (std::size_t path) noexcept
{
    for (auto& group : lightStates)
        group[path] = LightSubstituteState {};
}

void ZedudeZ1Voice::updateLightSubstituteTargets (LightSubstituteState& state, std::size_t path) noexcept
{
    // Arrived and with the same settings: the steps below would add zeros.
    if (state.settledRevision == parametersRevision)
        return;

    const bool vintage = pathVintage (path);
    const std::int32_t model = pathModel (path);
    const bool polivoksSubstitute = ! vintage && model != 0;
    const std::int32_t kind = vintage ? vintageKind : model;
    const double resonance = pathResonance (path);
    // A last drive of -1000 dB marks a freshly cleared state. It has to be read here, before the
    // drive branch below overwrites it.
    const bool rearmed = state.lastDriveDb == -1000.0;

    const double drive = polivoksSubstitute ? polivoksDriveDbFor (pathDriveDb (path)) : pathDriveDb (path);
    if (drive != state.lastDriveDb)
    {
        state.lastDriveDb = drive;
        state.targetDriveGain = tembra_v2::Ladder::driveDbToGain (drive);
        if (rearmed)
            state.smoothedDriveGain = state.targetDriveGain;
    }

    if (resonance != state.lastResonance || kind != state.lastKind)
    {
        state.lastResonance = resonance;
        state.lastKind = kind;
        if (polivoksSubstitute)
        {
            state.targetFeedback = 0.0;
            state.targetOutputGain = 1.0;
            if (model == 2)
            {
                // The output gain grows with resonance: about 0.71 at 0, about 2.22 at 0.5, and
                // held at 4 near the top, where 1/q alone would reach about 99.
                const double q = std::pow (std::max (1.0 - resonance, 0.05), 1.65) * sqrtTwo;
                state.targetOutputGain = std::min (1.0 / q, 4.0);
            }
        }
        else
        {
            // At a resonance of 0.5 this gives 0.9 for vintage and 1.125 for the plain ladder. The
            // shaper divides by one plus this value, so more resonance lowers the input level.
            state.targetFeedback = (vintage ? 3.6 : 4.5) * resonance * resonance;
            state.targetOutputGain = 1.0;
        }
        if (rearmed)
        {
            state.smoothedFeedback = state.targetFeedback;
            state.smoothedOutputGain = state.targetOutputGain;
        }
    }

    const double u = lightSmoothing;
    state.smoothedDriveGain += u * (state.targetDriveGain - state.smoothedDriveGain);
    state.smoothedFeedback += u * (state.targetFeedback - state.smoothedFeedback);
    state.smoothedOutputGain += u * (state.targetOutputGain - state.smoothedOutputGain);
    // Only exact arrival at all three targets counts as settled; until then each call eases on.
    if (state.smoothedDriveGain == state.targetDriveGain && state.smoothedFeedback == state.targetFeedback
        && state.smoothedOutputGain == state.targetOutputGain)
        state.settledRevision = parametersRevision;
}

void ZedudeZ1Voice::renderLightFilterGroup (std::size_t group, const PathInputs& inputsLeft,
                                            const PathInputs& inputsRight, double& outLeft, double& outRight) noexcept
{
    outLeft = outRight = 0.0;
    group = std::min (group, groupCapacity - 1);
    for (std::size_t i = 0; i < 3; ++i)
    {
        // With fewer than two groups the voice's own flags decide which paths run, otherwise each
        // group has its own.
        const bool runs = groupCount < 2 ? filterPathNeededFlags[i] : groupPathUsed[group][i];
        if (! runs)
            continue;

        auto& filter = lightFilters[group][i];
        auto& request = lightFilterRequests[group][i];
        // The cutoff is compared separately because it can move while the revision stays the same.
        if (request.revision != parametersRevision || request.cutoffHz != filterTargetHz[i])
        {
            filter.setParameters ({ filterTargetHz[i], pathResonance (i), i == 2 ? parameters.filter3Drive : 0.0,
                                    lightFilterModeFor (parameters, i) });
            request = { filterTargetHz[i], parametersRevision };
        }

        double left = inputsLeft[i];
        double right = inputsRight[i];
        if (i == 2)
        {
            filter.processFrame (left, right);
            outLeft += left;
            outRight += right;
            continue;
        }

        auto& state = lightStates[group][i];
        updateLightSubstituteTargets (state, i);
        const double g = state.smoothedDriveGain;
        const double k = state.smoothedFeedback;
        const bool vintage = pathVintage (i);
        const bool polivoksSubstitute = ! vintage && pathModel (i) != 0;
        const auto shape = [&] (double input)
        {
            const double w = input * g;
            if (polivoksSubstitute)
                return w * polivoksInputScale;
            if (vintage)
            {
                // The tanh share grows with the drive gain: none at 1, half at 2.5 and all of it
                // from 4 upwards.
                const double d = std::clamp ((g - 1.0) / 3.0, 0.0, 1.0);
                return (w + d * (std::tanh (w) - w)) / (1.0 + k);
            }
            // Dividing by the clip level inside and multiplying outside leaves quiet signals at a
            // gain of 1/(1 + k), while loud ones level off at the clip level.
            return ladderClipLevel * std::tanh (w / (1.0 + k) / ladderClipLevel);
        };
        left = shape (left);
        right = shape (right);
        filter.processFrame (left, right);
        outLeft += left * state.smoothedOutputGain;
        outRight += right * state.smoothedOutputGain;
    }
}
} // namespace vornith::dsp
