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
    // Callbacks as an owner writes them, too large to be copied for free.
    std::vector<juce::String> heard;
    const juce::String tag ("owner");
    auto* owner = &rig;
    rig.page->onPresetAction = [&heard, tag, owner] (const juce::String& a, juce::Component*) { heard.push_back (tag + a); (void) owner; };
    rig.page->onOneNoteAction = [&heard, tag, owner] (const juce::String& a, juce::Component*) { heard.push_back (tag + a); (void) owner; };
    rig.page->onPitchWheel = [&heard, tag, owner] (float) { heard.push_back (tag); (void) owner; };
    rig.page->onModWheel = [&heard, tag, owner] (float) { heard.push_back (tag); (void) owner; };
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
    EXPECT_TRUE (heard.empty());
}
} // namespace
