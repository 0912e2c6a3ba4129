/*
 * Checks how the processor changes between its poly and mono voice modes while audio runs. A test
 * writes voice.mode, 0 for mono and 1 for poly, and the blocks rendered afterwards carry out the
 * change: a fade-out over 120 samples at 48 kHz, then a hand-over to the requested mode. The
 * fixture leaves a chord sounding in poly before each of its tests, and engine state is read after
 * the rendering that should have changed it.
 */
#include "ProcessorHarness.h"

#include <gtest/gtest.h>

namespace quarmelo::test
{
namespace
{
using Mode = VornithAudioProcessor::VoiceMode;

class ModeSwitch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Several tests compare samples with exactly 0, which an echo or reverb tail of the chord
        // would spoil.
        p.switchEffectsOff();
        p->prepareToPlay (48000.0, 512);
        auto held = chord ({ 60, 64, 67 }, 0, -1);
        p.renderBlock (held, 512);
        juce::MidiBuffer none;
        p.renderBlock (none, 512);
    }

    ProcessorHarness p;
};

TEST_F (ModeSwitch, PolyToMonoFadesTheChordToTrueSilence)
{
    ASSERT_EQ (p->getEngine().getCurrentVoiceMode(), Mode::poly);
    p.set ("voice.mode", 0.0f);
    juce::MidiBuffer none;
    const auto block = p.renderBlock (none, 512);

    // cos^2 over 120 samples, exactly 0 at the hand-over sample 119.
    EXPECT_GT (std::abs (block.getSample (0, 0)) + std::abs (block.getSample (0, 1)), 0.0f);
    EXPECT_EQ (block.getSample (0, 119), 0.0f);
    EXPECT_EQ (p->getEngine().getCurrentVoiceMode(), Mode::mono);
    // The chord held from before is not carried over: MONO waits for a key.
    for (int i = 119; i < 512; ++i)
        ASSERT_EQ (block.getSample (0, i), 0.0f) << i;
    const auto next = p.renderBlock (none, 512);
    EXPECT_EQ (next.getMagnitude (0, 0, 512), 0.0f);
    EXPECT_EQ (p->getEngine().getModeTransitionPhase(), 0);
}

TEST_F (ModeSwitch, AKeyPressedDuringTheFadeOutStartsAtTheHandOver)
{
    p.set ("voice.mode", 0.0f);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 72, (juce::uint8) 100), 50);  // held
    midi.addEvent (juce::MidiMessage::noteOn (1, 74, (juce::uint8) 100), 60);  // pressed and
    midi.addEvent (juce::MidiMessage::noteOff (1, 74), 70);                     // released in the fade
    // All three events fall before the hand-over at sample 119: note 72 must sound after it, while
    // note 74 must leave no held key behind.
    const auto block = p.renderBlock (midi, 512);

    EXPECT_EQ (block.getSample (0, 119), 0.0f);
    EXPECT_GT (block.getMagnitude (0, 120, 392), 0.0f);
    EXPECT_TRUE (p->isNoteHeld (72));
    EXPECT_FALSE (p->isNoteHeld (74));
}

TEST_F (ModeSwitch, ShortBlocksCarryTheFadeAcrossBlocks)
{
    p.set ("voice.mode", 0.0f);
    juce::MidiBuffer none;
    juce::AudioBuffer<float> whole (2, 240);
    for (int start = 0; start < 240; start += 17)
    {
        // Blocks of 17 put the hand-over on a block boundary: 7 * 17 = 119 is the first sample of
        // the eighth block. The last block has 2 samples, since 14 * 17 = 238.
        const int n = std::min (17, 240 - start);
        juce::AudioBuffer<float> part (2, n);
        p->processBlock (part, none);
        whole.copyFrom (0, start, part, 0, 0, n);
    }
    EXPECT_EQ (whole.getSample (0, 119), 0.0f);
    EXPECT_EQ (whole.getMagnitude (0, 119, 121), 0.0f);
    EXPECT_EQ (p->getEngine().getCurrentVoiceMode(), Mode::mono);
}

TEST_F (ModeSwitch, TogglingDuringATransitionEndsOnTheModeRequestedLast)
{
    juce::MidiBuffer none;
    p.set ("voice.mode", 0.0f);
    juce::AudioBuffer<float> small (2, 40);
    // Three blocks of 40 make up one 120-sample fade, so the requests arrive at samples 0, 40, 80
    // and 120. The loop at the end gives the last one 800 samples to settle.
    p->processBlock (small, none);
    p.set ("voice.mode", 1.0f);
    p->processBlock (small, none);
    p.set ("voice.mode", 0.0f);
    p->processBlock (small, none);
    p.set ("voice.mode", 1.0f);
    for (int i = 0; i < 20; ++i)
        p->processBlock (small, none);

    EXPECT_EQ (p->getEngine().getCurrentVoiceMode(), Mode::poly);
    EXPECT_EQ (p->getEngine().getModeTransitionPhase(), 0);
}

TEST_F (ModeSwitch, MonoToPolyHandsHeldKeysOver)
{
    p.set ("voice.mode", 0.0f);
    juce::MidiBuffer none;
    p.renderBlock (none, 512);
    ASSERT_EQ (p->getEngine().getCurrentVoiceMode(), Mode::mono);

    p.set ("voice.mode", 1.0f);
    // Sample 10 lies inside the fade-out, so the keys arrive before the hand-over to poly. The
    // level is measured from sample 240 on, which leaves room for two 120-sample fades.
    juce::MidiBuffer keys = chord ({ 50, 53, 57 }, 10, -1);
    const auto block = p.renderBlock (keys, 512);

    EXPECT_EQ (p->getEngine().getCurrentVoiceMode(), Mode::poly);
    EXPECT_GT (block.getMagnitude (0, 240, 272), 0.0f);
    for (const int note : { 50, 53, 57 })
        EXPECT_TRUE (p->isNoteHeld ((std::uint8_t) note)) << note;
}

TEST (VoiceModes, MonoPlaysOneVoiceWithLegato)
{
    ProcessorHarness p;
    // Set before prepareToPlay, so that the engine comes up in mono with no transition to wait
    // for.
    p.set ("voice.mode", 0.0f);
    p->prepareToPlay (48000.0, 256);
    ASSERT_EQ (p->getEngine().getCurrentVoiceMode(), Mode::mono);

    juce::MidiBuffer keys = chord ({ 60, 64, 67 }, 5, -1);
    p.renderBlock (keys, 256);
    EXPECT_FALSE (p->getEngine().getVoice (0).isIdle());
    for (int v = 1; v < 8; ++v)
        EXPECT_TRUE (p->getEngine().getVoice (v).isIdle()) << v;
    // The keyboard shows every key down, the sounding one and those waiting.
    for (const int note : { 60, 64, 67 })
        EXPECT_TRUE (p->isNoteHeld ((std::uint8_t) note)) << note;
}
} // namespace
} // namespace quarmelo::test
