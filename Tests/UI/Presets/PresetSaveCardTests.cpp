// The preset bar's save card: what it opens with, what it passes on, which
// keys each field hands to it, how a failed save shows, and that saving over
// another preset needs a second SAVE.

#include "PresetCatalogueFixture.h"
#include "MessagePump.h"
#include "SyntheticMouse.h"

#include "UI/Look/QuarmeloLookAndFeel.h"
#include "UI/Presets/PresetBar.h"
#include "UI/Presets/PresetSaveCard.h"

#include <gtest/gtest.h>

namespace
{
using quarmelo::test::CatalogueRow;
using quarmelo::test::PresetCatalogueFixture;
using vornith::ui::PresetBar;
using Card = vornith::ui::PresetBar::ModalCard;

/** Hands a key to the focused component and then to its parents until one
    takes it, as the window does with a key press. */
bool pressKey (juce::Component& focused, const juce::KeyPress& key)
{
    // A key handler may delete the component it runs on, for instance by closing what holds it.
    // The SafePointer turns null in that case, where a plain pointer would dangle.
    juce::Component::SafePointer<juce::Component> target (&focused);
    while (target != nullptr)
    {
        // The parent is read before the key is handed over, because the target may be gone
        // afterwards and could no longer be asked. A handler that returns false after deleting its
        // component still passes the key on up, and the walk ends at the first component without a
        // parent, or at a parent that was deleted as well.
        const juce::Component::SafePointer<juce::Component> parent (target->getParentComponent());
        if (target->keyPressed (key))
            return true;
        target = parent;
    }
    return false;
}

/** The text editor of an editable box, shown as a click on it would. */
juce::TextEditor& boxEditor (juce::ComboBox& box)
{
    // The editor exists only while the box is being edited, so it has to be opened before the
    // search. It sits two levels down, as the current editor of the label that is the box's child.
    // Throwing when none turns up lets the function return a reference, and the test fails here
    // instead of on a null pointer later.
    box.showEditor();
    for (auto* child : box.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            if (auto* editor = label->getCurrentTextEditor())
                return *editor;
    throw std::runtime_error ("the box shows no editor");
}

// The fields stand in the order of onResult's arguments, because CardOnItsOwn fills them by
// position. All five texts have the same type, so swapping two of them here would still compile
// and would mix up the values.
struct Values
{
    juce::String name, category, author, bank, description;
    int results = 0, cancels = 0;
};

// Holds a card without a bar, so what the card reports can be checked apart from what the bar does
// with it. Both callbacks capture this, so an instance has to stay where it was built. Each test
// makes its own, with "Name", "LEAD", "Me", "User Presets" and "About" in the fields.
struct CardOnItsOwn
{
    CardOnItsOwn (const juce::String& message = {})
        : card (look, "SAVE PRESET", true, message, { "LEAD", "PAD" }, "Name", "LEAD", "Me", { "User Presets" },
                "User Presets", "About")
    {
        card.setBounds (0, 0, 1000, 800);
        card.onResult = [this] (const juce::String& n, const juce::String& c, const juce::String& a,
                                const juce::String& b, const juce::String& d)
        {
            // The whole record is replaced, so both counters are carried over by hand: results
            // goes up by one and cancels keeps its value. Without that a second result could not
            // be told from the first, and earlier cancels would be lost.
            got = { n, c, a, b, d, got.results + 1, got.cancels };
        };
        card.onCancel = [this] { ++got.cancels; };
    }

    // Declared before the card, which takes it in its constructor: members are built in this order
    // and destroyed in reverse, so the look is there for the card's whole life.
    vornith::wireframe::QuarmeloLookAndFeel look;
    Card card;
    Values got;
};

//==============================================================================
TEST (PresetSaveCard, LaysOutTheFormCentredAndMovesItDownWhileAMessageShows)
{
    CardOnItsOwn plain, withMessage ("Give the preset a name.");
    // The bounds were set in the constructor, so this asks for the layout once more. The places
    // below must come out the same from a repeated layout, which one that moved the fields on from
    // where they stood would not give.
    for (auto* card : { &plain.card, &withMessage.card })
        card->resized();

    // Both cards are centred in 1000 by 800. Without a message that gives (1000 - 420) / 2 = 290
    // across and (800 - 434) / 2 = 183 down. The message adds 64 to the height, 434 + 64 = 498, so
    // the top rises by half of it to (800 - 498) / 2 = 151.
    EXPECT_EQ (plain.card.cardBounds(), juce::Rectangle<int> (290, 183, 420, 434));
    EXPECT_EQ (withMessage.card.cardBounds(), juce::Rectangle<int> (290, 151, 420, 498));

    const int x = 290, y = 183;
    struct Place
    {
        const char* id;
        juce::Rectangle<int> bounds;
    };
    // The places are offsets from the corner of the card without a message. The full-width fields
    // leave 24 on each side, 420 - 48 = 372. Category and bank share one line: 24 + 180 = 204, a
    // gap of 16, then 220 + 176 = 396, which is again 24 short of the right edge.
    const Place places[] {
        { "preset.save.name", { x + 24, y + 102, 372, 30 } },     { "preset.save.author", { x + 24, y + 158, 372, 30 } },
        { "preset.save.category", { x + 24, y + 214, 180, 28 } }, { "preset.save.bank", { x + 220, y + 214, 176, 28 } },
        { "preset.save.hint", { x + 24, y + 248, 372, 20 } },     { "preset.save.description", { x + 24, y + 298, 372, 66 } },
    };
    for (const auto& place : places)
    {
        SCOPED_TRACE (place.id);
        auto* field = plain.card.findChildWithID (place.id);
        auto* moved = withMessage.card.findChildWithID (place.id);
        ASSERT_NE (field, nullptr);
        EXPECT_EQ (field->getBounds(), place.bounds);
        // The whole card grew by 64 around its centre, the fields by 64 within it.
        EXPECT_EQ (moved->getBounds(), place.bounds.translated (0, 64 - 32));
    }
    // SAVE ends at 312 + 84 = 396, in line with the right edge of the fields, and CANCEL ends at
    // 220 + 84 = 304, which leaves 8 between the two.
    EXPECT_EQ (plain.card.getOkButton().getBounds(), juce::Rectangle<int> (x + 312, y + 382, 84, 30));
    EXPECT_EQ (plain.card.getCancelButton().getBounds(), juce::Rectangle<int> (x + 220, y + 382, 84, 30));
    EXPECT_EQ (plain.card.getOkButton().getButtonText(), "SAVE");
    EXPECT_EQ (plain.card.getCancelButton().getButtonText(), "CANCEL");
    EXPECT_EQ (plain.card.getComponentID(), "preset.dialog");
    EXPECT_EQ (plain.card.getHint().getText(), "Type a category or bank, or choose from its menu.");
}

TEST (PresetSaveCard, PassesNameAndAuthorTrimmedAndTheRestAsTyped)
{
    CardOnItsOwn on;
    on.card.getNameEditor().setText ("  Deep Bass  ");
    on.card.getAuthorEditor().setText (" Ann ");
    on.card.getCategoryBox().setText (" BASS ", juce::dontSendNotification);
    on.card.getBankBox().setText (" My Bank ", juce::dontSendNotification);
    on.card.getDescriptionEditor().setText ("  two\nlines  ");

    // triggerClick only posts the click as a message, so nothing has arrived until the pending
    // messages are dispatched. Checking the result before that would find zero.
    on.card.getOkButton().triggerClick();
    quarmelo::test::dispatchPendingMessages();
    ASSERT_EQ (on.got.results, 1);
    EXPECT_EQ (on.got.name, "Deep Bass");
    EXPECT_EQ (on.got.author, "Ann");
    EXPECT_EQ (on.got.category, " BASS ");
    EXPECT_EQ (on.got.bank, " My Bank ");
    EXPECT_EQ (on.got.description, "  two\nlines  ");
}

TEST (PresetSaveCard, LimitsAuthorAndDescriptionAndShowsThePlaceholder)
{
    CardOnItsOwn on;
    auto& author = on.card.getAuthorEditor();
    author.setText ({});
    // JUCE applies an editor's input filter to text inserted at the caret, as typing and pasting
    // do, but not to setText. The long text therefore has to go in this way to meet the limit: of
    // 200 characters 128 remain, and of the 3000 below 2048.
    author.insertTextAtCaret (juce::String::repeatedString ("a", 200));
    EXPECT_EQ (author.getText().length(), 128);
    EXPECT_EQ (author.getTextToShowWhenEmpty(), "Your name");

    auto& description = on.card.getDescriptionEditor();
    description.setText ({});
    description.insertTextAtCaret (juce::String::repeatedString ("d", 3000));
    EXPECT_EQ (description.getText().length(), 2048);
}

TEST (PresetSaveCard, EachFieldHandsReturnAndEscapeToTheCardButTheDescriptionKeepsReturn)
{
    enum Outcome
    {
        confirms,
        cancels,
        newLine
    };
    struct Case
    {
        const char* field;
        int key;
        Outcome outcome;
    };
    const Case cases[] {
        { "name", juce::KeyPress::returnKey, confirms },        { "name", juce::KeyPress::escapeKey, cancels },
        { "author", juce::KeyPress::returnKey, confirms },      { "author", juce::KeyPress::escapeKey, cancels },
        { "category", juce::KeyPress::returnKey, confirms },    { "category", juce::KeyPress::escapeKey, cancels },
        { "bank", juce::KeyPress::returnKey, confirms },        { "bank", juce::KeyPress::escapeKey, cancels },
        { "description", juce::KeyPress::returnKey, newLine }, { "description", juce::KeyPress::escapeKey, cancels },
    };

    // Every round builds a new card, so the counters start at zero and both can be compared
    // exactly. A key that reached the card twice, or reached the wrong callback, would show as a 2
    // or as a count on the other side.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.field) + (c.key == juce::KeyPress::returnKey ? " Return" : " Escape"));
        CardOnItsOwn on;
        const juce::String field (c.field);
        juce::TextEditor* editor = nullptr;
        if (field == "name")
            editor = &on.card.getNameEditor();
        else if (field == "author")
            editor = &on.card.getAuthorEditor();
        else if (field == "description")
            editor = &on.card.getDescriptionEditor();
        else
            editor = &boxEditor (field == "category" ? on.card.getCategoryBox() : on.card.getBankBox());

        // What is typed into a box counts even before the box takes it over.
        if (field == "category" || field == "bank")
            editor->setText ("TYPED");
        // Return inserts at the caret, so the caret has to stand at the end for the new text to be
        // the old one plus a line break: "About" becomes "About\n". This matters to the
        // description rows alone and changes nothing for the others.
        on.card.getDescriptionEditor().moveCaretToEnd();
        const auto before = on.card.getDescriptionEditor().getText();

        // The key starts at the editor and climbs until something takes it. From a box it passes
        // the label and the box before it gets to the card, so any of them could swallow it on the
        // way.
        pressKey (*editor, juce::KeyPress (c.key));
        EXPECT_EQ (on.got.results, c.outcome == confirms ? 1 : 0);
        EXPECT_EQ (on.got.cancels, c.outcome == cancels ? 1 : 0);
        if (c.outcome == newLine)
            EXPECT_EQ (on.card.getDescriptionEditor().getText(), before + "\n");
        if (c.outcome == confirms && field == "category")
            EXPECT_EQ (on.got.category, "TYPED");
        if (c.outcome == confirms && field == "bank")
            EXPECT_EQ (on.got.bank, "TYPED");
    }
}

TEST (PresetSaveCard, OtherKeysAreNotTakenAndUnsetCallbacksTakeNothing)
{
    CardOnItsOwn on;
    EXPECT_FALSE (on.card.keyPressed (juce::KeyPress ('a')));
    // With no callback set the card has nothing to do for Return or Escape, so it must report them
    // as not taken. Otherwise the key would stop here and the parents would never see it.
    on.card.onResult = nullptr;
    on.card.onCancel = nullptr;
    EXPECT_FALSE (on.card.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_FALSE (on.card.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
}

TEST (PresetSaveCard, ABackdropClickCancelsAndAClickOnTheCardDoesNot)
{
    CardOnItsOwn on;
    quarmelo::test::SyntheticMouse mouse (on.card);
    // The centre is (500, 400), inside the card's rectangle. The next click at (5, 5) is still on
    // the component, which fills all of 1000 by 800, but outside that rectangle, whose corner is
    // at (290, 183).
    mouse.click (on.card.cardBounds().getCentre().toFloat());
    EXPECT_EQ (on.got.cancels, 0);
    mouse.click ({ 5.0f, 5.0f });
    EXPECT_EQ (on.got.cancels, 1);
    on.card.getCancelButton().triggerClick();
    quarmelo::test::dispatchPendingMessages();
    // The count runs on from the backdrop click, so 2 means one cancel from each of the two ways.
    EXPECT_EQ (on.got.cancels, 2);
    EXPECT_EQ (on.got.results, 0);
}

//==============================================================================
class PresetSaveCardOnCatalogue : public PresetCatalogueFixture
{
protected:
    void SetUp() override
    {
        // The base has to be set up first, because the bar is built on the manager it provides.
        // The host gets its size before a card is opened, since the card takes the host's whole
        // area.
        PresetCatalogueFixture::SetUp();
        bar = std::make_unique<PresetBar> (look, &manager());
        host.setBounds (0, 0, 2016, 1206);
        host.addAndMakeVisible (*bar);
    }

    void TearDown() override
    {
        // The bar goes first, while the host, the look and the manager it was given are all still
        // there. removeAllChildren then detaches whatever is left in the host without deleting it.
        bar.reset();
        host.removeAllChildren();
    }

    /** A user preset saved and loaded, so that the catalogue holds its file. */
    int saveAndLoad (const juce::String& name, const juce::String& category, const juce::String& bank,
                     const juce::String& author = {})
    {
        juce::String error;
        EXPECT_TRUE (manager().saveUserPreset (name, category, true, error, author, bank, "kept")) << error;
        // The file just written gets its catalogue row through the rescan, so the row is looked up
        // by name only after it. The description is "kept", which lets a test tell an untouched
        // file from one it has saved over.
        rig.manager->rescan();
        const auto row = rig.rowNamed (name);
        EXPECT_TRUE (manager().loadPreset (row));
        return row;
    }

    /** One catalogue row whose file carries the row's own category. */
    void publishWithOwnCategory (const CatalogueRow& row)
    {
        vornith::state::PresetManager::Source source;
        // Source is an Entry with a file added, so the cast fills the Entry part by position and
        // leaves the file for the next statement. The file is written with the row's own name and
        // category, so loading it gives back the category the row shows. The catalogue then has
        // this one row, at index 0.
        static_cast<vornith::state::PresetManager::Entry&> (source) =
            { row.name, row.bank, row.author, "own-0", row.type, row.description, row.category, row.factory, false, 0 };
        source.file = rig.writePreset ("Own/" + row.name + ".quarmelopreset", row.name, row.category).getFullPathName();
        manager().publishCatalog ({ source });
    }

    Card& openCard()
    {
        bar->openSaveDialog();
        // An ASSERT cannot be used in a function that returns a value, so this only records the
        // failure. The reference is for use while the card is open; after a save that closes it,
        // the tests ask the bar for its card instead.
        EXPECT_NE (bar->getCard(), nullptr);
        return *bar->getCard();
    }

    juce::File userFile (const juce::String& bank, const juce::String& category, const juce::String& name)
    {
        // The catalogue's path wins when that file exists, and then the bank plays no part.
        // Otherwise the path is put together as bank, category and name below the user folder:
        // "Night", "PAD" and "Fresh" give Night/PAD/Fresh.quarmelopreset.
        return manager().getPresetFile (manager().findIndex (name, category, false)).existsAsFile()
                   ? manager().getPresetFile (manager().findIndex (name, category, false))
                   : rig.userFolder().getChildFile (bank).getChildFile (category).getChildFile (name + ".quarmelopreset");
    }

    vornith::wireframe::QuarmeloLookAndFeel look;
    juce::Component host;
    std::unique_ptr<PresetBar> bar;
};

TEST_F (PresetSaveCardOnCatalogue, OpensWithTheLoadedPresetsDetails)
{
    struct Case
    {
        const char* label;
        CatalogueRow row; // loaded when its name is not empty
        const char *name, *category, *author, *bank, *description;
    };
    // The case with nothing loaded stands first, because the later ones load a preset. A factory
    // preset is offered with "User Presets" in place of its own bank, while a user preset keeps
    // its bank. In the last row the loaded category is YELT and the card opens with INIT instead.
    const Case cases[] {
        { "nothing loaded", {}, "INIT", "INIT", "", "User Presets", "" },
        { "factory", { "Warm Pad", "Factory", "Maker", "", "PAD", true, "soft" },
          "Warm Pad", "PAD", "Maker", "User Presets", "soft" },
        { "user", { "Mine", "My Bank", "Me", "", "LEAD", false, "notes" }, "Mine", "LEAD", "Me", "My Bank", "notes" },
        { "producer category", { "Signed", "Factory", "Y", "", "YELT", true }, "Signed", "INIT", "Y", "User Presets", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        if (c.row.name.isEmpty())
            publish ({ { "Other", "B" } });
        else
        {
            publishWithOwnCategory (c.row);
            ASSERT_TRUE (manager().loadPreset (0));
            ASSERT_EQ (manager().getCurrentCategory(), c.row.category);
        }

        // Nothing in the loop closes the card of the round before, so opening must also work over
        // an earlier card and show the new preset's details.
        auto& card = openCard();
        EXPECT_EQ (card.getTitle(), "SAVE PRESET");
        EXPECT_TRUE (card.isEditable());
        EXPECT_TRUE (card.message.isEmpty());
        EXPECT_EQ (card.getNameEditor().getText(), c.name);
        EXPECT_EQ (card.getCategoryBox().getText(), c.category);
        EXPECT_EQ (card.getAuthorEditor().getText(), c.author);
        EXPECT_EQ (card.getBankBox().getText(), c.bank);
        EXPECT_EQ (card.getDescriptionEditor().getText(), c.description);
        EXPECT_EQ (card.getParentComponent(), &host);
        EXPECT_EQ (card.getBounds(), host.getLocalBounds());
        EXPECT_TRUE (card.isCurrentlyModal());
    }
}

TEST (PresetSaveCardWithoutManager, OpensWithInitAndTheUserCategoriesAndClosesOnSave)
{
    vornith::wireframe::QuarmeloLookAndFeel look;
    juce::Component host;
    host.setBounds (0, 0, 800, 600);
    PresetBar bar (look, nullptr);
    host.addAndMakeVisible (bar);

    bar.openSaveDialog();
    auto* card = bar.getCard();
    ASSERT_NE (card, nullptr);
    EXPECT_EQ (card->getNameEditor().getText(), "INIT");
    EXPECT_EQ (card->getCategoryBox().getText(), "INIT");
    EXPECT_EQ (card->getBankBox().getText(), "User Presets");
    // With no manager to ask, the category menu is filled from the fixed list of user categories,
    // and the bank menu has its single default entry.
    EXPECT_EQ (card->getCategoryBox().getNumItems(), vornith::state::PresetManager::userCategories.size());
    EXPECT_EQ (card->getBankBox().getNumItems(), 1);

    // There is nothing to save to here, so no failure is shown and the card simply closes.
    card->confirm();
    EXPECT_EQ (bar.getCard(), nullptr);
    host.removeAllChildren();
}

TEST_F (PresetSaveCardOnCatalogue, ASaveWritesTheUserPresetClosesTheCardAndRefreshesTheBar)
{
    publish ({ { "Alpha", "Bank A", "Ann" } });
    auto& card = openCard();
    card.getNameEditor().setText ("  Fresh ");
    card.getAuthorEditor().setText ("Tess");
    card.getCategoryBox().setText ("PAD", juce::dontSendNotification);
    card.getBankBox().setText ("Night", juce::dontSendNotification);
    card.confirm();

    EXPECT_EQ (bar->getCard(), nullptr);
    EXPECT_TRUE (userFile ("Night", "PAD", "Fresh").existsAsFile());
    EXPECT_EQ (bar->displayText, "Fresh / Tess");
}

TEST_F (PresetSaveCardOnCatalogue, AFailureShowsTheReasonAboveTheFieldsMovedDownBy64)
{
    publish ({ { "Alpha", "Bank A", "Ann" } });
    auto& card = openCard();
    // The rectangles are copied now, because the same fields are moved in place when the message
    // appears.
    const auto nameBefore = card.getNameEditor().getBounds();
    const auto okBefore = card.getOkButton().getBounds();

    // The name is trimmed before it is used, so three blanks count as no name at all and the save
    // is refused.
    card.getNameEditor().setText ("   ");
    card.getAuthorEditor().setText ("kept as typed");
    card.confirm();

    ASSERT_EQ (bar->getCard(), &card) << "the card stays open";
    EXPECT_EQ (card.message, "Give the preset a name.");
    EXPECT_EQ (card.cardBounds().getHeight(), 498);
    // The host's height differs from the layout test above, but the shift does not: the fields go
    // down 64 within the card while its top rises by 32, from (1206 - 434) / 2 = 386 to (1206 -
    // 498) / 2 = 354.
    EXPECT_EQ (card.getNameEditor().getBounds(), nameBefore.translated (0, 64 - 32));
    EXPECT_EQ (card.getOkButton().getBounds(), okBefore.translated (0, 32));
    EXPECT_EQ (card.getAuthorEditor().getText(), "kept as typed");

    EXPECT_EQ (PresetBar::saveFailureText ({}), "Could not save.");
    EXPECT_EQ (PresetBar::saveFailureText ("That name is too long."), "That name is too long.");
}

TEST_F (PresetSaveCardOnCatalogue, SavingOverAnotherPresetNeedsASecondSave)
{
    publish ({});
    juce::String error;
    ASSERT_TRUE (manager().saveUserPreset ("Taken", "LEAD", true, error, "First", "Bank A", "old")) << error;
    rig.manager->rescan();
    const auto taken = userFile ("Bank A", "LEAD", "Taken");
    const auto original = taken.loadFileAsString();
    ASSERT_TRUE (original.isNotEmpty());
    // Clears the host's selection so that Taken is not the loaded preset. Saving over the loaded
    // one needs no second SAVE, so the question this test waits for would not come.
    rig.host.selection = {};
    rig.host.revision++;

    auto& card = openCard();
    card.getNameEditor().setText ("Taken");
    card.getCategoryBox().setText ("LEAD", juce::dontSendNotification);
    card.getBankBox().setText ("Bank A", juce::dontSendNotification);
    card.getDescriptionEditor().setText ("new");
    card.confirm();

    ASSERT_EQ (bar->getCard(), &card);
    EXPECT_TRUE (card.message.startsWith ("A preset called Taken is already in LEAD.")) << card.message;
    EXPECT_TRUE (card.message.endsWith ("Press SAVE again to replace it.")) << card.message;
    EXPECT_EQ (taken.loadFileAsString(), original) << "nothing written yet";

    // Changed values are a new question.
    card.getNameEditor().setText ("taken");
    // The category is what makes this free to save: names are compared without regard to case, so
    // "taken" in LEAD would still meet the existing preset.
    card.getCategoryBox().setText ("PAD", juce::dontSendNotification);
    card.confirm();
    EXPECT_EQ (bar->getCard(), nullptr) << "a new name in another category saves at once";

    auto& again = openCard();
    again.getNameEditor().setText ("Taken");
    again.getCategoryBox().setText ("LEAD", juce::dontSendNotification);
    again.getBankBox().setText ("Bank A", juce::dontSendNotification);
    again.getDescriptionEditor().setText ("new");
    // The question asked on the earlier card does not count for this one, so the first confirm
    // must ask again. The second, with nothing changed in between, is the one that writes.
    again.confirm();
    ASSERT_EQ (bar->getCard(), &again);
    again.confirm();
    EXPECT_EQ (bar->getCard(), nullptr);
    EXPECT_NE (taken.loadFileAsString(), original) << "replaced on the second SAVE";
    EXPECT_TRUE (taken.loadFileAsString().contains ("new"));
}

TEST_F (PresetSaveCardOnCatalogue, SavingTheLoadedUserPresetAgainReplacesItAtOnce)
{
    publish ({});
    saveAndLoad ("Mine", "LEAD", "Bank A", "Me");
    const auto file = userFile ("Bank A", "LEAD", "Mine");
    const auto before = file.loadFileAsString();

    auto& card = openCard();
    EXPECT_EQ (card.getBankBox().getText(), "Bank A");
    card.getDescriptionEditor().setText ("edited");
    card.confirm();

    // The message is added to the output only if the card is still there, since getCard() returns
    // null when the save went through.
    EXPECT_EQ (bar->getCard(), nullptr) << (bar->getCard() != nullptr ? bar->getCard()->message : juce::String());
    EXPECT_TRUE (file.loadFileAsString().contains ("edited"));
}

TEST_F (PresetSaveCardOnCatalogue, OnlyTheLoadedPresetUnderItsOwnNameCategoryAndBankIsReplacedAtOnce)
{
    // "Mine" (LEAD, Bank A) is loaded; "Other" (PAD, Bank B) is not.
    struct Case
    {
        const char* name;
        const char* category;
        const char* bank;
        bool savesAtOnce;
        bool replacesMine;
    };
    // Name and category decide whether a preset is in the way: "Other" in PAD asks even with Bank
    // A, although the existing one is in Bank B. The bank then decides whether the loaded preset
    // is meant: "Mine" in LEAD asks once Bank B is given. Case, and blanks around the bank, make
    // no difference.
    const Case cases[] {
        { "Mine", "LEAD", "Bank A", true, true },
        { "mine", "lead", " Bank A ", true, true },
        { "Mine", "LEAD", "", true, true }, // an empty bank keeps the file's own
        { "Mine", "LEAD", "Bank B", false, false },
        { "Mine", "LEAD", "User Presets", false, false },
        { "Other", "PAD", "Bank B", false, false },
        { "Other", "PAD", "Bank A", false, false },
        // New presets last, so the rows above find only the two.
        { "Mine 2", "LEAD", "Bank A", true, false },
        { "Other", "LEAD", "Bank B", true, false },
        { "Mine", "PAD", "Bank A", true, false },
    };

    publish ({});
    for (const auto& c : cases)
    {
        const auto label = juce::String (c.name) + " / " + c.category + " / " + c.bank;
        juce::String error;
        // Both presets are saved again in every round, which puts "kept" back where the round
        // before wrote "edited". Mine comes second because saveAndLoad rescans, which takes in
        // both files, and then leaves Mine as the loaded one.
        ASSERT_TRUE (manager().saveUserPreset ("Other", "PAD", true, error, {}, "Bank B", "kept")) << error;
        saveAndLoad ("Mine", "LEAD", "Bank A");
        const auto mine = userFile ("Bank A", "LEAD", "Mine");
        const auto other = userFile ("Bank B", "PAD", "Other");
        const auto mineBefore = mine.loadFileAsString();
        const auto otherBefore = other.loadFileAsString();
        ASSERT_TRUE (mineBefore.contains ("kept")) << label;

        auto& card = openCard();
        card.getNameEditor().setText (c.name);
        card.getCategoryBox().setText (c.category, juce::dontSendNotification);
        card.getBankBox().setText (c.bank, juce::dontSendNotification);
        card.getDescriptionEditor().setText ("edited");
        card.confirm();

        if (c.savesAtOnce)
            EXPECT_EQ (bar->getCard(), nullptr) << label;
        else
        {
            // This has to stop the test on failure, because the next line reads the card, and it
            // must not do so after the card has closed.
            ASSERT_EQ (bar->getCard(), &card) << label;
            EXPECT_TRUE (card.message.endsWith (PresetBar::replaceHint)) << label << ": " << card.message;
        }
        EXPECT_TRUE (mine.existsAsFile()) << label;
        // Comparing the change with the expected flag checks both directions: a row marked false
        // must leave Mine exactly as it was, also when a new preset is saved at once beside it.
        // Other must stay the same in every row.
        EXPECT_EQ (mine.loadFileAsString() != mineBefore, c.replacesMine) << label;
        EXPECT_EQ (other.loadFileAsString(), otherBefore) << label;
    }
}
} // namespace
