// The matrix page in an editor shown on the X server: a refresh tick that
// brings nothing new allocates nothing.

#include "EditorShellFixture.h"

#include "AllocationCounter.h"

#include "UI/Pages/Matrix/ModMatrixPage.h"

namespace
{
struct RealWindowMatrix : quarmelo::test::ShownEditor
{
    void playBlock()
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
    }
};

TEST_F (RealWindowMatrix, AQuietTickWithTheMatrixOpenAllocatesNothing)
{
    processor.setRouting (0, { 1, 10, 40.0f, false });
    processor.setRouting (5, { 12, 3, -20.0f, true });
    artboard().openModMatrix (5);
    ASSERT_TRUE (artboard().isMatrixPageOpen());
    ASSERT_TRUE (artboard().getMatrixPage()->isShowing());

    // The first ticks settle tables, texts and the flash.
    for (int i = 0; i < 24; ++i)
    {
        playBlock();
        artboard().runRefreshTick();
    }
    playBlock();
    quarmelo::test::ScopedAllocationCounter counter;
    artboard().runRefreshTick();
    EXPECT_EQ (counter.allocations(), 0u);
}
} // namespace
