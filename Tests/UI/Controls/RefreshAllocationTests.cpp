// The 30 Hz refresh of the controls allocates nothing while nothing changed.

#include "AllocationCounter.h"
#include "ControlRig.h"

#include "UI/Controls/ActiveSwitch.h"
#include "UI/Controls/BinaryChoiceButton.h"
#include "UI/Controls/ChoiceSelector.h"
#include "UI/Controls/FilterEnvelopeSourceCaption.h"
#include "UI/Controls/MacroSourceCaption.h"
#include "UI/Controls/ParameterRotary.h"
#include "UI/Controls/ParameterValue.h"
#include "UI/Controls/SegmentedTab.h"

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
    ASSERT_EQ (rig.registry.size(), 4u);

    rig.model.store (ControlRig::control ("filter.frequency"), 0.33f);
    rig.model.store (ControlRig::control ("amp.sustain"), 0.2f);
    for (auto* control : rig.registry)
        control->refreshFromModel();

    quarmelo::test::ScopedAllocationCounter counter;
    for (int tick = 0; tick < 30; ++tick)
        for (auto* control : rig.registry)
            control->refreshFromModel();
    EXPECT_EQ (counter.allocations(), 0u);
    EXPECT_FLOAT_EQ ((float) cutoff.getValue(), 0.33f);
    EXPECT_FLOAT_EQ (sustain.shownValue(), 0.2f);
}

TEST (RefreshAllocation, SelectorsSwitchesTabsAndCaptionsAllocateNothingWhenNothingChanged)
{
    ControlRig rig;
    auto& model = rig.model;
    auto& environment = rig.environment;
    auto& registry = rig.registry;
    vornith::ui044::MacroSourceCaption caption (environment, 0, 8.0f);
    vornith::ui::ChoiceSelector shape (environment, ControlRig::control ("lfo1.shape"), 9.0f);
    vornith::ui::ChoiceSelector table (environment, ControlRig::control ("osc2.wavetable.table"), 9.0f);
    vornith::ui::ChoiceSelector mode (environment, ControlRig::control ("osc1.mode"), 9.0f);
    vornith::ui::SegmentedTab tab (environment, ControlRig::control ("lfo1.shape"), {});
    vornith::ui::ActiveSwitch toggle (environment, ControlRig::control ("osc1.fx.delay"), false);
    vornith::ui044::BinaryChoiceButton target (environment, ControlRig::control ("osc1.filter"));
    vornith::ui044::FilterEnvelopeSourceCaption envelope (environment);
    for (auto* bound : registry)
        bound->refreshFromModel();

    {
        quarmelo::test::ScopedAllocationCounter counter;
        for (int tick = 0; tick < 3; ++tick)
            for (auto* bound : registry)
                bound->refreshFromModel();
        EXPECT_EQ (counter.allocations(), 0u);
    }

    // A change is still picked up.
    model.store (ControlRig::control ("lfo1.shape"), 1.0f);
    model.macroNames[0] = "SWEEP";
    for (auto* bound : registry)
        bound->refreshFromModel();
    EXPECT_EQ (caption.getName(), "SWEEP");
    EXPECT_EQ (tab.getSelectedIndex(), tab.getNames().size() - 1);
    EXPECT_TRUE (shape.getText().startsWith (tab.getNames()[tab.getNames().size() - 1]));
}
} // namespace
