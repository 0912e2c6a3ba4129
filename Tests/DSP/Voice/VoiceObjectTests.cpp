/*
 * Exercises one synth voice at a time: a test builds it, hands it parameters or notes, renders a
 * chosen number of samples and checks what the voice then holds. Gains, envelope stages and seeds
 * that the voice's own getters don't give are read through ZedudeZ1VoiceInspector and compared as
 * numbers. Render lengths decide how far a release or a change fade has got, so moving or resizing
 * a render changes what the checks after it prove. No voice is shared between tests, so they can
 * run in any order.
 */
#include "VoiceTestSupport.h"

#include "DSP/Common/SplitMix64.h"
#include "DSP/Wavetable/CustomWavetable.h"
#include "ZedudeZ1VoiceInspector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace quarmelo::test::voice;
using vornith::dsp::AmpEnvelope;
using vornith::dsp::SplitMix64;
using vornith::dsp::ZedudeZ1VoiceInspector;

namespace
{
constexpr double inf = std::numeric_limits<double>::infinity();
const double notANumber = std::nan ("");
} // namespace

// The rate limits are inclusive: 8000 and 384000 are accepted, one hertz beyond either is refused.
// NaN has its own row because both "below the minimum" and "above the maximum" are false for it,
// so a check written that way would let it through.
TEST (VoiceObject, PrepareRefusesUnusableRatesAndBlockSizes)
{
    struct Case
    {
        double rate;
        std::size_t block;
        bool ok;
    };
    for (const auto c : { Case { 7999.0, 256, false }, Case { 384001.0, 256, false }, Case { 48000.0, 0, false },
                          Case { notANumber, 256, false }, Case { inf, 256, false }, Case { 8000.0, 1, true },
                          Case { 384000.0, 64, true }, Case { 44100.0, 512, true } })
    {
        auto voice = std::make_unique<ZedudeZ1Voice>();
        EXPECT_EQ (voice->prepare (c.rate, c.block, 0, 1), c.ok) << c.rate << " " << c.block;
        EXPECT_EQ (ZedudeZ1VoiceInspector::isPrepared (*voice), c.ok);
        voice->noteOn (60, 1.0f, 1);
        EXPECT_EQ (voice->isNoteActive(), c.ok) << "an unprepared voice ignores notes";
    }

    auto voice = makeVoice (sinePatch());
    // At 48 kHz, 240 samples last 5 ms and 72 last 1.5 ms. Later tests render 240 samples to get
    // just past a change fade, so a longer crossfade would break them too.
    EXPECT_EQ (ZedudeZ1VoiceInspector::crossfadeSamples (*voice), 240u);
    EXPECT_EQ (ZedudeZ1VoiceInspector::stealFadeLength (*voice), 72u);
}

// The factor is the voice index plus one. Without the added one, voice 0 would multiply by zero
// and its seed would go through unmixed. reset takes a new seed but keeps the index, so b goes on
// with factor 2.
TEST (VoiceObject, OscillatorSeedMixesTheSeedWithTheVoiceIndex)
{
    auto a = makeVoice (sinePatch(), 0, 42);
    auto b = makeVoice (sinePatch(), 1, 42);
    auto c = makeVoice (sinePatch(), 1, 42);
    EXPECT_EQ (ZedudeZ1VoiceInspector::oscillatorSeed (*a), SplitMix64::step (42ull ^ (1ull * 0x94D049BB133111EBull)));
    EXPECT_EQ (ZedudeZ1VoiceInspector::oscillatorSeed (*b), SplitMix64::step (42ull ^ (2ull * 0x94D049BB133111EBull)));
    EXPECT_EQ (ZedudeZ1VoiceInspector::oscillatorSeed (*b), ZedudeZ1VoiceInspector::oscillatorSeed (*c));
    b->reset (43);
    EXPECT_EQ (ZedudeZ1VoiceInspector::oscillatorSeed (*b), SplitMix64::step (43ull ^ (2ull * 0x94D049BB133111EBull)));
}

// Pan maps to the angle (pan + 1) * pi / 4, cosine for left and sine for right, so the squared
// gains add up to one: pan 0.5 gives about 0.383 and 0.924. Values very near an end or the centre
// snap to it, so -0.99996 gives exactly 1 and 0, and -3 clamps to the left end.
TEST (VoiceObject, PanLawAndDriftTimeScale)
{
    struct PanCase
    {
        double pan;
        double left;
        double right;
    };
    const double c = 0.7071067811865476;
    for (const auto p : { PanCase { -1.0, 1.0, 0.0 }, PanCase { -0.99996, 1.0, 0.0 }, PanCase { 1.0, 0.0, 1.0 },
                          PanCase { 0.0, c, c }, PanCase { 0.00004, c, c }, PanCase { -3.0, 1.0, 0.0 },
                          PanCase { 0.5, std::cos (1.5 * 0.7853981633974483), std::sin (1.5 * 0.7853981633974483) } })
    {
        // No pan gain is negative, so an output that panGains failed to write would not match.
        double left = -1.0, right = -1.0;
        ZedudeZ1Voice::panGains (p.pan, left, right);
        EXPECT_EQ (left, p.left) << p.pan;
        EXPECT_EQ (right, p.right) << p.pan;
    }

    // The scale is neutral at 0.5 and changes by a factor of four at either end. A value above the
    // range clamps to the end, while NaN falls back to neutral.
    EXPECT_EQ (ZedudeZ1Voice::driftTimeScaleFor (0.5), 1.0);
    EXPECT_EQ (ZedudeZ1Voice::driftTimeScaleFor (notANumber), 1.0);
    EXPECT_EQ (ZedudeZ1Voice::driftTimeScaleFor (0.0), 0.25);
    EXPECT_EQ (ZedudeZ1Voice::driftTimeScaleFor (1.0), 4.0);
    EXPECT_EQ (ZedudeZ1Voice::driftTimeScaleFor (7.0), 4.0);
}

TEST (VoiceObject, OnlyOneFilterPlaysAPolivoksModel)
{
    struct Case
    {
        int stored1, stored2, requested1, requested2;
        bool vintage1;
        int expected1, expected2;
    };
    // Models 1 and 2 exclude each other across the two filters, and the loser falls back to 0. A
    // filter that already holds one keeps it (first row); when neither does, filter 1 wins (second
    // row). A vintage filter 1 loses its request, so in the last row filter 2 gets the model.
    for (const auto c : { Case { 0, 1, 2, 1, false, 0, 1 }, Case { 0, 0, 2, 1, false, 2, 0 },
                          Case { 2, 0, 2, 1, false, 2, 0 }, Case { 0, 0, 2, 0, true, 0, 0 },
                          Case { 0, 0, 1, 2, true, 0, 2 } })
    {
        auto p = sinePatch();
        p.filterModel = c.stored1;
        p.filter2Model = c.stored2;
        // The stored models have to reach the voice before the requested ones, since the outcome
        // depends on which filter already holds a model.
        auto voice = makeVoice (p);
        p.filterModel = c.requested1;
        p.filter2Model = c.requested2;
        p.filterVintage = c.vintage1;
        voice->setParameters (p);
        EXPECT_EQ (voice->getParameters().filterModel, c.expected1);
        EXPECT_EQ (voice->getParameters().filter2Model, c.expected2);
    }
}

TEST (VoiceObject, UnisonCopiesSpreadEvenlyAndLightModeKeepsTheRowPower)
{
    auto p = sinePatch();
    p.rows[0].copies = 5;
    p.rows[0].unison = 0.5;
    p.rows[0].spread = 10.0;
    auto voice = makeVoice (p);
    // Copy 0 has weight 1 and the other four weight 0.5, scaled by h = 1/3. The gains 1/3 and 1/6
    // then sum to 1/3 + 4/6 = 1, so extra copies don't raise the highest possible peak.
    const double h = 1.0 / (1.0 + 0.5 * 4);
    EXPECT_DOUBLE_EQ (ZedudeZ1VoiceInspector::copyGain (*voice, 0, 0), h);
    EXPECT_DOUBLE_EQ (ZedudeZ1VoiceInspector::copyGain (*voice, 0, 4), h * 0.5);
    EXPECT_EQ (ZedudeZ1VoiceInspector::copyGain (*voice, 0, 5), 0.0);
    EXPECT_DOUBLE_EQ (ZedudeZ1VoiceInspector::spreadPosition (*voice, 0, 0), -5.0);
    EXPECT_DOUBLE_EQ (ZedudeZ1VoiceInspector::spreadPosition (*voice, 0, 2), 0.0);
    EXPECT_DOUBLE_EQ (ZedudeZ1VoiceInspector::spreadPosition (*voice, 0, 4), 5.0);
    EXPECT_TRUE (ZedudeZ1VoiceInspector::oscillator (*voice, 7).isCopySilent());
    EXPECT_FALSE (ZedudeZ1VoiceInspector::oscillator (*voice, 4).isCopySilent());

    // Light mode cuts five copies to three, allowed here because no note has started. power is the
    // root of the summed squared gains: about 0.471 for five copies and 0.612 for three. Their
    // ratio, 0.770, times the three-copy gain of 0.5 gives 0.3849.
    ASSERT_TRUE (voice->setLightCpuModeIfIdle (true));
    const auto power = [] (int n, double u) { return std::sqrt ((n - 1) * u * u + 1.0) / ((n - 1) * u + 1.0); };
    const double light = 1.0 / (1.0 + 0.5 * 2) * power (5, 0.5) / power (3, 0.5);
    EXPECT_NEAR (ZedudeZ1VoiceInspector::copyGain (*voice, 0, 0), light, 1.0e-15);
    EXPECT_NEAR (light, 0.3849, 1.0e-4);
    EXPECT_EQ (ZedudeZ1VoiceInspector::copyGain (*voice, 0, 3), 0.0);

    p.rows[0].spread = 0.0;
    voice->setParameters (p);
    EXPECT_DOUBLE_EQ (ZedudeZ1VoiceInspector::copyGain (*voice, 0, 0), 0.5) << "no compensation without spread";
}

TEST (VoiceObject, ModulatedLevelIsCappedAtTwoDecibels)
{
    auto p = sinePatch();
    auto voice = makeVoice (p);
    p.rows[0].level = 2.0;
    voice->setModulatedParameters (p);
    // A level of 2 is about +6 dB and the cap is 10^(2/20). The second check shows that the
    // oscillator receives the capped number too, not just the stored record.
    EXPECT_EQ (voice->getParameters().rows[0].level, 1.25892541179);
    EXPECT_EQ (ZedudeZ1VoiceInspector::oscillator (*voice, 0).rowState (0).level, 1.25892541179);
}

TEST (VoiceObject, ModulatedParametersSurviveAnyInput)
{
    // Whatever arrives, nothing may divide by zero, index out of range or make
    // the voice produce non-finite output.
    const double hostile[] = { notANumber, inf, -inf, 1.0e300, -1.0e300, -5.0 };
    // The lowest int is written as a subtraction because 2147483648 doesn't fit an int literal.
    // Five counts against six values pair the last value, -5.0, with count 0 again.
    const int hostileCounts[] = { 0, -1, -2147483647 - 1, 9, 2147483647 };
    auto voice = makeVoice (sinePatch());
    voice->noteOn (60, 1.0f, 1);
    for (std::size_t i = 0; i < 6; ++i)
    {
        auto p = sinePatch();
        const double x = hostile[i];
        const int n = hostileCounts[i % 5];
        for (auto& row : p.rows)
        {
            row.type = n;
            row.octave = n;
            row.semitone = row.fineCents = row.pan = row.unison = row.spread = row.level = x;
            row.copies = n;
            row.rowMode = n;
            row.wavetable = n;
            row.wavetablePosition = (float) x;
        }
        // The gain 1 / (1 + unison * (copies - 1)) has a zero denominator at unison 1 and copies
        // 0, which rounds 0 and 5 request. The count has to be limited before the gain is worked
        // out.
        p.rows[0].unison = 1.0; // the combination that divided by zero
        p.drift = p.driftRate = p.glideSeconds = x;
        p.oscillatorGlide = { x, x, x };
        p.filterFrequency = p.filter2Frequency = p.filter3Frequency = x;
        p.filterResonance = p.filter2Resonance = p.filter3Resonance = x;
        p.filterDrive = p.filter2Drive = p.filter3Drive = x;
        p.filterEnvAmount = p.filter2EnvAmount = p.filter3EnvAmount = x;
        p.filterModel = p.filter2Model = p.filter3Mode = n;
        p.oscillatorFilterB = { n, n, n };
        p.setEnvSources ({ n, n, n });
        for (auto* e : { &p.ampEnvelope, &p.filterEnvelope, &p.filter2Envelope, &p.filter3Envelope, &p.auxEnvelope, &p.aux2Envelope })
            *e = { (float) x, (float) x, (float) x, (float) x, (float) x, (float) x, (float) x };

        voice->setModulatedParameters (p);
        const auto out = renderVoice (*voice, 512);
        for (std::size_t s = 0; s < out.size(); ++s)
            ASSERT_TRUE (std::isfinite (out.left[s]) && std::isfinite (out.right[s])) << i;
        // Finite sound is not enough: the stored count and envelope index must themselves be back
        // in range.
        const auto& held = voice->getParameters();
        EXPECT_GE (held.rows[0].copies, 1);
        EXPECT_LE (held.rows[0].copies, 8);
        EXPECT_GE (held.envSource (0), 0);
        EXPECT_LE (held.envSource (0), 5);
        EXPECT_TRUE (std::isfinite (ZedudeZ1VoiceInspector::copyGainTarget (*voice, 0, 0)));
        // The plain patch and a new note give the next round a sounding voice again. A non-finite
        // value left in its state would show up in that round's render.
        voice->setModulatedParameters (sinePatch());
        voice->noteOn (60, 1.0f, 2 + i);
    }
}

TEST (VoiceObject, LightModeSwitchesOnlyWhenIdle)
{
    auto voice = makeVoice (sinePatch());
    voice->noteOn (60, 1.0f, 1);
    renderVoice (*voice, 1000);
    voice->noteOff();
    // Ten samples are too few to end the release, while the 9600 rendered further down let the
    // voice fall idle. Asking for the mode already in force succeeds even in between, as there is
    // nothing to switch.
    renderVoice (*voice, 10);
    EXPECT_FALSE (voice->setLightCpuModeIfIdle (true)) << "refused during the release";
    EXPECT_FALSE (voice->isLightCpuMode());
    EXPECT_TRUE (voice->setLightCpuModeIfIdle (false)) << "already in that mode";
    renderVoice (*voice, 9600);
    EXPECT_TRUE (voice->setLightCpuModeIfIdle (true));
    EXPECT_TRUE (voice->isLightCpuMode());
    voice->requestLightCpuMode (false);
    EXPECT_FALSE (voice->isLightCpuMode()) << "an idle voice switches at once";
}

TEST (VoiceObject, FilterEnvelopeHandOverContinuesFromTheOldEnvelope)
{
    auto p = sinePatch();
    p.setEnvSources ({ 1, 4, 3 });
    p.auxEnvelope = { 0.05f, 0.5f, 0.6f, 0.3f, 0.0f, 0.0f, 0.0f };
    p.filter3Envelope = { 1.0f, 1.0f, 0.2f, 1.0f, 0.0f, 0.0f, 0.0f };
    p.oscillatorFilterB = { 1, 0, 0 };
    auto voice = makeVoice (p);
    voice->noteOn (60, 1.0f, 1);
    // After 3000 samples, 62.5 ms at 48 kHz, envelope 4 is past its 50 ms attack. Envelope 3 has a
    // 1 s attack and would still be near its start, so a level above 0.5 there can come only from
    // the hand-over.
    renderVoice (*voice, 3000);
    ASSERT_TRUE (ZedudeZ1VoiceInspector::envelopeAdvancing (*voice, 4));
    ASSERT_FALSE (ZedudeZ1VoiceInspector::envelopeAdvancing (*voice, 3));
    const double level = voice->envelopeLevel (4);
    const auto stage = ZedudeZ1VoiceInspector::envelope (*voice, 4).getStage();
    ASSERT_GT (level, 0.5);

    p.setEnvSources ({ 1, 3, 3 });
    voice->setModulatedParameters (p);
    // Nothing is rendered after the switch, so setModulatedParameters itself must carry over level
    // and stage, and exact equality holds. The settings are not carried over: sustain stays 0.2,
    // not envelope 4's 0.6.
    EXPECT_EQ (voice->envelopeLevel (3), level);
    EXPECT_EQ (ZedudeZ1VoiceInspector::envelope (*voice, 3).getStage(), stage);
    EXPECT_EQ (ZedudeZ1VoiceInspector::envelope (*voice, 3).getParameters().sustain, 0.2f) << "with its own settings";
    EXPECT_TRUE (ZedudeZ1VoiceInspector::envelopeAdvancing (*voice, 3));
}

TEST (VoiceObject, EnvelopesAdvanceOnlyWhenSomethingReadsThem)
{
    struct Case
    {
        std::array<std::int32_t, 3> source;
        std::array<std::int32_t, 3> feeds2;
        bool auxEnvelopeInUse;
        std::array<bool, 4> advancing; // envelopes 2..5
    };
    // The second filter's source runs even with feeds2 all zero (envelope 2, first row). The third
    // filter's source stands still in the first four rows: envelopes 3, 3, 4 and 5. In the last
    // row auxEnvelopeInUse keeps envelope 4 running though no filter reads it.
    for (const auto& c : { Case { { 1, 2, 3 }, { 0, 0, 0 }, false, { true, false, false, false } },
                           Case { { 2, 1, 3 }, { 0, 0, 0 }, false, { true, false, false, false } },
                           Case { { 1, 1, 4 }, { 0, 0, 0 }, false, { false, false, false, false } },
                           Case { { 1, 4, 5 }, { 1, 0, 0 }, false, { false, false, true, false } },
                           Case { { 1, 1, 1 }, { 0, 0, 0 }, true, { false, false, true, false } } })
    {
        auto p = sinePatch();
        p.setEnvSources (c.source);
        p.oscillatorFilterB = c.feeds2;
        p.auxEnvelopeInUse = c.auxEnvelopeInUse;
        auto voice = makeVoice (p);
        for (std::size_t e = 0; e < 4; ++e)
            EXPECT_EQ (ZedudeZ1VoiceInspector::envelopeAdvancing (*voice, e + 2), c.advancing[e]) << e;
    }
}

TEST (VoiceObject, UserSamplesAreHeldUntilRetiredWhereNobodyHearsThem)
{
    using vornith::dsp::oneshot::AudioData;
    using vornith::dsp::oneshot::Sample;
    auto audio = std::make_shared<AudioData>();
    audio->left.resize (48000);
    for (std::size_t i = 0; i < audio->left.size(); ++i)
        audio->left[i] = (float) std::sin (0.05 * (double) i);
    // The voice is given bare addresses, so both samples are declared before it and outlive it.
    // They share one audio block, so the later checks tell them apart by address and not by sound
    // data.
    Sample first { audio, 48000.0, 60, {} };
    Sample second { audio, 48000.0, 60, {} };
    second.playback.loopMode = 1;

    auto p = sinePatch();
    p.rows[1].rowMode = 2;
    p.rows[1].level = 1.0;
    auto voice = makeVoice (p);
    voice->setOneShotSamples ({ nullptr, &first, nullptr });
    EXPECT_TRUE (voice->referencesOneShotSample (&first));
    EXPECT_FALSE (voice->referencesOneShotSample (nullptr));

    voice->noteOn (60, 1.0f, 1);
    renderVoice (*voice, 100);
    // From here the voice reads both samples, fading out of first and into second. Freeing first
    // before the fade ends would leave the voice reading dead memory.
    voice->setOneShotSamples ({ nullptr, &second, nullptr });
    EXPECT_TRUE (voice->referencesOneShotSample (&first)) << "still fading away from it";
    voice->retireInactiveOneShots();
    EXPECT_TRUE (voice->referencesOneShotSample (&first)) << "a heard row keeps it";
    renderVoice (*voice, 240);
    EXPECT_FALSE (voice->referencesOneShotSample (&first)) << "the change fade ended";
    EXPECT_TRUE (voice->referencesOneShotSample (&second));

    // The swap starts a fade away from second and the note is released at once. However far that
    // fade gets, a sweep of the idle voice must let go of second.
    voice->setOneShotSamples ({ nullptr, &first, nullptr });
    voice->noteOff();
    renderVoice (*voice, 9600);
    ASSERT_TRUE (voice->isIdle());
    voice->retireInactiveOneShots();
    EXPECT_FALSE (voice->referencesOneShotSample (&second));
}

TEST (VoiceObject, CustomWavetablesAreHeldUntilRetiredWhereNobodyHearsThem)
{
    // The caller's shared_ptr keeps the table alive, since the voice gets a bare pointer. The
    // whole level storage is filled, so a read at any position finds the same value.
    const auto table = [] (float value)
    {
        auto t = std::make_shared<vornith::dsp::CustomWavetable>();
        t->frames = 1;
        t->data.assign (vornith::dsp::CustomWavetable::levelCount * vornith::dsp::CustomWavetable::guardedSize, value);
        return t;
    };
    const auto first = table (0.25f);
    const auto second = table (-0.5f);

    // A wavetable row whose release (1 ms) is shorter than a table change's
    // fade (5 ms), so a note can end part way through one.
    auto p = sinePatch();
    p.rows[1].rowMode = 1;
    p.rows[1].level = 1.0;
    p.ampEnvelope.release = 0.001f;
    auto voice = makeVoice (p);
    voice->setCustomWavetables ({ nullptr, first.get(), nullptr });
    voice->noteOn (60, 1.0f, 1);
    renderVoice (*voice, 100);
    // Sweeps while nothing fades must not stop the sweeps after the next change.
    voice->retireInactiveCustomWavetables();
    EXPECT_TRUE (voice->referencesCustomWavetable (first.get()));

    voice->setCustomWavetables ({ nullptr, second.get(), nullptr });
    EXPECT_TRUE (voice->referencesCustomWavetable (first.get())) << "still fading away from it";
    voice->retireInactiveCustomWavetables();
    EXPECT_TRUE (voice->referencesCustomWavetable (first.get())) << "the heard row keeps it";
    renderVoice (*voice, 240);
    EXPECT_FALSE (voice->referencesCustomWavetable (first.get())) << "the change fade ended";
    EXPECT_TRUE (voice->referencesCustomWavetable (second.get()));

    voice->retireInactiveCustomWavetables();
    voice->retireInactiveCustomWavetables();
    // At 48 kHz the release takes 48 samples and the fade 240, so the note ends with about a fifth
    // of the fade done. An idle voice doesn't finish it, and the reference to second stays until a
    // sweep drops it.
    voice->setCustomWavetables ({ nullptr, first.get(), nullptr });
    voice->noteOff();
    renderVoice (*voice, 2400);
    ASSERT_TRUE (voice->isIdle());
    EXPECT_TRUE (voice->referencesCustomWavetable (second.get())) << "the note ended part way through the fade";
    voice->retireInactiveCustomWavetables();
    EXPECT_FALSE (voice->referencesCustomWavetable (second.get())) << "an idle voice hears nothing";
    EXPECT_TRUE (voice->referencesCustomWavetable (first.get()));
}
