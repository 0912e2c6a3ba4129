// A silent unison copy keeps only its timing, through a shortcut taken for
// copies without lent sources. Its rows must stay exactly where the full
// phase-only frame would have put them, or the copy would rejoin out of step
// (and sound different) when its gain comes back.

#include "DSP/TembraV2/Oscillator.h"
#include "OscillatorInspector.h"
#include "VoiceTestSupport.h"
#include "ZedudeZ1VoiceInspector.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

using vornith::dsp::tembra_v2::Oscillator;
using vornith::dsp::tembra_v2::OscillatorInspector;
using vornith::dsp::ZedudeZ1VoiceInspector;

namespace
{
bool sameBits (double a, double b)
{
    return std::memcmp (&a, &b, sizeof a) == 0;
}

void prepareSilentCopy (Oscillator& copy, double hz, std::int32_t waveform)
{
    ASSERT_TRUE (copy.prepare (48000.0, 256));
    copy.reset (0x5EED, 3);
    const std::int32_t octaves[3] { -2, 0, 2 };
    for (std::size_t r = 0; r < 3; ++r)
        copy.setRowParameters (r, { waveform, octaves[r], 0.0, 3.0 * (double) r, 0.0 });
    copy.setFrequencyHz (hz);
    copy.beginNote (77);
    copy.setCopySilent (true);
}
} // namespace

TEST (VoiceSilentCopies, ShortcutKeepsTheTimingOfTheFullPhaseOnlyFrameBitForBit)
{
    // Low to near the top of the range, so every edge and the integrator's
    // clamps are crossed many times.
    for (const double hz : { 31.0, 440.0, 2637.0, 9000.0 })
    {
        for (const std::int32_t waveform : { (std::int32_t) Oscillator::saw, (std::int32_t) Oscillator::square })
        {
            SCOPED_TRACE (hz);
            Oscillator shortcut;
            Oscillator full;
            prepareSilentCopy (shortcut, hz, waveform);
            prepareSilentCopy (full, hz, waveform);

            for (int i = 0; i < 20000; ++i)
            {
                Oscillator* copies[1] { &shortcut };
                float shortcutOut[3] { 1.0f, 1.0f, 1.0f };
                ASSERT_TRUE (Oscillator::processOneSampleBatch (copies, 1, shortcutOut));

                full.updateBaseIncrements();
                full.advanceNoise();
                float fullOut[3] { 1.0f, 1.0f, 1.0f };
                ASSERT_TRUE (full.renderFrameWithIncrements (
                    { OscillatorInspector::baseIncrementOf (full, 0), OscillatorInspector::baseIncrementOf (full, 1), OscillatorInspector::baseIncrementOf (full, 2) }, fullOut));

                for (std::size_t r = 0; r < 3; ++r)
                {
                    ASSERT_TRUE (sameBits (OscillatorInspector::phase (shortcut, r), OscillatorInspector::phase (full, r))) << "sample " << i << " row " << r;
                    ASSERT_TRUE (sameBits (shortcut.rowState (r).triangleState, full.rowState (r).triangleState))
                        << "sample " << i << " row " << r;
                    ASSERT_EQ (shortcutOut[r], 0.0f);
                    ASSERT_EQ (fullOut[r], 0.0f);
                }
            }
            EXPECT_EQ (OscillatorInspector::noiseState (shortcut), OscillatorInspector::noiseState (full));
        }
    }
}

// The batch renderer runs a silent copy's phase-only frames, and the noise of
// copies whose rows do not play it, after the samples instead of between them.
// The late form must land on exactly the state of the sample-by-sample one.
TEST (VoiceSilentCopies, WorkHeldBackForABlockLandsOnTheSampleBySampleState)
{
    struct Case
    {
        double hz;
        std::size_t samples;
    };
    for (const Case c : { Case { 31.0, 1 }, Case { 440.0, 17 }, Case { 2637.0, 256 }, Case { 9000.0, 4096 } })
    {
        SCOPED_TRACE (c.hz);
        Oscillator late;
        Oscillator stepped;
        prepareSilentCopy (late, c.hz, Oscillator::square);
        prepareSilentCopy (stepped, c.hz, Oscillator::square);

        ASSERT_TRUE (late.silentFramesCanBeHeldBack());
        late.holdBackNoise (true);
        for (std::size_t i = 0; i < c.samples; ++i)
        {
            Oscillator* copies[1] { &stepped };
            float out[3];
            ASSERT_TRUE (Oscillator::processOneSampleBatch (copies, 1, out));
        }
        // A held-back copy in a batch leaves its noise alone.
        {
            Oscillator probe;
            prepareSilentCopy (probe, c.hz, Oscillator::square);
            probe.holdBackNoise (true);
            Oscillator* copies[1] { &probe };
            float out[3];
            ASSERT_TRUE (Oscillator::processOneSampleBatch (copies, 1, out));
            EXPECT_EQ (OscillatorInspector::noiseAdvanceCount (probe), 0u);
        }
        late.advanceSilentFrames (c.samples);
        late.advanceNoiseSteps (c.samples);
        late.holdBackNoise (false);

        for (std::size_t r = 0; r < 3; ++r)
        {
            EXPECT_TRUE (sameBits (OscillatorInspector::phase (late, r), OscillatorInspector::phase (stepped, r))) << "row " << r;
            EXPECT_TRUE (sameBits (late.rowState (r).triangleState, stepped.rowState (r).triangleState)) << "row " << r;
        }
        EXPECT_EQ (OscillatorInspector::noiseState (late), OscillatorInspector::noiseState (stepped));
        EXPECT_EQ (OscillatorInspector::noiseAdvanceCount (late), OscillatorInspector::noiseAdvanceCount (stepped));
        EXPECT_TRUE (sameBits (OscillatorInspector::whiteSample (late), OscillatorInspector::whiteSample (stepped)));
        EXPECT_TRUE (sameBits (OscillatorInspector::pinkSample (late), OscillatorInspector::pinkSample (stepped)));
    }
}

// The same at the level of the voice: a voice rendered by the batch renderer
// (which holds work back) and its twin rendered sample by sample through the
// single-voice entry stay bit-identical while the held-back copies start to be
// heard or a row starts reading the noise.
TEST (VoiceSilentCopies, BatchWithHeldBackWorkMatchesTheSingleVoiceEntryBitForBit)
{
    using namespace quarmelo::test::voice;
    struct Change
    {
        const char* name;
        void (*apply) (ZedudeZ1Parameters&);
    };
    const Change changes[] {
        { "copies join", [] (ZedudeZ1Parameters& p) { p.rows[0].copies = 6; p.rows[0].unison = 0.5; p.rows[0].spread = 20.0; } },
        { "row turns to pink noise", [] (ZedudeZ1Parameters& p) { p.rows[1].type = 6; p.rows[1].level = 0.7; } },
        { "row turns to white noise", [] (ZedudeZ1Parameters& p) { p.rows[2].type = 5; p.rows[2].level = 0.5; } },
    };
    for (const auto& change : changes)
    {
        SCOPED_TRACE (change.name);
        ZedudeZ1Parameters p;
        p.rows[0].type = 1;
        p.rows[1].type = 2;
        p.rows[1].level = 0.0;
        p.rows[2].level = 0.0;
        p.ampEnvelope = { 0.005f, 0.1f, 0.8f, 0.05f, 0.0f, 0.0f, 0.0f };
        auto batched = makeVoice (p, 2, 99);
        auto single = makeVoice (p, 2, 99);
        ASSERT_TRUE (batched != nullptr && single != nullptr);
        batched->noteOn (57, 0.9f, 1);
        single->noteOn (57, 0.9f, 1);

        std::vector<float> bl (block), br (block), sl (block), sr (block);
        for (std::size_t b = 0; b < 30; ++b)
        {
            if (b == 12)
            {
                change.apply (p);
                batched->setModulatedParameters (p);
                single->setModulatedParameters (p);
            }
            if (b == 24)
            {
                batched->noteOff();
                single->noteOff();
            }
            std::fill (bl.begin(), bl.end(), 0.0f);
            std::fill (br.begin(), br.end(), 0.0f);
            std::fill (sl.begin(), sl.end(), 0.0f);
            std::fill (sr.begin(), sr.end(), 0.0f);
            ZedudeZ1Voice::renderBatch (batched.get(), 1, bl.data(), br.data(), block);
            single->render (sl.data(), sr.data(), block);
            ASSERT_EQ (0, std::memcmp (bl.data(), sl.data(), block * sizeof (float))) << "block " << b;
            ASSERT_EQ (0, std::memcmp (br.data(), sr.data(), block * sizeof (float))) << "block " << b;
        }
        for (std::size_t k = 0; k < 8; ++k)
            EXPECT_EQ (OscillatorInspector::noiseState (ZedudeZ1VoiceInspector::oscillator (*batched, k)), OscillatorInspector::noiseState (ZedudeZ1VoiceInspector::oscillator (*single, k)));
    }
}

// The batch renderer settles all silent copies of a voice in one pass with
// their rows side by side; each copy must end exactly where its own
// sample-by-sample frames would have left it.
TEST (VoiceSilentCopies, SilentCopiesSettledTogetherLandOnTheirOwnStates)
{
    constexpr std::size_t copyCount = 7; // 21 rows: whole vectors and a remainder
    const double hz[copyCount] { 31.0, 110.0, 440.0, 997.0, 2637.0, 6000.0, 9000.0 };
    for (const std::size_t samples : { (std::size_t) 1, (std::size_t) 255, (std::size_t) 5000 })
    {
        SCOPED_TRACE (samples);
        std::array<Oscillator, copyCount> together;
        std::array<Oscillator, copyCount> alone;
        Oscillator* pointers[copyCount];
        for (std::size_t c = 0; c < copyCount; ++c)
        {
            prepareSilentCopy (together[c], hz[c], Oscillator::saw);
            prepareSilentCopy (alone[c], hz[c], Oscillator::saw);
            pointers[c] = &together[c];
        }
        Oscillator::advanceSilentFramesTogether (pointers, copyCount, samples);
        for (std::size_t c = 0; c < copyCount; ++c)
        {
            for (std::size_t i = 0; i < samples; ++i)
            {
                alone[c].updateBaseIncrements();
                float out[3];
                ASSERT_TRUE (alone[c].renderFrameWithIncrements (
                    { OscillatorInspector::baseIncrementOf (alone[c], 0), OscillatorInspector::baseIncrementOf (alone[c], 1), OscillatorInspector::baseIncrementOf (alone[c], 2) }, out));
            }
            for (std::size_t r = 0; r < 3; ++r)
            {
                EXPECT_TRUE (sameBits (OscillatorInspector::phase (together[c], r), OscillatorInspector::phase (alone[c], r))) << "copy " << c << " row " << r;
                EXPECT_TRUE (sameBits (together[c].rowState (r).triangleState, alone[c].rowState (r).triangleState))
                    << "copy " << c << " row " << r;
            }
        }
    }
}

// Held-back noise is settled four copies at a time; each copy's generator and
// pink filters must end exactly where its own steps would have left them.
TEST (VoiceSilentCopies, NoiseSettledTogetherLandsOnEachCopysOwnState)
{
    for (const std::size_t copyCount : { (std::size_t) 3, (std::size_t) 4, (std::size_t) 8 })
    {
        SCOPED_TRACE (copyCount);
        std::array<Oscillator, 8> together;
        std::array<Oscillator, 8> alone;
        Oscillator* pointers[8];
        for (std::size_t c = 0; c < copyCount; ++c)
        {
            for (auto* copy : { &together[c], &alone[c] })
            {
                ASSERT_TRUE (copy->prepare (44100.0, 64));
                copy->reset (0xABCDEF + c, c);
            }
            pointers[c] = &together[c];
        }
        Oscillator::advanceNoiseStepsTogether (pointers, copyCount, 3000);
        for (std::size_t c = 0; c < copyCount; ++c)
        {
            for (int i = 0; i < 3000; ++i)
                alone[c].advanceNoise();
            EXPECT_EQ (OscillatorInspector::noiseState (together[c]), OscillatorInspector::noiseState (alone[c])) << "copy " << c;
            EXPECT_EQ (OscillatorInspector::noiseAdvanceCount (together[c]), OscillatorInspector::noiseAdvanceCount (alone[c]));
            EXPECT_TRUE (sameBits (OscillatorInspector::whiteSample (together[c]), OscillatorInspector::whiteSample (alone[c]))) << "copy " << c;
            EXPECT_TRUE (sameBits (OscillatorInspector::pinkSample (together[c]), OscillatorInspector::pinkSample (alone[c]))) << "copy " << c;
        }
    }
}
