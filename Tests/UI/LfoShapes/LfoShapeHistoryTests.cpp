// LFO shape edits as undo steps on the real processor: a drag, a factory
// pick, a file load, RESET SHAPE and the two-gesture menu choices are each one
// step; undo puts the shapes back through the slots; the host state keeps a
// drawn shape; loads clear the history.

#include "ShapeFileFixtures.h"

#include "MessagePump.h"
#include "ProcessorRig.h"

#include "DSP/Modulation/FactoryShapes.h"
#include "Plugin/Editor/ProcessorLfoShapeEdits.h"
#include "UI/Panels/LfoShapeFileDialog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace
{
using namespace vornith::ui044;
using quarmelo::test::ProcessorRig;
using vornith::dsp::mod::EditableShape;
using vornith::dsp::mod::makeFactoryShape;
using vornith::preview::Control;

Control control (const char* id) { return vornith::ui::controlForId (id); }

/** The processor, the panel's undo steps over it, and the edits a panel makes. */
struct ShapeRig : ProcessorRig
{
    // ProcessorRig is a base class, so its processor exists before this member binds to it. The
    // step objects take the address of edits, so each test declares its rig before them and
    // destroys it after them.
    vornith::plugin::ProcessorLfoShapeEdits edits { *processor };

    // Returns a copy, so a shape kept as "before" does not change when the slot is written later.
    // The index counts from zero, while editable() takes the number in the control id: shape (1)
    // goes with editable (2).
    EditableShape shape (std::size_t lfo) const { return processor->getEditableShapes()[lfo]; }
    std::uint32_t generation (std::size_t lfo) const { return processor->getEditableShapeGeneration (lfo); }
    bool editable (int lfo = 1) const { return value (("lfo" + juce::String (lfo) + ".shape.editable").toRawUTF8()) > 0.5f; }

    /** One control edit: begin, set, end. */
    void gesture (const char* id, float normalised)
    {
        const auto c = control (id);
        processor->beginControlGesture (c);
        processor->setNormalizedValue (c, normalised);
        processor->endControlGesture (c);
    }

    /** What the panel's publish does: a write naming the generation it saw,
        then the user-shape switch turned on when it is off. */
    void publish (std::size_t lfo, const EditableShape& shape)
    {
        // The generation is read as the write is made, so the write names the slot's current one.
        // A failed ASSERT returns from this helper only, and the calling test carries on.
        ASSERT_TRUE (processor->trySetEditableLfoShape (lfo, shape, generation (lfo)));
        const auto id = "lfo" + std::to_string (lfo + 1) + ".shape.editable";
        // Turning the switch on is a gesture of its own, made only while the switch is off. In a
        // drag of three publishes the first one makes it and the later two write just the shape.
        if (value (id.c_str()) <= 0.5f)
            gesture (id.c_str(), 1.0f);
    }

    /** LFO 1 playing a user shape, as one earlier step. */
    EditableShape startWithUserShape()
    {
        // The step closes when this function returns, so the shape write and the switch gesture
        // land in one step. Tests that start here count it: one more edit makes undoSteps() 2.
        const ScopedLfoShapeEdit step (&edits);
        publish (0, makeFactoryShape (16));
        return makeFactoryShape (16);
    }
};

EditableShape withPointMovedTo (EditableShape shape, float y)
{
    // Takes the shape by value, so the caller's copy keeps its old point. The result is sanitised
    // before the tests compare it with what the slot returns; the shape needs at least two points.
    shape.points[1].y = y;
    return vornith::dsp::mod::sanitizeShape (shape);
}

//==============================================================================
TEST (LfoShapeHistory, AGraphDragFromPressToReleaseIsOneStep)
{
    ShapeRig rig;
    const auto before = rig.shape (0);
    ASSERT_FALSE (rig.editable());

    LfoShapeEditSpan drag (&rig.edits);
    drag.open(); // press
    // Each move starts from the shape at the press, not from the previous move, so the last one
    // differs from it only by y going to 0.2 and the sanitising.
    for (const float y : { 0.8f, 0.5f, 0.2f })
        rig.publish (0, withPointMovedTo (before, y));
    drag.open(); // a second press report while held changes nothing
    drag.close(); // release
    const auto drawn = withPointMovedTo (before, 0.2f);
    // Taken after the release, so the check after undo shows that undo itself raised the
    // generation, not one of the three drag writes.
    const auto afterEdit = rig.generation (0);

    // Three shape writes and one switch gesture went in between open() and close(), and they count
    // as a single step.
    EXPECT_EQ (rig.undoSteps(), 1u);
    EXPECT_TRUE (rig.shape (0) == drawn);
    EXPECT_TRUE (rig.editable());

    ASSERT_TRUE (rig.processor->undoEdit());
    EXPECT_TRUE (rig.shape (0) == before);
    EXPECT_FALSE (rig.editable());
    EXPECT_GT (rig.generation (0), afterEdit) << "undo republishes, so an open editor reloads";
    // A larger generation alone could be odd. The value must also be even once undo has returned.
    EXPECT_EQ (rig.generation (0) % 2u, 0u);

    // One redo has to bring back both halves of the step, the drawn shape and the switch, just as
    // one undo took both away.
    ASSERT_TRUE (rig.processor->redoEdit());
    EXPECT_TRUE (rig.shape (0) == drawn);
    EXPECT_TRUE (rig.editable());
}

TEST (LfoShapeHistory, AFactoryPickIsOneStep)
{
    ShapeRig rig;
    const auto before = rig.shape (1);
    {
        // The inner braces end the step before undoSteps() is asked, because the scoped edit
        // closes in its destructor.
        const ScopedLfoShapeEdit pick (&rig.edits);
        rig.publish (1, makeFactoryShape (13));
    }
    EXPECT_EQ (rig.undoSteps(), 1u);
    EXPECT_TRUE (rig.shape (1) == makeFactoryShape (13));
    EXPECT_TRUE (rig.editable (2));

    ASSERT_TRUE (rig.processor->undoEdit());
    EXPECT_TRUE (rig.shape (1) == before);
    EXPECT_FALSE (rig.editable (2));
}

TEST (LfoShapeHistory, AFileLoadIsOneStep)
{
    const quarmelo::test::ScratchFolder folder;
    const auto file = folder.file ("bounce.quarmelo-lfo");
    ASSERT_EQ (writeUserShapeFile (file, quarmelo::test::awkwardShape()), ShapeFileStatus::ok);

    ShapeRig rig;
    const auto before = rig.shape (0);
    // The log is shared with the fake chooser and holds the completion until answer() is called,
    // so the test decides when the dialog finishes.
    auto log = std::make_shared<quarmelo::test::ChooserLog>();
    LfoShapeFileDialog dialog (std::make_unique<quarmelo::test::FakeChooser> (log));
    // The fake's launch() only stores the completion, so nothing is loaded yet when this call
    // returns. The outcome callback has to have run by the time log->answer (file) returns, since
    // the checks follow directly.
    ASSERT_TRUE (dialog.chooseLoadFile ([] { return true; },
                                        [&rig] (const ShapeFileOutcome& outcome)
                                        {
                                            // A failed ASSERT leaves the lambda, not the test.
                                            // Nothing is published then, and the shape check below
                                            // fails too.
                                            ASSERT_EQ (outcome.kind, ShapeFileOutcome::Kind::loaded);
                                            // The step opens inside the callback, when the shape
                                            // has already been read, so the time spent waiting for
                                            // the dialog is not part of it.
                                            const ScopedLfoShapeEdit load (&rig.edits);
                                            rig.publish (0, outcome.shape);
                                        }));
    log->answer (file);

    EXPECT_EQ (rig.undoSteps(), 1u);
    EXPECT_TRUE (rig.shape (0) == quarmelo::test::awkwardShape());
    ASSERT_TRUE (rig.processor->undoEdit());
    EXPECT_TRUE (rig.shape (0) == before);
    EXPECT_FALSE (rig.editable());
    // After one undo nothing may be left, which shows that the load did not record the shape and
    // the switch as two steps.
    EXPECT_FALSE (rig.processor->canUndoEdit());
}

TEST (LfoShapeHistory, ResetShapeKeepsTheShapeAndItsUndoBringsItBack)
{
    ShapeRig rig;
    const auto drawn = rig.startWithUserShape();
    // Kept to show that the reset leaves the slot alone: equal generations afterwards mean the
    // shape was not even rewritten with the same content.
    const auto generation = rig.generation (0);
    {
        const ScopedLfoShapeEdit reset (&rig.edits);
        rig.gesture ("lfo1.shape.editable", 0.0f);
    }
    // One step comes from startWithUserShape() and one from the reset.
    EXPECT_EQ (rig.undoSteps(), 2u);
    EXPECT_FALSE (rig.editable());
    EXPECT_TRUE (rig.shape (0) == drawn) << "the user shape stays in its slot";
    EXPECT_EQ (rig.generation (0), generation);

    ASSERT_TRUE (rig.processor->undoEdit());
    EXPECT_TRUE (rig.editable());
    EXPECT_TRUE (rig.shape (0) == drawn);
}

TEST (LfoShapeHistory, AnOriginalWaveformPickIsOneStepOfTwoGestures)
{
    ShapeRig rig;
    const auto drawn = rig.startWithUserShape();
    const auto waveform = rig.value ("lfo1.shape");
    {
        const ScopedLfoShapeEdit pick (&rig.edits);
        // Six waveforms have indices 0 to 5, so 2/5 picks the one at index 2 and reads back as
        // 0.4.
        rig.gesture ("lfo1.shape", 2.0f / 5.0f);
        rig.gesture ("lfo1.shape.editable", 0.0f);
    }
    EXPECT_EQ (rig.undoSteps(), 2u);
    EXPECT_FLOAT_EQ (rig.value ("lfo1.shape"), 0.4f);
    EXPECT_FALSE (rig.editable());
    EXPECT_TRUE (rig.shape (0) == drawn);

    ASSERT_TRUE (rig.processor->undoEdit());
    EXPECT_FLOAT_EQ (rig.value ("lfo1.shape"), waveform) << "no half state: waveform and switch together";
    EXPECT_TRUE (rig.editable());
    EXPECT_TRUE (rig.shape (0) == drawn);
}

TEST (LfoShapeHistory, ASyncDivisionPickIsOneStepOfTwoGestures)
{
    ShapeRig rig;
    const auto division = rig.value ("lfo1.division");
    const auto sync = rig.value ("lfo1.sync");
    // The pick below sets the division to 1.0. If it already stood there, that gesture would
    // change nothing and the test would prove only the sync half.
    ASSERT_NE (division, 1.0f);
    {
        const ScopedLfoShapeEdit pick (&rig.edits);
        rig.gesture ("lfo1.division", 1.0f);
        // Sets sync to the opposite of its present value, so both gestures really change something
        // whatever the default is.
        rig.gesture ("lfo1.sync", sync > 0.5f ? 0.0f : 1.0f);
    }
    EXPECT_EQ (rig.undoSteps(), 1u);

    ASSERT_TRUE (rig.processor->undoEdit());
    EXPECT_FLOAT_EQ (rig.value ("lfo1.division"), division);
    EXPECT_FLOAT_EQ (rig.value ("lfo1.sync"), sync);
}

TEST (LfoShapeHistory, UndoRewritesOnlyTheSlotsThatChange)
{
    ShapeRig rig;
    {
        const ScopedLfoShapeEdit pick (&rig.edits);
        rig.publish (2, makeFactoryShape (7));
    }
    const auto first = rig.generation (0), second = rig.generation (1), third = rig.generation (2);
    ASSERT_TRUE (rig.processor->undoEdit());
    // Slots 0 and 1 were not part of the step, so their generations must stay equal. Only slot 2,
    // which goes back to its earlier shape, may count up.
    EXPECT_EQ (rig.generation (0), first);
    EXPECT_EQ (rig.generation (1), second);
    EXPECT_GT (rig.generation (2), third);
}

TEST (LfoShapeHistory, AnEditWithNothingChangedRecordsNoStep)
{
    ShapeRig rig;
    {
        const ScopedLfoShapeEdit nothing (&rig.edits);
    }
    {
        const ScopedLfoShapeEdit same (&rig.edits);
        // This write is accepted, yet the slot ends with the content it started with, so closing
        // the edit must not record a step.
        ASSERT_TRUE (rig.processor->trySetEditableLfoShape (0, rig.shape (0), rig.generation (0)));
    }
    EXPECT_EQ (rig.undoSteps(), 0u);
}

TEST (LfoShapeHistory, UndoIsRefusedWhenTheShapeChangedBehindTheStep)
{
    ShapeRig rig;
    const auto drawn = rig.startWithUserShape();
    // A writer outside any step, as a state reader is.
    rig.processor->setEditableLfoShape (0, makeFactoryShape (3));

    // The step left factory shape 16 in the slot, but the slot now holds shape 3. Undo has to
    // notice the mismatch and change nothing, so the switch stays on as well.
    EXPECT_FALSE (rig.processor->undoEdit());
    EXPECT_TRUE (rig.shape (0) == makeFactoryShape (3)) << "nothing is half undone";
    EXPECT_TRUE (rig.editable());
    EXPECT_FALSE (rig.shape (0) == drawn);
}

TEST (LfoShapeHistory, TheHostStateKeepsTheDrawnShapeWithTheSwitchOn)
{
    ShapeRig rig;
    LfoShapeEditSpan drag (&rig.edits);
    drag.open();
    const auto drawn = withPointMovedTo (rig.shape (0), 0.3f);
    rig.publish (0, drawn);
    drag.close();

    juce::MemoryBlock state;
    rig.processor->getStateInformation (state);
    // A second processor that never saw the drag, so the shape and the switch can only come from
    // the saved state.
    ShapeRig restored;
    restored.processor->setStateInformation (state.getData(), (int) state.getSize());

    EXPECT_TRUE (restored.shape (0) == drawn);
    EXPECT_TRUE (restored.editable());
    EXPECT_FLOAT_EQ (restored.value ("lfo1.shape.editable"), 1.0f);
}

TEST (LfoShapeHistory, AHostStateLoadEndsTheHistoryOfShapeEdits)
{
    ShapeRig source;
    const auto loaded = source.startWithUserShape();
    juce::MemoryBlock state;
    source.processor->getStateInformation (state);

    ShapeRig rig;
    {
        const ScopedLfoShapeEdit pick (&rig.edits);
        // Shape 11 differs from the saved shape 16, so the check after the load can tell a loaded
        // slot from one that kept this edit.
        rig.publish (0, makeFactoryShape (11));
    }
    rig.processor->setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_FALSE (rig.processor->canUndoEdit());
    EXPECT_FALSE (rig.processor->undoEdit());
    EXPECT_TRUE (rig.shape (0) == loaded);

    {
        // Recording has to work again after the load, and the new step must start from the loaded
        // shape, not from anything before it.
        const ScopedLfoShapeEdit pick (&rig.edits);
        rig.publish (0, makeFactoryShape (12));
    }
    ASSERT_TRUE (rig.processor->undoEdit());
    EXPECT_TRUE (rig.shape (0) == loaded) << "a later edit undoes to the loaded shape";
}

/** Runs the message loop until `ready` holds or a few seconds pass. */
template <typename Ready>
bool pumpUntil (Ready ready)
{
    // The limit uses the steady clock, so a change of the system time neither shortens nor extends
    // the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);
    // The condition is tested before the deadline, so one that already holds returns true without
    // dispatching a message or sleeping.
    while (! ready())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        // Messages are dispatched on the calling thread. With the sleep alone, a condition that
        // depends on a queued message would never come true.
        quarmelo::test::dispatchPendingMessages();
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    return true;
}

TEST (LfoShapeHistory, APresetLoadEndsTheHistoryOfShapeEdits)
{
    ShapeRig rig;
    auto& presets = rig.processor->getPresetManager();
    ASSERT_TRUE (pumpUntil ([&presets] { return presets.catalogReady && ! presets.scanning; }));

    // A user preset holding a drawn shape, saved from the sound as it is now.
    const auto saved = rig.startWithUserShape();
    juce::String error;
    ASSERT_TRUE (presets.saveUserPreset ("Shape Undo", "BASS", true, error, {}, {}, {})) << error;
    // Saving does not mean the preset is listed yet. The wait ends when findIndex() gives a real
    // index and no scan is running, because loadPreset() below needs that index.
    ASSERT_TRUE (pumpUntil ([&presets] { return presets.findIndex ("Shape Undo", "BASS", false) >= 0 && ! presets.scanning; }));

    {
        const ScopedLfoShapeEdit pick (&rig.edits);
        rig.publish (0, makeFactoryShape (14));
    }
    ASSERT_TRUE (rig.processor->canUndoEdit());
    ASSERT_TRUE (presets.loadPreset (presets.findIndex ("Shape Undo", "BASS", false))) << presets.lastError;

    EXPECT_TRUE (rig.shape (0) == saved);
    EXPECT_TRUE (rig.editable());
    // The refused undo is followed by another look at the slot, since a refusal must also leave
    // the loaded shape untouched.
    EXPECT_FALSE (rig.processor->undoEdit()) << "the edit before the load is gone";
    EXPECT_TRUE (rig.shape (0) == saved);

    {
        const ScopedLfoShapeEdit pick (&rig.edits);
        rig.publish (0, makeFactoryShape (15));
    }
    ASSERT_TRUE (rig.processor->undoEdit());
    EXPECT_TRUE (rig.shape (0) == saved);
    EXPECT_TRUE (rig.editable());
}
} // namespace
