// The compact LFO panel and its large editor over a recording model and real
// shape slots: the mirror of the slot, optimistic writes with generations,
// the preview of factory waveforms, the option menus' answers, bank changes
// and closing the large editor.

#include "ControlRig.h"
#include "FakeShapeSlots.h"
#include "MessagePump.h"
#include "SyntheticMouse.h"

#include "UI/Panels/LfoExpandedEditor.h"
#include "UI/Panels/LfoPanel.h"
#include "UI/Panels/LfoPitchGrid.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace
{
using quarmelo::test::ControlRig;
using quarmelo::test::FakeShapeSlots;
using quarmelo::test::RecordingModel;
using quarmelo::test::SyntheticMouse;
using vornith::dsp::mod::EditableShape;
using vornith::ui044::LfoPanel;

// Ends the shape button's caption. The bytes lie outside ASCII, so they go through fromUTF8 rather
// than the plain char constructor of juce::String.
const juce::String dropMark = juce::String::fromUTF8 (" \xe2\x96\xbe");

// Places the compact panel inside a parent component, which the large editor needs because it is
// added there as a sibling of the panel. Tests change the model or the slots directly, call
// refresh() to let the panel notice, then act through synthetic mouse events or menu answers and
// compare the panel's mirror with the slot. The panel is declared last and so goes first, while
// its parent, slots and controls still exist.
struct PanelRig
{
    PanelRig()
    {
        parent.setBounds (0, 0, 2016, 1206);
        parent.addAndMakeVisible (panel);
        panel.setBounds (1572, 16, 276, 470);
    }

    void store (const char* id, float value) { controls.model.store (ControlRig::control (id), value); }
    float value (const char* id) const { return controls.model.getNormalizedValue (ControlRig::control (id)); }

    /** A point added in the compact graph, as a click there adds it. */
    void clickCompactGraph (float x, float y)
    {
        SyntheticMouse mouse (panel.getGraph());
        // Maps x 0 to 1 onto 8 to 236 and y 1 to -1 onto 8 to 132; (0.5, 0.5) becomes pixel (122,
        // 39).
        mouse.click ({ 8.0f + x * 228.0f, 70.0f - y * 62.0f });
    }

    // Keeps the recorded order, so a test can compare a whole begin, set, end sequence for one
    // control while ignoring the others.
    std::vector<RecordingModel::Call> callsOf (const char* id) const
    {
        std::vector<RecordingModel::Call> found;
        for (const auto& call : controls.model.calls)
            if (call.target == (int) ControlRig::control (id))
                found.push_back (call);
        return found;
    }

    ControlRig controls;
    FakeShapeSlots slots;
    juce::Component parent;
    LfoPanel panel { controls.environment, slots };
};

// Gives a three-point shape that differs from the slot's initial four points, so a reload is easy
// to see. Slots hold the sanitized form, which is why tests compare against sanitizeShape
// (userShape (...)).
EditableShape userShape (float middleY)
{
    EditableShape shape;
    shape.count = 3;
    shape.points = {};
    shape.points[0] = { 0.0f, 0.0f, 0.0f, 0 };
    shape.points[1] = { 0.5f, middleY, 0.0f, 0 };
    shape.points[2] = { 1.0f, 0.0f, 0.0f, 0 };
    return shape;
}

TEST (LfoPanel, BuildsTheLayoutAndShowsTheFirstLfosRow)
{
    PanelRig rig;
    EXPECT_EQ (rig.panel.getComponentID(), "lfo.editor");
    const std::pair<const char*, juce::Rectangle<int>> placed[] {
        { "lfo.presets", { 144, 8, 84, 26 } }, { "lfo.save", { 236, 8, 24, 26 } }, { "lfo.bank", { 16, 39, 176, 26 } },
        { "lfo.expand", { 196, 39, 64, 26 } }, { "lfo.curve", { 16, 82, 244, 140 } } };
    for (const auto& [id, bounds] : placed)
    {
        auto* child = rig.panel.findChildWithID (id);
        ASSERT_NE (child, nullptr) << id;
        EXPECT_EQ (child->getBounds(), bounds) << id;
    }
    // All three rows exist from the start with eight controls each; choosing an LFO changes which
    // row is visible instead of building controls.
    for (int lfo = 0; lfo < 3; ++lfo)
    {
        ASSERT_EQ (rig.panel.getRowControls (lfo).size(), 8u);
        for (const auto& control : rig.panel.getRowControls (lfo))
            EXPECT_EQ (control->isVisible(), lfo == 0) << lfo;
    }
    EXPECT_EQ (rig.panel.getRowControls (1)[0]->getComponentID(), "lfo2.rate");
}

TEST (LfoPanel, TheCaptionNamesTheWaveformOrCustom)
{
    PanelRig rig;
    // The six waveforms are normalized over five intervals, so index 2 is 2 / 5 = 0.4.
    rig.store ("lfo1.shape", 0.4f); // index 2
    rig.panel.refresh();
    const auto names = vornith::ui::choiceNamesOf (rig.controls.model.tree().getParameter ("lfo1.shape"));
    EXPECT_EQ (rig.panel.getShapeAction().label, names[2] + dropMark);
    rig.store ("lfo1.shape.editable", 1.0f);
    rig.panel.refresh();
    EXPECT_EQ (rig.panel.getShapeAction().label, "CUSTOM" + dropMark);
}

TEST (LfoPanel, EditingTheSawDownPreviewStoresAUserShapeOnItsBaseline)
{
    PanelRig rig;
    rig.store ("lfo1.shape", 0.4f); // saw down
    rig.panel.refresh();
    EXPECT_EQ (rig.panel.getShape().baseline, 3u);
    EXPECT_EQ (rig.panel.getShape().count, 2u);

    // The preview has just its two endpoints, so one added point makes the stored count 3. The
    // write must also turn the switch on, or the new shape would not be in use.
    rig.clickCompactGraph (0.5f, 0.5f);

    const auto stored = rig.slots.lfoShape (0);
    EXPECT_EQ (stored.baseline, 3u);
    EXPECT_EQ (stored.baselineMode, 0u) << "the endpoints stay hidden";
    EXPECT_EQ (stored.count, 3u);
    EXPECT_EQ (rig.value ("lfo1.shape.editable"), 1.0f);
    // 247 is the number the model records for this switch. Exactly one complete gesture is
    // expected, with no repeated set.
    EXPECT_EQ (rig.callsOf ("lfo1.shape.editable"),
               (std::vector<RecordingModel::Call> { RecordingModel::begin (247), RecordingModel::set (247, 1.0f),
                                                    RecordingModel::end (247) }));
    EXPECT_EQ (rig.panel.getShapeAction().label, "CUSTOM" + dropMark);
    EXPECT_EQ (rig.slots.steps, 1) << "the click is one undo step";
    EXPECT_EQ (rig.slots.depth, 0);
}

TEST (LfoPanel, TwoQuickEditsBothSucceed)
{
    PanelRig rig;
    rig.store ("lfo1.shape.editable", 1.0f);
    rig.panel.refresh();
    const auto start = rig.slots.lfoShapeGeneration (0);
    rig.clickCompactGraph (0.5f, 0.5f);
    rig.clickCompactGraph (0.125f, -0.5f);
    // Each publish moves the generation by 2, so two accepted edits add 4. With no refresh in
    // between, the panel must remember the generation its own first write produced, or the second
    // click would be refused as out of date.
    EXPECT_EQ (rig.slots.lfoShapeGeneration (0), start + 4);
    EXPECT_EQ (rig.slots.lfoShape (0).count, 6u);
    EXPECT_EQ (rig.slots.lfoShape (0), rig.panel.getShape());
}

TEST (LfoPanel, AfterAnUndoTheNextPressIsRefusedAndReloads)
{
    PanelRig rig;
    rig.store ("lfo1.shape.editable", 1.0f);
    rig.panel.refresh();
    rig.clickCompactGraph (0.5f, 0.5f);
    ASSERT_EQ (rig.slots.lfoShape (0).count, 5u);

    // Undo restores the earlier shape behind the panel's back.
    rig.slots.publishBehindThePanel (0, userShape (0.9f));
    rig.clickCompactGraph (0.125f, -0.5f);
    EXPECT_EQ (rig.slots.lfoShape (0), vornith::dsp::mod::sanitizeShape (userShape (0.9f)));
    EXPECT_EQ (rig.panel.getShape(), rig.slots.lfoShape (0)) << "the refused press reloaded the graph";

    rig.clickCompactGraph (0.125f, -0.5f);
    // The restored shape has three points and the accepted click adds one. Had the panel kept its
    // old five points, the count would be 6.
    EXPECT_EQ (rig.slots.lfoShape (0).count, 4u) << "the next press works on the restored shape";
}

TEST (LfoPanel, AStateLockHeldElsewhereDiscardsTheEdit)
{
    PanelRig rig;
    rig.store ("lfo1.shape.editable", 1.0f);
    rig.panel.refresh();
    const auto before = rig.slots.lfoShape (0);

    std::promise<void> locked, done;
    // A separate thread owns the recursive mutex, since the test's own thread could lock it again.
    // Use no ASSERT before join(), because returning early with a joinable thread ends the
    // program.
    std::thread holder ([&]
    {
        const std::lock_guard<std::recursive_mutex> lock (rig.slots.stateLock);
        locked.set_value();
        done.get_future().wait();
    });
    locked.get_future().wait();

    SyntheticMouse mouse (rig.panel.getGraph());
    // Press and drag both happen while the lock is taken, so they must fail at once; the holder is
    // released further down, and waiting here would never end.
    mouse.press ({ 8.0f + 0.5f * 228.0f, 40.0f });
    EXPECT_EQ (rig.slots.lfoShape (0), before) << "nothing is written";
    mouse.dragTo (10.0f, 10.0f);
    EXPECT_FALSE (rig.panel.getGraph().dragging) << "the drag ends";
    mouse.release();
    done.set_value();
    holder.join();

    EXPECT_EQ (rig.slots.lfoShape (0), before);
    // With the lock free again, a refresh is enough to drop whatever the graph showed from the
    // discarded press.
    rig.panel.refresh();
    EXPECT_EQ (rig.panel.getShape(), before) << "the next refresh shows the processor's shape";
    EXPECT_EQ (rig.slots.depth, 0);
}

TEST (LfoPanel, TheRandomStepPreviewFollowsTheLiveValueExceptWhileDragging)
{
    PanelRig rig;
    rig.store ("lfo1.shape", 1.0f); // random step
    // Source values run from 0 to 1 and levels from -1 to 1, so the level is twice the value minus
    // one: 0.75 gives 0.5 and 0.25 gives -0.5.
    rig.controls.model.snapshot.sourceValues[1] = 0.75f;
    rig.panel.refresh();
    EXPECT_EQ (rig.panel.getShape().baseline, 6u);
    EXPECT_FLOAT_EQ (rig.panel.getShape().baselineLevel, 0.5f);

    rig.controls.model.snapshot.sourceValues[1] = 0.25f;
    rig.panel.refresh();
    EXPECT_FLOAT_EQ (rig.panel.getShape().baselineLevel, -0.5f);
    EXPECT_FLOAT_EQ (rig.panel.getShape().points[0].y, -0.5f);

    // Set by hand to stand for a drag in progress. The live value 1.0 would move the level to 1.0,
    // which would shift the shape under the user's mouse, so the refresh has to leave it at -0.5.
    rig.panel.getGraph().dragging = true;
    rig.controls.model.snapshot.sourceValues[1] = 1.0f;
    rig.panel.refresh();
    EXPECT_FLOAT_EQ (rig.panel.getShape().baselineLevel, -0.5f);
}

TEST (LfoPanel, TheSquarePreviewFollowsItsEdgeButARateDriftRefusesNoEdit)
{
    PanelRig rig;
    rig.store ("lfo1.shape", 0.8f); // square
    // The edge width is a thousandth of the LFO rate in this test: 2.0 gives 0.002 and 4.0 gives
    // 0.004.
    rig.slots.rates[0] = 2.0;
    rig.panel.refresh();
    EXPECT_FLOAT_EQ (rig.panel.getShape().baselineWidth, 0.002f);

    // A rate that moves a hair on every tick neither rebuilds nor refuses.
    rig.slots.rates[0] = 2.0001;
    rig.panel.getGraph().dragging = true;
    rig.panel.refresh();
    EXPECT_TRUE (rig.panel.getGraph().dragging);
    EXPECT_TRUE (rig.panel.reconcileBeforeEdit());

    // A real change of the edge rebuilds the preview.
    rig.slots.rates[0] = 4.0;
    rig.panel.refresh();
    EXPECT_FLOAT_EQ (rig.panel.getShape().baselineWidth, 0.004f);
    // Doubling the sample rate to 96000 leaves the width at 0.004 here, because the LFO rate still
    // decides it.
    rig.slots.rate = 96000.0;
    rig.panel.refresh();
    EXPECT_FLOAT_EQ (rig.panel.getShape().baselineWidth, 0.004f);
    // The edge would now be 0.008 wide and the preview is out of date, yet no refresh runs first:
    // the check before an edit must accept this difference.
    rig.slots.rates[0] = 8.0;
    EXPECT_TRUE (rig.panel.reconcileBeforeEdit()) << "the rate alone refuses no edit";
}

TEST (LfoPanel, ResetShapeKeepsTheStoredShape)
{
    PanelRig rig;
    rig.slots.publishBehindThePanel (0, userShape (0.7f));
    rig.store ("lfo1.shape.editable", 1.0f);
    rig.panel.refresh();
    // Turns the switch off and leaves the slot alone. The preview's two points against the three
    // stored ones show which shape is on display.
    rig.panel.resetShape();
    EXPECT_EQ (rig.value ("lfo1.shape.editable"), 0.0f);
    EXPECT_EQ (rig.panel.getShape().count, 2u) << "the preview shows";
    EXPECT_EQ (rig.slots.lfoShape (0), vornith::dsp::mod::sanitizeShape (userShape (0.7f)));
    EXPECT_EQ (rig.slots.steps, 1);

    rig.store ("lfo1.shape.editable", 1.0f); // undo turns it back on
    rig.panel.refresh();
    EXPECT_EQ (rig.panel.getShape(), rig.slots.lfoShape (0));
}

//==============================================================================
TEST (LfoPanelMenus, TimeModeSyncSetsDivisionAndSyncInOneStep)
{
    PanelRig rig;
    // A value other than 0 or 1 makes it visible whether FREE touches the division.
    rig.store ("lfo1.division", 0.5f);
    const auto context = rig.panel.menuContext();
    ASSERT_EQ (rig.panel.timeModeMenu().getNumItems(), 9);

    rig.panel.applyTimeModeMenu (context, 1); // FREE
    EXPECT_EQ (rig.value ("lfo1.sync"), 0.0f);
    EXPECT_EQ (rig.value ("lfo1.division"), 0.5f) << "FREE keeps the division";

    // Ids 2 to 9 stand for division indices 0 to 7, so 9 gives 7 / 7 = 1.0.
    rig.panel.applyTimeModeMenu (context, 9); // the eighth SYNC entry
    EXPECT_EQ (rig.value ("lfo1.division"), 1.0f);
    EXPECT_EQ (rig.value ("lfo1.sync"), 1.0f);
    EXPECT_EQ (rig.slots.steps, 1) << "division and sync form one undo step";

    // The first field of a context is the LFO index. LFO 1 is selected, so this answer must be
    // dropped; if accepted, id 2 would set the division to 0.
    rig.panel.applyTimeModeMenu ({ 1, context.generation }, 2); // opened for another LFO
    EXPECT_EQ (rig.value ("lfo1.division"), 1.0f);
}

TEST (LfoPanelMenus, PhasePitchAndRouteAnswers)
{
    PanelRig rig;
    // One context serves several answers here, because parameter changes do not move the shape's
    // generation.
    const auto context = rig.panel.menuContext();
    rig.panel.applyPhaseMenu (context, 2);
    EXPECT_EQ (rig.value ("lfo1.phase.mode"), 1.0f);
    rig.panel.applyPhaseMenu (context, 1);
    EXPECT_EQ (rig.value ("lfo1.phase.mode"), 0.0f);

    // Pitch snap ids map to (id - 1) / 2: 3 gives 1.0 and 2 gives 0.5.
    rig.panel.applyPitchMenu (context, 3);
    EXPECT_EQ (rig.value ("lfo1.pitch.snap"), 1.0f);
    rig.panel.applyPitchMenu (context, 2);
    EXPECT_EQ (rig.value ("lfo1.pitch.snap"), 0.5f);

    // Id 5 selects route slot 3. That slot holds no pitch route, so the grid shows a request to
    // choose one instead of a scale.
    rig.panel.applyRouteMenu (context, 5);
    EXPECT_EQ (rig.panel.pitchRouteSlotInUse(), 3);
    EXPECT_EQ (rig.panel.pitchGrid().text, "Select a current pitch route");

    // An answer based on an older picture of the shape changes nothing.
    rig.panel.applyPitchMenu ({ 0, context.generation - 2 }, 1);
    EXPECT_EQ (rig.value ("lfo1.pitch.snap"), 0.5f);
}

TEST (LfoPanelMenus, GridAnswerWritesTheSlotWithTheGenerationSeenAtOpening)
{
    PanelRig rig;
    const auto context = rig.panel.menuContext();
    // The flag picks the time grid when true and the value grid when false. Ids are menu
    // positions, not divisions: id 3 means 4 here, and in the value menu 1 means 0 and 10 means
    // 64.
    rig.panel.applyGridMenu (context, true, 3); // 4 divisions
    EXPECT_EQ (rig.slots.lfoShape (0).timeGrid, 4u);
    EXPECT_EQ (rig.panel.getShape().timeGrid, 4u) << "the preview keeps the stored grid";
    // Unlike the parameter menus, a grid answer publishes to the slot and moves the generation, so
    // each further answer needs a new context.
    rig.panel.applyGridMenu (rig.panel.menuContext(), false, 1);
    EXPECT_EQ (rig.slots.lfoShape (0).valueGrid, 0u);
    rig.panel.applyGridMenu (rig.panel.menuContext(), false, 10);
    EXPECT_EQ (rig.slots.lfoShape (0).valueGrid, 64u);

    rig.panel.applyGridMenu (context, true, 2); // stale: nothing
    EXPECT_EQ (rig.slots.lfoShape (0).timeGrid, 4u);
    EXPECT_EQ (rig.value ("lfo1.shape.editable"), 0.0f) << "the grid menu leaves the switch alone";
}

TEST (LfoPanelMenus, NoPitchRouteMeansNoSnappingEvenOnOctaves)
{
    PanelRig rig;
    int nonPitch = 0;
    // Looks up the first destination that is not a pitch instead of fixing an index, so the test
    // survives a reordered list.
    while (vornith::ui044::isPitchDestination (nonPitch))
        ++nonPitch;
    rig.store ("lfo1.pitch.snap", 1.0f);
    // Destination indices run from 0 to 109, and dividing by 109 normalizes them.
    rig.store ("lfo1.dest", (float) nonPitch / 109.0f);
    rig.panel.selectBank (0);
    const auto grid = rig.panel.pitchGrid();
    EXPECT_EQ (grid.text, "No pitch route selected");
    // A step of 0 means no snapping, although the snap parameter itself still stands at its
    // highest setting.
    EXPECT_EQ (grid.step, 0.0f);
    EXPECT_EQ (rig.panel.getGraph().pitchGrid.text, "No pitch route selected");
}

//==============================================================================
TEST (LfoPanel, SelectingABankReloadsAndReplacesTheLargeEditor)
{
    PanelRig rig;
    rig.panel.openExpanded();
    auto* first = rig.panel.getExpanded();
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->getParentComponent(), &rig.parent);
    EXPECT_EQ (first->getComponentID(), "lfo.expanded");
    EXPECT_TRUE ((bool) first->getProperties()["quarmelo.dark.editor"]);

    rig.panel.openExpanded(); // already open: nothing
    EXPECT_EQ (rig.panel.getExpanded(), first);

    // May replace the large editor, so first must not be used from here on; the lines below ask
    // the panel for the current one.
    rig.panel.selectBank (1);
    ASSERT_NE (rig.panel.getExpanded(), nullptr);
    EXPECT_EQ (rig.panel.getExpanded()->bankTabs.selected, 1);
    EXPECT_EQ (rig.panel.getBankTabs().selected, 1);
    for (const auto& control : rig.panel.getRowControls (1))
        EXPECT_TRUE (control->isVisible());
}

TEST (LfoPanel, TheLargeEditorsTabsAndCrossCloseOnTheNextTurn)
{
    PanelRig rig;
    rig.panel.openExpanded();
    auto* editor = rig.panel.getExpanded();
    ASSERT_NE (editor, nullptr);

    SyntheticMouse tabs (editor->bankTabs);
    // Changing the bank replaces the editor that owns the clicked strip. Doing so inside the mouse
    // callback would delete a component whose handler is still running, so the work waits for the
    // message queue.
    tabs.click ({ 90.0f, 10.0f }); // "LFO 2"
    EXPECT_EQ (rig.panel.getExpanded(), editor) << "not destroyed under its own tab strip";
    quarmelo::test::dispatchPendingMessages();
    ASSERT_NE (rig.panel.getExpanded(), nullptr);
    EXPECT_EQ (rig.panel.getSelectedLfo(), 1);

    // Built on the editor fetched anew, as the earlier pointer belongs to the one replaced by the
    // tab click.
    SyntheticMouse cross (rig.panel.getExpanded()->closeAction);
    cross.click ({ 12.0f, 12.0f });
    EXPECT_NE (rig.panel.getExpanded(), nullptr);
    quarmelo::test::dispatchPendingMessages();
    EXPECT_EQ (rig.panel.getExpanded(), nullptr);
    // The remaining child is the compact panel, so the closed editor has also left the parent.
    EXPECT_EQ (rig.parent.getNumChildComponents(), 1);
}

TEST (LfoPanel, TheLargeEditorFitsTheMenuLayer)
{
    PanelRig rig;
    juce::Component layer;
    layer.setComponentID ("quarmelo.menu-layer");
    layer.setBounds (100, 50, 600, 400);
    rig.parent.addAndMakeVisible (layer);
    rig.panel.openExpanded();
    auto* editor = rig.panel.getExpanded();
    ASSERT_NE (editor, nullptr);
    // Includes the component's transform, so these are the scaled bounds as seen in the parent.
    const auto placed = editor->getBoundsInParent().toFloat();
    // A margin of 12 leaves 576 by 376 of the layer. Height is the tighter limit for an editor of
    // 784 by 588, since 376 / 588 is about 0.64 and 576 / 784 about 0.73. The top is then 50 + 12
    // = 62 and the right edge 700 - 12 = 688.
    const float scale = 376.0f / 588.0f;
    EXPECT_NEAR (placed.getWidth(), 784.0f * scale, 1.0f);
    EXPECT_NEAR (placed.getY(), 62.0f, 1.0f);
    EXPECT_NEAR (placed.getRight(), 688.0f, 1.0f);
}

TEST (LfoPanel, TheLargeEditorCaptionsFollowTheModel)
{
    PanelRig rig;
    rig.panel.openExpanded();
    auto* editor = rig.panel.getExpanded();
    ASSERT_NE (editor, nullptr);
    const auto dot = juce::String::fromUTF8 (" \xc2\xb7 ");
    EXPECT_EQ (editor->timeGridAction.label, "TIME GRID" + dot + "16");
    EXPECT_EQ (editor->valueGridAction.label, "VALUE GRID" + dot + "FREE");
    EXPECT_EQ (editor->pitchSnapAction.label, "PITCH SNAP" + dot + "OFF");
    EXPECT_EQ (editor->timeModeAction.label, "TIME" + dot + "FREE");
    EXPECT_EQ (editor->phaseAction.label, "PHASE" + dot + "UNLOCKED");

    rig.store ("lfo1.pitch.snap", 0.5f);
    rig.store ("lfo1.sync", 1.0f);
    rig.store ("lfo1.division", 1.0f);
    rig.store ("lfo1.phase.mode", 1.0f);
    // Refreshing the compact panel must also update the open editor, which is not refreshed
    // separately here.
    rig.panel.refresh();
    const auto divisions = vornith::ui::choiceNamesOf (rig.controls.model.tree().getParameter ("lfo1.division"));
    EXPECT_EQ (editor->pitchSnapAction.label, "PITCH SNAP" + dot + "SEMI");
    EXPECT_EQ (editor->timeModeAction.label, "TIME" + dot + "SYNC " + divisions[divisions.size() - 1]);
    EXPECT_EQ (editor->phaseAction.label, "PHASE" + dot + "LOCKED");
    EXPECT_EQ (editor->segmentAction.label, "SEGMENT" + dot + "CURVE");
}

TEST (LfoPanel, TheLargeEditorsCurveKnobAndSegmentMenuEditTheActiveSegment)
{
    PanelRig rig;
    rig.store ("lfo1.shape.editable", 1.0f);
    rig.panel.refresh();
    rig.panel.openExpanded();
    auto* editor = rig.panel.getExpanded();
    ASSERT_NE (editor, nullptr);
    // A segment is named by the index of the point it starts from, so its curve and hold are read
    // from points[1] below.
    editor->graph.activeSegment = 1;

    editor->curveKnobChanged (0.4);
    EXPECT_FLOAT_EQ (rig.slots.lfoShape (0).points[1].curve, 0.4f);
    EXPECT_FLOAT_EQ (rig.panel.getShape().points[1].curve, 0.4f) << "the compact graph follows";

    editor->applySegmentMenu (2);
    EXPECT_EQ (rig.slots.lfoShape (0).points[1].hold, 1);
    EXPECT_EQ (editor->segmentAction.label, "SEGMENT" + juce::String::fromUTF8 (" \xc2\xb7 ") + "HOLD");

    // Point 2 is an inner one of the four, so removing it leaves three. The edits above ran
    // without a refresh, so each must have taken over the generation left by the one before.
    editor->graph.selectedPoint = 2;
    editor->removeSelectedPoint();
    EXPECT_EQ (rig.slots.lfoShape (0).count, 3u);
    EXPECT_EQ (rig.slots.depth, 0);
}

TEST (LfoPanel, SelectingTheSameBankAgainReloadsTheGraph)
{
    PanelRig rig;
    rig.store ("lfo1.shape.editable", 1.0f);
    rig.panel.refresh();
    rig.panel.getGraph().shape.points[1].y = -0.3f; // a stray local change
    // Bank 0 is already selected. Skipping the call as a repeated choice would keep the stray
    // value, so a reload from the slot has to happen regardless.
    rig.panel.selectBank (0);
    EXPECT_EQ (rig.panel.getShape(), rig.slots.lfoShape (0));
}
} // namespace
