// The owner refreshes the synth page 30 times a second and pushes its
// meters, wheels, arpeggiator and scope: while nothing changed, none of it
// allocates.

#include "AllocationCounter.h"
#include "MainPageRig.h"

namespace
{
using quarmelo::test::MainPageRig;

TEST (MainPageRefreshAllocation, AnIdleRefreshAndItsPushesAllocateNothing)
{
    MainPageRig rig;
    rig.wireEverything();
    vornith::ui::r73::MainPage::ArpeggiatorState state;
    state.tempoSync = false;
    state.rateHz = 3.5f;
    const vornith::dsp::OutputScopeSnapshot silence;

    const auto tick = [&]
    {
        rig.page->setMeterLevels ({ 0.4f, 0.3f });
        rig.page->setWheelValues (0.5f, 0.1f);
        rig.page->setArpeggiatorState (state);
        rig.page->updateOutputScope (silence);
        rig.page->refreshFromModel();
    };
    for (int i = 0; i < 6; ++i)
        tick();

    quarmelo::test::ScopedAllocationCounter counter;
    for (int i = 0; i < 30; ++i)
        tick();
    EXPECT_EQ (counter.allocations(), 0u);
}
} // namespace
