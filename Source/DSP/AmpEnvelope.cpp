/*
 * Computes an attack, decay, sustain and release level one sample at a time. Each moving stage is
 * a segment from the current value to a target, with a length in samples and a curve;
 * advanceSegment steps it and hands over to the next stage when the remaining count reaches zero.
 * Stages start from wherever the value stands, and a minimum length limits their slope, so
 * retriggers and edits do not click. The sample rate from prepare turns seconds into lengths, so
 * it has to be set before notes start.
 */
#include "DSP/AmpEnvelope.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace vornith::dsp
{
namespace
{
// The largest 32-bit count. Lengths are capped to it before the cast, because converting a larger
// double to an unsigned integer is undefined.
constexpr double maxSegment = 4294967295.0;

// The click guard is defined in single precision on purpose: 48000 x 0.001f is
// just above 48, so a full-scale step lasts 49 samples at 48 kHz.
constexpr double millisecond = (double) 0.001f;
// Time for a sustain edit on a held note: 240 samples at 48 kHz.
constexpr double sustainMoveSeconds = (double) 0.005f;

/** Nearest integer, halves away from zero, after capping; 0 when not positive. */
std::uint32_t nearestLength (double product) noexcept
{
    // Written as a negation so that NaN, for which every comparison is false, also gives 0.
    if (! (product > 0.0))
        return 0;
    return (std::uint32_t) std::round (std::min (product, maxSegment));
}

std::uint32_t ceilLength (double product) noexcept
{
    if (! (product > 0.0))
        return 0;
    return (std::uint32_t) std::min (std::ceil (product), maxSegment);
}

float finiteOr (float v, float fallback) noexcept
{
    return std::isfinite (v) ? v : fallback;
}

// Compares representations, not values: 0.0f and -0.0f count as different.
bool sameBits (float a, float b) noexcept
{
    return std::bit_cast<std::uint32_t> (a) == std::bit_cast<std::uint32_t> (b);
}

double validRate (double rate) noexcept
{
    return (std::isfinite (rate) && rate > 0.0) ? rate : 48000.0;
}
} // namespace

void AmpEnvelope::prepare (double newSampleRate) noexcept
{
    sampleRate = validRate (newSampleRate);
    stage = Stage::Idle;
    clearRuntime();
}

// Goes silent at once without a release; the parameters and the sample rate are kept.
void AmpEnvelope::reset() noexcept
{
    stage = Stage::Idle;
    clearRuntime();
}

void AmpEnvelope::clearRuntime() noexcept
{
    value = target = increment = 0.0;
    remaining = 0;
    startValue = inverseLength = 0.0;
    segmentLength = 0;
    segmentCurve = 0.0f;
    releaseRetimed = false;
    releaseElapsed = 0;
    retimeProgress = retimeShape = 0.0;
}

// NaN and infinities become 0 before the clamp, since NaN would pass through std::clamp. An
// infinite attack therefore turns into 0 seconds, not 10.
AmpEnvelope::Parameters AmpEnvelope::sanitize (Parameters p) noexcept
{
    const auto time = [] (float t) { return std::clamp (finiteOr (t, 0.0f), 0.0f, 10.0f); };
    const auto curve = [] (float c) { return std::clamp (finiteOr (c, 0.0f), -1.0f, 1.0f); };
    p.attack = time (p.attack);
    p.decay = time (p.decay);
    p.release = time (p.release);
    p.sustain = std::clamp (finiteOr (p.sustain, 0.0f), 0.0f, 1.0f);
    p.attackCurve = curve (p.attackCurve);
    p.decayCurve = curve (p.decayCurve);
    p.releaseCurve = curve (p.releaseCurve);
    return p;
}

// Only an edit to a value that the running stage uses acts at once; the rest wait until their
// stage is entered. A new attack time set during Decay, for example, is first heard at the next
// note.
void AmpEnvelope::setParameters (Parameters newParameters) noexcept
{
    const Parameters old = parameters;
    parameters = sanitize (newParameters);
    const Parameters& p = parameters;

    switch (stage)
    {
        case Stage::Attack:
            if (! sameBits (old.attack, p.attack) || ! sameBits (old.attackCurve, p.attackCurve))
                enterStage (Stage::Attack);
            break;
        case Stage::Decay:
            // Sustain is tested here as well because it is the target of the decay.
            if (! sameBits (old.decay, p.decay) || ! sameBits (old.decayCurve, p.decayCurve)
                || ! sameBits (old.sustain, p.sustain))
                enterStage (Stage::Decay);
            break;
        case Stage::Sustain:
            if (! sameBits (old.sustain, p.sustain))
                moveSustainLevel();
            break;
        case Stage::Release:
            // The curve is tested first because restarting the release also picks up a changed
            // release time. A change of time alone keeps the progress made so far.
            if (! sameBits (old.releaseCurve, p.releaseCurve))
                enterStage (Stage::Release);
            else if (! sameBits (old.release, p.release))
                retimeRelease();
            break;
        case Stage::Idle:
            break;
    }
}

// Glides to the new level in a straight line while the stage stays Sustain.
void AmpEnvelope::moveSustainLevel() noexcept
{
    const auto length = nearestLength (sustainMoveSeconds * sampleRate);
    // Reached only at sample rates of about 100 Hz or below, where the move rounds to no samples.
    if (length == 0)
    {
        value = target = parameters.sustain;
        remaining = 0;
        return;
    }
    target = parameters.sustain;
    startValue = value;
    segmentCurve = 0.0f;
    segmentLength = remaining = length;
    inverseLength = 1.0 / length;
    increment = (target - value) / length;
    releaseRetimed = false;
    releaseElapsed = 0;
}

void AmpEnvelope::noteOn() noexcept
{
    enterStage (Stage::Attack);
}

void AmpEnvelope::noteOff() noexcept
{
    if (stage != Stage::Idle)
        enterStage (Stage::Release);
}

// The shortest length that avoids a click over this distance. The steepest point of a curve is
// 4|curve| + 1 times as steep as a straight line, so the length grows by that factor. At 48 kHz a
// full-scale step needs 49 samples when straight and 241 with a curve of 1.
std::uint32_t AmpEnvelope::minimumLength (double distance, float curve) const noexcept
{
    auto length = ceilLength (millisecond * sampleRate * distance);
    if (curve != 0.0f)
        length = std::max (length, ceilLength (millisecond * sampleRate * distance * (4.0 * std::abs ((double) curve) + 1.0)));
    return length;
}

void AmpEnvelope::beginSegment (double newTarget, std::uint32_t length, float curve) noexcept
{
    target = newTarget;
    releaseRetimed = false;
    releaseElapsed = 0;
    startValue = value;
    segmentCurve = curve;
    segmentLength = remaining = length;
    inverseLength = length > 0 ? 1.0 / length : 0.0;
    increment = length > 0 ? (target - value) / length : 0.0;
}

void AmpEnvelope::enterStage (Stage newStage) noexcept
{
    // Zero-length segments pass straight on, so one call can walk through
    // several stages; four covers Attack -> Decay -> Sustain.
    for (int pass = 0; pass < 4; ++pass)
    {
        stage = newStage;

        if (newStage == Stage::Idle)
        {
            clearRuntime();
            return;
        }

        if (newStage == Stage::Sustain)
        {
            value = target = parameters.sustain;
            increment = 0.0;
            remaining = 0;
            return;
        }

        double newTarget = 0.0;
        float curve = 0.0f;
        std::uint32_t nominal = 0;

        if (newStage == Stage::Attack)
        {
            // The attack time is scaled by the distance still to climb, so a retrigger keeps the
            // same average slope: from 0.5, a one-second attack at 48 kHz takes 24000 samples.
            // Decay and release use their full time from any level.
            const float distance = std::clamp (1.0f - (float) value, 0.0f, 1.0f);
            newTarget = 1.0;
            curve = parameters.attackCurve;
            nominal = nearestLength ((double) distance * (double) parameters.attack * sampleRate);
        }
        else if (newStage == Stage::Decay)
        {
            newTarget = parameters.sustain;
            curve = parameters.decayCurve;
            nominal = nearestLength ((double) parameters.decay * sampleRate);
        }
        else
        {
            newTarget = 0.0;
            curve = parameters.releaseCurve;
            nominal = nearestLength ((double) parameters.release * sampleRate);
        }

        const auto length = std::max (nominal, minimumLength (std::abs (newTarget - value), curve));
        beginSegment (newTarget, length, curve);

        // The length is zero only when the value already sits on the target and the nominal time
        // rounds to nothing. A retrigger at full level, for instance, moves straight on to Decay.
        if (length != 0)
            return;

        value = target;
        newStage = newStage == Stage::Attack ? Stage::Decay
                 : newStage == Stage::Decay  ? Stage::Sustain
                                             : Stage::Idle;
    }
}

void AmpEnvelope::finishCurrentStage() noexcept
{
    if (stage == Stage::Attack)
        enterStage (Stage::Decay);
    else if (stage == Stage::Decay)
        enterStage (Stage::Sustain);
    else if (stage == Stage::Release)
        enterStage (Stage::Idle);
}

void AmpEnvelope::advanceToNextStage() noexcept
{
    // Landing exactly on the target removes the rounding error built up by repeated increments.
    value = target;
    // A sustain-level move ends where it is; the other segments hand over.
    if (stage != Stage::Sustain)
        finishCurrentStage();
}

// Leaves the stage as it is. A curved ramp is lengthened to its click minimum, while a straight
// one takes the given sample count unchanged.
void AmpEnvelope::startRamp (float newTarget, std::uint32_t samples, float curve) noexcept
{
    auto length = samples;
    if (curve != 0.0f)
    {
        const double distance = std::abs ((double) newTarget - value);
        length = std::max (length, ceilLength (millisecond * sampleRate * distance * (4.0 * std::abs ((double) curve) + 1.0)));
    }
    beginSegment (newTarget, length, curve);
}

std::uint32_t AmpEnvelope::samplesFor (float seconds, float fraction) const noexcept
{
    const double f = std::clamp ((double) fraction, 0.0, 1.0);
    return nearestLength (f * (double) seconds * sampleRate);
}

// The minimum here is the one for a straight line; startRamp adds the longer one when there is a
// curve.
std::uint32_t AmpEnvelope::segmentSamples (double segmentTarget, float seconds, float fraction) const noexcept
{
    return std::max (samplesFor (seconds, fraction), ceilLength (millisecond * sampleRate * std::abs (segmentTarget - value)));
}

// Maps progress 0..1 to 0..1 with both ends fixed. Positive curves start slowly and finish fast,
// negative ones the reverse: at x = 0.5, curve 1 gives k = 5 and about 0.167, and curve -1 gives k
// = 0.2 and about 0.833.
double AmpEnvelope::shape (double x, double curve) noexcept
{
    x = std::isfinite (x) ? std::clamp (x, 0.0, 1.0) : 0.0;
    curve = std::isfinite (curve) ? std::clamp (curve, -1.0, 1.0) : 0.0;
    if (curve == 0.0 || x == 0.0 || x == 1.0)
        return x;
    const double k = curve >= 0.0 ? 4.0 * curve + 1.0 : 1.0 / (1.0 - 4.0 * curve);
    return x / ((1.0 - k) * x + k);
}

// Needs a remaining count above zero, because decrementing zero would wrap round to the largest
// count.
void AmpEnvelope::advanceSegment() noexcept
{
    if (stage == Stage::Release)
        ++releaseElapsed;

    if (releaseRetimed)
    {
        retimeProgress = std::min (retimeProgress + inverseLength, 1.0);
        const double s = shape (retimeProgress, segmentCurve);
        // Adds only the shape's change since the last sample, so the level continues from where it
        // was when the release time was edited.
        value = std::max (0.0, value + (s - retimeShape) * (target - startValue));
        retimeShape = s;
    }
    else if (segmentCurve == 0.0f)
    {
        value += increment;
    }
    else
    {
        // The + 1 makes the last sample reach progress 1: a length of 4 gives 0.25, 0.5, 0.75 and
        // 1.
        const double x = (double) (segmentLength - remaining + 1) * inverseLength;
        value = startValue + (target - startValue) * shape (x, segmentCurve);
    }

    if (--remaining == 0)
        advanceToNextStage();
}

// Changes the speed of a running release but keeps its place on the curve. Halfway through a
// one-second release at 48 kHz, a change to two seconds leaves half of 96000, about 48000 samples.
void AmpEnvelope::retimeRelease() noexcept
{
    double progress = retimeProgress;
    // The first edit works out progress from the sample counts. Later edits go on from the stored
    // progress, because the counts no longer match the original segment.
    if (! releaseRetimed)
    {
        progress = segmentLength == 0 ? 1.0 : (double) (segmentLength - remaining) * inverseLength;
        retimeProgress = progress;
        retimeShape = shape (progress, segmentCurve);
        releaseRetimed = true;
    }

    const auto curveMinimum = ceilLength (std::abs (target - startValue) * millisecond * sampleRate
                                          * (4.0 * std::abs ((double) segmentCurve) + 1.0));
    const auto fullLength = std::max ({ nearestLength ((double) parameters.release * sampleRate), std::uint32_t (1), curveMinimum });
    inverseLength = 1.0 / fullLength;

    // A retimed release never runs past ten seconds from its start.
    const auto cap = std::max ({ nearestLength (10.0 * sampleRate), std::uint32_t (1), curveMinimum });
    // At least one sample must remain, so that advanceSegment can count down to the end of the
    // stage.
    const std::uint32_t capLeft = cap > releaseElapsed ? cap - releaseElapsed : 1;
    const double left = std::clamp (std::ceil ((1.0 - progress) * fullLength), 1.0, maxSegment);
    remaining = std::min (capLeft, (std::uint32_t) left);
}

// Runs the real stage logic on a scratch envelope, so the times include the click minimums.
AmpEnvelope::Timing AmpEnvelope::previewTiming (Parameters p, double sampleRate) noexcept
{
    AmpEnvelope scratch;
    scratch.prepare (sampleRate);
    scratch.setParameters (p);
    const double rate = scratch.sampleRate;

    const auto secondsIfStill = [&] (Stage expected)
    {
        // A stage that was passed straight through has already given way to another and counts as
        // 0 seconds.
        return scratch.stage == expected ? scratch.segmentLength / rate : 0.0;
    };

    Timing timing;
    scratch.value = 0.0;
    scratch.enterStage (Stage::Attack);
    timing.attackSeconds = secondsIfStill (Stage::Attack);

    scratch.value = 1.0;
    scratch.enterStage (Stage::Decay);
    timing.decaySeconds = secondsIfStill (Stage::Decay);

    scratch.value = scratch.parameters.sustain;
    scratch.enterStage (Stage::Release);
    timing.releaseSeconds = secondsIfStill (Stage::Release);
    return timing;
}

// Starts from full level, where the click minimum is largest. A release of 0 without a curve still
// gives 49 samples at 48 kHz.
std::uint32_t AmpEnvelope::maximumReleaseSamples (Parameters p, double sampleRate) noexcept
{
    AmpEnvelope scratch;
    scratch.prepare (sampleRate);
    scratch.setParameters (p);
    scratch.value = 1.0;
    scratch.enterStage (Stage::Release);
    return scratch.segmentLength;
}
} // namespace vornith::dsp
