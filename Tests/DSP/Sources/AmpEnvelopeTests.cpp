/*
 * Pins down the amplitude envelope's timing, curves and response to changes during a note, mostly
 * by counting samples. A typical test prepares an envelope, sets parameters, presses the note and
 * calls getNextValue until the stage changes, while the inspector gives the length planned when
 * the segment began. Two kinds of length recur: nominal ones, time multiplied by sample rate, and
 * minimum ones, which apply when the time is zero. The static helpers for curve shape, sanitising,
 * preview and longest release are held to the same numbers.
 */
#include "AmpEnvelopeInspector.h"
#include "DSP/AmpEnvelope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using vornith::dsp::AmpEnvelope;
using vornith::dsp::AmpEnvelopeInspector;
using Stage = AmpEnvelope::Stage;

// Times are in seconds, sustain is a level from 0 to 1, and a curve of 0 is a straight line.
AmpEnvelope::Parameters params (float a, float d, float s, float r, float ac = 0, float dc = 0, float rc = 0)
{
    return { a, d, s, r, ac, dc, rc };
}

/** Samples until the envelope leaves the given stage. */
int samplesInStage (AmpEnvelope& env, Stage stage, int limit = 10'000'000)
{
    int n = 0;
    // The call that leaves the stage is counted too, so the result is the full length of the
    // stage. It is 0 if the envelope is already elsewhere, and the limit ends the loop for a stage
    // that does not finish.
    while (env.getStage() == stage && n < limit)
    {
        env.getNextValue();
        ++n;
    }
    return n;
}

/** Prepares the envelope, sets its parameters and presses the note. */
void start (AmpEnvelope& env, const AmpEnvelope::Parameters& p, double sampleRate = 48000.0)
{
    // The note comes last so that its attack is planned with the given rate and times.
    env.prepare (sampleRate);
    env.setParameters (p);
    env.noteOn();
}

/** Runs the attack to its end (no decay, full sustain), lets the note go and plays on
    `samplesIntoRelease` samples of the release. */
void releaseAfterAttack (AmpEnvelope& env, int samplesIntoRelease = 0)
{
    samplesInStage (env, Stage::Attack);
    env.noteOff();
    for (int i = 0; i < samplesIntoRelease; ++i)
        env.getNextValue();
}

TEST (AmpEnvelope, MinimumLengthsUseTheSinglePrecisionMillisecond)
{
    struct Case { float curve; int expected; };
    // 0.001f is slightly more than a millisecond: times 48000 it is 48.0000023, which rounds up to
    // 49. At full curve, in either direction, the minimum is five times as long, 240.0000114,
    // which rounds up to 241.
    for (const auto c : { Case { 0.0f, 49 }, Case { 1.0f, 241 }, Case { -1.0f, 241 } })
    {
        AmpEnvelope env;
        start (env, params (0.0f, 1.0f, 0.5f, 1.0f, c.curve));
        EXPECT_EQ (AmpEnvelopeInspector::segmentLength (env), (std::uint32_t) c.expected) << "curve " << c.curve;
        EXPECT_EQ (samplesInStage (env, Stage::Attack), c.expected);
        EXPECT_FLOAT_EQ ((float) env.getValue(), 1.0f);
    }
}

TEST (AmpEnvelope, NominalLengthsAreSampleExact)
{
    AmpEnvelope env;
    start (env, params (0.5f, 0.25f, 0.3f, 0.1f), 44100.0);
    EXPECT_EQ (samplesInStage (env, Stage::Attack), 22050);
    EXPECT_EQ (samplesInStage (env, Stage::Decay), 11025);
    EXPECT_EQ (env.getStage(), Stage::Sustain);
    EXPECT_FLOAT_EQ (env.getNextValue(), 0.3f);
    env.noteOff();
    // The release takes its whole time although it starts at 0.3. 0.1f * 44100 lies just above
    // 4410, so rounding nominal lengths up like the minimum ones would give 4411.
    EXPECT_EQ (samplesInStage (env, Stage::Release), 4410);
    EXPECT_EQ (env.getValue(), 0.0);
}

TEST (AmpEnvelope, ReattackIsShortenedByTheDistanceLeft)
{
    AmpEnvelope env;
    start (env, params (1.0f, 1.0f, 0.75f, 1.0f));
    while (env.getStage() != Stage::Sustain)
        env.getNextValue();
    // The new attack starts from the sustain level, so a quarter of the way is left and 1 s
    // shrinks to 0.25 * 48000 samples.
    env.noteOn();
    EXPECT_EQ (AmpEnvelopeInspector::segmentLength (env), 12000u);
}

TEST (AmpEnvelope, ZeroDecayAtFullSustainLandsInSustainWithTheAttackEnd)
{
    AmpEnvelope env;
    start (env, params (0.01f, 0.0f, 1.0f, 0.1f));
    EXPECT_EQ (samplesInStage (env, Stage::Attack), 480);
    // With sustain at the peak there is nothing to decay, so the sample that ends the attack also
    // enters Sustain, and a caller does not see Decay in between.
    EXPECT_EQ (env.getStage(), Stage::Sustain);
}

TEST (AmpEnvelope, ReleaseFromFullAndFromSilence)
{
    AmpEnvelope env;
    start (env, params (0.0f, 0.0f, 1.0f, 0.0f));
    releaseAfterAttack (env);
    // A release time of zero still takes the minimum length, so the level does not fall to silence
    // in one sample.
    EXPECT_EQ (samplesInStage (env, Stage::Release), 49);

    AmpEnvelope silent;
    start (silent, params (0.0f, 0.0f, 0.0f, 0.0f));
    samplesInStage (silent, Stage::Attack);
    samplesInStage (silent, Stage::Decay);
    ASSERT_EQ (silent.getStage(), Stage::Sustain);
    // In Sustain at level 0 there is nothing left to fade, so the envelope goes straight to Idle.
    silent.noteOff();
    EXPECT_EQ (silent.getStage(), Stage::Idle);
}

TEST (AmpEnvelope, NoteOffInIdleDoesNothingAndSameSampleNoteOffReleases)
{
    AmpEnvelope env;
    env.prepare (48000.0);
    env.noteOff();
    EXPECT_EQ (env.getStage(), Stage::Idle);
    // This note is also let go at level 0, but out of its attack, and here Release is entered. No
    // parameters were set, so the default release applies: 1440 samples, or 0.03 s at 48 kHz.
    env.noteOn();
    env.noteOff();
    EXPECT_EQ (env.getStage(), Stage::Release);
    EXPECT_EQ (env.getValue(), 0.0);
    EXPECT_EQ (AmpEnvelopeInspector::segmentLength (env), 1440u) << "the release time is not scaled by the distance";

    env.noteOn();
    for (int i = 0; i < 100; ++i)
        env.getNextValue();
    const double level = env.getValue();
    env.noteOff();
    EXPECT_EQ (env.getStage(), Stage::Release);
    // The release picks up the level the unfinished attack had reached, without a jump.
    EXPECT_EQ (env.getValue(), level);
}

TEST (AmpEnvelope, CurveShapeFollowsTheRationalLaw)
{
    EXPECT_DOUBLE_EQ (AmpEnvelope::shape (0.5, 0.0), 0.5);
    // Curve 1 pulls the midpoint down to 0.5 / 3, about 0.167, and curve -1 lifts it to 0.5 / 0.6,
    // about 0.833, its mirror image.
    EXPECT_DOUBLE_EQ (AmpEnvelope::shape (0.5, 1.0), 0.5 / (-4.0 * 0.5 + 5.0));
    const double k = 1.0 / 5.0;
    EXPECT_DOUBLE_EQ (AmpEnvelope::shape (0.5, -1.0), 0.5 / ((1.0 - k) * 0.5 + k));
    EXPECT_DOUBLE_EQ (AmpEnvelope::shape (1.0, 0.7), 1.0);
    // A NaN position counts as 0 and a NaN curve as a straight line, so neither spreads into the
    // result.
    EXPECT_DOUBLE_EQ (AmpEnvelope::shape (std::nan (""), 0.5), 0.0);
    EXPECT_DOUBLE_EQ (AmpEnvelope::shape (0.25, std::nan ("")), 0.25);

    // A curved attack follows shape(n / length) exactly.
    AmpEnvelope env;
    start (env, params (1.0f, 1.0f, 0.5f, 1.0f, 0.5f), 1000.0);
    ASSERT_EQ (AmpEnvelopeInspector::segmentLength (env), 1000u);
    // n starts at 1 because the first value returned is already one step along the curve, not its
    // starting point.
    for (int n = 1; n <= 10; ++n)
        EXPECT_NEAR (env.getNextValue(), AmpEnvelope::shape (n / 1000.0, 0.5), 1e-7);
}

TEST (AmpEnvelope, SustainChangeMovesLinearlyOverFiveMilliseconds)
{
    AmpEnvelope env;
    start (env, params (0.0f, 0.0f, 0.5f, 0.1f));
    while (env.getStage() != Stage::Sustain)
        env.getNextValue();
    env.setParameters (params (0.0f, 0.0f, 0.8f, 0.1f));
    // 5 ms at 48 kHz is 240 samples here, without the extra sample a minimum length gets. Each
    // step is then 0.3 / 240 = 0.00125.
    EXPECT_EQ (env.getRemaining(), 240u);
    float previous = (float) env.getValue();
    for (int i = 0; i < 240; ++i)
    {
        const float v = env.getNextValue();
        EXPECT_NEAR (v - previous, 0.3f / 240.0f, 1e-6f);
        previous = v;
    }
    EXPECT_FLOAT_EQ (previous, 0.8f);
    EXPECT_EQ (env.getStage(), Stage::Sustain);
}

TEST (AmpEnvelope, SustainChangeDuringDecayRestartsTheDecay)
{
    AmpEnvelope env;
    start (env, params (0.0f, 1.0f, 0.2f, 0.1f));
    samplesInStage (env, Stage::Attack);
    for (int i = 0; i < 100; ++i)
        env.getNextValue();
    const double level = env.getValue();
    env.setParameters (params (0.0f, 1.0f, 0.6f, 0.1f));
    EXPECT_EQ (env.getStage(), Stage::Decay);
    // The decay gets its full second again from the level reached, rather than the 47900 samples
    // it had left.
    EXPECT_EQ (AmpEnvelopeInspector::segmentLength (env), 48000u);
    EXPECT_EQ (env.getValue(), level);
}

TEST (AmpEnvelope, ReleaseRetimingKeepsTheLevelContinuousAndCapsAtTenSeconds)
{
    AmpEnvelope env;
    start (env, params (0.0f, 0.0f, 1.0f, 10.0f, 0.0f, 0.0f, 0.5f));
    releaseAfterAttack (env, 240000); // 5 s into a 10 s release
    const float before = (float) env.getValue();

    // Lengthen the release: the level must not jump and the curve carries on.
    env.setParameters (params (0.0f, 0.0f, 1.0f, 10.0f * 0.999f, 0.0f, 0.0f, 0.5f));
    // The time goes to 9.99 s and back to 10 s, so the running release is retimed twice before the
    // next sample is compared with the last one.
    env.setParameters (params (0.0f, 0.0f, 1.0f, 10.0f, 0.0f, 0.0f, 0.5f));
    EXPECT_TRUE (AmpEnvelopeInspector::isReleaseRetimed (env));
    const float after = env.getNextValue();
    EXPECT_NEAR (after, before, 1e-4f);

    // Whatever the new time, the release ends within 10 s of its start.
    env.setParameters (params (0.0f, 0.0f, 1.0f, 10.0f, 0.0f, 0.0f, 0.5f));
    // 240000 samples were played before the retiming and one after it. The bound of 600000 merely
    // stops a release that fails to end; the rule under test is 480000, which is 10 s at 48 kHz.
    int n = 240001;
    float previous = after;
    bool monotonic = true;
    while (env.getStage() == Stage::Release && n < 600000)
    {
        const float v = env.getNextValue();
        monotonic = monotonic && v <= previous;
        previous = v;
        ++n;
    }
    EXPECT_TRUE (monotonic);
    EXPECT_LE (n, 480000);
    EXPECT_EQ (env.getStage(), Stage::Idle);
}

TEST (AmpEnvelope, ShorterReleaseRetimesFromCurrentProgress)
{
    AmpEnvelope env;
    start (env, params (0.0f, 0.0f, 1.0f, 1.0f));
    releaseAfterAttack (env, 24000);
    // Retiming keeps the share of the release already played, not the number of samples: taking
    // 24000 played samples off the new length of 24000 would leave nothing.
    env.setParameters (params (0.0f, 0.0f, 1.0f, 0.5f));
    // Half-way through: half of the new 0.5 s remains.
    EXPECT_EQ (env.getRemaining(), 12000u);
    EXPECT_EQ (samplesInStage (env, Stage::Release), 12000);
}

TEST (AmpEnvelope, ReleaseCurveChangeRestartsTheRelease)
{
    AmpEnvelope env;
    start (env, params (0.0f, 0.0f, 1.0f, 1.0f));
    releaseAfterAttack (env, 24000);
    env.setParameters (params (0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.3f));
    // Unlike a new time, a new curve begins a fresh release with the full 48000 samples, so the
    // retimed mark is not set.
    EXPECT_FALSE (AmpEnvelopeInspector::isReleaseRetimed (env));
    EXPECT_EQ (AmpEnvelopeInspector::segmentLength (env), 48000u);
}

TEST (AmpEnvelope, SanitizeReplacesNonFiniteAndClamps)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Non-finite values become 0 and are not clamped, so an infinite decay is 0 and not the
    // longest time. Finite values move to the nearest limit: sustain 2 to 1, release -1 to 0 and
    // curve 3 to 1.
    const auto p = AmpEnvelope::sanitize (params (nan, inf, 2.0f, -1.0f, nan, 3.0f, -inf));
    EXPECT_EQ (p.attack, 0.0f);
    EXPECT_EQ (p.decay, 0.0f);
    EXPECT_EQ (p.sustain, 1.0f);
    EXPECT_EQ (p.release, 0.0f);
    EXPECT_EQ (p.attackCurve, 0.0f);
    EXPECT_EQ (p.decayCurve, 1.0f);
    EXPECT_EQ (p.releaseCurve, 0.0f);
    EXPECT_EQ (AmpEnvelope::sanitize (params (20.0f, 0.5f, 0.5f, 11.0f)).attack, 10.0f);
}

TEST (AmpEnvelope, NaNAttackBehavesAsZeroAndBadRatesAs48k)
{
    for (double rate : { std::nan (""), -1.0, 0.0 })
    {
        AmpEnvelope env;
        env.prepare (rate);
        EXPECT_EQ (env.getSampleRate(), 48000.0);
        env.setParameters (params (std::numeric_limits<float>::quiet_NaN(), 0.1f, 0.5f, 0.1f));
        env.noteOn();
        // 49 is the minimum length at the 48 kHz fallback, which a NaN attack gets because it
        // counts as 0 s.
        EXPECT_EQ (AmpEnvelopeInspector::segmentLength (env), 49u);
    }
}

TEST (AmpEnvelope, TinyValuesAreFlushedToExactZero)
{
    AmpEnvelope env;
    start (env, params (0.0f, 0.0f, 1.0f, 0.001f, 0.0f, 0.0f, -1.0f));
    releaseAfterAttack (env);
    float last = 1.0f;
    while (env.getStage() == Stage::Release)
    {
        last = env.getNextValue();
        // Being either exactly 0 or at least 1e-15 keeps the tail clear of denormal floats, which
        // lie below about 1.2e-38.
        EXPECT_TRUE (last == 0.0f || std::abs (last) >= 1e-15f);
    }
    EXPECT_EQ (last, 0.0f);
}

TEST (AmpEnvelope, PreviewTimingIncludesMinimumLengths)
{
    const auto t = AmpEnvelope::previewTiming (params (0.0f, 0.5f, 0.25f, 0.0f, 1.0f), 48000.0);
    EXPECT_DOUBLE_EQ (t.attackSeconds, 241.0 / 48000.0);
    EXPECT_DOUBLE_EQ (t.decaySeconds, 0.5);
    // Release from the sustain level 0.25: ceil(48.0000023 * 0.25) = 13 samples.
    EXPECT_DOUBLE_EQ (t.releaseSeconds, 13.0 / 48000.0);

    // The NaN rate falls back to 48 kHz. Times are whole samples divided by the rate: 4800 / 48000
    // equals the double 0.1, which 0.1f widened to double does not.
    const auto none = AmpEnvelope::previewTiming (params (0.1f, 0.0f, 1.0f, 0.2f), std::nan (""));
    EXPECT_DOUBLE_EQ (none.attackSeconds, 0.1);
    EXPECT_DOUBLE_EQ (none.decaySeconds, 0.0) << "a decay to full sustain has nothing to do";
    EXPECT_DOUBLE_EQ (none.releaseSeconds, 0.2);
}

TEST (AmpEnvelope, MaximumReleaseSamplesIsTheReleaseFromFullLevel)
{
    EXPECT_EQ (AmpEnvelope::maximumReleaseSamples (params (0.1f, 0.1f, 0.0f, 0.0f), 48000.0), 49u);
    EXPECT_EQ (AmpEnvelope::maximumReleaseSamples (params (0.1f, 0.1f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f), 48000.0), 241u);
    EXPECT_EQ (AmpEnvelope::maximumReleaseSamples (params (0.1f, 0.1f, 0.0f, 2.0f), 44100.0), 88200u);
    // The sustain of 0 in these parameters plays no part in the result, and 99 s is clamped to 10
    // s first.
    EXPECT_EQ (AmpEnvelope::maximumReleaseSamples (params (0.1f, 0.1f, 0.0f, 99.0f), 48000.0), 480000u);
}

TEST (AmpEnvelope, HelpersMatchTheStageRules)
{
    AmpEnvelope env;
    env.prepare (48000.0);
    EXPECT_EQ (env.samplesFor (1.0f, 0.5f), 24000u);
    // The second argument scales the time and is capped at 1. A negative time gives 0 because
    // samplesFor applies no minimum; segmentSamples does.
    EXPECT_EQ (env.samplesFor (1.0f, 2.0f), 48000u);
    EXPECT_EQ (env.samplesFor (-1.0f, 1.0f), 0u);
    EXPECT_EQ (env.segmentSamples (1.0, 0.0f, 1.0f), 49u);

    env.startRamp (1.0f, 10, 0.0f);
    EXPECT_EQ (AmpEnvelopeInspector::segmentLength (env), 10u) << "no plain minimum for a straight ramp";
    env.startRamp (1.0f, 10, 1.0f);
    // A curved ramp does get the curve's minimum, so the 10 samples asked for grow to 241.
    EXPECT_EQ (AmpEnvelopeInspector::segmentLength (env), 241u);
}
} // namespace
