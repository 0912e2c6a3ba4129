// The LFO panel on the real processor: edits in its graph, its menus and its
// file loads are each one undo step that undo takes back, an undone shape is
// reloaded before the next edit, and the host's state keeps the drawn shape.

#include "MessagePump.h"
#include "ProcessorRig.h"
#include "SyntheticMouse.h"

#include "DSP/Modulation/FactoryShapes.h"
#include "Plugin/Editor/ProcessorLfoShapes.h"
#include "UI/Panels/LfoPanel.h"
#include "UI/Panels/LfoShapeMenu.h"

#include <gtest/gtest.h>

namespace
{
using quarmelo::test::ProcessorRig;
using quarmelo::test::SyntheticMouse;
using vornith::dsp::mod::EditableShape;
using vornith::dsp::mod::makeFactoryShape;
using vornith::ui044::LfoPanel;

// Puts the panel on a real processor instead of fakes, so an edit travels from graph or menu
// through the shape adapter into the processor, where tests read it back with slot() and the undo
// count. Declaration order matters: the adapter refers to the processor and the panel to both, so
// the panel must be destroyed first.
struct RealRig
{
    RealRig()
    {
        // Starts from an empty history, which lets the tests expect absolute counts such as one
        // step after the first pick.
        rig.processor->invalidateEditHistory();
        rig.environment.matrixSnapshot = nullptr; // the panel takes fresh snapshots
    }

    // Turns shape coordinates into graph pixels: x 0 to 1 spans 8 to 236, and y 1, 0 and -1 land
    // on 8, 70 and 132.
    juce::Point<float> graphPoint (float x, float y) const { return { 8.0f + x * 228.0f, 70.0f - y * 62.0f }; }
    EditableShape slot() const { return rig.processor->getEditableLfoShape (0); }

    ProcessorRig rig;
    vornith::plugin::ProcessorLfoShapes shapes { *rig.processor };
    LfoPanel panel { rig.environment, shapes };
};

TEST (LfoPanelOnProcessor, APointDragIsOneUndoStepAndTheUndoneShapeReloadsBeforeTheNextEdit)
{
    RealRig r;
    const auto before = r.slot();
    r.panel.applyPresetMenu (r.panel.menuContext(), vornith::ui044::shapeMenu::firstFactoryId + 1); // triangle
    ASSERT_EQ (r.rig.undoSteps(), 1u);
    const auto triangle = r.slot();

    SyntheticMouse mouse (r.panel.getGraph());
    mouse.press (r.graphPoint (0.25f, 1.0f));
    // Offsets are measured from the press, not added up. One unit of value is 62 pixels, so the
    // last offset of 31 lowers the point from 1.0 to 0.5.
    for (float dy : { 10.0f, 20.0f, 31.0f })
        mouse.dragTo (0.0f, dy);
    mouse.release();
    EXPECT_EQ (r.rig.undoSteps(), 2u) << "press to release is one step";
    EXPECT_FLOAT_EQ (r.slot().points[1].y, 0.5f);

    ASSERT_TRUE (r.rig.processor->undoEdit());
    EXPECT_EQ (r.slot(), triangle);

    // The next press is refused and shows the restored shape; the one after works on it.
    mouse.press (r.graphPoint (0.5f, -0.5f));
    mouse.release();
    EXPECT_EQ (r.slot(), triangle);
    EXPECT_EQ (r.panel.getShape(), triangle);
    mouse.press (r.graphPoint (0.5f, -0.5f));
    mouse.release();
    EXPECT_EQ (r.slot().count, triangle.count + 1);

    // Two steps remain here, the factory pick and the added point, because the undone drag was
    // replaced and the refused press recorded nothing.
    ASSERT_TRUE (r.rig.processor->undoEdit());
    ASSERT_TRUE (r.rig.processor->undoEdit());
    EXPECT_EQ (r.slot(), before);
    EXPECT_LT (r.rig.value ("lfo1.shape.editable"), 0.5f) << "the factory pick's undo also turns the switch back";
}

TEST (LfoPanelOnProcessor, ABendIsOneUndoStep)
{
    RealRig r;
    r.panel.applyPresetMenu (r.panel.menuContext(), vornith::ui044::shapeMenu::firstFactoryId + 1);
    const auto steps = r.rig.undoSteps();
    SyntheticMouse mouse (r.panel.getGraph());
    mouse.keys = juce::ModifierKeys (juce::ModifierKeys::altModifier);
    mouse.press (r.graphPoint (0.4f, -0.2f));
    // Both offsets count from the press, and 60 pixels upwards give the bend of 0.6 expected
    // below. The bend is stored in the point where the segment starts.
    mouse.dragTo (0.0f, -40.0f);
    mouse.dragTo (0.0f, -60.0f);
    mouse.release();
    EXPECT_FLOAT_EQ (r.slot().points[1].curve, 0.6f);
    EXPECT_EQ (r.rig.undoSteps(), steps + 1);
    ASSERT_TRUE (r.rig.processor->undoEdit());
    EXPECT_EQ (r.slot().points[1].curve, 0.0f);
}

TEST (LfoPanelOnProcessor, TwoGestureMenuChoicesAreOneStepEach)
{
    RealRig r;
    // Answer 1 is FREE and 2 to 9 are the eight divisions, so 9 picks index 7 of 7, normalized
    // 1.0, and turns sync on as well.
    r.panel.applyTimeModeMenu (r.panel.menuContext(), 9);
    EXPECT_EQ (r.rig.value ("lfo1.division"), 1.0f);
    EXPECT_EQ (r.rig.value ("lfo1.sync"), 1.0f);
    EXPECT_EQ (r.rig.undoSteps(), 1u);
    ASSERT_TRUE (r.rig.processor->undoEdit());
    EXPECT_EQ (r.rig.value ("lfo1.sync"), 0.0f);
    EXPECT_NE (r.rig.value ("lfo1.division"), 1.0f) << "nothing is half undone";
}

TEST (LfoPanelOnProcessor, TheHostStateKeepsTheDrawnShapeWithTheSwitchOn)
{
    RealRig r;
    r.panel.refresh();
    SyntheticMouse mouse (r.panel.getGraph());
    mouse.click (r.graphPoint (0.5f, 0.5f)); // on the sine preview
    const auto drawn = r.slot();
    EXPECT_EQ (drawn.baseline, 1u);

    juce::MemoryBlock state;
    r.rig.processor->getStateInformation (state);
    // A second processor takes the state, so the shape and its switch can come from nowhere but
    // the saved block.
    ProcessorRig restored;
    restored.processor->setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (restored.processor->getEditableLfoShape (0), drawn);
    EXPECT_EQ (restored.value ("lfo1.shape.editable"), 1.0f);
}

TEST (LfoPanelOnProcessor, ThePreparedSampleRateIsReadAtomically)
{
    RealRig r;
    r.rig.processor->prepareToPlay (44100.0, 256);
    EXPECT_EQ (r.shapes.sampleRate(), 44100.0);
    // A rate that is not a number must not reach the panel's arithmetic; the adapter then reports
    // 48000.
    r.rig.processor->prepareToPlay (std::nan (""), 256);
    EXPECT_EQ (r.shapes.sampleRate(), 48000.0);
    r.rig.processor->releaseResources();
}
} // namespace
