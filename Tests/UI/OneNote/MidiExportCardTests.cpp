// The MIDI export card as a plain component on a real phrase engine's state:
// its preparations run on the real content workers into a temporary folder
// of the test's own; the drag and the file dialogs are recorded fakes.

#include "MidiExportCardRig.h"
#include "SyntheticMouse.h"

#include <gtest/gtest.h>

using namespace onenote_test;

namespace
{
// Flattens the tracks into one list in track order, so a comparison with a card's notes also
// checks their order. Times stay in the file's own ticks because nothing converts them to seconds.
std::vector<MidiExportCard::Note> notesReadFrom (const juce::File& file)
{
    juce::FileInputStream in (file);
    juce::MidiFile midi;
    // The second argument makes JUCE pair note-ons with their note-offs, which fills
    // noteOffObject; without it the loop below would find no partner to take a duration from. A
    // failed read is recorded as a failure, but the function still returns, since a fatal
    // assertion cannot be used where a value is returned.
    EXPECT_TRUE (midi.readFrom (in, true)) << file.getFullPathName();
    std::vector<MidiExportCard::Note> notes;
    for (int t = 0; t < midi.getNumTracks(); ++t)
        for (const auto* event : *midi.getTrack (t))
            if (event->message.isNoteOn() && event->noteOffObject != nullptr)
                notes.push_back ({ event->message.getTimeStamp(),
                                   event->noteOffObject->message.getTimeStamp() - event->message.getTimeStamp(),
                                   event->message.getNoteNumber(), event->message.getFloatVelocity() });
    return notes;
}

// Compares position by position and exactly, without a tolerance, so the same notes in another
// order fail.
void expectSameNotes (const std::vector<MidiExportCard::Note>& actual, const std::vector<MidiExportCard::Note>& expected)
{
    // Has to be fatal, because the loop indexes both lists with the size of the first. It leaves
    // just this function; the calling test goes on.
    ASSERT_EQ (actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
    {
        EXPECT_EQ (actual[i].start, expected[i].start) << i;
        EXPECT_EQ (actual[i].duration, expected[i].duration) << i;
        EXPECT_EQ (actual[i].noteNumber, expected[i].noteNumber) << i;
        EXPECT_EQ (actual[i].velocity, expected[i].velocity) << i;
    }
}

juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    // Two unreadable files would both give empty blocks and compare equal, so the load is checked
    // here.
    EXPECT_TRUE (file.loadFileAsData (bytes)) << file.getFullPathName();
    return bytes;
}

/** Drags the tile by more than the 5 pixel threshold. */
void dragTile (MidiExportCard& card)
{
    quarmelo::test::SyntheticMouse mouse (card.dragTile);
    // The points given to dragTo are offsets from this press, not positions: (8, 0) is a move of 8
    // pixels, past the threshold of 5.
    mouse.press ({ 10.0f, 10.0f });
    mouse.dragTo (8.0f, 0.0f);
    mouse.release();
}
} // namespace

TEST (MidiExportCard, OpensAtItsSizeAndPreparesAllLayersInOneFile)
{
    // The sizes are 520 by 336 times the scale, rounded to whole pixels: at 0.6 the height is
    // 201.6, which becomes 202.
    struct Case { float scale; int width, height; };
    for (const auto& c : { Case { 1.0f, 520, 336 }, Case { 0.6f, 312, 202 }, Case { 1.5f, 780, 504 } })
    {
        CardRig rig;
        auto& card = rig.open ({}, c.scale);
        EXPECT_EQ (card.getComponentID(), "quarmelo.one-note-export");
        EXPECT_EQ (card.getWidth(), c.width);
        EXPECT_EQ (card.getHeight(), c.height);
        EXPECT_EQ (card.selection.getSelectedId(), 1);
        EXPECT_EQ (rig.fileNames(), juce::StringArray ("QUARMELO-All-Layers.mid"));
        // The first preparation writes into p1 below the card's own folder. The number goes up
        // with each layer change, which later tests use to tell the preparations apart.
        EXPECT_EQ (treeOf (rig.root), juce::StringArray ("card", "card/p1", "card/p1/QUARMELO-All-Layers.mid"));
        EXPECT_FALSE (card.preparing);
        EXPECT_TRUE (card.status.isEmpty());
        EXPECT_FALSE (card.notes.empty());
        EXPECT_GT (card.length, 1.0);
        EXPECT_TRUE (card.dragTile.isEnabled());
        EXPECT_TRUE (card.saveButton.isEnabled());
        EXPECT_FALSE (card.spinner.isVisible());
        EXPECT_FALSE (card.spinner.isTimerRunning());
    }
}

TEST (MidiExportCard, WhileItPreparesTheSpinnerTurnsAndTheActionsWait)
{
    CardRig rig;
    // Builds the card directly, because rig.open() returns one whose preparation has already
    // finished and the waiting state would be missed.
    rig.card = std::make_unique<MidiExportCard> (StateText().text(), 120.0, 1.0f, rig.services());
    EXPECT_TRUE (rig.card->preparing);
    EXPECT_TRUE (rig.card->spinner.isVisible());
    EXPECT_TRUE (rig.card->spinner.isTimerRunning());
    EXPECT_FALSE (rig.card->dragTile.isEnabled());
    EXPECT_FALSE (rig.card->saveButton.isEnabled());
    // Lets the preparation finish and its result reach the card; the spinner has to stop at that
    // point.
    ASSERT_TRUE (settleWorkers());
    EXPECT_FALSE (rig.card->spinner.isTimerRunning());
}

TEST (MidiExportCard, TheLayerChoicesWriteTheirFilesWithoutMutedParts)
{
    // One layer choice on one phrase state, with the files it should offer in order and the
    // message it should show.
    struct Case { int selectionId; StateText state; juce::StringArray files; juce::String status; };
    const juce::StringArray none;
    // Id 1 puts all parts into one file, 3 writes a file per part, and 4, 5 and 6 pick chords,
    // bass or lead. The mute flags follow the same order, so (false, true, false) mutes the bass:
    // choice 3 then leaves chords and lead, and choice 5 has nothing to write and shows mutedText.
    const Case cases[] {
        { 1, {}, { "QUARMELO-All-Layers.mid" }, {} },
        { 1, mutedState (true, true, true), none, MidiExportCard::mutedText },
        { 3, {}, { "QUARMELO-Chords.mid", "QUARMELO-Bass.mid", "QUARMELO-Lead.mid" }, {} },
        { 3, mutedState (false, true, false), { "QUARMELO-Chords.mid", "QUARMELO-Lead.mid" }, {} },
        { 3, mutedState (true, true, true), none, MidiExportCard::mutedText },
        { 4, {}, { "QUARMELO-Chords.mid" }, {} },
        { 5, {}, { "QUARMELO-Bass.mid" }, {} },
        { 5, mutedState (false, true, false), none, MidiExportCard::mutedText },
        { 6, {}, { "QUARMELO-Lead.mid" }, {} },
    };
    for (const auto& c : cases)
    {
        CardRig rig;
        rig.open (c.state);
        // A card opens on choice 1, so that case is already prepared.
        if (c.selectionId != 1)
            rig.choose (c.selectionId);
        const auto& card = *rig.card;
        EXPECT_EQ (rig.fileNames(), c.files) << c.selectionId;
        EXPECT_EQ (card.status, c.status) << c.selectionId;
        // With no file to hand over, neither dragging nor saving may be possible.
        EXPECT_EQ (card.dragTile.isEnabled(), ! c.files.isEmpty()) << c.selectionId;
        EXPECT_EQ (card.saveButton.isEnabled(), ! c.files.isEmpty()) << c.selectionId;
        for (const auto& file : card.files)
            EXPECT_TRUE (file.existsAsFile()) << file.getFullPathName();
        // Files without notes are not left behind in the preparation folder.
        const auto prepared = card.preparedFolders.getLast();
        // Counts what is on disk in the newest folder, so a file that was written but is not
        // offered would show up here.
        EXPECT_EQ (prepared.getNumberOfChildFiles (juce::File::findFiles), c.files.size()) << c.selectionId;
    }
}

TEST (MidiExportCard, FailedPreparationsOfferNoFile)
{
    CardRig rig;
    // The cancel flag that prepareSnapshot reads. It is called directly here, so its result can be
    // checked without a card or a worker.
    const std::atomic<bool> clear { false };
    const auto state = StateText().text();
    const auto folder = rig.scratch.getChildFile ("direct");

    // Id 2 is not one of the layer choices. It ends as a failed preparation instead of falling
    // back to another choice.
    auto unknown = MidiExportCard::prepareSnapshot (state, 120.0, 2, folder.getChildFile ("a"), clear);
    EXPECT_EQ (unknown.message, MidiExportCard::folderFailedText);
    EXPECT_FALSE (unknown.ready);

    // The preparation folder cannot be made below a plain file.
    const auto plainFile = rig.scratch.getChildFile ("plain");
    ASSERT_TRUE (plainFile.replaceWithText ("x"));
    auto unwritable = MidiExportCard::prepareSnapshot (state, 120.0, 3, plainFile.getChildFile ("b"), clear);
    EXPECT_EQ (unwritable.message, MidiExportCard::folderFailedText);
    EXPECT_TRUE (unwritable.files.isEmpty());
    EXPECT_TRUE (unwritable.notes.empty());

    // Already set before the call, so the preparation must stop before it writes its first file.
    const std::atomic<bool> cancelled { true };
    auto stopped = MidiExportCard::prepareSnapshot (state, 120.0, 3, folder.getChildFile ("c"), cancelled);
    EXPECT_EQ (stopped.message, MidiExportCard::folderFailedText);
    EXPECT_EQ (folder.getChildFile ("c").getNumberOfChildFiles (juce::File::findFiles), 0) << "nothing written";

    // No usable temporary folder: the card says so and offers nothing.
    rig.root = juce::File();
    // The root is emptied before the card opens, because opening starts the first preparation at
    // once.
    auto& card = rig.open();
    EXPECT_EQ (card.status, MidiExportCard::folderFailedText);
    EXPECT_FALSE (card.dragTile.isEnabled());
}

TEST (MidiExportCard, TwoQuickLayerChangesDeliverOnlyTheLastAndRemoveTheEarlierFolders)
{
    CardRig rig;
    // No waiting between opening and the two changes, so the earlier preparations can still be
    // queued or running when they are replaced.
    rig.card = std::make_unique<MidiExportCard> (StateText().text(), 120.0, 1.0f, rig.services());
    // The synchronous notification makes the card handle this change before the next line makes
    // another; otherwise the two could merge into one.
    rig.card->selection.setSelectedId (3, juce::sendNotificationSync);
    rig.card->selection.setSelectedId (5, juce::sendNotificationSync);
    ASSERT_TRUE (settleWorkers());

    EXPECT_EQ (rig.fileNames(), juce::StringArray ("QUARMELO-Bass.mid"));
    EXPECT_EQ (rig.card->preparedFolders.size(), 1);
    // Opening took p1, choice 3 took p2 and choice 5 took p3. The first two must be gone from the
    // disk as well as from preparedFolders.
    EXPECT_EQ (treeOf (rig.root), juce::StringArray ("card", "card/p3", "card/p3/QUARMELO-Bass.mid"));
}

TEST (MidiExportCard, SavedFilesReadBackAsThePianoRollDrawsThem)
{
    CardRig rig;
    auto& card = rig.open();
    ASSERT_EQ (card.files.size(), 1);
    // The roll is drawn from card.notes, so equality with the file means that the picture shows
    // what is exported.
    expectSameNotes (notesReadFrom (card.files[0]), card.notes);

    // triggerClick only posts the click. The dialog is not requested until the messages are
    // dispatched.
    card.saveButton.triggerClick();
    quarmelo::test::dispatchPendingMessages();
    ASSERT_EQ (rig.dialogs.size(), 1u);
    const auto target = rig.targets.getChildFile ("phrase.mid");
    // The file is copied and the status set before this call returns, so no dispatch is needed
    // ahead of the checks.
    rig.dialogs[0].answer (target);
    EXPECT_EQ (card.status, MidiExportCard::savedText);
    expectSameNotes (notesReadFrom (target), card.notes);

    // Gives one bar per note, laid out in the card's unscaled units.
    const auto bars = MidiExportCard::pianoRoll (card.notes, card.length);
    ASSERT_EQ (bars.size(), card.notes.size());
    // Inside the roll's span; the 1.5 unit minimum row height of a wide
    // range may reach a little below 235, still well inside the panel.
    for (const auto& bar : bars)
    {
        // Horizontally the roll runs from 38 to 482, so the phrase length is spread over 444
        // units. The small addition on the right allows for float rounding.
        EXPECT_GE (bar.area.getX(), 38.0f);
        EXPECT_LE (bar.area.getRight(), 482.0f + 1e-3f);
        EXPECT_GE (bar.area.getY(), 148.0f);
        EXPECT_LE (bar.area.getBottom(), 236.5f);
    }
}

TEST (MidiExportCard, ASingleFileIsSavedThroughAFileDialogWithTheMidGuard)
{
    // One name typed into the dialog, whether song.mid is there beforehand, and what should come
    // of it.
    struct Case
    {
        const char* typed;
        bool midExists;
        juce::String status;
        const char* written; // the file holding the export afterwards, if any
    };
    // A name without extension gets .mid. The dialog can only warn about the name as typed, so
    // "song" raises no question about an existing song.mid, and the card has to refuse by itself.
    // Typing "song.mid" was covered by the dialog's warning and may replace the file. A missing
    // folder is not created; the save fails.
    const Case cases[] {
        { "song", false, MidiExportCard::savedText, "song.mid" },
        { "song", true, MidiExportCard::replaceGuardText, nullptr },
        { "song.mid", true, MidiExportCard::savedText, "song.mid" },
        { "missing-folder/song.mid", false, MidiExportCard::saveFailedText, nullptr },
    };
    for (const auto& c : cases)
    {
        CardRig rig;
        // "Each layer" with two parts muted still leaves one file.
        rig.open (mutedState (false, true, true));
        rig.choose (3);
        ASSERT_EQ (rig.fileNames(), juce::StringArray ("QUARMELO-Chords.mid"));
        const auto existing = rig.targets.getChildFile ("song.mid");
        if (c.midExists)
        {
            ASSERT_TRUE (existing.replaceWithText ("old"));
        }

        rig.card->saveButton.triggerClick();
        quarmelo::test::dispatchPendingMessages();
        ASSERT_EQ (rig.dialogs.size(), 1u);
        const auto& request = rig.dialogs[0].request;
        EXPECT_EQ (request.title, "Save One Note MIDI");
        EXPECT_EQ (request.pattern, "*.mid");
        // The dialog suggests the prepared file's own name.
        EXPECT_EQ (request.start.getFileName(), "QUARMELO-Chords.mid");
        EXPECT_EQ (request.flags, juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                      | juce::FileBrowserComponent::warnAboutOverwriting);

        rig.dialogs[0].answer (rig.targets.getChildFile (c.typed));
        EXPECT_EQ (rig.card->status, c.status) << c.typed;
        if (c.written != nullptr)
        {
            expectSameNotes (notesReadFrom (rig.targets.getChildFile (c.written)), rig.card->notes);
        }
        else if (c.midExists)
        {
            EXPECT_EQ (existing.loadFileAsString(), "old") << "not replaced silently";
        }
        EXPECT_FALSE (rig.targets.getChildFile ("song").exists()) << "nothing without the extension";
    }
}

TEST (MidiExportCard, LayersAreSavedIntoANewNumberedFolderEachTime)
{
    CardRig rig;
    rig.open (mutedState (false, true, false));
    rig.choose (3);
    const juce::StringArray expected { "QUARMELO-Chords.mid", "QUARMELO-Lead.mid" };
    ASSERT_EQ (rig.fileNames(), expected);

    for (const auto* folderName : { "QUARMELO MIDI Layers", "QUARMELO MIDI Layers(2)" })
    {
        // Forgets the previous round's dialog, so that index 0 is the one this click opens.
        rig.dialogs.clear();
        rig.card->saveButton.triggerClick();
        quarmelo::test::dispatchPendingMessages();
        ASSERT_EQ (rig.dialogs.size(), 1u);
        EXPECT_EQ (rig.dialogs[0].request.title, "Save MIDI layers to a folder");
        EXPECT_EQ (rig.dialogs[0].request.pattern, "*");
        EXPECT_EQ (rig.dialogs[0].request.flags,
                   juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories);
        rig.dialogs[0].answer (rig.targets);
        // Lets the card finish with its chooser, since a click while one is still open would be
        // ignored in the next round.
        quarmelo::test::dispatchPendingMessages();
        EXPECT_EQ (rig.card->status, MidiExportCard::savedText);
        // Compares bytes with the prepared files. Pairing by index also checks that card.files
        // keeps the expected order.
        for (int i = 0; i < expected.size(); ++i)
            EXPECT_EQ (bytesOf (rig.targets.getChildFile (folderName).getChildFile (expected[i])),
                       bytesOf (rig.card->files[i]))
                << folderName;
    }

    // A plain file where the folder should go: the save fails and says so.
    rig.dialogs.clear();
    rig.card->saveButton.triggerClick();
    quarmelo::test::dispatchPendingMessages();
    const auto plainFile = rig.targets.getChildFile ("plain");
    ASSERT_TRUE (plainFile.replaceWithText ("x"));
    ASSERT_EQ (rig.dialogs.size(), 1u);
    // The chosen place is a file, so no folder for the layers can be made below it.
    rig.dialogs[0].answer (plainFile);
    EXPECT_EQ (rig.card->status, MidiExportCard::saveFailedText);
}

TEST (MidiExportCard, ASecondSaveClickWhileTheDialogIsOpenDoesNothing)
{
    CardRig rig;
    auto& card = rig.open();
    // Both clicks are queued before either is handled, so the second one arrives with the first
    // one's dialog already open.
    card.saveButton.triggerClick();
    card.saveButton.triggerClick();
    quarmelo::test::dispatchPendingMessages();
    ASSERT_EQ (rig.dialogs.size(), 1u);

    // Cancelled: nothing is said, and the next click opens a dialog again.
    rig.dialogs[0].answer (juce::File());
    quarmelo::test::dispatchPendingMessages();
    EXPECT_TRUE (card.status.isEmpty());
    // The chooser doubles as the sign that a dialog is open. If it stayed set after a cancel,
    // later clicks would do nothing.
    EXPECT_EQ (card.chooser, nullptr);
    card.saveButton.triggerClick();
    quarmelo::test::dispatchPendingMessages();
    EXPECT_EQ (rig.dialogs.size(), 2u);
}

TEST (MidiExportCard, DraggingReportsTheHostsAnswerAndAMissingFile)
{
    CardRig rig;
    auto& card = rig.open();
    const auto path = card.files[0].getFullPathName();

    // The fake host refuses but still records the request, so rig.drags counts attempts and not
    // successes.
    rig.acceptDrag = false;
    dragTile (card);
    ASSERT_EQ (rig.drags.size(), 1u);
    EXPECT_EQ (rig.drags[0], juce::StringArray (path));
    EXPECT_EQ (card.status, MidiExportCard::dragRefusedText);

    // A started drag clears the message, so the piano roll shows again.
    rig.acceptDrag = true;
    dragTile (card);
    EXPECT_EQ (rig.drags.size(), 2u);
    EXPECT_TRUE (card.status.isEmpty());

    // Under the threshold, or a second move of the same press: no drag.
    quarmelo::test::SyntheticMouse mouse (card.dragTile);
    // All three moves belong to this one press. An offset of 5 is not more than the threshold, 20
    // starts the drag, and 30 must not start another, so the count goes from 2 to 3.
    mouse.press ({ 10.0f, 10.0f });
    mouse.dragTo (5.0f, 0.0f);
    EXPECT_EQ (rig.drags.size(), 2u);
    mouse.dragTo (20.0f, 0.0f);
    mouse.dragTo (30.0f, 0.0f);
    mouse.release();
    EXPECT_EQ (rig.drags.size(), 3u);

    // The file disappears after it was prepared. The tile has to notice before it asks the host,
    // so the count of drags stays at 3.
    ASSERT_TRUE (card.files[0].deleteFile());
    dragTile (card);
    EXPECT_EQ (rig.drags.size(), 3u);
    EXPECT_EQ (card.status, MidiExportCard::missingText);
    // Three drags started from this folder, but it is listed once.
    EXPECT_EQ (card.draggedFolders, juce::StringArray (card.files[0].getParentDirectory().getFullPathName()));
}

TEST (MidiExportCard, ClosingKeepsOnlyTheFoldersADragStartedFrom)
{
    // A refused drag keeps its folder just like an accepted one, as the host has been given the
    // path in both cases.
    for (const bool accepted : { true, false })
    {
        CardRig rig;
        rig.acceptDrag = accepted;
        rig.open();
        dragTile (*rig.card);
        rig.choose (3);
        rig.choose (4);
        // Opening, choice 3 and choice 4 each finished, giving p1, p2 and p3. Finished folders
        // stay until the card closes; the drag came from p1, so only that one survives.
        ASSERT_EQ (rig.card->preparedFolders.size(), 3);
        rig.card.reset();
        ASSERT_TRUE (settleWorkers());
        EXPECT_EQ (treeOf (rig.root), juce::StringArray ("card", "card/p1", "card/p1/QUARMELO-All-Layers.mid"))
            << "accepted " << (int) accepted;
    }

    CardRig undragged;
    undragged.open();
    undragged.choose (3);
    undragged.card.reset();
    ASSERT_TRUE (settleWorkers());
    // Without a drag even the card's own folder goes, not just the preparations in it.
    EXPECT_TRUE (treeOf (undragged.root).isEmpty());
}

TEST (MidiExportCard, ClosingDuringAPreparationLeavesNothing)
{
    // Milliseconds between the layer change and the closing, so that the card goes away at
    // different stages of the work.
    for (int wait : { 0, 1, 3, 10 })
    {
        CardRig rig;
        rig.card = std::make_unique<MidiExportCard> (StateText().text(), 120.0, 1.0f, rig.services());
        rig.card->selection.setSelectedId (3, juce::sendNotificationSync);
        juce::Thread::sleep (wait);
        rig.card.reset();
        ASSERT_TRUE (settleWorkers());
        EXPECT_TRUE (treeOf (rig.root).isEmpty()) << treeOf (rig.root).joinIntoString (", ");
    }
}

TEST (MidiExportCard, TheCloseButtonDismissesTheEnclosingBox)
{
    CardRig rig;
    auto& card = rig.open();
    juce::Component window;
    window.setSize (1210, 679);
    // The box shows the card but does not own it; the rig still does.
    juce::CallOutBox box (card, { 10, 10, 20, 20 }, &window);
    ASSERT_TRUE (box.isVisible());
    card.closeButton.triggerClick();
    // The dismissal is carried out by a posted message, so the box is still visible until this
    // dispatch.
    quarmelo::test::dispatchPendingMessages();
    EXPECT_FALSE (box.isVisible());
    // Takes the card out of the box while both are alive. The box is destroyed first, then the
    // window, then the rig with the card.
    box.removeChildComponent (&card);
}

// Run under ThreadSanitizer too: preparations on both content workers while
// cards open, change their layers and close, their results reaching the
// message thread before or after the card has gone.
TEST (MidiExportCardThreads, CardsOpenedAndClosedWhilePreparationsRun)
{
    // One rig serves all rounds, so a folder left by any of the 200 cards is still there for the
    // check at the end.
    CardRig rig;
    // The fixed seed repeats the same choices on each run; the timing of the threads still varies.
    juce::Random random (58);
    const auto state = StateText().text();
    for (int round = 0; round < 200; ++round)
    {
        rig.card = std::make_unique<MidiExportCard> (state, 120.0, 1.0f, rig.services());
        // Makes no, one or two changes, to choice 3 or to one of 4 to 6, without waiting for the
        // preparation in between.
        for (int change = random.nextInt (3); --change >= 0;)
            rig.card->selection.setSelectedId (random.nextBool() ? 3 : 4 + random.nextInt (3), juce::sendNotificationSync);
        if (random.nextBool())
            juce::Thread::sleep (random.nextInt (4));
        quarmelo::test::dispatchPendingMessages();
        rig.card.reset();
        // In one round of three, results for the closed card are delivered before the next one
        // opens. In the others they stay queued and arrive while a later card exists.
        if (round % 3 == 0)
            quarmelo::test::dispatchPendingMessages();
    }
    ASSERT_TRUE (settleWorkers());
    EXPECT_TRUE (treeOf (rig.root).isEmpty()) << treeOf (rig.root).joinIntoString (", ");
}
