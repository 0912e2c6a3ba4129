// The flux path with both channels side by side (left in lane 0, right in lane 1), for
// the usual chunk in which the phaser is not running. Each lane gets exactly the
// arithmetic `processChunk` gives its channel; only the two interpolated delay reads
// stay one channel at a time.
#include "ModulationCore.h"
#include "DSP/Common/VectorClones.h"
#include "DSP/Effects/EffectLanes.h"

#include <algorithm>
#include <cmath>

namespace vornith::dsp::fx
{
namespace
{
using lanes::Float4;
using lanes::splat;

Float4 pair (float left, float right) noexcept { return Float4 { left, right, 0.0f, 0.0f }; }

/** `cleanInput` lane by lane: non-finite values and magnitudes below 1e-30 become 0. */
Float4 cleanLanes (Float4 x) noexcept
{
    const Float4 magnitude = lanes::absOf (x);
    return (magnitude <= splat (FLT_MAX) && ! (magnitude < splat (1.0e-30f))) ? x : splat (0.0f);
}

/** `ModulationCore::softClip` lane by lane. */
Float4 softClipLanes (Float4 x) noexcept
{
    const Float4 u = splat (2.0f) * x / splat (3.0f);
    Float4 y = splat (1.5f) * (u - u * u * u / splat (3.0f));
    y = u <= splat (-1.0f) ? splat (-1.0f) : y;
    y = u >= splat (1.0f) ? splat (1.0f) : y;
    return lanes::absOf (x) <= splat (FLT_MAX) ? y : splat (0.0f);
}
} // namespace

QUARMELO_VECTOR_CLONES
void ModulationCore::processFluxChunk (float* left, float* right, std::size_t n) noexcept
{
    auto& l = flux[0];
    auto& r = flux[1];
    Float4 lowpass1 = pair (l.lowpass1, r.lowpass1), lowpass2 = pair (l.lowpass2, r.lowpass2);
    Float4 dcInput = pair (l.dcPreviousInput, r.dcPreviousInput), dcOutput = pair (l.dcPreviousOutput, r.dcPreviousOutput);
    const Float4 coefficient = pair (l.lowpassCoefficient, r.lowpassCoefficient);
    const Float4 dcCoefficient = splat (fluxDcCoefficient);
    const Float4 sign = pair (1.0f, parameters.fluxStereo == 0 ? -1.0f : 1.0f);
    Float4 peak = splat (0.0f);
    // Ramps that have arrived give their value unchanged, sample after sample.
    const bool gainsResting = dryGain.remaining == 0 && wetGain.remaining == 0 && phaserFeedback.remaining == 0
                              && modeRamp.remaining == 0 && fluxFeedbackRamp.remaining == 0
                              && driveGainRamp.remaining == 0 && makeupRamp.remaining == 0;
    const auto step = [gainsResting] (LinearRamp& ramp) noexcept { return gainsResting ? ramp.value : ramp.next(); };

    for (std::size_t i = 0; i < n; ++i)
    {
        const float dry = step (dryGain);
        const float wet = step (wetGain);
        step (phaserFeedback);
        const float mode = step (modeRamp);
        const Float4 input = cleanLanes (pair (left[i], right[i]));

        const float feedbackGain = step (fluxFeedbackRamp);
        const float drive = step (driveGainRamp);
        const float makeup = step (makeupRamp);
        const float noise = nearUnityFeedback ? nextNoise() : 0.0f;
        const float delayLeft = std::clamp (l.delay.next(), 3.0f, maxReadDelay);
        const float delayRight = std::clamp (r.delay.next(), 3.0f, maxReadDelay);
        const Float4 read = pair (readDelay (0, delayLeft), readDelay (1, delayRight));

        lowpass1 += (read - lowpass1) * coefficient;
        lowpass2 += (lowpass1 - lowpass2) * coefficient;
        const Float4 h = dcCoefficient * dcOutput + (lowpass2 - dcInput);
        dcInput = lowpass2;
        dcOutput = h;
        const Float4 feeds = softClipLanes (splat (feedbackGain) * h + splat (drive) * input + splat (noise));
        // The inverted right channel: negating is exact, so a sign multiply does it.
        const Float4 fluxWet = softClipLanes (h * splat (makeup)) * sign;
        // `writeDelay`, with both channels cleaned at once.
        const Float4 written = cleanLanes (feeds);
        delayBuffer[writeIndex] = written[0];
        delayBuffer[delayLength + writeIndex] = written[1];
        writeIndex = writeIndex + 1 == delayLength ? 0 : writeIndex + 1;

        const Float4 out = cleanLanes (splat (dry) * input
                                       + splat (wet) * (splat (1.0f - mode) * fluxWet + splat (mode) * splat (0.0f)));
        peak = lanes::maxOf (peak, lanes::maxOf (lanes::absOf (input), lanes::absOf (out)));
        left[i] = out[0];
        right[i] = out[1];
    }

    l.lowpass1 = lowpass1[0];
    r.lowpass1 = lowpass1[1];
    l.lowpass2 = lowpass2[0];
    r.lowpass2 = lowpass2[1];
    l.dcPreviousInput = dcInput[0];
    r.dcPreviousInput = dcInput[1];
    l.dcPreviousOutput = dcOutput[0];
    r.dcPreviousOutput = dcOutput[1];

    if (std::max (peak[0], peak[1]) >= 1.0e-6f)
        samplesSinceSignal = 0;
    else
        samplesSinceSignal = std::min (maxHoldSamples, samplesSinceSignal + n);
}
} // namespace vornith::dsp::fx
