// The settings menu wired into the real editor over the real processor: the
// button's place, the menu's items and what each choice does, the interface
// size with the view word and the default width, the preset commands'
// messages in the editor's own dialog, and the page buttons beside it.

#include "EditorShellFixture.h"

#include "MessagePump.h"
#include "PresetRig.h"
#include "TestFolders.h"

#include "Plugin/Editor/ControllerSettings.h"
#include "Plugin/Editor/EditorLayout.h"
#include "UI/Dialogs/PresetDialog.h"
#include "UI/Pages/Matrix/ModMatrixPage.h"
#include "UI/Preferences/InterfaceSizePreference.h"

#include <map>
#include <vector>

namespace
{
using quarmelo::test::ScopedEnvironment;
using quarmelo::test::ScratchFolder;

/** Every item of a menu and its sub-menus by id. */
void collectItems (const juce::PopupMenu& menu, std::map<int, juce::PopupMenu::Item>& items)
{
    // next() has to succeed before getItem() may be read, so it stands in the loop condition.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        // An entry that opens a sub-menu is not recorded itself, only what lies inside it. Entries
        // with id 0, such as separators, are skipped. Items are stored as copies, so the map stays
        // usable after the menu is gone.
        if (item.subMenu != nullptr)
            collectItems (*item.subMenu, items);
        else if (item.itemID != 0)
            items[item.itemID] = item;
    }
}

/** The interface-size default in a file of the test's own. */
struct OwnInterfaceSettings
{
    // Members are built in order of declaration, and the path below is made from scratch, so
    // scratch has to stay first.
    ScratchFolder scratch;
    ScopedEnvironment file { "QUARMELO_INTERFACE_SETTINGS_FILE",
                             scratch.child ("Interface.settings").getFullPathName().toRawUTF8() };
};

// The settings base comes first so that the variable is set before the processor and the editor
// exist, and is restored only after both are destroyed. With the bases swapped, the editor could
// meet the user's own settings file.
struct EditorPeriphery : OwnInterfaceSettings, quarmelo::test::EditorShell
{
    void SetUp() override { open(); }

    std::map<int, juce::PopupMenu::Item> menuItems()
    {
        // The menu is built anew on each call, so ticks and texts show the state at that moment. A
        // test must call this again after a choice.
        juce::StringArray ids;
        std::map<int, juce::PopupMenu::Item> items;
        collectItems (editor->getSettingsButton().buildMenu (ids), items);
        return items;
    }

    // The result goes straight to the handler that serves a chosen item, so no popup has to be
    // shown.
    void choose (int menuResult) { editor->getSettingsButton().dispatchResult (menuResult, {}); }
};

TEST_F (EditorPeriphery, SettingsButtonSitsOnTopAtTheChromesPlace)
{
    auto& button = editor->getSettingsButton();
    // The button is a child of the editor and not of the artboard, so the artboard's scale does
    // not touch it and its bounds are window pixels.
    EXPECT_EQ (button.getParentComponent(), editor.get());
    EXPECT_TRUE (button.isVisible());
    EXPECT_TRUE (button.isAlwaysOnTop());
    EXPECT_EQ (button.getBounds(), editor->getChrome().layout().settings);
    // A caption width of 0 will do here, because the width of the Light CPU text does not move the
    // settings button.
    EXPECT_EQ (button.getBounds(), vornith::plugin::editorlayout::chromeFor (1210, 679, 0.0f).settings);
    EXPECT_EQ (button.versionText, "v1.2.0");

    // The new size is laid out within the call, so the check needs no message loop in between.
    editor->setSize (1512, 849);
    EXPECT_EQ (button.getBounds(), vornith::plugin::editorlayout::chromeFor (1512, 849, 0.0f).settings);
}

TEST_F (EditorPeriphery, MenuOffersWhatThisEditorCanDo)
{
    const auto items = menuItems();
    for (const int id : { 11, 12, 13, 14, 21, 24, 25, 26, 27, 29, 30, 32, 100, 110, 120, 200, 250 })
    {
        // The presence check has to be fatal, since at() throws for an id the menu lacks.
        ASSERT_EQ (items.count (id), 1u) << id;
        EXPECT_TRUE (items.at (id).isEnabled) << id;
    }
}

TEST_F (EditorPeriphery, ControllerChoicesReachTheProcessor)
{
    // A controller choice packs macro and controller into one id, 1000 + macro * 128 + controller.
    // Macro 2 with controller 74 gives 1330, the item whose tick is checked below.
    choose (1000 + 2 * 128 + 74);
    EXPECT_EQ (processor.macroMidiController (2), 74);
    EXPECT_TRUE (menuItems().at (1330).isTicked);

    // Learning starts with 100 + macro, so 101 makes macro 1 wait. Item 120 ends the wait, after
    // which no macro is learning and the result is -1.
    choose (101);
    EXPECT_EQ (vornith::plugin::controllersettings::learningMacro (processor), 1);
    EXPECT_EQ (menuItems().at (101).text, "Waiting for MIDI CC...");
    choose (120);
    EXPECT_EQ (vornith::plugin::controllersettings::learningMacro (processor), -1);

    // Clearing uses 110 + macro, so 112 frees macro 2 of the controller given to it above, and -1
    // stands for none.
    choose (112);
    EXPECT_EQ (processor.macroMidiController (2), -1);

    // The wheel ranges are coded as a base plus semitones: 200 + 12 sets the range read with true,
    // and 250 + 7 the one read with false.
    choose (212);
    EXPECT_EQ (vornith::plugin::controllersettings::pitchWheelRange (processor, true), 12);
    EXPECT_TRUE (menuItems().at (212).isTicked);
    choose (250 + 7);
    EXPECT_EQ (vornith::plugin::controllersettings::pitchWheelRange (processor, false), 7);
}

TEST_F (EditorPeriphery, LightCpuFromTheMenuIsTheChromesCommand)
{
    // The menu has to take the same path as the chrome's toggle: the button follows, and the
    // change is one undo step, not two.
    choose (29);
    EXPECT_TRUE (processor.isLightCpuRequested());
    EXPECT_TRUE (editor->getChrome().lightCpu.getToggleState());
    EXPECT_TRUE (menuItems().at (29).isTicked);
    EXPECT_EQ (undoSteps(), 1u);
}

TEST_F (EditorPeriphery, InterfaceSizeResizesStoresAndRemembersTheWidth)
{
    struct Case
    {
        int item, width, height;
    };
    // The preferred size comes last so that choosing it is a real change back from 1815 and not a
    // repeat of the opening size. The 849 for 1512 is one pixel above heightForWidth, which still
    // counts as settled, so the width is stored.
    for (const auto& c : { Case { 11, 1028, 577 }, Case { 13, 1512, 849 }, Case { 14, 1815, 1018 },
                           Case { 12, 1210, 679 } })
    {
        choose (c.item);
        EXPECT_EQ (editor->getWidth(), c.width) << c.item;
        EXPECT_EQ (editor->getHeight(), c.height) << c.item;
        EXPECT_EQ (view().editorWidth, c.width) << c.item;
        EXPECT_EQ (vornith::ui::InterfaceSizePreference::width(), c.width) << c.item;
    }
}

TEST_F (EditorPeriphery, AWidthThatCannotBeSavedStillAppliesWithANotice)
{
    // A plain file stands where the settings folder would have to be, so nothing can be created
    // below it and the save fails on any system.
    const auto blocker = scratch.write ("Blocked", "a file");
    // The fixture's variable is overridden while the editor is already open. This works only as
    // long as the preference looks the path up when it saves.
    const ScopedEnvironment unwritable { "QUARMELO_INTERFACE_SETTINGS_FILE",
                                         blocker.getChildFile ("Interface.settings").getFullPathName().toRawUTF8() };
    choose (13);

    EXPECT_EQ (editor->getWidth(), 1512);
    EXPECT_EQ (editor->getHeight(), 849);
    EXPECT_EQ (view().editorWidth, 1512);
    auto& strip = editor->getNotices().strip();
    EXPECT_TRUE (strip.isVisible());
    EXPECT_EQ (strip.getText(), "Interface size applies now, but its default could not be saved.");
}

TEST_F (EditorPeriphery, NewEditorsOpenAtTheRememberedWidth)
{
    choose (13);
    editor.reset();

    // A new processor has no stored width, so the 1512 can only come from the settings file. It is
    // declared before its editor and is therefore destroyed after it.
    VornithAudioProcessor fresh;
    std::unique_ptr<juce::AudioProcessorEditor> second (fresh.createEditor());
    EXPECT_EQ (second->getWidth(), 1512);
    // The window keeps the aspect: 1512 / (1344 / 754) rounds to 848.
    EXPECT_EQ (second->getHeight(), vornith::plugin::editorlayout::heightForWidth (1512));
}

TEST_F (EditorPeriphery, ModMatrixPressedWhileOpenOnlyLaysOutTheChromeAgain)
{
    auto& chrome = editor->getChrome();
    // triggerClick only posts the click, so the page does not open until the messages are
    // dispatched.
    chrome.pageButtons[2].triggerClick();
    quarmelo::test::dispatchPendingMessages();
    auto* page = artboard().getMatrixPage();
    ASSERT_NE (page, nullptr);
    // This scrolls the page that is already open. The position is noted so that a rebuilt or
    // rescrolled page would show up below.
    artboard().openModMatrix (20);
    const int scrolled = page->getViewport().getViewPositionY();

    // Something moved the chrome; the press puts it back and changes nothing else.
    editor->getSettingsButton().setBounds (0, 0, 1, 1);
    // The light is put out without notification, so no page command runs here and only the press
    // below can turn it on again.
    chrome.pageButtons[2].setToggleState (false, juce::dontSendNotification);
    chrome.pageButtons[2].triggerClick();
    quarmelo::test::dispatchPendingMessages();

    // The same pointer and the same scroll position show that the press kept the page and did not
    // open another.
    EXPECT_EQ (artboard().getMatrixPage(), page);
    EXPECT_EQ (page->getViewport().getViewPositionY(), scrolled);
    EXPECT_TRUE (chrome.pageButtons[2].getToggleState());
    EXPECT_EQ (editor->getSettingsButton().getBounds(), chrome.layout().settings);
    EXPECT_EQ (view().page, 2);
}

//==============================================================================
/** The editor over a processor that has the factory library installed, with
    the messages of its preset commands collected. */
struct FactoryLibraryFirst
{
    quarmelo::test::PresetLibraryRig rig;
};

// The rig's base is listed first so that the factory library is in place before the processor is
// constructed.
struct EditorPresetCommands : FactoryLibraryFirst, EditorPeriphery
{
    void SetUp() override
    {
        // The editor is opened first, because the hooks below are set on its preset commands.
        EditorPeriphery::SetUp();
        // Messages are collected as "title | text" in place of a dialog, which would need a window
        // on screen.
        editor->getPresetCommands().showMessage = [this] (const juce::String& title, const juce::String& text)
        { messages.push_back (title + " | " + text); };
        // Reporting success without opening anything keeps the system's file browser out of the
        // test while the command goes on as usual.
        editor->getPresetCommands().revealFolder = [this] (const juce::File& folder)
        {
            revealed.push_back (folder);
            return juce::Result::ok();
        };
    }

    std::vector<juce::String> messages;
    std::vector<juce::File> revealed;
};

TEST_F (EditorPresetCommands, InitializePresetFromTheMenu)
{
    // Both values are moved away from their initial state first, or the checks below could pass
    // without the command doing anything.
    processor.setArpeggiatorSettingsWord (0x1fu);
    processor.getOneNote().setMuted (1, true);

    choose (24);

    EXPECT_EQ (processor.getPresetManager().getCurrentName(), "INIT - POLY");
    EXPECT_EQ (arpWord(), 0xA0u);
    EXPECT_FALSE (processor.getOneNote().muted (1));
    // Initializing leaves no transaction open and nothing to undo, so the undo button has to be
    // disabled.
    EXPECT_EQ (vornith::state::EditHistoryInspector::transactionDepth (processor.getEditHistory()), 0);
    EXPECT_FALSE (editor->getChrome().undo.isEnabled());
    EXPECT_TRUE (messages.empty());
}

TEST_F (EditorPresetCommands, DefaultAndFolderFromTheMenu)
{
    // Item 25 writes the default sound, so its file is moved into the rig's scratch folder and the
    // user's own default is left alone.
    const ScopedEnvironment defaultSound { "QUARMELO_DEFAULT_STATE_FILE",
                                           rig.scratch.child ("default-state.bin").getFullPathName().toRawUTF8() };
    choose (25);
    choose (21);

    // Two commands ran but only one message is expected: showing the folder says nothing when it
    // succeeds.
    ASSERT_EQ (messages.size(), 1u);
    EXPECT_EQ (messages[0], "Default preset | This sound will load in new QUARMELO instances. Existing projects "
                            "keep their saved sound.");
    ASSERT_EQ (revealed.size(), 1u);
    EXPECT_EQ (revealed[0], processor.getPresetManager().getUserFolder());
    EXPECT_TRUE (revealed[0].isDirectory());
}

//==============================================================================
/** The editor in a window of its own, so its dialogs and overlays can show. */
struct RealWindowEditorPeriphery : OwnInterfaceSettings, quarmelo::test::ShownEditor
{
    void choose (int menuResult) { editor->getSettingsButton().dispatchResult (menuResult, {}); }

    /** Runs the message loop, timers included, until `done` or `ms` pass. */
    template <typename Done>
    static bool pumpUntil (Done done, int ms)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;
        // The condition is asked before any message is dispatched, so a state already reached
        // costs no wait.
        while (! done() && juce::Time::getMillisecondCounter() < end)
        {
            while (juce::dispatchNextMessageOnSystemQueue (true))
            {
            }
            // The pause gives timers and other threads time to post more messages before the queue
            // is emptied again.
            juce::Thread::sleep (5);
        }
        // The condition is asked once more, so a change made by the last round still counts
        // although the time is up.
        return done();
    }

    static vornith::ui::PresetDialog* openDialog()
    {
        // The cast gives null both when nothing is modal and when another kind of component is.
        return dynamic_cast<vornith::ui::PresetDialog*> (juce::Component::getCurrentlyModalComponent());
    }
};

TEST_F (RealWindowEditorPeriphery, UserPresetsFailureShowsTheEditorsDialogUntilTheEditorCloses)
{
    ScratchFolder scratch;
    // The user folder would have to lie below a plain file, so it cannot be created. Revealing a
    // folder is stubbed to succeed, which leaves the missing folder as the only cause of the
    // message.
    const auto blocker = scratch.write ("Blocked", "a file");
    const ScopedEnvironment userFolder { "QUARMELO_PRESET_USER_FOLDER",
                                         blocker.getChildFile ("User").getFullPathName().toRawUTF8() };
    editor->getPresetCommands().revealFolder = [] (const juce::File&) { return juce::Result::ok(); };

    editor->getSettingsButton().dispatchResult (21, {});

    auto* dialog = openDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getName(), "User presets");
    EXPECT_EQ (dialog->getComponentID(), "preset.details-dialog");

    // Closing the editor ends the dialog shown over it.
    editor->removeFromDesktop();
    editor.reset();
    // Pending messages are run so that whatever the closing posted is finished before the modal
    // component is looked up.
    quarmelo::test::dispatchPendingMessages();
    EXPECT_EQ (openDialog(), nullptr);
}

TEST_F (RealWindowEditorPeriphery, TourReplayWaitsWhileAboutShows)
{
    auto& about = editor->getAboutPanel();
    auto& tour = editor->getTour();
    choose (33);
    ASSERT_TRUE (about.isVisible());
    EXPECT_EQ (about.getBounds(), editor->getLocalBounds());

    // With About on screen the request is only remembered.
    choose (32);
    EXPECT_FALSE (tour.isVisible());
    EXPECT_TRUE (tour.isReplayPending());
    // Here running out of time is the success: for 1200 ms of messages and timers the tour must
    // stay hidden.
    EXPECT_FALSE (pumpUntil ([&tour] { return tour.isVisible(); }, 1200)) << "shown over the About card";

    // Escape closes About and hands the keyboard to the settings button; the
    // tour follows at its first step.
    ASSERT_TRUE (about.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (about.isVisible());
    EXPECT_TRUE (editor->getSettingsButton().hasKeyboardFocus (false));
    // The waiting replay is started from the message loop and not by the key press, so the test
    // has to pump until the tour shows.
    ASSERT_TRUE (pumpUntil ([&tour] { return tour.isVisible(); }, quarmelo::test::backgroundWorkBoundMs));
    EXPECT_EQ (tour.getStep(), 0);
    EXPECT_FALSE (tour.isReplayPending());
    EXPECT_EQ (tour.getBounds(), editor->getLocalBounds());
}

TEST_F (RealWindowEditorPeriphery, TourReplayShowsAtOnceWithoutAbout)
{
    auto& tour = editor->getTour();
    // No messages are dispatched before the checks, so the tour has to appear within the call
    // itself.
    choose (32);
    EXPECT_TRUE (tour.isVisible());
    EXPECT_EQ (tour.getStep(), 0);
    EXPECT_FALSE (tour.isReplayPending());
}
} // namespace
