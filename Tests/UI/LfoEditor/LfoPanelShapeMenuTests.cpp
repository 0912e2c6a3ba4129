// The SHAPE menu's answers and the shape-file buttons of the LFO panel, over
// real shape slots, a recording model and a fake file dialog.

#include "ControlRig.h"
#include "FakeShapeSlots.h"
#include "ShapeFileFixtures.h"

#include "DSP/Modulation/FactoryShapes.h"
#include "UI/Panels/LfoPanel.h"
#include "UI/Panels/LfoShapeMenu.h"
#include "UI/Panels/UserShapeFile.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace
{
using quarmelo::test::ChooserLog;
using quarmelo::test::ControlRig;
using quarmelo::test::FakeChooser;
using quarmelo::test::FakeShapeSlots;
using quarmelo::test::ScratchFolder;
using vornith::dsp::mod::makeFactoryShape;
using vornith::ui044::LfoPanel;

// Drives menu answers and file dialogs without a window. A test takes a menuContext(), hands it
// back with an item id, and checks the slot, the recorded model calls and the undo step counters.
// Dialog requests collect in the shared log, and a test plays the user by calling answer() on it.
// The panel refers to controls and slots, so both stay declared before it.
struct MenuRig
{
    MenuRig()
    {
        // Done in the body because log is declared after the panel: by now each member is built,
        // while an initializer of the panel would see an empty pointer.
        panel.setShapeFileChooser (std::make_unique<FakeChooser> (log));
    }
    void store (const char* id, float value) { controls.model.store (ControlRig::control (id), value); }
    float value (const char* id) const { return controls.model.getNormalizedValue (ControlRig::control (id)); }

    ControlRig controls;
    FakeShapeSlots slots;
    LfoPanel panel { controls.environment, slots };
    std::shared_ptr<ChooserLog> log = std::make_shared<ChooserLog>();
    ScratchFolder folder;
};

TEST (LfoPanelShapeMenu, AFactoryShapeBecomesTheUserShapeInOneStep)
{
    MenuRig rig;
    // Factory ids are firstFactoryId plus the shape's index, so this one must equal
    // makeFactoryShape (11).
    rig.panel.applyPresetMenu (rig.panel.menuContext(), vornith::ui044::shapeMenu::firstFactoryId + 11);
    EXPECT_EQ (rig.slots.lfoShape (0), makeFactoryShape (11));
    EXPECT_EQ (rig.panel.getShape(), makeFactoryShape (11));
    EXPECT_EQ (rig.value ("lfo1.shape.editable"), 1.0f);
    EXPECT_EQ (rig.slots.steps, 1);
    // Zero depth means that no undo step was left open after the pick.
    EXPECT_EQ (rig.slots.depth, 0);
}

TEST (LfoPanelShapeMenu, AnOriginalWaveformSwitchesTheUserShapeOffWithoutDeletingIt)
{
    MenuRig rig;
    rig.panel.applyPresetMenu (rig.panel.menuContext(), vornith::ui044::shapeMenu::firstFactoryId + 4);
    const auto stored = rig.slots.lfoShape (0);
    // Waveform ids start at 1, so 3 is index 2, stored normalized as 2 / 5 = 0.4. The preview's
    // baseline is the index plus one, hence 3 below.
    rig.panel.applyPresetMenu (rig.panel.menuContext(), 3); // the third waveform
    EXPECT_FLOAT_EQ (rig.value ("lfo1.shape"), 0.4f);
    EXPECT_EQ (rig.value ("lfo1.shape.editable"), 0.0f);
    EXPECT_EQ (rig.slots.lfoShape (0), stored);
    EXPECT_EQ (rig.panel.getShape().baseline, 3u) << "the graphs show the waveform's preview";
    EXPECT_EQ (rig.slots.steps, 2) << "one step per pick, the waveform pick's two gestures included";
}

TEST (LfoPanelShapeMenu, AnAnswerAfterTheShapeChangedDoesNothing)
{
    MenuRig rig;
    // Taken before the slot changes, so the context carries a generation that is out of date when
    // the answer arrives.
    const auto context = rig.panel.menuContext();
    rig.slots.publishBehindThePanel (0, makeFactoryShape (2));
    rig.panel.applyPresetMenu (context, vornith::ui044::shapeMenu::firstFactoryId + 7);
    EXPECT_EQ (rig.slots.lfoShape (0), makeFactoryShape (2));

    // A waveform pick while another thread holds the state lock does nothing either.
    std::promise<void> locked, done;
    // The mutex is recursive, so locking it on the test's own thread would not shut the panel out;
    // another thread has to own it. Keep ASSERT macros out of the stretch up to join(): their
    // early return would destroy a joinable thread and terminate the program.
    std::thread holder ([&]
    {
        const std::lock_guard<std::recursive_mutex> busy (rig.slots.stateLock);
        locked.set_value();
        done.get_future().wait();
    });
    locked.get_future().wait();
    const auto waveformBefore = rig.value ("lfo1.shape");
    // The pick has to return without waiting. The holder lets go after this call, so a blocking
    // lock in the panel would hang the test.
    rig.panel.applyPresetMenu (rig.panel.menuContext(), 2);
    done.set_value();
    holder.join();
    EXPECT_EQ (rig.value ("lfo1.shape"), waveformBefore);
    // Neither refused pick may reach the model, not even with an empty gesture.
    EXPECT_TRUE (rig.controls.model.calls.empty());
}

TEST (LfoPanelShapeMenu, SaveWritesTheShapeOfTheMomentTheDialogOpened)
{
    MenuRig rig;
    rig.panel.applyPresetMenu (rig.panel.menuContext(), vornith::ui044::shapeMenu::firstFactoryId + 15);
    rig.panel.chooseShapeFile (true);
    ASSERT_TRUE (rig.panel.isChooserOpen());
    rig.panel.chooseShapeFile (false); // one dialog at a time
    ASSERT_EQ (rig.log->requests.size(), 1u);
    EXPECT_EQ (rig.log->requests[0].title, "Save LFO shape");

    // Changes the slot while the dialog is open. The file must still hold shape 15, which proves
    // that the text or shape was captured at opening and not read when the answer came.
    rig.panel.applyPresetMenu (rig.panel.menuContext(), vornith::ui044::shapeMenu::firstFactoryId + 1);
    const auto file = rig.folder.file ("growl");
    rig.log->answer (file);
    EXPECT_FALSE (rig.panel.isChooserOpen());
    // The answer had no extension, so the panel is expected to add quarmelo-lfo to the chosen
    // name.
    const auto written = vornith::ui044::decodeUserShapeText (file.withFileExtension ("quarmelo-lfo").loadFileAsString());
    ASSERT_TRUE (written.has_value());
    EXPECT_EQ (*written, makeFactoryShape (15));
}

TEST (LfoPanelShapeMenu, LoadPublishesAValidFileAndFlagsAnInvalidOne)
{
    MenuRig rig;
    const auto good = rig.folder.file ("good.quarmelo-lfo");
    ASSERT_TRUE (good.replaceWithText (vornith::ui044::userShapeFileText (makeFactoryShape (13))));
    rig.panel.chooseShapeFile (false);
    ASSERT_EQ (rig.log->requests.size(), 1u);
    EXPECT_EQ (rig.log->requests[0].title, "Load LFO shape");
    rig.log->answer (good);
    EXPECT_EQ (rig.slots.lfoShape (0), makeFactoryShape (13));
    EXPECT_EQ (rig.value ("lfo1.shape.editable"), 1.0f);
    // Publishing the shape and turning the switch on count together as one step.
    EXPECT_EQ (rig.slots.steps, 1);

    const auto bad = rig.folder.file ("bad.quarmelo-lfo");
    ASSERT_TRUE (bad.replaceWithText ("{\"format\":\"QUARMELO LFO\",\"version\":2.0}"));
    rig.panel.chooseShapeFile (false);
    rig.log->answer (bad);
    // The rejected file leaves the shape of the earlier load in place; the failure shows in the
    // button's caption.
    EXPECT_EQ (rig.slots.lfoShape (0), makeFactoryShape (13));
    EXPECT_EQ (rig.panel.getShapeAction().label, "INVALID SHAPE");
}
} // namespace
