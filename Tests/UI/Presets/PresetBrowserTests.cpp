// The preset browser as a component over a fixture catalogue: restoring a
// saved state, the sidebar's banks, sorting by header, clicks on rows,
// shuffle, file drops, the keys and the status line.

#include "MessagePump.h"
#include "PresetBrowserHarness.h"

#include "UI/Controls/MenuEntries.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
using quarmelo::test::CatalogueRow;
using vornith::ui::PresetBrowser;
using vornith::ui::PresetBrowserState;

//  row  name       bank              author  type
const std::vector<CatalogueRow> catalogue {
    { "Charlie", "Zeta Works", "Cem", "PAD" },       // 0
    { "Alpha", "Experimental", "Ann", "BASS" },      // 1
    { "Bravo", "classic analog", "Bo", "BASS" },     // 2
    { "Delta", "Factory", "Dee", "LEAD", "LEAD", true }, // 3
    { "Echo", "User Presets", "Eve", "LEAD" },       // 4
};

// Runs the real browser component over a small published catalogue and checks it from outside. A
// test opens a browser from a saved state, then drives it by button clicks, synthetic mouse clicks
// on rows, key presses or direct calls, and reads the result from the view state, the manager's
// loaded preset, the favourites file or the status line. Child components are found by their
// component ids, so those ids are part of what is tested. Button clicks arrive as messages and
// take effect once pending messages are dispatched.
class PresetBrowserTest : public quarmelo::test::PresetBrowserHarness
{
protected:
    // The harness is set up first because this override replaces its SetUp. Tests that need other
    // presets publish again, which replaces these five rows.
    void SetUp() override
    {
        PresetBrowserHarness::SetUp();
        publish (catalogue);
    }

    bool toggledOn (PresetBrowser& browser, const juce::String& id)
    {
        return child<juce::Button> (browser, id).getToggleState();
    }
};

TEST_F (PresetBrowserTest, RestoresTheSavedViewExceptTheListOfBanks)
{
    struct Case
    {
        int view;
        const char* bank;
        const char* type;
        int expectedView;
        const char* toggledButton;
        bool presetList;
    };

    // The column 1 header is visible just for lists of presets, so it tells the last two cases
    // apart: view 7 with BASS lists presets, view 7 without a type lists groups. Type, search text
    // and sort are expected back even where the view itself falls back to 0.
    const Case cases[] {
        { 5, "", "", 0, "preset.browser.filter.0", true }, // the list of banks reopens as All Presets
        { 5, "Experimental", "", 5, "preset.browser.bank.Experimental", true },
        { 2, "", "", 0, "preset.browser.filter.0", true }, // no such view
        { 1, "", "", 1, "preset.browser.filter.1", true },
        { 7, "", "BASS", 7, "preset.browser.filter.7", true },
        { 7, "", "", 7, "preset.browser.filter.7", false },
    };

    for (const auto& c : cases)
    {
        PresetBrowserState saved;
        saved.view = c.view;
        saved.bankFilter = c.bank;
        saved.typeFilter = c.type;
        saved.searchText = "a";
        // Beyond the last column on purpose; it is expected back clamped to 4.
        saved.sortColumn = 9;
        saved.sortAscending = false;
        saved.showHidden = true;
        auto browser = open (saved);
        const auto state = browser->viewState();

        SCOPED_TRACE (c.view);
        EXPECT_EQ (state.view, c.expectedView);
        EXPECT_EQ (state.typeFilter, c.type);
        EXPECT_EQ (state.searchText, "a");
        EXPECT_EQ (state.sortColumn, 4);
        EXPECT_FALSE (state.sortAscending);
        EXPECT_TRUE (state.showHidden);
        EXPECT_TRUE (toggledOn (*browser, c.toggledButton));
        EXPECT_EQ (child (*browser, "preset.browser.column.1").isVisible(), c.presetList);
    }
}

TEST_F (PresetBrowserTest, ScrollPositionsWaitForTheFirstLayout)
{
    std::vector<CatalogueRow> many;

    // Forty rows of 32 pixels make 1280, more than the list can show at once, so a scroll position
    // of 96 (three rows) is reachable.
    for (int n = 0; n < 40; ++n)
        many.push_back ({ "Preset " + juce::String (n).paddedLeft ('0', 2), "Experimental", "Ann", "PAD" });

    publish (many);
    PresetBrowserState saved;
    saved.listPosition = { 0, 96 };
    // Built directly, without a size, so that the first setSize below is the first layout. Until
    // then the list has no height, and a scroll position applied at construction would be lost.
    PresetBrowser browser (manager(), favouritesFile(), saved);

    browser.setSize (1210, 679);
    EXPECT_EQ (browser.viewState().listPosition, juce::Point<int> (0, 96));
    // Only the first layout restores: later ones keep where the user scrolled.
    list (browser).getViewport()->setViewPosition (0, 32);
    // A different size forces a second layout; restoring the saved 96 again would undo the user's
    // scroll to 32.
    browser.setSize (2304, 1293);
    EXPECT_EQ (browser.viewState().listPosition, juce::Point<int> (0, 32));
}

TEST_F (PresetBrowserTest, TheFixedBanksAlwaysHaveButtonsAndCollectionsNever)
{
    // With no presets at all, the three fixed banks are still expected, so their buttons do not
    // depend on the catalogue.
    publish ({});
    auto empty = open();
    EXPECT_EQ (bankButtonCaptions (*empty), juce::StringArray ({ "Classic Analog", "Experimental", "Contemporary" }));

    // "CLASSIC ANALOG" differs only in case from a fixed bank and must not add a second button.
    // Both factory banks and User Presets get none either. That leaves alpha and Zeta, in an order
    // that ignores case, as plain character codes would put Z before a.
    publish ({ { "A", "QUARMELO Factory", "", "PAD", "PAD", true },
               { "B", "alpha", "", "PAD" },
               { "C", "CLASSIC ANALOG", "", "PAD" },
               { "D", "factory", "", "PAD" },
               { "E", "Zeta", "", "PAD" },
               { "F", "User Presets", "", "PAD" } });
    // A catalogue change reaches an open browser through the manager.
    EXPECT_EQ (bankButtonCaptions (*empty),
               juce::StringArray ({ "Classic Analog", "Experimental", "Contemporary", "alpha", "Zeta" }));
}

TEST_F (PresetBrowserTest, ABankButtonListsItsBankAndItsSidebarButtonLightsUp)
{
    auto browser = open();
    child<juce::Button> (*browser, "preset.browser.bank.Experimental").triggerClick();
    // triggerClick only posts a message, so without this the checks below would still see the old
    // view.
    quarmelo::test::dispatchPendingMessages();

    EXPECT_EQ (browser->viewState().view, 5);
    EXPECT_EQ (browser->viewState().bankFilter, "Experimental");
    EXPECT_EQ (browser->getNumRows(), 1);
    EXPECT_TRUE (toggledOn (*browser, "preset.browser.bank.Experimental"));
    EXPECT_FALSE (toggledOn (*browser, "preset.browser.filter.0"));
}

TEST_F (PresetBrowserTest, ClickingTheSortHeaderAgainReversesTheList)
{
    // Loaded before the browser opens, so that opening has a preset to select. Alpha is catalogue
    // row 1 but list row 0, since the list is sorted by name.
    ASSERT_TRUE (manager().loadPreset (1)); // Alpha: first by name
    auto browser = open();
    int sortChanges = 0;
    browser->onSortChanged = [&sortChanges] { ++sortChanges; };
    EXPECT_EQ (browser->selectedRow(), 0);

    auto clickHeader = [&browser] (const juce::String& id) {
        child<juce::Button> (*browser, id).triggerClick();
        quarmelo::test::dispatchPendingMessages();
    };

    clickHeader ("preset.browser.column.0");
    EXPECT_FALSE (browser->viewState().sortAscending);
    // The selection follows the preset and not the row number: Alpha moves from row 0 to row 4 of
    // five.
    EXPECT_EQ (browser->selectedRow(), browser->getNumRows() - 1); // Alpha is now last

    // A new column starts ascending although the previous one was left descending, so the
    // direction is not carried over.
    clickHeader ("preset.browser.column.1"); // another column sorts ascending
    EXPECT_EQ (browser->viewState().sortColumn, 1);
    EXPECT_TRUE (browser->viewState().sortAscending);

    clickHeader ("preset.browser.column.1");
    EXPECT_FALSE (browser->viewState().sortAscending);
    // One notification for each of the three header clicks, whether the column or just the
    // direction changed.
    EXPECT_EQ (sortChanges, 3);
}

TEST_F (PresetBrowserTest, AClickInTheFavoriteColumnStarsWithoutLoading)
{
    ASSERT_TRUE (manager().loadPreset (0));
    auto browser = open();
    int loads = 0;
    browser->onPresetLoaded = [&loads] { ++loads; };
    // Taken from catalogue row 1, because row 0 of the sorted list is Alpha while catalogue row 0
    // is Charlie, the preset loaded above.
    const auto alphaIdentity = manager().getPreset (1).identity; // row 0 by name

    clickRow (*browser, 0, 520.0f);
    EXPECT_TRUE (starredOnDisk (alphaIdentity));
    EXPECT_EQ (loadedIdentity(), manager().getPreset (0).identity);
    EXPECT_EQ (loads, 0);
    // The star button has to describe the clicked row, Alpha, and not Charlie, which is still the
    // loaded preset.
    EXPECT_TRUE (child<PresetBrowser::StarButton> (*browser, "preset.browser.favorite").favourite);

    // The first pixel of the star column, and a second click on the same row, which takes the star
    // away again.
    clickRow (*browser, 0, 510.0f);
    EXPECT_FALSE (starredOnDisk (alphaIdentity));

    // x 509 is still the TYPE column: the click loads.
    clickRow (*browser, 0, 509.0f);
    EXPECT_EQ (loadedIdentity(), alphaIdentity);
    EXPECT_EQ (loads, 1);
    EXPECT_FALSE (starredOnDisk (alphaIdentity));
}

TEST_F (PresetBrowserTest, AStarThatCannotBeSavedSaysSoAndIsNeverWrittenUnlocked)
{
    auto browser = open();
    ASSERT_TRUE (favouritesFile().deleteFile());
    // A directory under the file's own name makes the save fail. deleteFile above also reports
    // success when there was no file to delete.
    ASSERT_TRUE (favouritesFile().createDirectory()); // nothing can be written there

    clickRow (*browser, 0, 520.0f);
    EXPECT_EQ (browser->statusLine(), "Favorite could not be saved.");
    EXPECT_TRUE (child<PresetBrowser::StarButton> (*browser, "preset.browser.favorite").favourite)
        << "the star keeps what was asked for";

    // Closing must not write the star outside the lock another process may
    // hold: the file stays as the last locked write left it.
    ASSERT_TRUE (favouritesFile().deleteRecursively());
    // With the directory gone the path can be written again, so a save made while closing would
    // succeed and show up as a file. juce::PropertiesFile saves pending changes in its destructor,
    // which is the write that must not happen here.
    browser.reset();
    EXPECT_FALSE (favouritesFile().exists());
}

TEST_F (PresetBrowserTest, UnstarringInFavoritesKeepsTheCursorInPlace)
{
    star (0);
    star (1);
    PresetBrowserState favouritesView;
    favouritesView.view = 1;
    auto browser = open (favouritesView);
    ASSERT_EQ (browser->getNumRows(), 2);

    // Taking away the star removes Charlie from this view at once. Row 1 no longer exists in a
    // list of one, so the selection has to move back to row 0.
    clickRow (*browser, 1, 530.0f); // Charlie, second by name
    EXPECT_EQ (browser->getNumRows(), 1);
    EXPECT_EQ (browser->selectedRow(), 0);

    clickRow (*browser, 0, 530.0f);
    EXPECT_EQ (browser->getNumRows(), 0);
    // The list is now empty and nothing is selected, so there is no preset the star button could
    // act on.
    EXPECT_FALSE (child (*browser, "preset.browser.favorite").isEnabled());
}

TEST_F (PresetBrowserTest, TheDetailAreaShowsTheSelectedPresetOfAPresetListOnly)
{
    auto browser = open();
    EXPECT_FALSE (browser->panelSnapshot().detail.has_value());
    EXPECT_FALSE (child (*browser, "preset.browser.edit-metadata").isEnabled());

    list (*browser).selectRow (0);
    const auto shown = browser->panelSnapshot();
    ASSERT_TRUE (shown.detail.has_value());
    EXPECT_EQ (shown.detail->name, "Alpha");
    EXPECT_EQ (shown.detail->bank, "Experimental");
    EXPECT_EQ (shown.detail->type, "BASS");
    // The saved state names the preset by identity rather than by row, so it still fits after
    // sorting or filtering.
    EXPECT_EQ (browser->viewState().selectedIdentity, manager().getPreset (1).identity);
    EXPECT_TRUE (child (*browser, "preset.browser.edit-metadata").isEnabled());
    EXPECT_TRUE (child (*browser, "preset.browser.favorite").isEnabled());

    child<juce::Button> (*browser, "preset.browser.filter.7").triggerClick();
    quarmelo::test::dispatchPendingMessages();
    // A row is selected here as well, but it stands for a type. Detail, star and metadata editing
    // must depend on the kind of list and not just on there being a selection.
    list (*browser).selectRow (0);
    const auto types = browser->panelSnapshot();
    EXPECT_EQ (types.list, vornith::ui::PresetBrowserListKind::typeGroups);
    EXPECT_FALSE (types.detail.has_value());
    EXPECT_FALSE (child (*browser, "preset.browser.favorite").isVisible());
    EXPECT_FALSE (child (*browser, "preset.browser.edit-metadata").isEnabled());
    EXPECT_EQ (child<juce::Button> (*browser, "preset.browser.column.0").getButtonText(), "TYPE");
}

TEST_F (PresetBrowserTest, TypeRowsOpenTheirTypeAndTheTypesButtonResetsTheFilter)
{
    auto browser = open();
    const auto loadedBefore = manager().getCurrentIndex();
    child<juce::Button> (*browser, "preset.browser.filter.7").triggerClick();
    quarmelo::test::dispatchPendingMessages();
    EXPECT_TRUE (browser->isTypesGroupList());
    EXPECT_EQ (browser->getNumRows(), 3); // BASS, LEAD, PAD
    EXPECT_FALSE (child (*browser, "preset.browser.favorite").isVisible());

    // In a group list a click at x 100 goes into the group: the view stays on types, now filtered
    // to BASS, and lists Alpha and Bravo.
    clickRow (*browser, 0, 100.0f); // BASS
    EXPECT_FALSE (browser->isTypesGroupList());
    EXPECT_EQ (browser->viewState().typeFilter, "BASS");
    EXPECT_EQ (browser->getNumRows(), 2);
    EXPECT_EQ (manager().getCurrentIndex(), loadedBefore) << "opening a group loads nothing";

    // The view is already the types view, so the button must act even without a change of view: it
    // clears the filter and brings back the groups.
    child<juce::Button> (*browser, "preset.browser.filter.7").triggerClick();
    quarmelo::test::dispatchPendingMessages();
    EXPECT_TRUE (browser->isTypesGroupList());
    EXPECT_EQ (browser->viewState().typeFilter, "");
}

TEST_F (PresetBrowserTest, BankButtonsTakeRightAndControlClicksAsMenuRequests)
{
    // Linux counts only the right button as the popup-menu click; control
    // with the left button must ask for the menu too.
    struct Case
    {
        juce::ModifierKeys::Flags button;
        juce::ModifierKeys keys;
        int menus;
        int clicks;
    };

    const Case cases[] {
        { juce::ModifierKeys::rightButtonModifier, {}, 1, 0 },
        { juce::ModifierKeys::leftButtonModifier, juce::ModifierKeys::ctrlModifier, 1, 0 },
        { juce::ModifierKeys::leftButtonModifier, {}, 0, 1 },
        { juce::ModifierKeys::leftButtonModifier, juce::ModifierKeys::shiftModifier, 0, 1 },
    };

    for (const auto& c : cases)
    {
        // The button is tested by itself, without a browser around it, so the counts come from its
        // own mouse handling.
        PresetBrowser::BankButton button ("Experimental");
        button.setBounds (0, 0, 146, 30);
        button.setVisible (true);
        int menus = 0, clicks = 0;
        button.onContextClick = [&menus] { ++menus; };
        // Both counters are needed: a menu request must also hold back the normal click, since
        // juce::Button does not by itself tell the mouse buttons apart.
        button.onClick = [&clicks] { ++clicks; };

        quarmelo::test::SyntheticMouse mouse (button);
        mouse.button = c.button;
        mouse.keys = c.keys;
        mouse.click ({ 20.0f, 10.0f });

        EXPECT_EQ (menus, c.menus) << c.keys.getRawFlags();
        EXPECT_EQ (clicks, c.clicks) << c.keys.getRawFlags();
        EXPECT_EQ (button.getComponentID(), "preset.browser.bank.Experimental");
    }
}

TEST_F (PresetBrowserTest, RightAndControlClicksOpenLibraryActionsOrTheBankMenu)
{
    // Linux counts only the right button as the popup-menu click; control
    // with the left button must open the menus too.
    using M = juce::ModifierKeys;

    struct Case
    {
        int view;
        M::Flags button;
        M keys;
        bool aboutThePreset;
    };

    const Case cases[] {
        { 0, M::rightButtonModifier, {}, true },
        { 0, M::leftButtonModifier, M::ctrlModifier, true },
        { 7, M::rightButtonModifier, {}, false }, // a type row stands for no preset
    };

    std::vector<vornith::ui::MenuEntries> menus;
    std::vector<juce::Component*> targets;
    // Catches each menu instead of showing it and never calls the result callback, so no entry is
    // ever chosen. The two vectors are captured by reference and must be declared before the
    // presenter to outlive it.
    const vornith::ui::ScopedMenuPresenter presenter (
        [&] (const vornith::ui::MenuEntries& entries, const juce::PopupMenu::Options& options,
             vornith::ui::MenuResultCallback) {
            menus.push_back (entries);
            targets.push_back (options.getTargetComponent());
        });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.view);
        PresetBrowserState state;
        state.view = c.view;
        auto browser = open (state);
        const auto loaded = manager().getCurrentIndex();
        // Emptied for each case, so that the size check after the click counts this click alone.
        menus.clear();
        targets.clear();

        clickRow (*browser, 0, 100.0f, c.button, c.keys);
        ASSERT_EQ (menus.size(), 1u);
        EXPECT_EQ (targets[0], &child (*browser, "preset.browser.library-actions"));
        // Entry 1 acts on the preset that was clicked, so it is present in both kinds of list but
        // enabled only where the row is a preset.
        const auto* hide = vornith::ui::findMenuEntry (menus[0], 1);
        ASSERT_NE (hide, nullptr);
        EXPECT_EQ (hide->enabled, c.aboutThePreset);
        EXPECT_EQ (manager().getCurrentIndex(), loaded) << "a menu click never loads";
    }

    auto browser = open();
    auto& bank = child (*browser, "preset.browser.bank.Experimental");
    menus.clear();
    targets.clear();
    quarmelo::test::SyntheticMouse mouse (bank);
    mouse.keys = M::ctrlModifier;
    mouse.click ({ 20.0f, 10.0f });

    ASSERT_EQ (menus.size(), 1u);
    // The bank's menu hangs from the bank button itself, while the row menus above hang from the
    // library actions button.
    EXPECT_EQ (targets[0], &bank);
    EXPECT_EQ (menus[0].front().kind, vornith::ui::MenuEntry::Kind::sectionHeader);
    EXPECT_EQ (menus[0].front().text, "Experimental");
    EXPECT_EQ (browser->viewState().view, 0) << "the menu click does not open the bank";
}

TEST_F (PresetBrowserTest, ShuffleNeverReloadsTheLoadedRowWhileAnotherIsListed)
{
    juce::Random random (1234);

    // Row 3, Delta, is left out because the view used here does not list it; the test needs the
    // loaded preset to be one of the listed rows.
    for (const int loaded : { 0, 1, 2, 4 })
    {
        PresetBrowserState userPresets;
        userPresets.view = 4; // Charlie, Alpha, Bravo, Echo
        ASSERT_TRUE (manager().loadPreset (loaded));
        auto browser = open (userPresets);
        browser->useShuffleRandom (random);
        ASSERT_EQ (browser->getNumRows(), 4);
        std::set<juce::String> drawn;

        for (int draw = 0; draw < 30; ++draw)
        {
            const auto before = loadedIdentity();
            browser->shuffleFiltered();
            // Each draw leaves out the row loaded at that moment, so two draws in a row can never
            // give the same preset.
            EXPECT_NE (loadedIdentity(), before);
            EXPECT_EQ (browser->viewState().selectedIdentity, loadedIdentity());
            drawn.insert (loadedIdentity());
        }

        // The preset loaded at the start is not put in the set by hand, so reaching four shows
        // that it can be drawn again once another has been loaded.
        EXPECT_EQ (drawn.size(), 4u) << "every listed row can be drawn";
    }

    PresetBrowserState one;
    one.searchText = "Charlie";
    auto browser = open (one);
    browser->useShuffleRandom (random);
    // Done straight on the manager and before the callback is set, so this load is not counted and
    // the 1 below comes from the shuffle.
    ASSERT_TRUE (manager().loadPreset (0));
    int loads = 0;
    browser->onPresetLoaded = [&loads] { ++loads; };
    browser->shuffleFiltered();
    EXPECT_EQ (loads, 1) << "a single row is loaded again";
}

TEST_F (PresetBrowserTest, ShuffleIsOffInGroupListsAndEmptyLists)
{
    PresetBrowserState types;
    types.view = 7;
    auto browser = open (types);
    const auto loadedBefore = manager().getCurrentIndex();
    EXPECT_FALSE (child (*browser, "preset.browser.shuffle").isEnabled());
    // Called directly, past the disabled button: the function itself must refuse a group list, as
    // type rows are not presets to load.
    browser->shuffleFiltered();
    EXPECT_EQ (manager().getCurrentIndex(), loadedBefore);

    PresetBrowserState nothing;
    nothing.searchText = "no such preset";
    browser = open (nothing);
    EXPECT_FALSE (child (*browser, "preset.browser.shuffle").isEnabled());
}

TEST_F (PresetBrowserTest, EscapeClosesAndReturnLoadsTheSelectedRow)
{
    auto browser = open();
    int closes = 0;
    browser->onClose = [&closes] { ++closes; };
    const auto loadedBefore = manager().getCurrentIndex();
    ASSERT_EQ (browser->selectedRow(), -1);

    // Return counts as handled even when there is nothing to load, so the key is not passed on to
    // the parent component.
    EXPECT_TRUE (browser->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (manager().getCurrentIndex(), loadedBefore) << "Return without a selection loads nothing";

    list (*browser).selectRow (1); // Bravo
    EXPECT_EQ (manager().getCurrentIndex(), loadedBefore) << "moving the selection never loads";
    EXPECT_TRUE (browser->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    // List row 1 is Bravo, which is catalogue row 2; the manager reports the catalogue row.
    EXPECT_EQ (manager().getCurrentIndex(), 2);

    EXPECT_TRUE (browser->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (closes, 1);
    // A key the browser has no use for must return false, which lets JUCE offer it to other
    // components.
    EXPECT_FALSE (browser->keyPressed (juce::KeyPress ('a')));
}

TEST_F (PresetBrowserTest, AClickBesideThePanelCloses)
{
    auto browser = open();
    int closes = 0;
    browser->onClose = [&closes] { ++closes; };
    quarmelo::test::SyntheticMouse mouse (*browser);

    mouse.click ({ 605.0f, 300.0f }); // inside the panel
    EXPECT_EQ (closes, 0);
    // In a window of 1210 by 679 the scaled panel begins near (40, 56), so this corner point lies
    // on the browser but beside the panel.
    mouse.click ({ 5.0f, 5.0f });
    EXPECT_EQ (closes, 1);
}

TEST_F (PresetBrowserTest, StatusLineShowsMessagesElseAHintAboutTheList)
{
    auto browser = open();
    EXPECT_EQ (browser->statusLine(), "5 presets  |  Up/Down to browse  |  Enter to load");

    manager().scanning = true;
    // The scanning note is put in front of the hint rather than replacing it, and it follows the
    // manager's flag at the moment the line is asked for.
    EXPECT_EQ (browser->statusLine(), "Scanning...  |  5 presets  |  Up/Down to browse  |  Enter to load");
    manager().scanning = false;

    child<juce::Button> (*browser, "preset.browser.filter.7").triggerClick();
    quarmelo::test::dispatchPendingMessages();
    EXPECT_EQ (browser->statusLine(), "3 types  |  Enter to open");

    // A load failure stays until the next message or a successful load.
    child<juce::Button> (*browser, "preset.browser.filter.0").triggerClick();
    quarmelo::test::dispatchPendingMessages();
    // Removes Alpha's file behind the manager's back, so the preset is still listed but its load
    // must fail.
    ASSERT_TRUE (juce::File (manager().getPresetFile (1)).deleteFile());
    browser->load (0); // Alpha
    EXPECT_FALSE (browser->statusLine().contains ("presets  |"));
    // The browser passes on the manager's own error text, so the user sees the reason and not a
    // general message.
    EXPECT_EQ (browser->statusLine(), manager().lastError);

    // load takes a row of the shown list: 0 was Alpha and 1 is Bravo. Bravo's file still exists,
    // and its successful load clears the error.
    browser->load (1);
    EXPECT_EQ (browser->statusLine(), "5 presets  |  Up/Down to browse  |  Enter to load");
}

TEST_F (PresetBrowserTest, AcceptsOneFolderOrOneContentFile)
{
    const auto folder = rig.scratch.child ("Drops");
    // The folder case needs a real directory. The files named below are never created, so they are
    // judged by their names alone.
    folder.createDirectory();

    struct Case
    {
        juce::StringArray files;
        bool accepted;
    };

    // The extension is compared without regard to case. A file called just "quarmelobank" has no
    // extension and is refused, and two files are refused even though each would be accepted
    // alone.
    const Case cases[] {
        { { folder.getFullPathName() }, true },
        { { folder.getChildFile ("Bank.quarmelobank").getFullPathName() }, true },
        { { folder.getChildFile ("Bank.QuarmeloBank").getFullPathName() }, true },
        { { folder.getChildFile ("One.quarmelopreset").getFullPathName() }, true },
        { { folder.getChildFile ("Lib.quarmelolibrary").getFullPathName() }, true },
        { { folder.getChildFile ("Look.quarmeloskin").getFullPathName() }, true },
        { { folder.getChildFile ("Any.zip").getFullPathName() }, true },
        { { folder.getChildFile ("notes.txt").getFullPathName() }, false },
        { { folder.getChildFile ("quarmelobank").getFullPathName() }, false },
        { { folder.getChildFile ("a.zip").getFullPathName(), folder.getChildFile ("b.zip").getFullPathName() },
          false },
        { {}, false },
    };

    auto browser = open();

    for (const auto& c : cases)
        EXPECT_EQ (browser->isInterestedInFileDrag (c.files), c.accepted) << c.files.joinIntoString (", ");
}

TEST_F (PresetBrowserTest, ADroppedFileGoesToTheOwnerWhenItTakesDrops)
{
    auto browser = open();
    const auto dropped = rig.scratch.write ("Drops/Bank.zip", "not read");
    std::vector<juce::File> taken;
    browser->onImportFile = [&taken] (const juce::File& file) { taken.push_back (file); };

    // A drop is checked again here and not just while dragging: the text file must not reach the
    // owner, which is why a single file is expected in the list.
    browser->filesDropped ({ rig.scratch.child ("Drops/notes.txt").getFullPathName() }, 0, 0);
    browser->filesDropped ({ dropped.getFullPathName() }, 0, 0);

    ASSERT_EQ (taken.size(), 1u);
    EXPECT_EQ (taken[0], dropped);
    // When the owner takes the file, the manager must not import it as well, and the status line
    // keeps its usual hint.
    EXPECT_FALSE (manager().importing);
    EXPECT_TRUE (browser->statusLine().endsWith ("Enter to load"));
}

// Adds a way to wait for an import, which goes on after filesDropped has returned and is finished
// from the manager's timer.
class PresetBrowserImport : public PresetBrowserTest
{
protected:
    void untilImported()
    {
        // Calls the manager's timer by hand between short sleeps, as no message loop is running in
        // the test. The wait ends after about 20 seconds even if the import is not done; it
        // reports nothing itself, so the checks that follow have to catch that.
        for (int waited = 0; waited < 20000 && manager().importing; waited += 2)
        {
            juce::Thread::sleep (2);
            manager().timerCallback();
        }
    }
};

TEST_F (PresetBrowserImport, ADroppedPresetBecomesABankAndTheStatusSaysWhereToFindIt)
{
    auto browser = open();
    const auto dropped = rig.scratch.write ("Drops/Dropped Pad.quarmelopreset",
                                            quarmelo::test::PresetLibraryRig::presetText ("Dropped Pad", "PAD"));

    browser->filesDropped ({ dropped.getFullPathName() }, 0, 0);
    // Read before the wait, so it shows that the drop only starts the import and returns while it
    // is still running.
    EXPECT_EQ (browser->statusLine(), "Importing bank...");
    untilImported();

    EXPECT_EQ (browser->statusLine(), "Presets imported. Choose their bank under Sound Banks.");
    EXPECT_GE (rig.rowNamed ("Dropped Pad"), 0);
    // Five rows from the fixture and the imported one. Nothing reopens or refreshes the browser
    // here.
    EXPECT_EQ (browser->getNumRows(), 6) << "the new preset is listed through the catalogue change";
}

TEST_F (PresetBrowserImport, AFailedImportShowsTheManagersMessage)
{
    auto browser = open();
    // The extension passes the drop check, so the failure has to come from reading the content,
    // later than filesDropped.
    const auto broken = rig.scratch.write ("Drops/broken.quarmelobank", "no archive here, only a little text");

    browser->filesDropped ({ broken.getFullPathName() }, 0, 0);
    untilImported();
    EXPECT_EQ (browser->statusLine(), "The bank has no valid ZIP directory.");
}

TEST_F (PresetBrowserImport, AnImportEndingAfterTheBrowserClosedIsIgnored)
{
    auto browser = open();
    const auto dropped = rig.scratch.write ("Drops/Late.quarmelopreset",
                                            quarmelo::test::PresetLibraryRig::presetText ("Late", "PAD"));
    browser->filesDropped ({ dropped.getFullPathName() }, 0, 0);
    // The browser goes away while the import is still running. Its completion must not reach the
    // destroyed component, yet the manager has to finish the work and list the preset.
    browser.reset();
    untilImported();
    EXPECT_GE (rig.rowNamed ("Late"), 0);
}

TEST_F (PresetBrowserTest, OpenUserFolderCreatesItOrSaysWhyNot)
{
    auto browser = open();
    std::vector<juce::File> revealed;
    // Takes the place of the step that shows the folder, so no file manager opens during the test,
    // and it reports success.
    browser->revealFolder = [&revealed] (const juce::File& folder) {
        revealed.push_back (folder);
        return true;
    };

    const auto folder = manager().getUserFolder();
    ASSERT_TRUE (folder.deleteRecursively());
    browser->revealUserFolder();
    ASSERT_EQ (revealed.size(), 1u);
    EXPECT_EQ (revealed[0], folder);
    // The folder was deleted just before, so it must have been created on the way to being shown.
    EXPECT_TRUE (folder.isDirectory());

    ASSERT_TRUE (folder.deleteRecursively());
    // A plain file under the folder's name makes creating the folder impossible.
    ASSERT_TRUE (folder.replaceWithText ("a file where the folder belongs"));
    browser->revealUserFolder();
    // Still one entry: after a failure the browser must not try to show the folder, but gives its
    // path and the reason in the status line.
    EXPECT_EQ (revealed.size(), 1u);
    EXPECT_TRUE (browser->statusLine().startsWith ("Could not open " + folder.getFullPathName() + ": "));
}

TEST_F (PresetBrowserTest, OneNoteButtonFollowsTheOwner)
{
    auto browser = open();
    auto& button = child<juce::Button> (*browser, "preset.browser.one-note");
    EXPECT_FALSE (button.isEnabled());
    EXPECT_EQ (button.getButtonText(), "ONE NOTE: OFF");

    bool on = false;
    browser->isOneNoteEnabled = [&on] { return on; };
    browser->onToggleOneNote = [&on] { on = ! on; };
    // The callbacks are set after the browser was built, so it has to be told to look at them;
    // before that the button is disabled because there is no owner to ask.
    browser->refreshOneNoteState();
    ASSERT_TRUE (button.isEnabled());

    button.triggerClick();
    quarmelo::test::dispatchPendingMessages();
    EXPECT_TRUE (on);
    // The click changes the owner's value, and the button shows it afterwards without another
    // refresh call from the test.
    EXPECT_TRUE (button.getToggleState());
    EXPECT_EQ (button.getButtonText(), "ONE NOTE: ON");
}

TEST_F (PresetBrowserTest, AChosenViewOpensOnWholeRowsWithTheLoadedPresetsRowInView)
{
    // 20 types, one preset each, so each type's row stands for its preset.
    std::vector<CatalogueRow> presets;
    for (int n = 0; n < 20; ++n)
        presets.push_back ({ "Preset " + juce::String (n), "Experimental", "Ann",
                             "Type " + juce::String (n).paddedLeft ('0', 2) });
    publish (presets);

    const int rowHeight = 32;
    for (const int loaded : { 0, 5, 12, 19 })
    {
        SCOPED_TRACE (loaded);
        // The row is looked up by name because the order of the published catalogue need not
        // follow the numbers: "Preset 10" sorts before "Preset 2".
        for (int row = 0; row < manager().getNumPresets(); ++row)
            if (manager().getPreset (row).name == "Preset " + juce::String (loaded))
                ASSERT_TRUE (manager().loadPreset (row));
        auto browser = open();
        auto& viewport = *list (*browser).getViewport();
        // 45 is one row of 32 and 13 pixels more, so a position merely carried over to the new
        // list would start in the middle of a row.
        viewport.setViewPosition (0, 45); // the previous list scrolled by part of a row

        child<juce::Button> (*browser, "preset.browser.filter." + juce::String (vornith::ui::presetViews::types)).triggerClick();
        quarmelo::test::dispatchPendingMessages();
        ASSERT_EQ (browser->getNumRows(), 20);
        // Type names are padded to two digits, so they sort by number and the row of a type equals
        // the number of its preset.
        ASSERT_EQ (browser->selectedRow(), loaded);

        const int top = viewport.getViewPositionY();
        // The furthest the list can scroll: 20 rows make 640 pixels, less the visible height. It
        // need not be a multiple of 32, so it is the one position allowed to start on part of a
        // row.
        const int lastPosition = 20 * rowHeight - viewport.getViewHeight();
        EXPECT_TRUE (top % rowHeight == 0 || top == lastPosition) << top;
        // The whole row must be visible and not just touched: for preset 12 that is the span from
        // 384 to 416.
        EXPECT_TRUE (juce::Range<int> (top, top + viewport.getViewHeight())
                         .contains ({ loaded * rowHeight, (loaded + 1) * rowHeight }))
            << "row " << loaded << " from " << top;
        // Row 0 ends at 32 and fits the first screen, so the old offset of 45 has to be reset to
        // 0, not rounded to the nearest row.
        if (loaded * rowHeight + rowHeight <= viewport.getViewHeight())
            EXPECT_EQ (top, 0) << "a row in the first screen needs no scroll";
    }
}
} // namespace
