// The 30 Hz refresh of the controls allocates nothing while nothing changed.

#include "AllocationCounter.h"
#include "ControlRig.h"

#include "UI/Controls/ParameterRotary.h"
#include "UI/Controls/ParameterValue.h"

#include <gtest/gtest.h>

namespace
{
using quarmelo::test::ControlRig;

TEST (RefreshAllocation, KnobsAndValueFieldsAllocateNothingWhenNothingChanged)
{
    ControlRig rig;
    rig.model.store (ControlRig::control ("delay.sync"), 1.0f);
    vornith::ui::ParameterRotary cutoff (rig.environment, ControlRig::control ("filter.frequency"));
    vornith::ui::ParameterRotary delayTime (rig.environment, ControlRig::control ("delay.time"));
    vornith::ui::ParameterRotary octave (rig.environment, ControlRig::control ("osc1.octave"));
    vornith::ui044::ParameterValue sustain (rig.environment, ControlRig::control ("amp.sustain"), "S");
    // Each control has entered itself in the registry, so the loops below reach all four.
    ASSERT_EQ (rig.registry.size(), 4u);

    rig.model.store (ControlRig::control ("filter.frequency"), 0.33f);
    rig.model.store (ControlRig::control ("amp.sustain"), 0.2f);
    // This round takes in the changed values, and may allocate, before the counter starts.
    for (auto* control : rig.registry)
        control->refreshFromModel();

    quarmelo::test::ScopedAllocationCounter counter;
    // 30 ticks over 4 controls make 120 refreshes, all inside the counter's scope.
    for (int tick = 0; tick < 30; ++tick)
        for (auto* control : rig.registry)
            control->refreshFromModel();
    EXPECT_EQ (counter.allocations(), 0u);
    // The new values did arrive, so the zero above is not that of a refresh that does nothing.
    EXPECT_FLOAT_EQ ((float) cutoff.getValue(), 0.33f);
    EXPECT_FLOAT_EQ (sustain.shownValue(), 0.2f);
}
} // namespace
