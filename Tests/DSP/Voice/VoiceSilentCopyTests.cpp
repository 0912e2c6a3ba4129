// A silent unison copy keeps only its timing, through a shortcut taken for
// copies without lent sources. Its rows must stay exactly where the full
// phase-only frame would have put them, or the copy would rejoin out of step
// (and sound different) when its gain comes back.

#include "DSP/TembraV2/Oscillator.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

using vornith::dsp::tembra_v2::Oscillator;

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
                    { full.baseIncrementOf (0), full.baseIncrementOf (1), full.baseIncrementOf (2) }, fullOut));

                for (std::size_t r = 0; r < 3; ++r)
                {
                    ASSERT_TRUE (sameBits (shortcut.phaseForTest (r), full.phaseForTest (r))) << "sample " << i << " row " << r;
                    ASSERT_TRUE (sameBits (shortcut.rowState (r).triangleState, full.rowState (r).triangleState))
                        << "sample " << i << " row " << r;
                    ASSERT_EQ (shortcutOut[r], 0.0f);
                    ASSERT_EQ (fullOut[r], 0.0f);
                }
            }
            EXPECT_EQ (shortcut.noiseStateForTest(), full.noiseStateForTest());
        }
    }
}
