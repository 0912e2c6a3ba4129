/*
 * Runs either saturation model on left and right together, as lanes of one vector, and adds the
 * gains, tone filter, DC blocker, dry/wet mix and peak meter around it. A block loads both
 * channels' state into local lanes, processes in place and stores the state back at the end. The
 * last function chooses between a staged loop for settled controls and per-sample loops for
 * resting or moving ones. These loops share the same model steps and must give matching
 * arithmetic, since consecutive blocks can take different loops over the same state.
 */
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

// Has to keep the curve of SaturationCore::s8: tapeBiasOffset is computed with that one and
// subtracted from this one's result, so a difference would leave an offset in silence.
Float4 s8 (Float4 z) noexcept
{
    const Float4 q = z / splat (8.0f);
    return z / lanes::sqrtOf (splat (1.0f) + q * q);
}

/** The tape model's state for both channels. */
struct TapeLanes
{
    Float4 preEmphasis, hysteresis0, hysteresis1, lowTracker, slew, envelope, lowpass1, lowpass2, bass;

    using State = SaturationCore::TapeState;

    /** Calls `visit (lanes, field)` for each state variable and its channel field. */
    template <typename Visit>
    void visitFields (Visit&& visit) noexcept
    {
        // Every member must be visited here. loadModel starts from uninitialised lanes, so one
        // left out would begin the block undefined and never be written back.
        visit (preEmphasis, &State::preEmphasis);
        visit (hysteresis0, &State::hysteresis0);
        visit (hysteresis1, &State::hysteresis1);
        visit (lowTracker, &State::lowTracker);
        visit (slew, &State::slew);
        visit (envelope, &State::envelope);
        visit (lowpass1, &State::lowpass1);
        visit (lowpass2, &State::lowpass2);
        visit (bass, &State::bass);
    }

    static State& stateOf (SaturationCore::ChannelState& channel) noexcept { return channel.tape; }

    /** `SaturationCore::tapeModel`, both channels at once. */
    Float4 process (Float4 u, const SaturationCore::ModelCoefficients& c) noexcept
    {
        // The same three steps that processStaged runs as separate passes, so a change inside one
        // reaches both loops.
        return afterSlew (slewTowards (beforeSlew (u, c), c), c);
    }

    /** Pre-emphasis, hysteresis and the soft curve: the slew limiter's target. */
    Float4 beforeSlew (Float4 u, const SaturationCore::ModelCoefficients& c) noexcept
    {
        preEmphasis += (u - preEmphasis) * splat (c.tapePreEmphasis);
        const Float4 v = u + splat (c.tapePreEmphasisMix) * (preEmphasis - u) + splat (c.tapeBias);

        const Float4 width0 = splat (c.tapeWidth0), width1 = splat (c.tapeWidth1), relax = splat (c.tapeRelax);
        // A state inside the window v +- width passes the clamp unchanged and merely creeps
        // towards v by relax; one outside is dragged to the nearer edge. With hysteresis0 = 0, v =
        // 1 and width0 = 0.3, q0 is 0.7, so the state trails a rising signal by just under 0.3.
        const Float4 q0 = lanes::clampOf (hysteresis0, v - width0, v + width0);
        hysteresis0 = q0 + (v - q0) * relax;
        const Float4 q1 = lanes::clampOf (hysteresis1, v - width1, v + width1);
        hysteresis1 = q1 + (v - q1) * relax;
        const Float4 h = splat (0.62f) * hysteresis0 + splat (0.38f) * hysteresis1;
        const Float4 m = v + splat (c.tapeBlend) * (h - v);
        return s8 (m) - splat (c.tapeBiasOffset);
    }

    Float4 slewTowards (Float4 target, const SaturationCore::ModelCoefficients& c) noexcept
    {
        // The distance is measured in steps, then bent so that no move exceeds one step: 0.75 of a
        // step away moves 0.75 / 1.25 = 0.6 of a step.
        const Float4 z = (target - slew) * splat (c.tapeSlewInverse);
        slew += splat (c.tapeSlewStep) * z / lanes::sqrtOf (splat (1.0f) + z * z);
        return slew;
    }

    /** Compression, low-pass and bass from the slewed signal. */
    Float4 afterSlew (Float4 slewed, const SaturationCore::ModelCoefficients& c) noexcept
    {
        // The biased curve turns loud signals into a slowly shifting offset; it is removed here so
        // that the envelope measures the signal alone.
        lowTracker += (slewed - lowTracker) * splat (c.tapeLowTracker);
        const Float4 e = slewed - lowTracker;
        const Float4 magnitude = lanes::absOf (e);
        // The comparison selects lane by lane, so one channel can attack while the other releases.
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

    using State = SaturationCore::TubeState;

    /** Calls `visit (lanes, field)` for each state variable and its channel field. */
    template <typename Visit>
    void visitFields (Visit&& visit) noexcept
    {
        visit (dcTracker, &State::dcTracker);
        visit (lowpass, &State::lowpass);
        visit (coupling, &State::coupling);
        visit (envelope, &State::envelope);
        visit (slew, &State::slew);
        visit (presence, &State::presence);
        visit (sub, &State::sub);
    }

    static State& stateOf (SaturationCore::ChannelState& channel) noexcept { return channel.tube; }

    /** `SaturationCore::tubeModel`, both channels at once. */
    Float4 process (Float4 u, const SaturationCore::ModelCoefficients& c) noexcept
    {
        return afterSlew (slewTowards (beforeSlew (u, c), c), c);
    }

    /** DC tracking, bias, knee and coupling: the slew limiter's target. */
    Float4 beforeSlew (Float4 u, const SaturationCore::ModelCoefficients& c) noexcept
    {
        dcTracker += (u - dcTracker) * splat (c.tubeDcTracker);
        const Float4 x = u - dcTracker;
        lowpass += (x - lowpass) * splat (c.tubeLowpass);
        const Float4 y = x + splat (c.tubeLowpassMix) * (lowpass - x);

        const Float4 magnitude = lanes::absOf (y);
        envelope += (magnitude - envelope) * (magnitude > envelope ? splat (c.tubeAttack) : splat (c.tubeRelease));
        const Float4 bias = splat (c.tubeBiasScale) * envelope + splat (c.tubeBiasOffset);
        // Subtracting the curve at the bias keeps zero input at zero while the two polarities bend
        // differently. The bias grows with the envelope, so louder passages become more
        // asymmetric.
        const Float4 z = s8 (y + bias) - s8 (bias);

        const Float4 z2 = z - splat (3.6f);
        // Half of z2 plus the root is a rounded max (0, z2), so only values above about 3.6 are
        // pulled down. At full drive z = 6 gives z2 = 2.4 and z3 = 6 - 0.275 * 4.862 = 4.66. At z
        // = 0 a remainder of about -0.011 is left, which the coupling stage below removes.
        const Float4 z3 = z - splat (c.tubeKneeDepth * 0.5f) * (z2 + lanes::sqrtOf (z2 * z2 + splat (0.3f)));

        coupling += (z3 - coupling) * splat (c.tubeCoupling);
        const Float4 t = (z3 - coupling) * splat (c.tubeLimitInverse);
        return splat (c.tubeLimit) * t / lanes::sqrtOf (splat (1.0f) + t * t);
    }

    /** The asymmetric slew limiter. */
    Float4 slewTowards (Float4 target, const SaturationCore::ModelCoefficients& c) noexcept
    {
        const Float4 diff = target - slew;
        // One mask picks both the limit and its inverse, so they stay a matching pair in each
        // lane. At diff = 0 the choice has no effect.
        const auto rising = diff >= splat (0.0f);
        const Float4 limit = rising ? splat (c.tubeRise) : splat (c.tubeFall);
        const Float4 ts = diff * (rising ? splat (c.tubeRiseInverse) : splat (c.tubeFallInverse));
        slew += limit * ts / lanes::sqrtOf (splat (1.0f) + ts * ts);
        return slew;
    }

    /** Sub cut and presence from the slewed signal. */
    Float4 afterSlew (Float4 slewed, const SaturationCore::ModelCoefficients& c) noexcept
    {
        // At full drive a quarter of the content below about 45 Hz is taken out, then the part
        // above about 2500 Hz is raised by up to 35 percent.
        sub += (slewed - sub) * splat (c.tubeSub);
        const Float4 v = slewed - splat (c.tubeSubMix) * sub;
        presence += (v - presence) * splat (c.tubePresence);
        return (v + splat (c.tubePresenceMix) * (v - presence)) * splat (c.tubeGain);
    }
};
/** A model's state of both channels into its lanes. */
template <typename Model>
Model loadModel (SaturationCore::ChannelState& left, SaturationCore::ChannelState& right) noexcept
{
    Model model;
    const auto& l = Model::stateOf (left);
    const auto& r = Model::stateOf (right);
    // The visitor passes a pointer to member, so one field list serves both channels here and in
    // storeModel.
    model.visitFields ([&] (Float4& lanes, auto field) noexcept { lanes = pair (l.*field, r.*field); });
    return model;
}

template <typename Model>
void storeModel (Model& model, SaturationCore::ChannelState& left, SaturationCore::ChannelState& right) noexcept
{
    auto& l = Model::stateOf (left);
    auto& r = Model::stateOf (right);
    model.visitFields ([&] (Float4& lanes, auto field) noexcept { unpair (lanes, l.*field, r.*field); });
}
} // namespace

bool SaturationCore::canProcessChannelsTogether() const noexcept
{
    // Must hold before the two-channel processing is called: its loops neither resample nor
    // crossfade, and its dispatch treats each model other than 1 as tape.
    return oversamplingStages == 0 && ! crossfading && (currentModel == 0 || currentModel == 1);
}

bool SaturationCore::smoothersAtRest() const noexcept
{
    // Tests whether a step would change the value, not whether it equals its target, because
    // rounding can stall a smoother short of it. From 1.0 towards 1.00001 with a coefficient of
    // 0.001 the step is 1e-8, too small to alter a float near 1.
    for (const auto* s : { &driveGain, &makeup, &outputGain, &mix, &toneLowGain, &toneHighGain, &driveAmount })
        if (s->current + (s->target - s->current) * smoothingCoefficient != s->current)
            return false;
    return true;
}

template <typename Model, bool controlsAtRest>
[[gnu::always_inline]] inline void SaturationCore::processChannelsTogether (float* left, float* right, std::uint64_t n) noexcept
{
    // State lives in locals for the whole block, so nothing in the loop may read these fields from
    // leftState or rightState; the dry rings are the exception.
    Model model = loadModel<Model> (leftState, rightState);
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
        // The refresh falls on the sample that brings the count to 0, and that sample already uses
        // the new coefficients. The count must be at least 1 on entry.
        if (--coefficientCountdown == 0)
        {
            updateModelCoefficients();
            coefficientCountdown = 16;
        }
        // Adding 32 keeps the index from going negative: write index 3 with a latency of 5 reads
        // slot 30. Latency must stay within 0 to 31. At 0 this is the slot being written, so the
        // write has to come before the read.
        const std::size_t dryIndex = (std::size_t) ((dryWriteIndex + 32 - latencySamples) % 32);

        // Cleaned before it touches any state, because a NaN inside a recursive filter would
        // persist in every later sample.
        const Float4 x = lanes::clampOf (lanes::finiteOrZero (Float4 { left[i], right[i], 0.0f, 0.0f }),
                                         splat (-10000.0f), splat (10000.0f));
        leftState.dryRing[(std::size_t) dryWriteIndex] = x[0];
        rightState.dryRing[(std::size_t) dryWriteIndex] = x[1];
        const Float4 dry { leftState.dryRing[dryIndex], rightState.dryRing[dryIndex], 0.0f, 0.0f };

        const Float4 y = model.process (x * splat (driveNow), coefficients) * splat (makeupNow);

        // The low band and its remainder add up to y, so equal low and high gains leave the
        // spectrum flat.
        toneLowpass += (y - toneLowpass) * splat (toneCoefficient);
        const Float4 toned = toneLowpass * splat (lowNow) + (y - toneLowpass) * splat (highNow);
        // A constant input cancels in the difference, leaving dcCoefficient times the previous
        // output, which dies away for a coefficient below 1.
        const Float4 out = toned - dcPreviousInput + splat (dcCoefficient) * dcPreviousOutput;
        dcPreviousInput = toned;
        dcPreviousOutput = out;

        const Float4 wet = out * splat (outputNow);
        const Float4 result = lanes::finiteOrZero (dry * splat (1.0f - mixNow) + wet * splat (mixNow));
        left[i] = result[0];
        right[i] = result[1];

        dryWriteIndex = (dryWriteIndex + 1) % 32;
        // Jumps up to the louder channel's final output, otherwise shrinks by peakDecay per
        // sample.
        peakEnvelope = std::max (peakEnvelope * peakDecay, std::max (std::fabs (left[i]), std::fabs (right[i])));
    }

    storeModel (model, leftState, rightState);
    unpair (toneLowpass, leftState.toneLowpass, rightState.toneLowpass);
    unpair (dcPreviousInput, leftState.dcPreviousInput, rightState.dcPreviousInput);
    unpair (dcPreviousOutput, leftState.dcPreviousOutput, rightState.dcPreviousOutput);
}

bool SaturationCore::coefficientsSettled() const noexcept
{
    // An exact comparison works because updateModelCoefficients stores this same clamped value. A
    // change of internalRate is not noticed here.
    return coefficients.drive == std::clamp (driveAmount.current, 0.0f, 1.0f);
}

// Every per-sample chain of the model is long (square roots and divisions one after the
// other) while the recursions inside it are short, so running the chain a sample at a
// time leaves the processor waiting. Split at the slew limiter, each pass over a stretch
// carries only its own short recursions, and consecutive samples overlap.
template <typename Model>
[[gnu::always_inline]] inline void SaturationCore::processStaged (float* left, float* right, std::uint64_t n) noexcept
{
    // Needs resting smoothers and settled coefficients, since neither is advanced inside the
    // loops.
    Model model = loadModel<Model> (leftState, rightState);
    Float4 toneLowpass = pair (leftState.toneLowpass, rightState.toneLowpass);
    Float4 dcPreviousInput = pair (leftState.dcPreviousInput, rightState.dcPreviousInput);
    Float4 dcPreviousOutput = pair (leftState.dcPreviousOutput, rightState.dcPreviousOutput);
    // Valid for the whole block because no refresh runs. The countdown is moved on afterwards as
    // if they had: from 5, with n = 64, the result is 16 - 59 % 16 = 5, as sixty-four single
    // decrements would leave it.
    const auto& c = coefficients;
    const Float4 drive = splat (driveGain.current), makeupGain = splat (makeup.current), output = splat (outputGain.current);
    const Float4 dryShare = splat (1.0f - mix.current), wetShare = splat (mix.current);
    const Float4 low = splat (toneLowGain.current), high = splat (toneHighGain.current);
    const Float4 tone = splat (toneCoefficient), dc = splat (dcCoefficient);

    constexpr std::size_t stretch = 64;
    Float4 stage[stretch], dry[stretch];
    for (std::uint64_t start = 0; start < n; start += stretch)
    {
        // A block of 150 is handled as 64, 64 and 22 samples.
        const auto m = (std::size_t) std::min<std::uint64_t> (stretch, n - start);
        float* l = left + start;
        float* r = right + start;
        for (std::size_t i = 0; i < m; ++i)
        {
            const std::size_t dryIndex = (std::size_t) ((dryWriteIndex + 32 - latencySamples) % 32);
            const Float4 x = lanes::clampOf (lanes::finiteOrZero (Float4 { l[i], r[i], 0.0f, 0.0f }),
                                             splat (-10000.0f), splat (10000.0f));
            leftState.dryRing[(std::size_t) dryWriteIndex] = x[0];
            rightState.dryRing[(std::size_t) dryWriteIndex] = x[1];
            // Captured now because the ring holds 32 samples and a full stretch overwrites it
            // twice before the last pass mixes. That pass also overwrites l and r, so the input
            // has to be read in full first.
            dry[i] = Float4 { leftState.dryRing[dryIndex], rightState.dryRing[dryIndex], 0.0f, 0.0f };
            dryWriteIndex = (dryWriteIndex + 1) % 32;
            stage[i] = model.beforeSlew (x * drive, c);
        }
        for (std::size_t i = 0; i < m; ++i)
            stage[i] = model.slewTowards (stage[i], c);
        // Finishing a stretch before the next begins keeps each recursion in sample order,
        // although the passes run one after another.
        for (std::size_t i = 0; i < m; ++i)
        {
            const Float4 y = model.afterSlew (stage[i], c) * makeupGain;
            toneLowpass += (y - toneLowpass) * tone;
            const Float4 toned = toneLowpass * low + (y - toneLowpass) * high;
            const Float4 out = toned - dcPreviousInput + dc * dcPreviousOutput;
            dcPreviousInput = toned;
            dcPreviousOutput = out;

            const Float4 result = lanes::finiteOrZero (dry[i] * dryShare + (out * output) * wetShare);
            l[i] = result[0];
            r[i] = result[1];
            peakEnvelope = std::max (peakEnvelope * peakDecay, std::max (std::fabs (l[i]), std::fabs (r[i])));
        }
    }

    // The refreshes due in the block would have given the same coefficients.
    coefficientCountdown = coefficientCountdown > n ? coefficientCountdown - n : 16 - (n - coefficientCountdown) % 16;
    storeModel (model, leftState, rightState);
    unpair (toneLowpass, leftState.toneLowpass, rightState.toneLowpass);
    unpair (dcPreviousInput, leftState.dcPreviousInput, rightState.dcPreviousInput);
    unpair (dcPreviousOutput, leftState.dcPreviousOutput, rightState.dcPreviousOutput);
}

// The loops are built into this one function, for AVX2 and for the baseline.
QUARMELO_VECTOR_CLONES
void SaturationCore::processChannelsTogether (float* left, float* right, std::uint64_t n) noexcept
{
    // Resting smoothers are not enough for the staged loop: coefficients refresh every 16 samples,
    // so they can still belong to an earlier drive. The resting per-sample loop runs until a
    // refresh has caught up.
    const bool atRest = smoothersAtRest();
    const bool staged = atRest && coefficientsSettled();
    if (currentModel == 1)
        staged   ? processStaged<TubeLanes> (left, right, n)
        : atRest ? processChannelsTogether<TubeLanes, true> (left, right, n)
                 : processChannelsTogether<TubeLanes, false> (left, right, n);
    else
        staged   ? processStaged<TapeLanes> (left, right, n)
        : atRest ? processChannelsTogether<TapeLanes, true> (left, right, n)
                 : processChannelsTogether<TapeLanes, false> (left, right, n);
}
} // namespace vornith::dsp::fx
