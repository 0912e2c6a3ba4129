// The library actions' dialogs: edit details, delete a user preset and
// delete a bank. A dialog is an alert window, which puts itself on the
// desktop, so these tests need an X server (xvfb-run). Keys are delivered
// the way the window delivers them: to the focused field first, then up
// through its parents until one takes the key.

#include "MessagePump.h"
#include "PresetLibraryFixture.h"

#include <gtest/gtest.h>

namespace quarmelo::test
{
namespace
{
// Starts at the given component without needing real keyboard focus. Only keyPressed() is asked,
// so a KeyListener attached to a component is not consulted. A component's parent is read only
// after it has declined the key, so a handler that takes the key may destroy its own window. False
// means the walk ran past the topmost parent and nobody wanted the key.
bool pressKey (juce::Component& focused, const juce::KeyPress& key)
{
    for (auto* target = &focused; target != nullptr; target = target->getParentComponent())
        if (target->keyPressed (key))
            return true;
    return false;
}

// A combo box keeps its visible text in a child Label, and an editable box is typed into through
// that label's own editor. The result is a reference, so a box without a label throws, which fails
// the test, instead of handing back null.
juce::Label& textLabelOf (juce::ComboBox& box)
{
    for (auto* child : box.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return *label;
    throw std::runtime_error ("combo box without text label");
}

class RealWindowPresetLibraryDialogs : public PresetLibraryFixture
{
protected:
    // The host goes first, along with any dialog it still holds. Draining the queue afterwards
    // lets answers that are already posted arrive inside this test, not in the middle of the next
    // one.
    void TearDown() override
    {
        host.reset();
        dispatchPendingMessages();
    }

    // Null while no dialog is open. Ask again after every click or newly opened dialog: an answer
    // or a replacement clears or changes the pointer, so one kept from before may dangle.
    vornith::ui::PresetDialog* dialog() const { return host->dialog.get(); }

    // Looks among the dialog's direct children for an exact caption match. A dialog must be open,
    // as the pointer is not checked here; a missing caption throws and so names the button in the
    // failure.
    juce::TextButton& button (const juce::String& caption) const
    {
        for (auto* child : dialog()->getChildren())
            if (auto* found = dynamic_cast<juce::TextButton*> (child); found != nullptr && found->getButtonText() == caption)
                return *found;
        throw std::runtime_error ("no button " + caption.toStdString());
    }

    // Captions come in child order, so comparing the array with an expected list checks the
    // buttons' order as well as their wording.
    juce::StringArray buttonCaptions() const
    {
        juce::StringArray captions;
        for (auto* child : dialog()->getChildren())
            if (auto* found = dynamic_cast<juce::TextButton*> (child))
                captions.add (found->getButtonText());
        return captions;
    }

    /** Clicks a dialog button and lets the answer arrive. */
    void click (const juce::String& caption)
    {
        // triggerClick() only posts the click, so nothing has happened until the queue is pumped.
        // The same pump also delivers the dialog's result to the library actions. Afterwards the
        // old dialog is usually gone, and pointers taken from it must not be used.
        button (caption).triggerClick();
        dispatchPendingMessages();
    }

    // The path is relative to the user folder. The file need not exist, which lets tests ask for
    // it after a deletion too.
    juce::File userFile (const juce::String& path) const { return rig.userFolder().getChildFile (path); }
};

//==============================================================================
TEST_F (RealWindowPresetLibraryDialogs, EditDetailsShowsThePresetsFields)
{
    // Gives the preset a known author and description first, so the field checks below compare
    // against real text and cannot pass on blanks.
    ASSERT_TRUE (manager().editPresetMetadata (rig.rowNamed ("Night Pad"), "Night Pad", "PAD", "Night Bank", "Ann",
                                               "Soft pad", host->status))
        << host->status;
    actions().editPresetCopy (identityOf ("Night Pad"));

    ASSERT_NE (dialog(), nullptr);
    EXPECT_TRUE (dialog()->isCurrentlyModal());
    EXPECT_EQ (dialog()->getComponentID(), "preset.details-dialog");
    EXPECT_EQ (dialog()->getName(), "Edit preset details");
    EXPECT_EQ (dialog()->getDescription(),
               "Edit the selected preset without changing its sound. Type a new category or bank to create one.");

    // Collects just the editable children, skipping buttons and captions. Child order counts here,
    // so a field added, dropped or moved shows up as a different array.
    juce::StringArray fields;
    for (auto* child : dialog()->getChildren())
        if (dynamic_cast<juce::TextEditor*> (child) != nullptr || dynamic_cast<juce::ComboBox*> (child) != nullptr)
            fields.add (child->getName());
    EXPECT_EQ (fields, juce::StringArray ({ "name", "author", "category", "bank", "comment" }));

    EXPECT_EQ (dialog()->getTextEditorContents ("name"), "Night Pad");
    EXPECT_EQ (dialog()->getTextEditorContents ("author"), "Ann");
    EXPECT_EQ (dialog()->getTextEditorContents ("comment"), "Soft pad");

    struct Combo
    {
        const char* name;
        juce::String text;
        juce::StringArray items;
    };
    // Both lists are compared with what the manager offers at this moment, in the same order, so
    // the test does not repeat the fixture's category and bank names.
    for (const auto& expected : { Combo { "category", "PAD", manager().availableCategories() },
                                  Combo { "bank", "Night Bank", manager().availableBanks() } })
    {
        auto* box = dialog()->getComboBoxComponent (expected.name);
        ASSERT_NE (box, nullptr) << expected.name;
        // The box must accept free text, otherwise the new category or bank promised in the
        // dialog's description could not be typed.
        EXPECT_TRUE (box->isTextEditable()) << expected.name;
        EXPECT_EQ (box->getText(), expected.text) << expected.name;
        juce::StringArray items;
        for (int i = 0; i < box->getNumItems(); ++i)
            items.add (box->getItemText (i));
        EXPECT_EQ (items, expected.items) << expected.name;
    }

    EXPECT_EQ (buttonCaptions(), juce::StringArray ({ "Save changes", "Cancel" }));
    // Neither button may own Return or Escape. Return has to stay available for line breaks in the
    // comment field, and KeysTypedIntoTheFields shows that Escape closes the dialog without a
    // button's help.
    for (const auto& caption : buttonCaptions())
        for (const auto key : { juce::KeyPress::returnKey, juce::KeyPress::escapeKey })
            EXPECT_FALSE (button (caption).isRegisteredForShortcut (juce::KeyPress (key))) << caption;
}

TEST_F (RealWindowPresetLibraryDialogs, SavingWritesTheFieldsAsTheyStand)
{
    actions().editPresetCopy (identityOf ("Night Pad"));
    ASSERT_NE (dialog(), nullptr);

    // The surrounding spaces are deliberate: the saved preset is looked up below as plain
    // "Renamed", so they must be trimmed on the way.
    dialog()->getTextEditor ("name")->setText ("  Renamed  ");
    dialog()->getTextEditor ("author")->setText ("Bob");
    dialog()->getTextEditor ("comment")->setText ("first line\nsecond line");
    dialog()->getComboBoxComponent ("bank")->setText ("Fresh Bank", juce::dontSendNotification);
    // A category still being typed when the button is pressed counts.
    auto& category = textLabelOf (*dialog()->getComboBoxComponent ("category"));
    // Opens the label's inline editor. Text set there stays in that editor until the edit is
    // committed, so the box does not hold "NEWCAT" yet when the button is clicked; saving has to
    // pick it up all the same.
    category.showEditor();
    ASSERT_NE (category.getCurrentTextEditor(), nullptr);
    category.getCurrentTextEditor()->setText ("NEWCAT");

    click ("Save changes");

    EXPECT_EQ (host->dialog, nullptr);
    EXPECT_EQ (host->status, "Preset details saved.");
    EXPECT_TRUE (host->calls.contains ("repaint"));
    rig.settle();
    // rowNamed() gives a negative number when no row has the name, so this check must come before
    // the row is used to fetch the preset.
    const auto row = rig.rowNamed ("Renamed");
    ASSERT_GE (row, 0);
    const auto saved = manager().getPreset (row);
    EXPECT_EQ (saved.category, "NEWCAT");
    EXPECT_EQ (saved.bank, "Fresh Bank");
    EXPECT_EQ (saved.author, "Bob");
    EXPECT_EQ (saved.description, "first line\nsecond line");
    // The old name has disappeared, so saving changed the existing preset in place and did not
    // leave a second one beside it, whatever the name editPresetCopy suggests.
    EXPECT_LT (rig.rowNamed ("Night Pad"), 0);
}

TEST_F (RealWindowPresetLibraryDialogs, RefusedEditsLeaveEveryFileAsItWas)
{
    struct Case
    {
        juce::String name;
        juce::String category;
        juce::String status;
    };
    // Each case edits Night Bass, changing only name and category. "night pad" in PAD collides
    // with Night Pad although the letter case differs. Three spaces trim down to an empty name,
    // below the minimum of 1. "A/B" fails through its category, with a name that is fine. The dash
    // literal is split before "64" because a hex escape takes in every hex digit that follows, so
    // the digits would otherwise become part of it.
    const std::vector<Case> cases {
        // Renaming onto another user preset of the category never replaces it.
        { "night pad", "PAD", "A user preset with this name already exists in this category." },
        { "   ", "PAD",
          juce::CharPointer_UTF8 ("Use names of 1\xe2\x80\x93" "64 characters without path separators, an author "
                                  "under 129 characters and a description under 2049.") },
        { "Fine", "A/B",
          juce::CharPointer_UTF8 ("Use names of 1\xe2\x80\x93" "64 characters without path separators, an author "
                                  "under 129 characters and a description under 2049.") },
    };
    const auto pad = userFile ("Night Bank/PAD/Night Pad.quarmelopreset");
    const auto bass = userFile ("Night Bank/BASS/Night Bass.quarmelopreset");
    // Contents are read before the first attempt and compared after each one, so damage done by
    // any refused edit is pinned to the case that caused it.
    const auto padBytes = pad.loadFileAsString();
    const auto bassBytes = bass.loadFileAsString();

    for (const auto& c : cases)
    {
        // A refusal closes the dialog as well, so each case has to open its own.
        actions().editPresetCopy (identityOf ("Night Bass"));
        ASSERT_NE (dialog(), nullptr);
        dialog()->getTextEditor ("name")->setText (c.name);
        dialog()->getComboBoxComponent ("category")->setText (c.category, juce::dontSendNotification);
        click ("Save changes");

        EXPECT_EQ (host->status, c.status) << c.name;
        EXPECT_EQ (host->dialog, nullptr) << c.name;
        EXPECT_EQ (pad.loadFileAsString(), padBytes) << c.name;
        EXPECT_EQ (bass.loadFileAsString(), bassBytes) << c.name;
    }
}

TEST_F (RealWindowPresetLibraryDialogs, TheDescriptionTakesAnyTextUpTo2048Characters)
{
    actions().editPresetCopy (identityOf ("Night Pad"));
    auto* description = dialog()->getTextEditor ("comment");
    description->setText ({});
    // Inserting at the caret passes the text through the editor's input filter, as typing and
    // pasting do, while setText() would bypass it. Three characters repeated 1000 times make 3000,
    // which must be cut to 2048.
    description->insertTextAtCaret (juce::String::repeatedString (juce::CharPointer_UTF8 ("\xc3\xa9/:"), 1000));

    EXPECT_EQ (description->getText().length(), 2048);
    // The slash and colon survive here, although a slash is refused in names. The first character
    // takes two bytes in UTF-8, so a limit counted in bytes would have stopped after 512 repeats,
    // or 1536 characters, and failed the length check above.
    EXPECT_TRUE (description->getText().startsWith (juce::CharPointer_UTF8 ("\xc3\xa9/:\xc3\xa9")));
}

TEST_F (RealWindowPresetLibraryDialogs, KeysTypedIntoTheFields)
{
    // What a key does to the dialog: closes it, leaves it open, or leaves it open with a line
    // break added to the field.
    enum class After
    {
        closed,
        open,
        lineBreak
    };
    struct Case
    {
        const char* field;
        int key;
        After after;
    };
    const std::vector<Case> cases {
        { "name", juce::KeyPress::escapeKey, After::closed },
        { "author", juce::KeyPress::escapeKey, After::closed },
        { "category", juce::KeyPress::escapeKey, After::closed },
        { "bank", juce::KeyPress::escapeKey, After::closed },
        { "comment", juce::KeyPress::escapeKey, After::closed },
        { "name", juce::KeyPress::returnKey, After::open },
        { "author", juce::KeyPress::returnKey, After::open },
        { "category", juce::KeyPress::returnKey, After::open },
        { "bank", juce::KeyPress::returnKey, After::open },
        { "comment", juce::KeyPress::returnKey, After::lineBreak },
    };

    for (const auto& c : cases)
    {
        // A marker text: any save, whether it succeeds or is refused, would overwrite it, so
        // finding it unchanged at the end shows that no save was tried.
        host->status = "earlier text";
        actions().editPresetCopy (identityOf ("Night Pad"));
        ASSERT_NE (dialog(), nullptr);

        // The new window settles first (focus, its fields' first texts), as
        // it has long before anyone types.
        dispatchPendingMessages();

        // A SafePointer, because Escape destroys the dialog together with this field. For
        // "category" and "bank" it starts out null, since those are combo boxes and have no text
        // editor of that name; the branch below fills it in.
        juce::Component::SafePointer<juce::TextEditor> field (dialog()->getTextEditor (c.field));
        if (auto* box = dialog()->getComboBoxComponent (c.field))
        {
            auto& label = textLabelOf (*box);
            // An editable combo box has a text editor only while its label is being edited, so the
            // edit is opened first and the key then goes to that editor, where a user's key would
            // arrive.
            label.showEditor();
            field = label.getCurrentTextEditor();
        }
        ASSERT_NE (field, nullptr) << c.field;
        // Selecting everything makes the insertion replace the old text, which leaves exactly
        // "typed" with the caret at its end.
        field->selectAll();
        field->insertTextAtCaret ("typed");

        pressKey (*field, juce::KeyPress (c.key));
        dispatchPendingMessages();

        EXPECT_EQ (host->dialog == nullptr, c.after == After::closed) << c.field << " " << c.key;
        // Return was pressed at the end of "typed", so the comment must now read "typed" plus one
        // newline. In the single-line fields Return neither adds a line nor confirms the dialog.
        if (c.after == After::lineBreak)
        {
            EXPECT_EQ (dialog()->getTextEditorContents (c.field), "typed\n");
        }
        // Closing is cancelling: nothing was saved.
        EXPECT_EQ (host->status, "earlier text") << c.field << " " << c.key;
        // The preset is still listed under its old name, so the "typed" entered in the name field
        // went nowhere.
        EXPECT_GE (rig.rowNamed ("Night Pad"), 0);
    }
}

//==============================================================================
TEST_F (RealWindowPresetLibraryDialogs, DeletingAUserPreset)
{
    const auto file = userFile ("Night Bank/PAD/Night Pad.quarmelopreset");
    host->status = "earlier text";
    actions().deletePreset (identityOf ("Night Pad"));

    ASSERT_NE (dialog(), nullptr);
    EXPECT_TRUE (dialog()->isCurrentlyModal());
    EXPECT_EQ (dialog()->getName(), "Delete user preset");
    EXPECT_EQ (dialog()->getDescription(),
               "Delete Night Pad from your user library? This removes its saved preset file.");
    EXPECT_EQ (buttonCaptions(), juce::StringArray ({ "Delete", "Cancel" }));
    // Return must not confirm a deletion, so that a stray key press cannot remove a file. Escape,
    // on the other hand, belongs to Cancel.
    EXPECT_FALSE (button ("Delete").isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_TRUE (button ("Cancel").isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::escapeKey)));

    click ("Cancel");
    EXPECT_EQ (host->dialog, nullptr);
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_EQ (host->status, "earlier text");

    // Cancelling closed the first question, so the deletion has to be asked for again.
    actions().deletePreset (identityOf ("Night Pad"));
    click ("Delete");
    EXPECT_EQ (host->dialog, nullptr);
    EXPECT_FALSE (file.exists());
    EXPECT_EQ (host->status, "User preset deleted.");
    // Covers both questions together: two repaints and no rebuild, in contrast to deleting a bank,
    // which records a rebuild as well.
    EXPECT_EQ (host->calls, juce::StringArray ({ "repaint", "repaint" }));
}

TEST_F (RealWindowPresetLibraryDialogs, NoDialogForAPresetThatIsNotThere)
{
    // An unknown identity and an empty one are treated alike: neither action opens a dialog. A
    // question about nothing would leave the user confirming an action without a target.
    for (const auto& identity : { juce::String ("no such identity"), juce::String() })
    {
        actions().deletePreset (identity);
        EXPECT_EQ (host->dialog, nullptr) << identity;
        actions().editPresetCopy (identity);
        EXPECT_EQ (host->dialog, nullptr) << identity;
    }
}

TEST_F (RealWindowPresetLibraryDialogs, AFactoryPresetCanBeEditedButNotDeleted)
{
    // host->rows holds the manager's row numbers in the order listed, so the list position from
    // firstFactoryRow() has to be translated before the manager is asked.
    const auto factory = manager().getPreset (host->rows[(size_t) firstFactoryRow()]);
    actions().deletePreset (factory.identity);
    EXPECT_EQ (host->dialog, nullptr);

    actions().editPresetCopy (factory.identity);
    ASSERT_NE (dialog(), nullptr);
    EXPECT_EQ (dialog()->getTextEditorContents ("name"), factory.name);
}

TEST_F (RealWindowPresetLibraryDialogs, APresetGoneBeforeTheAnswerIsReportedNotDeleted)
{
    actions().deletePreset (identityOf ("Loose"));
    ASSERT_NE (dialog(), nullptr);
    // Removes the file behind the open question and rescans, so the manager has already forgotten
    // the preset when Delete is clicked.
    ASSERT_TRUE (userFile ("PAD/Loose.quarmelopreset").deleteFile());
    manager().rescan();

    click ("Delete");
    EXPECT_EQ (host->status, "That preset does not exist.");
    // The text shown is the manager's own last error, passed on unchanged.
    EXPECT_EQ (host->status, manager().lastError);
    // The rescan may have shifted the row numbers. Had the question remembered a row instead of
    // the preset itself, the answer could have hit a neighbour such as this one.
    EXPECT_GE (rig.rowNamed ("Night Pad"), 0);
}

//==============================================================================
TEST_F (RealWindowPresetLibraryDialogs, DeletingTheBankShownSwitchesToTheBanksList)
{
    // The bank being shown before the deletion, and the filter and view number expected after it.
    struct Case
    {
        juce::String bankFilter;
        juce::String bankFilterAfter;
        int viewAfter;
    };
    const std::vector<Case> cases {
        { "night bank", "", 5 },         // the shown bank, in other letter case
        { "Day Bank", "Day Bank", 0 },   // another bank stays shown
    };

    for (const auto& c : cases)
    {
        // The previous pass deleted the whole bank, so both presets are written again. The
        // question's text below counts on there being exactly 2.
        rig.writePreset ("Presets/User/Night Bank/PAD/Night Pad.quarmelopreset", "Night Pad", "PAD", "Night Bank");
        rig.writePreset ("Presets/User/Night Bank/BASS/Night Bass.quarmelopreset", "Night Bass", "BASS", "Night Bank");
        manager().rescan();
        host->bankFilter = c.bankFilter;
        host->view = 0;
        // Drops what earlier passes recorded, so the exact comparison below sees this deletion
        // alone.
        host->calls.clear();

        actions().confirmDeleteBank ("Night Bank");
        ASSERT_NE (dialog(), nullptr);
        EXPECT_EQ (dialog()->getName(), "Delete Bank");
        EXPECT_EQ (dialog()->getDescription(),
                   "Remove 'Night Bank' and its 2 presets from the library? Recoverable files are kept in Deleted "
                   "QUARMELO Banks beside your user folder. Your currently playing sound stays loaded.");
        EXPECT_EQ (buttonCaptions(), juce::StringArray ({ "Delete Bank", "Cancel" }));
        EXPECT_TRUE (button ("Cancel").isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::escapeKey)));
        EXPECT_FALSE (button ("Delete Bank").isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::returnKey)));

        click ("Delete Bank");
        EXPECT_EQ (host->status, "Bank removed. Recoverable preset files were retained in Deleted QUARMELO Banks.");
        // With "night bank" shown, the filter is emptied and the view goes from 0 to 5, since the
        // bank on display no longer exists; the names are matched regardless of letter case. With
        // "Day Bank" shown, both stay as they were.
        EXPECT_EQ (host->bankFilter, c.bankFilterAfter);
        EXPECT_EQ (host->view, c.viewAfter);
        // The order is part of the check: the list is rebuilt before it is repainted, so the
        // repaint shows rows that still exist.
        EXPECT_EQ (host->calls, juce::StringArray ({ "rebuild", "repaint" }));
        EXPECT_FALSE (userFile ("Night Bank").exists());
        EXPECT_LT (rig.rowNamed ("Night Pad"), 0);
    }
}

TEST_F (RealWindowPresetLibraryDialogs, ABankChangedSinceTheQuestionIsNotDeleted)
{
    actions().confirmDeleteBank ("Night Bank");
    ASSERT_NE (dialog(), nullptr);
    // Adds a third preset after the user was asked about the bank as it stood, so a confirmation
    // would now cover a file the question never counted.
    rig.writePreset ("Presets/User/Night Bank/KEYS/Night Keys.quarmelopreset", "Night Keys", "KEYS", "Night Bank");
    manager().rescan();

    click ("Delete Bank");
    EXPECT_TRUE (host->status.isNotEmpty());
    // The refusal's wording is left open; it only has to say something other than the success
    // message.
    EXPECT_NE (host->status, "Bank removed. Recoverable preset files were retained in Deleted QUARMELO Banks.");
    EXPECT_EQ (host->calls, juce::StringArray ({ "repaint" }));
    // Both the preset that was there and the newcomer remain, so the refusal came before any file
    // was moved.
    EXPECT_TRUE (userFile ("Night Bank/PAD/Night Pad.quarmelopreset").existsAsFile());
    EXPECT_TRUE (userFile ("Night Bank/KEYS/Night Keys.quarmelopreset").existsAsFile());
}

TEST_F (RealWindowPresetLibraryDialogs, CancellingTheBankQuestionKeepsTheBank)
{
    actions().confirmDeleteBank ("Night Bank");
    ASSERT_NE (dialog(), nullptr);
    // Sends Escape to the dialog itself, with no field in between, and demands that it is taken.
    // This covers the keyboard route to Cancel that click() passes by.
    ASSERT_TRUE (pressKey (*dialog(), juce::KeyPress (juce::KeyPress::escapeKey)));
    dispatchPendingMessages();

    EXPECT_EQ (host->dialog, nullptr);
    EXPECT_TRUE (userFile ("Night Bank/PAD/Night Pad.quarmelopreset").existsAsFile());
    EXPECT_FALSE (host->calls.contains ("rebuild"));
}

//==============================================================================
TEST_F (RealWindowPresetLibraryDialogs, ANewDialogReplacesTheOpenOne)
{
    actions().deletePreset (identityOf ("Night Pad"));
    // Turns null when the first dialog is destroyed. The check after the second call runs before
    // any message is pumped, so the replacement has to happen at once.
    const juce::Component::SafePointer<vornith::ui::PresetDialog> first (dialog());
    actions().editPresetCopy (identityOf ("Loose"));
    EXPECT_EQ (first, nullptr);
    ASSERT_NE (dialog(), nullptr);

    // The replaced question's answer (a dismissal) must leave the new one alone.
    dispatchPendingMessages();
    ASSERT_NE (dialog(), nullptr);
    EXPECT_EQ (dialog()->getName(), "Edit preset details");
    EXPECT_TRUE (dialog()->isCurrentlyModal());
    // Being replaced counts as a dismissal, never as a yes, so the preset in the first question
    // keeps its file.
    EXPECT_TRUE (userFile ("Night Bank/PAD/Night Pad.quarmelopreset").existsAsFile());

    // Takes the new dialog all the way through a save, to show that it still works after the old
    // answer has arrived and that the edit lands on Loose.
    dialog()->getTextEditor ("author")->setText ("Cleo");
    click ("Save changes");
    EXPECT_EQ (host->status, "Preset details saved.");
    EXPECT_EQ (manager().getPreset (rig.rowNamed ("Loose")).author, "Cleo");
}

TEST_F (RealWindowPresetLibraryDialogs, AnAnswerAfterTheBrowserWentDoesNothing)
{
    // Names one way to open a dialog. The actions are passed in, not captured, because every pass
    // builds a new host and they must be fetched after that.
    struct Case
    {
        const char* what;
        std::function<void (vornith::ui::PresetLibraryActions&)> open;
    };
    const std::vector<Case> cases {
        { "delete preset", [this] (auto& a) { a.deletePreset (identityOf ("Night Pad")); } },
        { "delete bank", [] (auto& a) { a.confirmDeleteBank ("Night Bank"); } },
        { "edit details", [this] (auto& a) { a.editPresetCopy (identityOf ("Night Pad")); } },
    };

    for (const auto& c : cases)
    {
        // The pass before ended by destroying its host, so each one starts with a new host and a
        // newly filled list.
        host = std::make_unique<RecordingLibraryHost> (manager());
        listEveryRow();
        c.open (actions());
        ASSERT_NE (dialog(), nullptr) << c.what;
        // Only the edit dialog has a name field; the two questions return null here. The changed
        // name would give away a save that went through after all.
        if (auto* name = dialog()->getTextEditor ("name"))
            name->setText ("Late Name");

        // Confirmed, but the browser closes before the answer arrives.
        dialog()->exitModalState (1);
        // exitModalState() leaves the result to be delivered by a later message, so the host dies
        // while the answer is still queued. The pump that follows then delivers it with no browser
        // left, and the callback must notice that before touching anything.
        host.reset();
        dispatchPendingMessages();

        EXPECT_TRUE (userFile ("Night Bank/PAD/Night Pad.quarmelopreset").existsAsFile()) << c.what;
        EXPECT_GE (rig.rowNamed ("Night Pad"), 0) << c.what;
        EXPECT_LT (rig.rowNamed ("Late Name"), 0) << c.what;
    }
}
} // namespace
} // namespace quarmelo::test
