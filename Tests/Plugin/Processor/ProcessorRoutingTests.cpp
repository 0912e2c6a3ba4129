#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quarmelo::test
{
namespace
{
/** Only one oscillator row sounds, a short note, and the delay alone is on
    with a long time: whatever sounds after the note's release is the echo. */
juce::AudioBuffer<float> shortNoteThroughRow (int row, std::uint8_t rowMask)
{
    ProcessorHarness p;
    p.switchEffectsOff();
    p.set ("delay.active", 1.0f);
    p.set ("delay.time", 300.0f);
    p.set ("delay.mix", 50.0f);
    for (int r = 1; r <= 3; ++r)
        p.set ("osc" + std::to_string (r) + ".level", r == row ? 0.7f : 0.0f);
    for (int r = 1; r <= 3; ++r)
    {
        const std::uint8_t mask = r == row ? rowMask : 0x1F;
        const std::array<const char*, 5> names { "delay", "reverb", "sat", "lofi", "mod" };
        for (int e = 0; e < 5; ++e)
            p.set ("osc" + std::to_string (r) + ".fx." + names[(size_t) e], ((mask >> e) & 1) ? 1.0f : 0.0f);
    }
    p->prepareToPlay (48000.0, 512);
    return p.render (chord ({ 60 }, 0, 480), 48000, 512);
}

TEST (EffectRouting, EachGroupPassesItsOwnRack)
{
    // Row 2 routed past every effect is dry; through the delay it echoes.
    const auto dry = shortNoteThroughRow (2, 0x00);
    const auto delayed = shortNoteThroughRow (2, 0x01);

    const int echoStart = 14400 - 200; // 300 ms at 48 kHz, with room for the note
    EXPECT_EQ (dry.getMagnitude (0, echoStart, 48000 - echoStart), 0.0f);
    EXPECT_GT (delayed.getMagnitude (0, echoStart, 2000), 0.01f);
}

TEST (EffectRouting, RowsWithDifferentSwitchesFormGroups)
{
    ProcessorHarness p;
    p.set ("osc2.fx.reverb", 0.0f);
    p->prepareToPlay (48000.0, 256);
    const auto& routing = p->getEngine().getEffectRouting();
    EXPECT_EQ (routing.effectGroupCount, 2u);
    EXPECT_EQ (routing.rowGroup[0], 0);
    EXPECT_EQ (routing.rowGroup[1], 1);
    EXPECT_EQ (routing.rowGroup[2], 0);
    EXPECT_EQ (routing.groupMask[1], 0x1D);
}

TEST (EffectRouting, AReRouteFadesOutAndInWithoutAJump)
{
    ProcessorHarness p;
    p.switchEffectsOff();
    p->prepareToPlay (48000.0, 256);
    juce::MidiBuffer held = chord ({ 57, 64 }, 0, -1);
    p.renderBlock (held, 256);
    juce::MidiBuffer none;
    for (int i = 0; i < 8; ++i)
        p.renderBlock (none, 256);

    const auto steady = p.renderBlock (none, 256);
    float steadyStep = 0.0f;
    for (int i = 1; i < 256; ++i)
        steadyStep = std::max (steadyStep, std::abs (steady.getSample (0, i) - steady.getSample (0, i - 1)));

    p.set ("osc1.fx.delay", 0.0f);
    juce::AudioBuffer<float> around (2, 256 * 4);
    for (int b = 0; b < 4; ++b)
    {
        const auto block = p.renderBlock (none, 256);
        around.copyFrom (0, b * 256, block, 0, 0, 256);
        if (b == 0)
            EXPECT_EQ (p->getEngine().getRouteFadeState(), 1);
    }

    float largestStep = 0.0f;
    for (int i = 1; i < around.getNumSamples(); ++i)
        largestStep = std::max (largestStep, std::abs (around.getSample (0, i) - around.getSample (0, i - 1)));
    EXPECT_LE (largestStep, steadyStep * 1.05f);
    EXPECT_EQ (around.getMagnitude (0, 240, 16), 0.0f); // silent after 5 ms, to the end of that block
    EXPECT_GT (around.getMagnitude (0, 256 + 100, 100), 0.0f); // back after the rebuild
    EXPECT_EQ (p->getEngine().getEffectRouting().effectGroupCount, 2u);
    EXPECT_EQ (p->getEngine().getRouteFadeState(), 0);
}
} // namespace
} // namespace quarmelo::test
