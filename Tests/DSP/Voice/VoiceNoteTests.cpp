/*
 * Checks what a voice does over a note's life: starting, gliding, bending, handing over to another
 * note, releasing and being stolen. The tests drive the voice with note calls, render a chosen
 * number of samples, then read its state through the inspectors or compare the audio. Timing is
 * the core of it: at 48 kHz a time in seconds becomes an exact sample count, and renders within a
 * test add up, so changing one length shifts the checks after it. Several values are read between
 * a note call and the next render, because they describe the starting state and rendering moves
 * them on.
 */
#include "OscillatorInspector.h"
#include "VoiceTestSupport.h"

#include "DSP/Common/SplitMix64.h"
#include "ZedudeZ1VoiceInspector.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace quarmelo::test::voice;
using vornith::dsp::AmpEnvelope;
using vornith::dsp::SplitMix64;
using vornith::dsp::tembra_v2::OscillatorInspector;
using vornith::dsp::ZedudeZ1VoiceInspector;

namespace
{
// Signed distance on a logarithmic pitch scale: an octave above the reference gives 1200, an
// octave below gives -1200, and equal frequencies give 0. Both arguments must be positive.
double centsBetween (double f, double reference)
{
    return 1200.0 * std::log2 (f / reference);
}
} // namespace

TEST (VoiceNotes, NoteRendersFromAttackToTheEndOfItsRelease)
{
    auto p = sinePatch();
    p.rows[0].type = 1; // saw
    p.filterResonance = 0.4;
    auto voice = makeVoice (p);
    ASSERT_NE (voice, nullptr);
    EXPECT_TRUE (voice->isIdle());

    voice->noteOn (57, 0.8f, 1);
    EXPECT_FALSE (voice->isIdle());
    const auto held = renderVoice (*voice, 4800);
    EXPECT_GT (peak (held.left, 2400), 0.1);
    EXPECT_EQ (held.left, held.right) << "a centred mono row is the same on both sides";

    voice->noteOff();
    EXPECT_TRUE (voice->isNoteActive()) << "the release still sounds";
    // The release ends somewhere inside this one render, so the same call must cover both the
    // fading tail and the silence after it; the check from sample 9000 looks only at the end.
    const auto tail = renderVoice (*voice, 9600);
    EXPECT_TRUE (voice->isIdle());
    EXPECT_FALSE (voice->isNoteActive());
    EXPECT_EQ (voice->getVelocity(), 0.0f);
    EXPECT_EQ (peak (tail.left, 9000), 0.0) << "nothing after the release ended";

    // An idle voice renders nothing.
    std::vector<float> left (block, 0.5f), right (block, 0.5f);
    voice->render (left.data(), right.data(), block);
    // The buffers start at 0.5 rather than zero, so a render that overwrote them with silence
    // would fail as surely as one that added sound.
    EXPECT_EQ (left, std::vector<float> (block, 0.5f));
}

TEST (VoiceNotes, VelocityZeroReleasesASoundingVoiceAndIgnoresAnIdleOne)
{
    auto voice = makeVoice (sinePatch());
    voice->noteOn (60, 0.0f, 1);
    EXPECT_FALSE (voice->isNoteActive());
    voice->noteOn (60, 1.0f, 2);
    renderVoice (*voice, 1000);
    // NaN is among the values because it fails every ordered comparison: a plain "velocity <= 0"
    // test would let it through as a playable velocity.
    for (const float bad : { 0.0f, -1.0f, std::nanf ("") })
    {
        // Sound the note again first: the pass before left the voice in Release, and without a
        // fresh attack the stage check below could pass although the bad velocity did nothing.
        voice->noteOn (60, 1.0f, 3);
        renderVoice (*voice, 10);
        voice->noteOn (62, bad, 4);
        EXPECT_EQ (ZedudeZ1VoiceInspector::envelope (*voice, 0).getStage(), AmpEnvelope::Stage::Release) << bad;
    }
}

TEST (VoiceNotes, CopySeedsFollowTheVoiceSeedIndexNoteAndSerial)
{
    auto p = sinePatch();
    p.rows[0].copies = 8;
    p.rows[0].unison = 0.7;
    p.rows[0].spread = 20.0;
    p.rows[0].type = 1;
    p.rows[1].type = 6; // pink noise: the copies' own noise streams are heard
    p.rows[1].level = 0.3;
    p.drift = 0.8;

    const std::uint64_t voiceSeed = 99;
    const std::size_t index = 3;
    auto a = makeVoice (p, index, voiceSeed);
    auto b = makeVoice (p, index, voiceSeed);
    auto c = makeVoice (p, index, voiceSeed);
    a->noteOn (64, 0.9f, 77);
    b->noteOn (64, 0.9f, 77);
    // Only the serial differs from the other two voices, so any difference in the output comes
    // from the seeds it feeds.
    c->noteOn (64, 0.9f, 78);

    // The published mixing: z from serial, note, voice seed and index; copy k from z.
    const std::uint64_t z = SplitMix64::step (77ull ^ (65ull * 0xBF58476D1CE4E5B9ull) ^ voiceSeed
                                              ^ ((index + 1) * 0x9E3779B97F4A7C15ull));
    // The phases are compared before anything is rendered, while they still hold their seeded
    // starting values.
    for (std::size_t k = 0; k < 8; ++k)
    {
        // Copy and row numbers enter the mixing plus one, as do the note (64 as 65) and the voice
        // index (3 as 4). Without that, number zero would multiply to zero and leave the seed it
        // is mixed into unchanged.
        const std::uint64_t copySeed = SplitMix64::step (z ^ ((k + 1) * 0xD1B54A32D192ED03ull));
        for (std::size_t r = 0; r < 3; ++r)
        {
            const double expected = vornith::dsp::tembra_v2::Oscillator::phaseFromSeed (copySeed ^ ((r + 1) * 0x9E3779B97F4A7C15ull));
            EXPECT_EQ (ZedudeZ1VoiceInspector::tonalPhase (*a, k, r), expected) << k << "," << r;
        }
    }

    const auto outA = renderVoice (*a, 4096);
    const auto outB = renderVoice (*b, 4096);
    const auto outC = renderVoice (*c, 4096);
    EXPECT_EQ (outA.left, outB.left);
    EXPECT_EQ (outA.right, outB.right);
    EXPECT_NE (outA.left, outC.left) << "another serial gives other copy phases and noise";
}

TEST (VoiceNotes, GlideReachesTheNewPitchOnTheExactSampleLinearlyInCents)
{
    struct Case
    {
        int from;
        int to;
    };
    for (const auto c : { Case { 60, 67 }, Case { 60, 72 }, Case { 72, 48 } })
    {
        auto p = sinePatch();
        p.glideSeconds = 0.5;
        auto voice = makeVoice (p);
        voice->noteOn (c.from, 1.0f, 1);
        renderVoice (*voice, 100);
        const double origin = ZedudeZ1VoiceInspector::soundingFrequencyHz (*voice);
        voice->noteOn (c.to, 1.0f, 2);
        const double target = ZedudeZ1Voice::midiNoteToFrequency (c.to);
        EXPECT_DOUBLE_EQ (ZedudeZ1VoiceInspector::soundingFrequencyHz (*voice), origin) << "starts at the old pitch";

        // Half of the glide: 0.5 s is 24000 samples. From 60 to 67 the origin lies 700 cents below
        // the target, so 350 cents must remain here; a glide linear in Hz would miss this.
        renderVoice (*voice, 12000);
        const double halfway = centsBetween (ZedudeZ1VoiceInspector::soundingFrequencyHz (*voice), target);
        EXPECT_NEAR (halfway, 0.5 * centsBetween (origin, target), 1.0e-6);

        // 12000 + 11999 = 23999 samples, one short of the end, so the pitch must still be off the
        // target with one sample left to glide.
        renderVoice (*voice, 11999);
        EXPECT_NE (ZedudeZ1VoiceInspector::soundingFrequencyHz (*voice), target) << c.from << "->" << c.to;
        EXPECT_EQ (ZedudeZ1VoiceInspector::glideRemaining (*voice), 1u);
        renderVoice (*voice, 1);
        // Exact equality, not a tolerance: the last sample has to land on the target frequency
        // itself, with no rounding left over from the ramp.
        EXPECT_EQ (ZedudeZ1VoiceInspector::soundingFrequencyHz (*voice), target) << "24000 samples for any interval";
        EXPECT_EQ (ZedudeZ1VoiceInspector::glideRemaining (*voice), 0u);
    }
}

TEST (VoiceNotes, FirstNoteAfterResetNeverGlidesAndPerRowGlideMovesOnlyItsRow)
{
    auto p = sinePatch();
    p.glideSeconds = 0.5;
    p.glideMode = true;
    // With glideMode on, these per-row times apply and the common 0.5 s does not: rows 0 and 2
    // jump at once, while row 1 takes 0.25 s, or 12000 samples.
    p.oscillatorGlide = { 0.0, 0.25, 0.0 };
    auto voice = makeVoice (p);
    voice->noteOn (60, 1.0f, 1);
    EXPECT_EQ (ZedudeZ1VoiceInspector::oscillatorGlideRemaining (*voice, 1), 0u);
    renderVoice (*voice, 64);

    voice->noteOn (72, 1.0f, 2);
    const auto f = voice->soundingFrequenciesHz();
    const double target = ZedudeZ1Voice::midiNoteToFrequency (72);
    EXPECT_EQ (f[0], target);
    EXPECT_EQ (f[2], target);
    EXPECT_NEAR (centsBetween (f[1], target), -1200.0, 1.0e-9);
    EXPECT_EQ (ZedudeZ1VoiceInspector::oscillatorGlideRemaining (*voice, 1), 12000u);
    renderVoice (*voice, 12000);
    EXPECT_EQ (voice->soundingFrequenciesHz()[1], target);
}

TEST (VoiceNotes, PitchBendIsClampedToTwentySixSemitones)
{
    auto p = sinePatch();
    auto voice = makeVoice (p);
    voice->noteOn (60, 1.0f, 1);
    // One sample is rendered before the increment is read, here and after each bend below, so base
    // and ratio are measured the same way and the bend must act in full from its first sample.
    renderVoice (*voice, 1);
    const double base = OscillatorInspector::baseIncrementOf (ZedudeZ1VoiceInspector::oscillator (*voice, 0), 0);

    struct Case
    {
        float bend;
        double expectedSemitones;
    };
    // Infinity counts as no bend rather than being clamped to 26. It follows the bend of 7, so
    // reading 0 also shows that the earlier bend is not kept.
    for (const auto c : { Case { 30.0f, 26.0 }, Case { -40.0f, -26.0 }, Case { 7.0f, 7.0 },
                          Case { std::numeric_limits<float>::infinity(), 0.0 }, Case { std::nanf (""), 0.0 } })
    {
        voice->setPitchBendSemitones (c.bend);
        renderVoice (*voice, 1);
        const double ratio = OscillatorInspector::baseIncrementOf (ZedudeZ1VoiceInspector::oscillator (*voice, 0), 0) / base;
        EXPECT_NEAR (12.0 * std::log2 (ratio), c.expectedSemitones, 1.0e-9) << c.bend;
    }
}

TEST (VoiceNotes, MonoLegatoTransferRampsVelocityAndGlidesWithoutReattack)
{
    auto p = sinePatch();
    p.glideSeconds = 0.01;
    auto voice = makeVoice (p);
    voice->noteOn (60, 1.0f, 1);
    const auto before = renderVoice (*voice, 9600);
    ASSERT_EQ (ZedudeZ1VoiceInspector::envelope (*voice, 0).getStage(), AmpEnvelope::Stage::Sustain);

    voice->monoLegatoTransfer (64, 0.5f, 2);
    EXPECT_EQ (ZedudeZ1VoiceInspector::envelope (*voice, 0).getStage(), AmpEnvelope::Stage::Sustain) << "no re-attack";
    EXPECT_EQ (voice->getVelocity(), 1.0f);
    const auto first = renderVoice (*voice, 1);
    // The velocity falls in a straight line over 240 samples (5 ms): one sample takes off 0.5 /
    // 240, and after 239 it is still about 0.502, so only the 240th reaches 0.5.
    EXPECT_FLOAT_EQ (voice->getVelocity(), 1.0f - 0.5f / 240.0f);
    auto after = renderVoice (*voice, 238);
    EXPECT_NE (voice->getVelocity(), 0.5f);
    append (after, renderVoice (*voice, 1));
    EXPECT_EQ (voice->getVelocity(), 0.5f) << "240 samples at 48 kHz";

    // The copies keep running: the transfer itself is seamless.
    Stereo joined = before;
    append (joined, first);
    append (joined, after);
    // The window spans the join at sample 9600. The bound leaves room for the rise from note 60 to
    // 64, which raises the frequency, and with it a sine's steps, by about 1.26.
    EXPECT_LT (largestStep (joined.left, 9000), 1.5 * largestStep (before.left, 4800));
    renderVoice (*voice, 240);
    EXPECT_EQ (ZedudeZ1VoiceInspector::soundingFrequencyHz (*voice), ZedudeZ1Voice::midiNoteToFrequency (64)) << "glided in 480 samples";

    // A transfer onto a voice whose note has ended starts a new note.
    voice->noteOff();
    renderVoice (*voice, 9600);
    ASSERT_TRUE (voice->isIdle());
    voice->monoLegatoTransfer (67, 0.7f, 3);
    EXPECT_EQ (ZedudeZ1VoiceInspector::envelope (*voice, 0).getStage(), AmpEnvelope::Stage::Attack);
    // Unlike the transfer onto a sounding voice, there is no ramp here: the new velocity holds at
    // once.
    EXPECT_EQ (voice->getVelocity(), 0.7f);
}

TEST (VoiceNotes, DetachedRetriggerReattacksFromTheCurrentLevel)
{
    auto voice = makeVoice (sinePatch());
    voice->noteOn (60, 1.0f, 1);
    renderVoice (*voice, 9600);
    voice->noteOff();
    renderVoice (*voice, 100);
    ASSERT_EQ (ZedudeZ1VoiceInspector::envelope (*voice, 0).getStage(), AmpEnvelope::Stage::Release);
    voice->monoDetachedRetrigger (62, 1.0f, 2);
    EXPECT_EQ (ZedudeZ1VoiceInspector::envelope (*voice, 0).getStage(), AmpEnvelope::Stage::Attack);
    // Nothing is rendered after the retrigger, so this is the level the attack starts from.
    EXPECT_GT (voice->envelopeLevel (0), 0.1) << "from the current level, not from zero";
}

TEST (VoiceNotes, StealFadesOutWithoutAClickThenStartsTheNewNote)
{
    auto voice = makeVoice (sinePatch());
    voice->noteOn (60, 1.0f, 1);
    const auto steady = renderVoice (*voice, 9600);
    const double steadyStep = largestStep (steady.left, 4800);
    ASSERT_GT (peak (steady.left, 4800), 0.3);

    voice->stealRestart (555, 72, 1.0f, 2);
    EXPECT_TRUE (ZedudeZ1VoiceInspector::stealPending (*voice));
    // This 72 is a length in samples, 1.5 ms at 48 kHz; the 72 passed to stealRestart is the note
    // number.
    EXPECT_EQ (ZedudeZ1VoiceInspector::stealFadeLength (*voice), 72u);
    auto fade = renderVoice (*voice, 72);
    // The gain has reached zero but the old note has not yet been replaced; the restart comes with
    // the samples rendered next.
    EXPECT_TRUE (ZedudeZ1VoiceInspector::stealPending (*voice));
    EXPECT_EQ (ZedudeZ1VoiceInspector::stealFadeGain (*voice), 0.0) << "smoothstep reaches 0 at the end of the 72 samples";
    append (fade, renderVoice (*voice, 2000));
    EXPECT_FALSE (ZedudeZ1VoiceInspector::stealPending (*voice));
    EXPECT_EQ (ZedudeZ1VoiceInspector::soundingFrequencyHz (*voice), ZedudeZ1Voice::midiNoteToFrequency (72));

    Stereo joined = steady;
    append (joined, fade);
    // Samples 9000 to 9800 take in 600 of the steady tone, the 72 of the fade and the first 128
    // after it, so a click at either end of the fade would show.
    const double stealStep = largestStep (joined.left, 9000, 9600 + 200);
    EXPECT_LT (stealStep, 1.25 * steadyStep) << "largest step " << stealStep << " against " << steadyStep;

    // Without the fade the same cut would be a jump of the full level.
    EXPECT_GT (peak (steady.left, 9000), 10.0 * stealStep);
}

TEST (VoiceNotes, TwoStealsInOneFadePlayOnlyTheSecondAndReleaseDuringTheFadeIsKept)
{
    auto voice = makeVoice (sinePatch());
    voice->noteOn (60, 1.0f, 1);
    renderVoice (*voice, 4800);
    voice->stealRestart (1, 64, 1.0f, 2);
    renderVoice (*voice, 30);
    const double gainMidFade = ZedudeZ1VoiceInspector::stealFadeGain (*voice);
    voice->stealRestart (2, 67, 1.0f, 3);
    EXPECT_EQ (ZedudeZ1VoiceInspector::stealFadeGain (*voice), gainMidFade) << "the fade is not restarted";
    voice->noteOff();
    // 30 + 43 = 73 samples: the 72 of the first fade and one more to start the new note. Had the
    // second steal begun a fresh fade, it would still be pending.
    renderVoice (*voice, 43);
    EXPECT_FALSE (ZedudeZ1VoiceInspector::stealPending (*voice));
    EXPECT_EQ (ZedudeZ1VoiceInspector::soundingFrequencyHz (*voice), ZedudeZ1Voice::midiNoteToFrequency (67));
    EXPECT_EQ (ZedudeZ1VoiceInspector::envelope (*voice, 0).getStage(), AmpEnvelope::Stage::Release)
        << "the note-off that arrived during the fade releases the new note at once";
}

TEST (VoiceNotes, StealOnASilentVoiceRestartsAtOnceGlidingFromTheOldPitch)
{
    auto p = sinePatch();
    p.glideSeconds = 0.1;
    auto voice = makeVoice (p);
    voice->noteOn (60, 1.0f, 1);
    renderVoice (*voice, 2000);
    voice->noteOff();
    renderVoice (*voice, 9600);
    ASSERT_TRUE (voice->isIdle());

    voice->stealRestart (9, 72, 1.0f, 2);
    EXPECT_FALSE (ZedudeZ1VoiceInspector::stealPending (*voice));
    EXPECT_TRUE (voice->isNoteActive());
    // Read before any render, so the glide has not moved yet: the idle voice still remembers note
    // 60, and the 0.1 s glide has its full 4800 samples to go.
    EXPECT_NEAR (ZedudeZ1VoiceInspector::soundingFrequencyHz (*voice), ZedudeZ1Voice::midiNoteToFrequency (60), 1.0e-9);
    EXPECT_EQ (ZedudeZ1VoiceInspector::glideRemaining (*voice), 4800u);
}
