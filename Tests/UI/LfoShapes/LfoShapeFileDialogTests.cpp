// The shape file dialog: one at a time, the shape of the moment it opened,
// the extension rule, the captions, a load that arrives too late, and a
// dialog gone before its answer.

#include "ShapeFileFixtures.h"

#include "DSP/Modulation/FactoryShapes.h"
#include "UI/Panels/LfoShapeFileDialog.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
using namespace vornith::ui044;
using quarmelo::test::awkwardShape;
using quarmelo::test::ChooserLog;
using quarmelo::test::FakeChooser;
using quarmelo::test::ScratchFolder;
using Kind = ShapeFileOutcome::Kind;

// Drives the shape file dialog through a fake chooser, so a test decides when the user answers and
// with which file. Opening a dialog adds a request to the shared log; answering the log runs the
// dialog's callback, which reads or writes the file and hands one outcome to the recorder. A
// dialog has to be answered before the next one can open. An empty file as the answer means
// cancel. Tests that touch the disk do so in a scratch folder and check the files as well as the
// outcomes.
struct DialogRig
{
    // Shared with the chooser, so the test can still answer after the dialog has been destroyed.
    // It must stay declared before the dialog, whose initialiser uses it.
    std::shared_ptr<ChooserLog> log = std::make_shared<ChooserLog>();
    std::unique_ptr<LfoShapeFileDialog> dialog = std::make_unique<LfoShapeFileDialog> (std::make_unique<FakeChooser> (log));
    std::vector<ShapeFileOutcome> outcomes;

    LfoShapeFileDialog::OutcomeHandler recorder()
    {
        // The handler captures this rig, so the rig must stay where it is and outlive any answer
        // still to come.
        return [this] (const ShapeFileOutcome& outcome) { outcomes.push_back (outcome); };
    }
};

//==============================================================================
TEST (LfoShapeFileDialog, OpensTheSaveAndLoadDialogsWithTheirTitlesAndPattern)
{
    DialogRig rig;
    ASSERT_TRUE (rig.dialog->chooseSaveFile (awkwardShape(), rig.recorder()));
    rig.log->answer ({});
    // No check is supplied for whether the load is still wanted. The cancel that follows does not
    // need one.
    ASSERT_TRUE (rig.dialog->chooseLoadFile (nullptr, rig.recorder()));
    rig.log->answer ({});

    ASSERT_EQ (rig.log->requests.size(), 2u);
    EXPECT_TRUE (rig.log->requests[0].save);
    EXPECT_EQ (rig.log->requests[0].title, "Save LFO shape");
    EXPECT_EQ (rig.log->requests[0].patterns, "*.quarmelo-lfo");
    EXPECT_FALSE (rig.log->requests[1].save);
    EXPECT_EQ (rig.log->requests[1].title, "Load LFO shape");
    EXPECT_EQ (rig.log->requests[1].patterns, "*.quarmelo-lfo");
}

TEST (LfoShapeFileDialog, ASecondDialogWhileOneIsOpenIsIgnored)
{
    DialogRig rig;
    ASSERT_TRUE (rig.dialog->chooseLoadFile (nullptr, rig.recorder()));
    EXPECT_TRUE (rig.dialog->isOpen());
    // A refused call returns false and does nothing else: no second request reaches the chooser,
    // and its handler is not called, which is why only one outcome is recorded below.
    EXPECT_FALSE (rig.dialog->chooseSaveFile (awkwardShape(), rig.recorder()));
    EXPECT_FALSE (rig.dialog->chooseLoadFile (nullptr, rig.recorder()));
    EXPECT_EQ (rig.log->requests.size(), 1u);

    rig.log->answer ({});
    EXPECT_FALSE (rig.dialog->isOpen());
    ASSERT_EQ (rig.outcomes.size(), 1u);
    EXPECT_EQ (rig.outcomes[0].kind, Kind::cancelled);
    EXPECT_TRUE (rig.outcomes[0].caption().isEmpty());
    EXPECT_TRUE (rig.dialog->chooseSaveFile (awkwardShape(), rig.recorder())) << "closed again";
}

TEST (LfoShapeFileDialog, SavesTheShapeOfTheMomentItOpenedUnderTheExtension)
{
    const ScratchFolder folder;
    DialogRig rig;
    auto shape = awkwardShape();
    ASSERT_TRUE (rig.dialog->chooseSaveFile (shape, rig.recorder()));
    shape = vornith::dsp::mod::makeFactoryShape (9); // an edit while the dialog is open

    rig.log->answer (folder.file ("my wobble"));
    ASSERT_EQ (rig.outcomes.size(), 1u);
    EXPECT_EQ (rig.outcomes[0].kind, Kind::saved);
    EXPECT_EQ (rig.outcomes[0].file, folder.file ("my wobble.quarmelo-lfo"));
    EXPECT_FALSE (folder.file ("my wobble").exists());

    // Reading the file back gives the first shape and not the later edit, which proves that the
    // dialog took its own copy when it opened.
    const auto read = readUserShapeFile (folder.file ("my wobble.quarmelo-lfo"));
    ASSERT_EQ (read.status, ShapeFileStatus::ok);
    EXPECT_TRUE (read.shape == awkwardShape());
}

TEST (LfoShapeFileDialog, ASaveThatCannotWriteSaysSaveFailed)
{
    const ScratchFolder folder;
    // An ordinary file stands where the save needs a folder, so nothing can be written beneath it.
    ASSERT_TRUE (folder.file ("plain file").replaceWithText ("x"));
    DialogRig rig;
    ASSERT_TRUE (rig.dialog->chooseSaveFile (awkwardShape(), rig.recorder()));
    rig.log->answer (folder.file ("plain file").getChildFile ("shape"));

    ASSERT_EQ (rig.outcomes.size(), 1u);
    EXPECT_EQ (rig.outcomes[0].kind, Kind::saveFailed);
    EXPECT_EQ (rig.outcomes[0].caption(), "SAVE FAILED");
}

TEST (LfoShapeFileDialog, AnAddedExtensionNeverReplacesAFileUnasked)
{
    const ScratchFolder folder;
    const auto existing = folder.file ("bass.quarmelo-lfo");
    ASSERT_TRUE (existing.replaceWithText ("the user's own shape"));

    DialogRig rig;
    ASSERT_TRUE (rig.dialog->chooseSaveFile (awkwardShape(), rig.recorder()));
    // The extension turns this answer into the existing file's name, for which the user has
    // confirmed nothing, so the save is refused and the old text must survive.
    rig.log->answer (folder.file ("bass")); // the dialog warned about "bass" only
    ASSERT_EQ (rig.outcomes.size(), 1u);
    EXPECT_EQ (rig.outcomes[0].kind, Kind::saveFailed);
    EXPECT_EQ (rig.outcomes[0].fileStatus, ShapeFileStatus::replaceNotConfirmed);
    EXPECT_EQ (rig.outcomes[0].caption(), "SAVE FAILED");
    EXPECT_EQ (existing.loadFileAsString(), "the user's own shape");

    ASSERT_TRUE (rig.dialog->chooseSaveFile (awkwardShape(), rig.recorder()));
    rig.log->answer (existing); // chosen by its full name: the dialog asked
    ASSERT_EQ (rig.outcomes.size(), 2u);
    EXPECT_EQ (rig.outcomes[1].kind, Kind::saved);
    EXPECT_TRUE (readUserShapeFile (existing).shape == awkwardShape());
}

TEST (LfoShapeFileDialog, LoadsAShapeOrSaysInvalidShape)
{
    const ScratchFolder folder;
    ASSERT_EQ (writeUserShapeFile (folder.file ("good.quarmelo-lfo"), awkwardShape()), ShapeFileStatus::ok);
    // Each file fails for its own reason: this one names the format but holds no shape, the next
    // is 16385 bytes, one more than 16 KiB, and the last name in the loop below does not exist.
    ASSERT_TRUE (folder.file ("bad.quarmelo-lfo").replaceWithText ("{\"format\": \"QUARMELO LFO\"}"));
    ASSERT_TRUE (folder.file ("big.quarmelo-lfo").replaceWithText (juce::String::repeatedString (" ", 16385)));

    DialogRig rig;
    for (const char* name : { "good.quarmelo-lfo", "bad.quarmelo-lfo", "big.quarmelo-lfo", "gone.quarmelo-lfo" })
    {
        ASSERT_TRUE (rig.dialog->chooseLoadFile ([] { return true; }, rig.recorder()));
        rig.log->answer (folder.file (name));
    }

    ASSERT_EQ (rig.outcomes.size(), 4u);
    EXPECT_EQ (rig.outcomes[0].kind, Kind::loaded);
    EXPECT_TRUE (rig.outcomes[0].shape == awkwardShape());
    EXPECT_TRUE (rig.outcomes[0].caption().isEmpty());

    // The captions are the same for all three failures, so the status is what tells them apart.
    // The list starts with the second outcome, hence i - 1.
    const ShapeFileStatus reasons[] = { ShapeFileStatus::notAShape, ShapeFileStatus::tooLarge, ShapeFileStatus::unreadable };
    for (std::size_t i = 1; i < 4; ++i)
    {
        EXPECT_EQ (rig.outcomes[i].kind, Kind::invalidShape) << i;
        EXPECT_EQ (rig.outcomes[i].fileStatus, reasons[i - 1]) << i;
        EXPECT_EQ (rig.outcomes[i].caption(), "INVALID SHAPE") << i;
    }
}

TEST (LfoShapeFileDialog, ALoadAfterThePanelMovedOnReadsNothing)
{
    const ScratchFolder folder;
    ASSERT_TRUE (folder.file ("bad.quarmelo-lfo").replaceWithText ("not a shape"));
    DialogRig rig;
    int asked = 0;
    // The check runs once, after the user has chosen and before the file is opened. It returns
    // false here, and the file is a bad one on purpose: had it been read, the outcome would be
    // invalidShape and not stale.
    ASSERT_TRUE (rig.dialog->chooseLoadFile ([&asked] { ++asked; return false; }, rig.recorder()));
    rig.log->answer (folder.file ("bad.quarmelo-lfo"));

    EXPECT_EQ (asked, 1);
    ASSERT_EQ (rig.outcomes.size(), 1u);
    EXPECT_EQ (rig.outcomes[0].kind, Kind::stale) << "not read, so not reported as invalid";
    EXPECT_TRUE (rig.outcomes[0].caption().isEmpty());
    EXPECT_FALSE (rig.dialog->isOpen());
}

TEST (LfoShapeFileDialog, ACancelledLoadAsksNothing)
{
    DialogRig rig;
    int asked = 0;
    // The check would allow the load, so a count of 0 shows that a cancel ends the matter before
    // the check is reached.
    ASSERT_TRUE (rig.dialog->chooseLoadFile ([&asked] { ++asked; return true; }, rig.recorder()));
    rig.log->answer ({});
    EXPECT_EQ (asked, 0);
    ASSERT_EQ (rig.outcomes.size(), 1u);
    EXPECT_EQ (rig.outcomes[0].kind, Kind::cancelled);
}

TEST (LfoShapeFileDialog, AnAnswerAfterTheDialogIsGoneDoesNothing)
{
    const ScratchFolder folder;
    DialogRig rig;
    ASSERT_TRUE (rig.dialog->chooseSaveFile (awkwardShape(), rig.recorder()));
    // Only the dialog goes; the log and the list of outcomes live on. The late answer therefore
    // still has somewhere to arrive, and the empty list and the absent file show that it was
    // dropped without a save or a report.
    rig.dialog.reset();
    rig.log->answer (folder.file ("late"));

    EXPECT_TRUE (rig.outcomes.empty());
    EXPECT_FALSE (folder.file ("late.quarmelo-lfo").exists());
}
} // namespace
