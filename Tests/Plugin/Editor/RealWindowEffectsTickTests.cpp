// The 30 Hz tick with the pedal board open in a real window (run under Xvfb,
// ctest label gui): once the texts have settled, a quiet tick allocates
// nothing.

#include "EditorShellFixture.h"

#include "AllocationCounter.h"

namespace
{
struct RealWindowEffects : quarmelo::test::ShownEditor
{
};

TEST_F (RealWindowEffects, AQuietTickAllocatesNothingWithTheBoardOpen)
{
    editor->runPageCommand (1);
    ASSERT_TRUE (artboard().isEffectsPageOpen());

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    for (int i = 0; i < 6; ++i)
    {
        processor.processBlock (buffer, midi);
        artboard().runRefreshTick();
    }
    processor.processBlock (buffer, midi);
    quarmelo::test::ScopedAllocationCounter counter;
    artboard().runRefreshTick();
    EXPECT_EQ (counter.allocations(), 0u);
}
} // namespace
