// The controls on the real processor: every input is exactly one undo step,
// and Undo brings the value back.

#include "MessagePump.h"
#include "ProcessorRig.h"
#include "SyntheticMouse.h"

#include "Plugin/PluginProcessor.h"
#include "UI/Controls/ActiveSwitch.h"
#include "UI/Controls/BinaryChoiceButton.h"
#include "UI/Controls/ChoiceSelector.h"
#include "UI/Controls/MacroSourceCaption.h"
#include "UI/Controls/ParameterRotary.h"
#include "UI/Controls/ParameterValue.h"
#include "UI/Controls/SegmentedTab.h"
#include "UI/Look/QuarmeloLookAndFeel.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
using quarmelo::test::SyntheticMouse;
using vornith::preview::Control;

// Lies inside every control it is pressed on here; the tightest are the 40 by 20 buttons and the
// 80 by 16 caption.
const juce::Point<float> pressPoint { 20.0f, 10.0f };

// Searches the id table from the front. An id that is not in it ends at controlAt with
// controlCount, one past the last index, so a misspelt id does not stop here.
Control controlOf (const char* id)
{
    for (std::size_t i = 0; i < vornith::preview::controlIds.size(); ++i)
        if (vornith::preview::controlIds[i] == id)
            return vornith::preview::controlAt (i);
    return vornith::preview::controlAt (vornith::preview::controlCount);
}

// GoogleTest builds a new fixture object for each test. The environment, the processor and the
// undo count come from the rig, so controls and checks work on the same processor.
struct ProcessorControls : ::testing::Test, quarmelo::test::ProcessorRig
{

    // The caller owns the knob and must keep it alive as long as the mouse that points at it; the
    // tests declare the knob first, so it is destroyed last.
    std::unique_ptr<vornith::ui::ParameterRotary> makeKnob()
    {
        auto knob = std::make_unique<vornith::ui::ParameterRotary> (environment, controlOf ("filter.frequency"));
        knob->setBounds (0, 0, 40, 40);
        return knob;
    }

    // Takes a new snapshot from the processor on each call, not the rig's stored one, so an edit
    // or an undo shows at once.
    float depthOf (int slot) const { return processor->getModMatrixSnapshot().routes[(std::size_t) slot].depth; }

    /** Runs `input`, expects one new undo step, undoes it and expects
        `read` to give what it gave before. */
    void expectOneUndoableStep (const std::function<void()>& input, const std::function<float()>& read)
    {
        // Edits still waiting in the message queue from the test's setup must land before the
        // count, or they would be taken for steps of the input.
        quarmelo::test::dispatchPendingMessages();
        const auto stepsBefore = undoSteps();
        const auto before = read();
        input();
        // Lets anything the control posted to the message queue arrive before the value and the
        // steps are read.
        quarmelo::test::dispatchPendingMessages();
        // Without this check, a step that altered nothing would pass the undo comparison below.
        EXPECT_NE (read(), before) << "the input changed nothing";
        // A failed ASSERT leaves only this helper; the calling test runs on. Undoing after a wrong
        // count would compare against the wrong state.
        ASSERT_EQ (undoSteps(), stepsBefore + 1);
        ASSERT_TRUE (processor->undoEdit());
        EXPECT_NEAR (read(), before, 1e-6f);
    }

};

TEST_F (ProcessorControls, AKnobDragIsOneUndoStep)
{
    auto knob = makeKnob();
    SyntheticMouse mouse (*knob);
    expectOneUndoableStep ([&] {
        mouse.press (pressPoint);
        // Two movements inside one press: a control that opened a step per movement would count
        // two here.
        mouse.dragTo (0.0f, -20.0f);
        mouse.dragTo (0.0f, -50.0f);
        mouse.release();
    }, [&] { return value ("filter.frequency"); });
}

TEST_F (ProcessorControls, AKnobDoubleClickIsOneUndoStep)
{
    auto knob = makeKnob();
    SyntheticMouse mouse (*knob);
    // This drag stays outside the measured input. It moves the knob off its starting value, so
    // that a double-click which returns there still has something to change.
    mouse.press (pressPoint);
    mouse.dragTo (0.0f, -60.0f);
    mouse.release();
    expectOneUndoableStep ([&] { mouse.doubleClick (pressPoint); }, [&] { return value ("filter.frequency"); });
}

TEST_F (ProcessorControls, AKnobDragCancelledMidwayIsOneUndoStep)
{
    auto knob = makeKnob();
    SyntheticMouse mouse (*knob);
    expectOneUndoableStep ([&] {
        mouse.press (pressPoint);
        mouse.dragTo (0.0f, -30.0f);
        // The change made before the cancel is kept as the one step. The movement and the release
        // after it must not open a second.
        knob->cancelGesture();
        mouse.dragTo (0.0f, -80.0f);
        mouse.release();
    }, [&] { return value ("filter.frequency"); });
}

TEST_F (ProcessorControls, AnAltDragOnTheFirstRouteIsOneUndoStep)
{
    processor->setRouting (4, { 1, processor->destinationIndexForControl (controlOf ("filter.frequency")), 10.0f, false });
    // setRouting changes the processor only; the rig's snapshot and first-slot table are brought
    // into line by hand, so that slot 4 is the first route on filter.frequency.
    snapshot = processor->getModMatrixSnapshot();
    firstSlots[vornith::preview::indexOf (controlOf ("filter.frequency"))] = 4;
    auto knob = makeKnob();
    SyntheticMouse mouse (*knob);
    expectOneUndoableStep ([&] {
        // The key has to be held before the press. The value read is the route's depth, so a drag
        // that moved the cutoff instead would fail as having changed nothing.
        mouse.keys = juce::ModifierKeys (juce::ModifierKeys::altModifier);
        mouse.press (pressPoint);
        mouse.dragTo (0.0f, -90.0f);
        mouse.release();
    }, [&] { return depthOf (4); });
    // Undo has to stop at the depth that setRouting gave, 10, and not take the route away as well.
    EXPECT_NEAR (depthOf (4), 10.0f, 1e-3f);
}

TEST_F (ProcessorControls, AValueFieldDragAndATypedValueAreOneUndoStepEach)
{
    vornith::ui044::ParameterValue field (environment, controlOf ("amp.sustain"), "S");
    field.setBounds (0, 0, 60, 20);
    SyntheticMouse mouse (field);
    expectOneUndoableStep ([&] {
        mouse.press (pressPoint);
        mouse.dragTo (0.0f, 30.0f);
        mouse.dragTo (0.0f, 60.0f);
        mouse.release();
    }, [&] { return value ("amp.sustain"); });

    // Opening the editor, setting its text and committing it count together: the double-click on
    // its own must not add a step.
    expectOneUndoableStep ([&] {
        mouse.doubleClick (pressPoint);
        field.textEditor().setText ("25");
        field.commitText();
    }, [&] { return value ("amp.sustain"); });
    // value() is normalised, so it is converted first. With both the drag and the typed 25 undone,
    // sustain is back at 0.7.
    EXPECT_NEAR (processor->getParameterTree().getParameter ("amp.sustain")->convertFrom0to1 (value ("amp.sustain")), 0.7f, 1e-5f);
}

TEST_F (ProcessorControls, VintageSetsTheLadderAndTheVintageFlagInOneUndoStep)
{
    vornith::ui::ChoiceSelector filter (environment, controlOf ("filter.mode"), 9.0f);
    // Packs two parameters into one float, so that the helper can watch both: mode 0.5 without
    // vintage reads 0.5, mode 0 with vintage reads 2.0.
    const auto flags = [&] { return value ("filter.mode") + 2.0f * value ("filter.vintage"); };
    // Stands in for the popup menu: the item goes in together with the menu state as it is at that
    // moment.
    const auto choose = [&] (int item) { filter.applyMenuResult (filter.menuState(), item); };

    expectOneUndoableStep ([&] { choose (2); }, [&] { return value ("filter.mode"); }); // a Polivoks model
    // The helper undid its own choice, so it is made again to stay. The vintage step below then
    // starts from mode 0.5.
    choose (2);
    quarmelo::test::dispatchPendingMessages();
    ASSERT_NEAR (value ("filter.mode"), 0.5f, 1e-6f);

    // The reading goes from 0.5 to 2.0, so both parameters change at once. If they were two steps,
    // the count would be two and one undo would leave a mix.
    expectOneUndoableStep ([&] { choose (4); }, flags);
    choose (4);
    quarmelo::test::dispatchPendingMessages();
    EXPECT_EQ (value ("filter.mode"), 0.0f);
    EXPECT_EQ (value ("filter.vintage"), 1.0f);
    EXPECT_TRUE (filter.getText().startsWith ("VINTAGE  "));
}

TEST_F (ProcessorControls, APlainSelectorChoiceIsOneUndoStep)
{
    vornith::ui::ChoiceSelector shape (environment, controlOf ("lfo1.shape"), 9.0f);
    // The item must differ from the shape selected at the start, or the helper reports that the
    // input changed nothing.
    expectOneUndoableStep ([&] { shape.applyMenuResult (shape.menuState(), 3); }, [&] { return value ("lfo1.shape"); });

    vornith::ui::ChoiceSelector destination (environment, controlOf ("lfo2.dest"), 9.0f);
    expectOneUndoableStep ([&] { destination.applyMenuResult (destination.menuState(), 55); },
                           [&] { return value ("lfo2.dest"); });
}

TEST_F (ProcessorControls, FilterTargetIsOneUndoStepPerClickRoundTheCycle)
{
    vornith::ui044::BinaryChoiceButton button (environment, controlOf ("osc1.filter"));
    button.setBounds (0, 0, 40, 20);
    SyntheticMouse mouse (button);
    // Both flags in one number: 0 is none, 1 the first alone, 3 both. The button's states 0, 1 and
    // 2 read 0, 1 and 3.
    const auto flags = [&] { return value ("osc1.filter") + 2.0f * value ("osc1.filterC"); };
    ASSERT_EQ (button.getState(), 0);

    std::vector<float> seen { flags() };
    for (const auto stateAfter : { 1, 2, 0 })
    {
        quarmelo::test::dispatchPendingMessages();
        const auto stepsBefore = undoSteps();
        mouse.click (pressPoint);
        quarmelo::test::dispatchPendingMessages();
        EXPECT_EQ (undoSteps(), stepsBefore + 1);
        EXPECT_EQ (button.getState(), stateAfter);
        seen.push_back (flags());
    }
    EXPECT_EQ (seen, (std::vector<float> { 0.0f, 1.0f, 3.0f, 0.0f }));

    // Each undo takes back exactly one click, both flags together.
    for (int i = 2; i >= 0; --i)
    {
        // seen holds four readings, the last taken after the third click. The first undo is
        // therefore compared with seen[2], 3, and the next two with 1 and 0.
        ASSERT_TRUE (processor->undoEdit());
        EXPECT_EQ (flags(), seen[(std::size_t) i]);
    }
}

TEST_F (ProcessorControls, SwitchClickSpaceAndDoubleClickAreOneUndoStepEach)
{
    vornith::ui::ActiveSwitch toggle (environment, controlOf ("osc1.fx.delay"), false);
    toggle.setBounds (0, 0, 40, 20);
    SyntheticMouse mouse (toggle);
    const auto read = [&] { return value ("osc1.fx.delay"); };

    expectOneUndoableStep ([&] { mouse.click (pressPoint); }, read);
    // The helper's undo changed the parameter from outside the switch, so the switch reads it
    // again before the next input.
    toggle.refreshFromModel();
    expectOneUndoableStep ([&] { toggle.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)); }, read);
    toggle.refreshFromModel();

    // A double-click is the first click's toggle, then the return to the
    // default as a step of its own; the second click toggles nothing.
    const auto fallback = processor->getParameterTree().getParameter ("osc1.fx.delay")->getDefaultValue();
    // The counts below hold only from the default: the toggle leaves it and the reset returns to
    // it, which makes two real changes.
    ASSERT_EQ (read(), fallback);
    quarmelo::test::dispatchPendingMessages();
    const auto stepsBefore = undoSteps();
    mouse.doubleClick (pressPoint);
    quarmelo::test::dispatchPendingMessages();
    EXPECT_EQ (undoSteps(), stepsBefore + 2);
    EXPECT_EQ (read(), fallback);
    ASSERT_TRUE (processor->undoEdit());
    EXPECT_EQ (read(), 1.0f - fallback);
    ASSERT_TRUE (processor->undoEdit());
    EXPECT_EQ (read(), fallback);
}

TEST_F (ProcessorControls, ATabClickIsOneUndoStep)
{
    vornith::ui::SegmentedTab tab (environment, controlOf ("lfo1.shape"), {});
    tab.setBounds (0, 0, 40 * tab.getNames().size(), 20);
    // At 40 pixels per name, x = 85 falls in the third segment, which runs from 80 to 120.
    expectOneUndoableStep ([&] { SyntheticMouse (tab).click ({ 85.0f, 10.0f }); }, [&] { return value ("lfo1.shape"); });
}

TEST_F (ProcessorControls, AMacroRenameIsStoredAndUndoable)
{
    vornith::ui044::MacroSourceCaption caption (environment, 1, 8.0f);
    caption.setBounds (0, 0, 80, 16);
    // The helper compares floats, so the counting is written out here for a name.
    quarmelo::test::dispatchPendingMessages();
    const auto stepsBefore = undoSteps();
    SyntheticMouse (caption).doubleClick (pressPoint);
    caption.renameField().setText ("BRIGHTNESS");
    caption.finish (true);
    quarmelo::test::dispatchPendingMessages();
    EXPECT_EQ (processor->macroName (1), "BRIGHTNESS");
    EXPECT_EQ (caption.getName(), "BRIGHTNESS");
    EXPECT_EQ (undoSteps(), stepsBefore + 1);
    ASSERT_TRUE (processor->undoEdit());
    // Macro indices start at 0, so index 1 carries the default name MACRO 2.
    EXPECT_EQ (processor->macroName (1), "MACRO 2");
}
} // namespace
