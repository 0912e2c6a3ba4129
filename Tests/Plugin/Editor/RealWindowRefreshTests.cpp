// The 30 Hz refresh of an editor shown in a real window (run under Xvfb,
// ctest label gui): the scope consumer follows showing and Light CPU mode,
// meters follow the processor, and a tick allocates nothing.

#include "EditorShellFixture.h"

#include "AllocationCounter.h"

#include <vector>

namespace
{
struct RealWindowEditor : quarmelo::test::ShownEditor
{
    /** Plays one block with some sound, as the host's audio thread would. */
    void playBlock()
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        processor.processBlock (buffer, midi);
    }

    vornith::dsp::OutputScope& scope() { return processor.getOutputScope(); }
};

TEST_F (RealWindowEditor, HidingAndShowingSwitchTheScopeConsumerOnceEach)
{
    artboard().runRefreshTick();
    ASSERT_TRUE (scope().isConsumerActive());
    const auto epoch = scope().currentEpoch();

    editor->setVisible (false);
    artboard().runRefreshTick();
    artboard().runRefreshTick();
    EXPECT_FALSE (scope().isConsumerActive());
    EXPECT_EQ (scope().currentEpoch(), epoch + 1);

    editor->setVisible (true);
    artboard().runRefreshTick();
    artboard().runRefreshTick();
    EXPECT_TRUE (scope().isConsumerActive());
    EXPECT_EQ (scope().currentEpoch(), epoch + 2);
}

TEST_F (RealWindowEditor, LightCpuModeStopsTheScopeAndFreezesItsMissedCount)
{
    artboard().runRefreshTick();
    playBlock();
    artboard().runRefreshTick();
    artboard().runRefreshTick();
    const int missed = artboard().getScopeFeed().missedTicks();

    processor.setLightCpuRequested (true);
    for (int i = 0; i < 6; ++i)
    {
        artboard().runRefreshTick();
        playBlock();
    }
    EXPECT_FALSE (scope().isConsumerActive());
    EXPECT_EQ (artboard().getScopeFeed().missedTicks(), missed);
}

TEST_F (RealWindowEditor, TheScopeAndMetersFollowTheSound)
{
    artboard().runRefreshTick();
    for (int i = 0; i < 8; ++i)
        playBlock();
    artboard().runRefreshTick();
    EXPECT_GT (artboard().getScopeFeed().shownFrame().count, 0u);
    const auto levels = artboard().getMeterLevels();
    EXPECT_GT (levels[0], 0.0f);
    EXPECT_GT (levels[1], 0.0f);
}

TEST_F (RealWindowEditor, AQuietTickAllocatesNothingWithTheSynthPageOpenOrClosed)
{
    // A few ticks settle the texts and tables; after that a tick that brings
    // nothing new (scope frames and meter levels aside) must not allocate,
    // neither around the synth page nor inside its refresh.
    const auto allocationsOfAQuietTick = [this]
    {
        for (int i = 0; i < 5; ++i)
        {
            playBlock();
            artboard().runRefreshTick();
        }
        playBlock();
        quarmelo::test::ScopedAllocationCounter counter;
        artboard().runRefreshTick();
        return counter.allocations();
    };

    ASSERT_NE (artboard().getMainPage(), nullptr);
    EXPECT_EQ (allocationsOfAQuietTick(), 0u) << "with the synth page open";

    std::size_t pushes = 0;
    {
        quarmelo::test::ScopedAllocationCounter counter;
        artboard().refreshArpeggiatorState();
        artboard().syncProductionLfo();
        pushes = counter.allocations();
    }
    EXPECT_EQ (pushes, 0u);

    artboard().closeProductionPanel();
    ASSERT_EQ (artboard().getMainPage(), nullptr);
    EXPECT_EQ (allocationsOfAQuietTick(), 0u) << "with the synth page closed";
}
} // namespace
