#include "SaturationCore.h"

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

/** A per-channel value as lanes: left in lane 0, right in lane 1 (lanes 2 and 3 idle). */
template <typename Field>
Float4 pair (const Field& left, const Field& right) noexcept
{
    return Float4 { left, right, 0.0f, 0.0f };
}

template <typename Field>
void unpair (Float4 v, Field& left, Field& right) noexcept
{
    left = v[0];
    right = v[1];
}

Float4 s8 (Float4 z) noexcept
{
    const Float4 q = z / splat (8.0f);
    return z / lanes::sqrtOf (splat (1.0f) + q * q);
}

/** The tape model's state for both channels. */
struct TapeLanes
{
    Float4 preEmphasis, hysteresis0, hysteresis1, lowTracker, slew, envelope, lowpass1, lowpass2, bass;

    void load (const SaturationCore::TapeState& l, const SaturationCore::TapeState& r) noexcept
    {
        preEmphasis = pair (l.preEmphasis, r.preEmphasis);
        hysteresis0 = pair (l.hysteresis0, r.hysteresis0);
        hysteresis1 = pair (l.hysteresis1, r.hysteresis1);
        lowTracker = pair (l.lowTracker, r.lowTracker);
        slew = pair (l.slew, r.slew);
        envelope = pair (l.envelope, r.envelope);
        lowpass1 = pair (l.lowpass1, r.lowpass1);
        lowpass2 = pair (l.lowpass2, r.lowpass2);
        bass = pair (l.bass, r.bass);
    }

    void store (SaturationCore::TapeState& l, SaturationCore::TapeState& r) const noexcept
    {
        unpair (preEmphasis, l.preEmphasis, r.preEmphasis);
        unpair (hysteresis0, l.hysteresis0, r.hysteresis0);
        unpair (hysteresis1, l.hysteresis1, r.hysteresis1);
        unpair (lowTracker, l.lowTracker, r.lowTracker);
        unpair (slew, l.slew, r.slew);
        unpair (envelope, l.envelope, r.envelope);
        unpair (lowpass1, l.lowpass1, r.lowpass1);
        unpair (lowpass2, l.lowpass2, r.lowpass2);
        unpair (bass, l.bass, r.bass);
    }

    /** `SaturationCore::tapeModel`, both channels at once. */
    Float4 process (Float4 u, const SaturationCore::ModelCoefficients& c) noexcept
    {
        preEmphasis += (u - preEmphasis) * splat (c.tapePreEmphasis);
        const Float4 v = u + splat (c.tapePreEmphasisMix) * (preEmphasis - u) + splat (c.tapeBias);

        const Float4 width0 = splat (c.tapeWidth0), width1 = splat (c.tapeWidth1), relax = splat (c.tapeRelax);
        const Float4 q0 = lanes::clampOf (hysteresis0, v - width0, v + width0);
        hysteresis0 = q0 + (v - q0) * relax;
        const Float4 q1 = lanes::clampOf (hysteresis1, v - width1, v + width1);
        hysteresis1 = q1 + (v - q1) * relax;
        const Float4 h = splat (0.62f) * hysteresis0 + splat (0.38f) * hysteresis1;
        const Float4 m = v + splat (c.tapeBlend) * (h - v);
        const Float4 target = s8 (m) - splat (c.tapeBiasOffset);

        const Float4 z = (target - slew) * splat (c.tapeSlewInverse);
        slew += splat (c.tapeSlewStep) * z / lanes::sqrtOf (splat (1.0f) + z * z);

        lowTracker += (slew - lowTracker) * splat (c.tapeLowTracker);
        const Float4 e = slew - lowTracker;
        const Float4 magnitude = lanes::absOf (e);
        envelope += (magnitude - envelope) * (magnitude > envelope ? splat (c.tapeAttack) : splat (c.tapeRelease));
        const Float4 compressed = e / (splat (1.0f) + splat (c.tapeCompression) * envelope);

        lowpass1 += (compressed - lowpass1) * splat (c.tapeLowpass);
        lowpass2 += (lowpass1 - lowpass2) * splat (c.tapeLowpass);
        const Float4 b = compressed + splat (c.tapeLowpassMix) * (lowpass2 - compressed);
        bass += (b - bass) * splat (c.tapeBass);
        return (b + splat (c.tapeBassMix) * bass) * splat (c.tapeGain);
    }
};

/** The tube model's state for both channels. */
struct TubeLanes
{
    Float4 dcTracker, lowpass, coupling, envelope, slew, presence, sub;

    void load (const SaturationCore::TubeState& l, const SaturationCore::TubeState& r) noexcept
    {
        dcTracker = pair (l.dcTracker, r.dcTracker);
        lowpass = pair (l.lowpass, r.lowpass);
        coupling = pair (l.coupling, r.coupling);
        envelope = pair (l.envelope, r.envelope);
        slew = pair (l.slew, r.slew);
        presence = pair (l.presence, r.presence);
        sub = pair (l.sub, r.sub);
    }

    void store (SaturationCore::TubeState& l, SaturationCore::TubeState& r) const noexcept
    {
        unpair (dcTracker, l.dcTracker, r.dcTracker);
        unpair (lowpass, l.lowpass, r.lowpass);
        unpair (coupling, l.coupling, r.coupling);
        unpair (envelope, l.envelope, r.envelope);
        unpair (slew, l.slew, r.slew);
        unpair (presence, l.presence, r.presence);
        unpair (sub, l.sub, r.sub);
    }

    /** `SaturationCore::tubeModel`, both channels at once. */
    Float4 process (Float4 u, const SaturationCore::ModelCoefficients& c) noexcept
    {
        dcTracker += (u - dcTracker) * splat (c.tubeDcTracker);
        const Float4 x = u - dcTracker;
        lowpass += (x - lowpass) * splat (c.tubeLowpass);
        const Float4 y = x + splat (c.tubeLowpassMix) * (lowpass - x);

        const Float4 magnitude = lanes::absOf (y);
        envelope += (magnitude - envelope) * (magnitude > envelope ? splat (c.tubeAttack) : splat (c.tubeRelease));
        const Float4 bias = splat (c.tubeBiasScale) * envelope + splat (c.tubeBiasOffset);
        const Float4 z = s8 (y + bias) - s8 (bias);

        const Float4 z2 = z - splat (3.6f);
        const Float4 z3 = z - splat (c.tubeKneeDepth * 0.5f) * (z2 + lanes::sqrtOf (z2 * z2 + splat (0.3f)));

        coupling += (z3 - coupling) * splat (c.tubeCoupling);
        const Float4 t = (z3 - coupling) * splat (c.tubeLimitInverse);
        const Float4 z5 = splat (c.tubeLimit) * t / lanes::sqrtOf (splat (1.0f) + t * t);

        const Float4 diff = z5 - slew;
        const auto rising = diff >= splat (0.0f);
        const Float4 limit = rising ? splat (c.tubeRise) : splat (c.tubeFall);
        const Float4 ts = diff * (rising ? splat (c.tubeRiseInverse) : splat (c.tubeFallInverse));
        slew += limit * ts / lanes::sqrtOf (splat (1.0f) + ts * ts);

        sub += (slew - sub) * splat (c.tubeSub);
        const Float4 v = slew - splat (c.tubeSubMix) * sub;
        presence += (v - presence) * splat (c.tubePresence);
        return (v + splat (c.tubePresenceMix) * (v - presence)) * splat (c.tubeGain);
    }
};
} // namespace

bool SaturationCore::canProcessChannelsTogether() const noexcept
{
    return oversamplingStages == 0 && ! crossfading && (currentModel == 0 || currentModel == 1);
}

bool SaturationCore::smoothersAtRest() const noexcept
{
    for (const auto* s : { &driveGain, &makeup, &outputGain, &mix, &toneLowGain, &toneHighGain, &driveAmount })
        if (s->current + (s->target - s->current) * smoothingCoefficient != s->current)
            return false;
    return true;
}

template <typename Model, bool controlsAtRest>
[[gnu::always_inline]] inline void SaturationCore::processChannelsTogether (float* left, float* right, std::uint64_t n) noexcept
{
    Model model;
    if constexpr (std::is_same_v<Model, TapeLanes>)
        model.load (leftState.tape, rightState.tape);
    else
        model.load (leftState.tube, rightState.tube);
    Float4 toneLowpass = pair (leftState.toneLowpass, rightState.toneLowpass);
    Float4 dcPreviousInput = pair (leftState.dcPreviousInput, rightState.dcPreviousInput);
    Float4 dcPreviousOutput = pair (leftState.dcPreviousOutput, rightState.dcPreviousOutput);

    // Controls at rest are read once for the block (a smoothing step would not move them).
    const float restingDrive = driveGain.current, restingMakeup = makeup.current, restingOutput = outputGain.current;
    const float restingMix = mix.current, restingLow = toneLowGain.current, restingHigh = toneHighGain.current;
    for (std::uint64_t i = 0; i < n; ++i)
    {
        if constexpr (! controlsAtRest)
            advanceSmoothers();
        const float driveNow = controlsAtRest ? restingDrive : driveGain.current;
        const float makeupNow = controlsAtRest ? restingMakeup : makeup.current;
        const float outputNow = controlsAtRest ? restingOutput : outputGain.current;
        const float mixNow = controlsAtRest ? restingMix : mix.current;
        const float lowNow = controlsAtRest ? restingLow : toneLowGain.current;
        const float highNow = controlsAtRest ? restingHigh : toneHighGain.current;
        if (--coefficientCountdown == 0)
        {
            updateModelCoefficients();
            coefficientCountdown = 16;
        }
        const std::size_t dryIndex = (std::size_t) ((dryWriteIndex + 32 - latencySamples) % 32);

        const Float4 x = lanes::clampOf (lanes::finiteOrZero (Float4 { left[i], right[i], 0.0f, 0.0f }),
                                         splat (-10000.0f), splat (10000.0f));
        leftState.dryRing[(std::size_t) dryWriteIndex] = x[0];
        rightState.dryRing[(std::size_t) dryWriteIndex] = x[1];
        const Float4 dry { leftState.dryRing[dryIndex], rightState.dryRing[dryIndex], 0.0f, 0.0f };

        const Float4 y = model.process (x * splat (driveNow), coefficients) * splat (makeupNow);

        toneLowpass += (y - toneLowpass) * splat (toneCoefficient);
        const Float4 toned = toneLowpass * splat (lowNow) + (y - toneLowpass) * splat (highNow);
        const Float4 out = toned - dcPreviousInput + splat (dcCoefficient) * dcPreviousOutput;
        dcPreviousInput = toned;
        dcPreviousOutput = out;

        const Float4 wet = out * splat (outputNow);
        const Float4 result = lanes::finiteOrZero (dry * splat (1.0f - mixNow) + wet * splat (mixNow));
        left[i] = result[0];
        right[i] = result[1];

        dryWriteIndex = (dryWriteIndex + 1) % 32;
        peakEnvelope = std::max (peakEnvelope * peakDecay, std::max (std::fabs (left[i]), std::fabs (right[i])));
    }

    if constexpr (std::is_same_v<Model, TapeLanes>)
        model.store (leftState.tape, rightState.tape);
    else
        model.store (leftState.tube, rightState.tube);
    unpair (toneLowpass, leftState.toneLowpass, rightState.toneLowpass);
    unpair (dcPreviousInput, leftState.dcPreviousInput, rightState.dcPreviousInput);
    unpair (dcPreviousOutput, leftState.dcPreviousOutput, rightState.dcPreviousOutput);
}

// The four loops are built into this one function, for AVX2 and for the baseline.
QUARMELO_VECTOR_CLONES
void SaturationCore::processChannelsTogether (float* left, float* right, std::uint64_t n) noexcept
{
    const bool atRest = smoothersAtRest();
    if (currentModel == 1)
        atRest ? processChannelsTogether<TubeLanes, true> (left, right, n)
               : processChannelsTogether<TubeLanes, false> (left, right, n);
    else
        atRest ? processChannelsTogether<TapeLanes, true> (left, right, n)
               : processChannelsTogether<TapeLanes, false> (left, right, n);
}
} // namespace vornith::dsp::fx
