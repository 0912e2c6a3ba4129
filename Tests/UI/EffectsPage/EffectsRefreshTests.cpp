// The owner refreshes the board 30 times a second and pushes its order,
// wheels, One Note state and preset text: while nothing changed, none of it
// allocates.

#include "AllocationCounter.h"
#include "EffectsPageRig.h"

#include <gtest/gtest.h>

namespace
{
TEST (EffectsRefreshAllocation, AnIdleTickAllocatesNothing)
{
    quarmelo::test::EffectsPageRig rig;
    rig.page->onPresetAction = [] (const juce::String&, juce::Component*) {};
    rig.page->onOneNoteAction = [] (const juce::String&, juce::Component*) {};
    rig.page->onPitchWheel = [] (float) {};
    rig.page->onModWheel = [] (float) {};
    const juce::String mood ("CALM"), key ("C MINOR"), preset ("INIT");
    const quarmelo::test::EffectsPageRig::Order order { 3, 4, 0, 1, 2 };

    const auto tick = [&]
    {
        rig.page->setOrder (order);
        rig.page->setWheelValues (0.5f, 0.2f);
        rig.page->refreshFromModel();
        rig.page->setOneNoteState (true, mood, key);
        rig.page->setPresetText (preset);
    };
    for (int i = 0; i < 6; ++i)
        tick();

    quarmelo::test::ScopedAllocationCounter counter;
    for (int i = 0; i < 30; ++i)
        tick();
    EXPECT_EQ (counter.allocations(), 0u);
}
} // namespace
