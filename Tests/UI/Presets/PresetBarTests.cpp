// The preset bar on a catalogue each test lays out: its text, previous and
// next, the plug-in menu and what each item does, the user folder opener and
// the message cards.

#include "PresetCatalogueFixture.h"
#include "AllocationCounter.h"
#include "ComponentById.h"
#include "MessagePump.h"
#include "SyntheticMouse.h"

#include "UI/Controls/MenuEntries.h"
#include "UI/Look/QuarmeloLookAndFeel.h"
#include "UI/Presets/PresetBar.h"
#include "UI/Presets/PresetBrowser.h"
#include "UI/Presets/PresetBrowserSettings.h"
#include "UI/Presets/PresetBarPainting.h"
#include "UI/Presets/PresetPluginMenu.h"
#include "UI/Presets/PresetSaveCard.h"

#include <gtest/gtest.h>

namespace
{
using quarmelo::test::CatalogueRow;
using quarmelo::test::PresetCatalogueFixture;
using quarmelo::test::ScopedEnvironment;
using quarmelo::test::ScratchFolder;
using quarmelo::test::SyntheticMouse;
using vornith::ui::MenuEntries;
using vornith::ui::MenuEntry;
using vornith::ui::PresetBar;

/** A bar inside a host the size of the editor's design space, as the
    artboard holds it. */
struct BarOnHost
{
    explicit BarOnHost (vornith::state::PresetManager* manager) : bar (look, manager)
    {
        // Only the host is given a size. The bar's bounds are not set here, so the place the
        // layout test finds is one the bar chose itself.
        host.setBounds (0, 0, 2016, 1206);
        host.addAndMakeVisible (bar);
    }

    // Detaches the bar and any browser or card still open. removeAllChildren deletes nothing, so
    // each child is still destroyed by its owner.
    ~BarOnHost() { host.removeAllChildren(); }

    /** The message or save cards the host holds. */
    int cardsOnHost() const
    {
        int cards = 0;
        // The host also holds the bar and perhaps a browser, so the children are told apart by
        // type.
        for (auto* child : host.getChildren())
            cards += dynamic_cast<PresetBar::ModalCard*> (child) != nullptr ? 1 : 0;
        return cards;
    }

    // The order of these members matters: the bar is built from `look`, which must exist first,
    // and destruction runs backwards, so the bar goes before the host and the look.
    vornith::wireframe::QuarmeloLookAndFeel look;
    juce::Component host;
    PresetBar bar;
};

class PresetBarOnCatalogue : public PresetCatalogueFixture
{
protected:
    void SetUp() override
    {
        // The base has to be set up before anything is published. The tests rely on this row
        // order: 0 is Alpha, 1 is Bravo and 2 is Charlie. Bravo has no author, which covers the
        // text without a slash, and only Charlie is in Bank B.
        PresetCatalogueFixture::SetUp();
        publish ({ { "Alpha", "Bank A", "Ann" }, { "Bravo", "Bank A", "" }, { "Charlie", "Bank B", "Cy" } });
        onHost = std::make_unique<BarOnHost> (&manager());
    }

    // Drops the bar while the manager it was given still exists. A test may already have dropped
    // it, and resetting an empty pointer does nothing.
    void TearDown() override { onHost.reset(); }

    PresetBar& bar() { return onHost->bar; }
    // `id` must name a direct child of the bar: findChildWithID looks no deeper, and its result is
    // dereferenced at once.
    juce::Component& child (const juce::String& id) { return *bar().findChildWithID (id); }

    std::unique_ptr<BarOnHost> onHost;
};

//==============================================================================
TEST_F (PresetBarOnCatalogue, TheTextNamesThePresetItsAuthorAndTheEditMark)
{
    struct Case
    {
        int row;
        bool edited;
        const char* expected;
    };
    // The order matters because the manager keeps its state from case to case. A row of -1 loads
    // nothing, so those cases can see INIT only while they run before the first load.
    const Case cases[] {
        { -1, false, "INIT" },         { -1, true, "INIT *" },   { 0, false, "Alpha / Ann" },
        { 0, true, "Alpha / Ann *" }, { 1, false, "Bravo" },    { 1, true, "Bravo *" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.expected);
        if (c.row >= 0)
            ASSERT_TRUE (manager().loadPreset (c.row));
        // Read after the load, because the edit is made relative to the value the preset has just
        // set.
        const auto reference = rig.host.plain ("filter.frequency");
        if (c.edited)
            rig.host.setPlain ("filter.frequency", reference + 321.0f);
        // Checks the setup before the text: the manager itself must report the edit, or a missing
        // mark would say nothing about the bar.
        ASSERT_EQ (manager().isDirty(), c.edited);

        bar().refresh();
        EXPECT_EQ (bar().displayText, c.expected);
        // The bar's own text and the one its child shows are separate, so a refresh that updates
        // only one of them fails.
        EXPECT_EQ (dynamic_cast<PresetBar::NameDisplay&> (child ("preset.display")).getText(), c.expected);

        // Putting the value back keeps one case's edit out of the next.
        if (c.edited)
            rig.host.setPlain ("filter.frequency", reference);
    }
}

TEST (PresetBarWithoutManager, ShowsInitAndItsButtonsDoNothing)
{
    BarOnHost onHost (nullptr);
    auto& bar = onHost.bar;
    // Nothing has called refresh yet, so the text must be right from construction.
    EXPECT_EQ (bar.displayText, "INIT");
    EXPECT_FALSE (bar.loadAdjacentPreset (true));

    bar.openPresetMenu (nullptr);
    EXPECT_EQ (bar.getBrowser(), nullptr);

    // Replacing the opener keeps a real file browser from starting and counts the attempts.
    // Without a manager neither menu item may reach it or leave a message card.
    int revealed = 0;
    bar.revealFolder = [&] (const juce::File&) { ++revealed; return juce::Result::ok(); };
    bar.handlePluginMenuResult (vornith::ui::pluginmenu::userFolderId);
    bar.handlePluginMenuResult (vornith::ui::pluginmenu::rescanId);
    EXPECT_EQ (revealed, 0);
    EXPECT_EQ (bar.getCard(), nullptr);
}

TEST_F (PresetBarOnCatalogue, LaysOutItsChildrenAtTheirPlaces)
{
    EXPECT_EQ (bar().getComponentID(), "title.bar");
    EXPECT_EQ (bar().getBounds(), juce::Rectangle<int> (64, 826, 1888, 66));

    // These places are relative to the bar, and each child is centred on its height of 66: 21 +
    // 12, 22 + 11 and 12 + 21 all give 33.
    const std::pair<const char*, juce::Rectangle<int>> places[] {
        { "preset.previous", { 878, 21, 24, 24 } }, { "preset.next", { 1252, 21, 24, 24 } },
        { "preset.display", { 946, 22, 240, 22 } }, { "preset.save", { 1314, 12, 42, 42 } },
        { "plugin.menu", { 1830, 12, 42, 42 } },
    };
    // The index serves twice: it picks the table entry and is the child index expected for it, so
    // the table must stay in the order of adding.
    for (size_t i = 0; i < std::size (places); ++i)
    {
        SCOPED_TRACE (places[i].first);
        EXPECT_EQ (child (places[i].first).getBounds(), places[i].second);
        EXPECT_EQ (bar().getChildComponent ((int) i), &child (places[i].first)) << "added in this order";
    }
}

//==============================================================================
TEST_F (PresetBarOnCatalogue, ArrowsStepThroughTheCatalogueWrappingAndRefreshTheText)
{
    // Starting on the last row makes the first step forward wrap from 2 to 0, and the step back
    // that follows wrap from 0 to 2.
    ASSERT_TRUE (manager().loadPreset (2));
    bar().refresh();

    SyntheticMouse next (child ("preset.next"));
    next.click ({ 5.0f, 5.0f });
    EXPECT_EQ (manager().getCurrentName(), "Alpha") << "wraps past the last row";
    EXPECT_EQ (bar().displayText, "Alpha / Ann");

    SyntheticMouse previous (child ("preset.previous"));
    previous.click ({ 5.0f, 5.0f });
    EXPECT_EQ (manager().getCurrentName(), "Charlie") << "wraps before the first row";
    EXPECT_EQ (bar().displayText, "Charlie / Cy");

    // A release outside the arrow, or on a disabled one, loads nothing.
    previous.press ({ 5.0f, 5.0f });
    // The arrow is 24 pixels wide, so x = 60 lies well outside it.
    previous.event ({ 60.0f, 5.0f }, true);
    previous.release();
    child ("preset.next").setEnabled (false);
    next.click ({ 5.0f, 5.0f });
    // Either load would show: from Charlie, a step back gives Bravo and a step forward gives
    // Alpha.
    EXPECT_EQ (manager().getCurrentName(), "Charlie");
}

TEST_F (PresetBarOnCatalogue, ANameDisplayReleaseOutsideDoesNotOpenTheBrowser)
{
    SyntheticMouse mouse (child ("preset.display"));
    mouse.press ({ 10.0f, 10.0f });
    // The display is 240 pixels wide, so x = 300 is past its right edge.
    mouse.event ({ 300.0f, 10.0f }, true);
    mouse.release();
    EXPECT_EQ (bar().getBrowser(), nullptr);
}

TEST_F (PresetBarOnCatalogue, RefreshingAnUnchangedPresetAllocatesNothing)
{
    ASSERT_TRUE (manager().loadPreset (0));
    // This first refresh takes in the newly loaded preset and may allocate. The counter starts
    // only after it, so the loop measures refreshes that find nothing changed.
    bar().refresh();

    quarmelo::test::ScopedAllocationCounter counter;
    for (int tick = 0; tick < 30; ++tick)
        bar().refresh();
    EXPECT_EQ (counter.allocations(), 0u);
}

//==============================================================================
/** A component of the browser by its id, however deep it sits. */
template <typename Kind>
Kind& inBrowser (juce::Component& parent, const juce::String& id)
{
    auto* found = dynamic_cast<Kind*> (quarmelo::test::findById (parent, id));
    // The cast gives null both for an unknown id and for a component of another type. A throw is
    // used because ASSERT macros need a function returning void; GoogleTest reports the exception
    // as a failure of the running test.
    if (found == nullptr)
        throw std::runtime_error (("nothing called " + id).toStdString());
    return *found;
}

juce::Button& browserButton (vornith::ui::PresetBrowser& browser, const juce::String& id)
{
    return inBrowser<juce::Button> (browser, id);
}

juce::TextEditor& browserSearch (vornith::ui::PresetBrowser& browser)
{
    return inBrowser<juce::TextEditor> (browser, "preset.browser.search");
}

TEST_F (PresetBarOnCatalogue, TheNameDisplayOpensTheBrowserOverTheHostWithTheStoredSort)
{
    // The bar already exists when this sort is saved, so it has to be read when the browser opens
    // and not when the bar is built.
    vornith::ui::PresetBrowserState stored;
    stored.sortColumn = vornith::ui::presetSortColumns::author;
    stored.sortAscending = false;
    ASSERT_TRUE (vornith::ui::PresetBrowserPreference::saveSort (stored, vornith::ui::PresetBrowserPreference::defaultFile()));

    SyntheticMouse mouse (child ("preset.display"));
    mouse.click ({ 10.0f, 10.0f });
    auto* browser = bar().getBrowser();
    ASSERT_NE (browser, nullptr);
    // The browser is a child of the host, not of the bar, so it can cover the whole design space
    // and not just the bar's strip.
    EXPECT_EQ (browser->getParentComponent(), &onHost->host);
    EXPECT_EQ (browser->getBounds(), onHost->host.getLocalBounds());
    EXPECT_TRUE (browser->isAlwaysOnTop());
    ASSERT_NE (bar().getSavedState(), nullptr);
    EXPECT_EQ (browser->viewState().sortColumn, vornith::ui::presetSortColumns::author);
    EXPECT_FALSE (browser->viewState().sortAscending);

    // Reopening replaces the browser and hands the new one the view it had.
    browserSearch (*browser).setText ("char");
    bar().openPresetMenu (nullptr);
    EXPECT_NE (bar().getBrowser(), nullptr);
    // The bar is asked again here because `browser` still points to the one that was replaced.
    EXPECT_EQ (bar().getBrowser()->viewState().searchText, "char");
    // Counting the host's children shows that the old browser has left the host, which getBrowser
    // alone could not tell.
    int browsers = 0;
    for (auto* c : onHost->host.getChildren())
        browsers += dynamic_cast<vornith::ui::PresetBrowser*> (c) != nullptr ? 1 : 0;
    EXPECT_EQ (browsers, 1);
}

TEST_F (PresetBarOnCatalogue, TheBrowsersRequestsReachTheBar)
{
    bool oneNote = false;
    int toggles = 0;
    // Both callbacks are set before the browser opens, because its button is enabled on the
    // strength of them. `oneNote` is captured by reference, so the bar reads the new state after a
    // toggle.
    bar().isOneNoteEnabled = [&] { return oneNote; };
    bar().onToggleOneNote = [&] { ++toggles; oneNote = ! oneNote; };
    bar().openPresetMenu (nullptr);
    auto* browser = bar().getBrowser();
    ASSERT_NE (browser, nullptr);

    auto& oneNoteButton = browserButton (*browser, "preset.browser.one-note");
    EXPECT_TRUE (oneNoteButton.isEnabled());
    EXPECT_EQ (oneNoteButton.getButtonText(), "ONE NOTE: OFF");
    browser->onToggleOneNote();
    EXPECT_EQ (toggles, 1);
    // The toggle changes only the flag in this test. The button's text is compared after a
    // refresh, which asks isOneNoteEnabled again.
    bar().refresh();
    EXPECT_EQ (oneNoteButton.getButtonText(), "ONE NOTE: ON") << "the bar's refresh updates the open browser";

    // A load from the browser refreshes the bar's text.
    ASSERT_TRUE (manager().loadPreset (2));
    // The preset was loaded through the manager directly, so this callback is what makes the bar
    // read the new name.
    browser->onPresetLoaded();
    EXPECT_EQ (bar().displayText, "Charlie / Cy");

    browser->onSaveRequested();
    ASSERT_NE (bar().getCard(), nullptr);
    EXPECT_TRUE (bar().getCard()->isEditable());

    // A changed sort is stored for the next opening.
    browserButton (*browser, "preset.browser.column.2").triggerClick();
    // triggerClick only posts a message, so the sort does not change until the queue has run.
    quarmelo::test::dispatchPendingMessages();
    vornith::ui::PresetBrowserState stored;
    // Reading the file into a fresh state shows that the sort was written to disk and not just
    // kept by the open browser.
    vornith::ui::PresetBrowserPreference::loadSort (stored, vornith::ui::PresetBrowserPreference::defaultFile());
    EXPECT_EQ (stored.sortColumn, browser->viewState().sortColumn);
    EXPECT_EQ (stored.sortColumn, vornith::ui::presetSortColumns::bank);

    // Closing goes one message later and keeps the view.
    browserSearch (*browser).setText ("alp");
    browser->onClose();
    // The browser is still there right after the call. Its removal waits for a message, so it
    // stays alive while its own callback is running.
    EXPECT_EQ (bar().getBrowser(), browser);
    quarmelo::test::dispatchPendingMessages();
    EXPECT_EQ (bar().getBrowser(), nullptr);
    ASSERT_NE (bar().getSavedState(), nullptr);
    EXPECT_EQ (bar().getSavedState()->searchText, "alp");
}

TEST_F (PresetBarOnCatalogue, WithoutItsCallbacksTheBrowsersOneNoteButtonIsOff)
{
    bar().openPresetMenu (nullptr);
    ASSERT_NE (bar().getBrowser(), nullptr);
    EXPECT_FALSE (browserButton (*bar().getBrowser(), "preset.browser.one-note").isEnabled());
    // Both stay empty functions, not wrappers around the bar's unset ones, so a null check can
    // tell that there is nothing to call.
    EXPECT_EQ (bar().getBrowser()->onImportFile, nullptr);
    EXPECT_EQ (bar().getBrowser()->onToggleOneNote, nullptr);
}

TEST_F (PresetBarOnCatalogue, ACloseRequestFromAReplacedBrowserDoesNothing)
{
    bar().openPresetMenu (nullptr);
    auto* first = bar().getBrowser();
    // The callback is copied because the first browser is replaced before it is called. Calling
    // the copy plays a close request that arrives late; it must be tied to the browser that made
    // it, or it would close the second one.
    auto close = first->onClose;
    bar().openPresetMenu (nullptr);
    auto* second = bar().getBrowser();
    close();
    quarmelo::test::dispatchPendingMessages();
    EXPECT_EQ (bar().getBrowser(), second);
}

TEST_F (PresetBarOnCatalogue, AfterTheBrowserOpenedTheArrowsStepThroughItsView)
{
    ASSERT_TRUE (manager().loadPreset (0));
    bar().openPresetMenu (nullptr);
    // The search matches the bank, which leaves Alpha and Bravo in the view. Stepping forward from
    // Alpha therefore gives Bravo and then wraps to Alpha, where the full catalogue would go on to
    // Charlie.
    browserSearch (*bar().getBrowser()).setText ("bank a");

    EXPECT_TRUE (bar().loadAdjacentPreset (true));
    EXPECT_EQ (manager().getCurrentName(), "Bravo");
    EXPECT_TRUE (bar().loadAdjacentPreset (true));
    EXPECT_EQ (manager().getCurrentName(), "Alpha") << "Charlie is not in the searched view";
    // The browser is still open here, so the saved view has to follow each step and not only be
    // written on closing.
    EXPECT_EQ (bar().getSavedState()->selectedIdentity, manager().getPreset (manager().getCurrentIndex()).identity);
}

//==============================================================================
struct MenuCallbacks
{
    // Everything defaults to set, so `{}` means a complete bar and a case names flags only up to
    // the last one it switches off.
    bool effects = true, mainPanel = true, rangeSetter = true, rangeGetter = true, lightSwitch = true;
};

// Assigns every callback, the unset ones as null, so a bar can be used again without keeping any
// from the case before. The numbers are captured by value because the functions outlive this call.
void fillCallbacks (PresetBar& bar, const MenuCallbacks& set, int up, int down, bool light)
{
    bar.onOpenEffects = set.effects ? std::function<void()> ([] {}) : nullptr;
    bar.onOpenMainPanel = set.mainPanel ? std::function<void()> ([] {}) : nullptr;
    bar.setPitchWheelRange = set.rangeSetter ? std::function<void (bool, int)> ([] (bool, int) {}) : nullptr;
    bar.getPitchWheelRange = set.rangeGetter ? std::function<int (bool)> ([=] (bool isUp) { return isUp ? up : down; })
                                             : nullptr;
    bar.onToggleLightCpuMode = set.lightSwitch ? std::function<void()> ([] {}) : nullptr;
    bar.isLightCpuMode = [light] { return light; };
}

// Flattens the top level only: a separator becomes "---" so that its position can be compared too,
// and the entries of submenus are left out.
juce::StringArray topTexts (const MenuEntries& entries)
{
    juce::StringArray texts;
    for (const auto& entry : entries)
        texts.add (entry.kind == MenuEntry::Kind::separator ? juce::String ("---") : entry.text);
    return texts;
}

TEST (PresetPluginMenu, ItemsFollowTheCallbacksThatAreSet)
{
    BarOnHost onHost (nullptr);
    struct Case
    {
        MenuCallbacks set;
        juce::StringArray expected;
    };
    // These entries are expected in every case, whatever callbacks are set; only what stands
    // before them varies.
    const juce::StringArray tail { "Open user preset folder", "Rescan presets", "Pitch wheel range", "Light CPU Mode",
                                   "---" };
    auto with = [&tail] (juce::StringArray head)
    {
        head.addArray (tail);
        return head;
    };
    // The first separator belongs to Effects: it stays when Main panel is missing and goes when
    // Effects is.
    const Case cases[] {
        { {}, with ({ "Effects", "---", "Main panel" }) },
        { { false, true }, with ({ "Main panel" }) },
        { { false, false }, tail },
        { { true, false }, with ({ "Effects", "---" }) },
    };

    for (const auto& c : cases)
    {
        fillCallbacks (onHost.bar, c.set, 2, 2, false);
        EXPECT_EQ (topTexts (vornith::ui::pluginMenuEntries (onHost.bar)), c.expected);
    }
}

TEST (PresetPluginMenu, PitchWheelRangesAreNumberedAndTickedPerDirection)
{
    BarOnHost onHost (nullptr);
    // The two ranges differ so that a menu mixing up the directions would tick the wrong items.
    fillCallbacks (onHost.bar, {}, 1, 12, false);
    const auto entries = vornith::ui::pluginMenuEntries (onHost.bar);

    const auto isRange = [] (const MenuEntry& entry) { return entry.text == "Pitch wheel range"; };
    const auto found = std::find_if (entries.begin(), entries.end(), isRange);
    ASSERT_NE (found, entries.end());
    // This points into `entries`, which must therefore stay alive and unchanged while it is used.
    const auto* range = &*found;
    EXPECT_TRUE (range->enabled);
    ASSERT_EQ (range->children.size(), 2u);

    struct Direction
    {
        const char* name;
        int firstId, ticked;
    };
    // An item's id is the first id of its direction plus the semitones: Up runs from 200 to 224
    // and Down from 250 to 274, so the ticked 12 under Down is item 262.
    const Direction directions[] { { "Up", 200, 1 }, { "Down", 250, 12 } };
    for (size_t d = 0; d < 2; ++d)
    {
        const auto& submenu = range->children[d];
        EXPECT_EQ (submenu.text, directions[d].name);
        ASSERT_EQ (submenu.children.size(), 25u);
        for (int n = 0; n <= 24; ++n)
        {
            const auto& item = submenu.children[(size_t) n];
            EXPECT_EQ (item.id, directions[d].firstId + n);
            EXPECT_EQ (item.ticked, n == directions[d].ticked) << directions[d].name << " " << n;
        }
    }
    // Only 1 takes the singular; 0 has the plural like the larger numbers.
    EXPECT_EQ (range->children[0].children[1].text, "1 semitone");
    EXPECT_EQ (range->children[0].children[0].text, "0 semitones");
    EXPECT_EQ (range->children[1].children[2].text, "2 semitones");
    EXPECT_EQ (range->children[1].children[24].text, "24 semitones");

    // Without a getter nothing is ticked; without a setter the submenu is off.
    fillCallbacks (onHost.bar, { true, true, false, false, true }, 1, 12, false);
    // The list is built again because the first one holds the entries as they were when the
    // callbacks were set.
    const auto unset = vornith::ui::pluginMenuEntries (onHost.bar);
    const auto unsetRange = std::find_if (unset.begin(), unset.end(), isRange);
    ASSERT_NE (unsetRange, unset.end());
    EXPECT_FALSE (unsetRange->enabled);
    for (const auto& submenu : unsetRange->children)
        for (const auto& item : submenu.children)
            EXPECT_FALSE (item.ticked);
}

TEST (PresetPluginMenu, LightCpuIsEnabledByItsSwitchAndTickedByItsState)
{
    BarOnHost onHost (nullptr);
    // All four combinations are tried because the two are independent: a mode that is on stays
    // ticked even where there is no switch to change it.
    for (const bool hasSwitch : { false, true })
        for (const bool on : { false, true })
        {
            fillCallbacks (onHost.bar, { true, true, true, true, hasSwitch }, 0, 0, on);
            // The entry found points into the list, so the list is kept.
            const auto entries = vornith::ui::pluginMenuEntries (onHost.bar);
            const auto* light = vornith::ui::findMenuEntry (entries, vornith::ui::pluginmenu::lightCpuId);
            ASSERT_NE (light, nullptr);
            EXPECT_EQ (light->text, "Light CPU Mode");
            EXPECT_EQ (light->enabled, hasSwitch);
            EXPECT_EQ (light->ticked, on);
        }
}

//==============================================================================
/** What the bar's callbacks were asked to do. */
struct CallLog
{
    juce::StringArray calls;

    // The callbacks capture `this`, so the log must exist whenever the bar calls one. In a loop
    // each new log has to be attached before the next result is handled, as the previous one is
    // gone by then.
    void attach (PresetBar& bar)
    {
        bar.onOpenEffects = [this] { calls.add ("effects"); };
        bar.onOpenMainPanel = [this] { calls.add ("main"); };
        bar.onToggleLightCpuMode = [this] { calls.add ("light"); };
        bar.setPitchWheelRange = [this] (bool up, int n) { calls.add ((up ? "up " : "down ") + juce::String (n)); };
        bar.getPitchWheelRange = [] (bool) { return 2; };
        bar.isLightCpuMode = [] { return false; };
    }
};

TEST (PresetPluginMenu, ResultsCallWhatTheirItemsName)
{
    BarOnHost onHost (nullptr);
    // The wheel ids carry the number in them: 224 is 200 + 24 and gives "up 24". Both ends of each
    // direction are covered.
    const std::pair<int, const char*> cases[] {
        { 6, "effects" },  { 7, "main" },     { 8, "light" },     { 200, "up 0" }, { 201, "up 1" },
        { 224, "up 24" }, { 250, "down 0" }, { 274, "down 24" },
    };
    for (const auto& [id, expected] : cases)
    {
        CallLog log;
        log.attach (onHost.bar);
        onHost.bar.handlePluginMenuResult (id);
        EXPECT_EQ (log.calls, juce::StringArray (expected)) << id;
    }

    CallLog log;
    log.attach (onHost.bar);
    // 199 and 225 lie just outside the Up ids, 249 and 275 just outside the Down ids. 0 is what a
    // JUCE popup menu returns when it is dismissed without a choice.
    for (const int nothing : { 0, 3, 199, 225, 249, 275 })
        onHost.bar.handlePluginMenuResult (nothing);
    EXPECT_TRUE (log.calls.isEmpty()) << log.calls.joinIntoString (", ");

    // Unset callbacks are skipped.
    PresetBar& bar = onHost.bar;
    bar.onOpenEffects = nullptr;
    bar.setPitchWheelRange = nullptr;
    bar.onToggleLightCpuMode = nullptr;
    // There is nothing to compare afterwards: calling an empty std::function throws, and that
    // would fail the test. 210 and 260 try the missing range setter in both directions.
    for (const int id : { 6, 8, 210, 260 })
        bar.handlePluginMenuResult (id);
}

TEST_F (PresetBarOnCatalogue, TheMenuOpensAtTheMenuButtonAndItsChoiceIsCarriedOut)
{
    CallLog log;
    log.attach (bar());
    // The presenter's lambda holds references to these three, so they are declared before it and
    // outlive it.
    juce::PopupMenu::Options shownWith;
    MenuEntries shown;
    vornith::ui::MenuResultCallback choose;
    // Takes the place of a real popup: it keeps what would have been shown and the result
    // callback, so the test can make the choice later by calling `choose`.
    const vornith::ui::ScopedMenuPresenter presenter (
        [&] (const MenuEntries& entries, const juce::PopupMenu::Options& options, vornith::ui::MenuResultCallback done)
        {
            shown = entries;
            shownWith = options;
            choose = std::move (done);
        });

    SyntheticMouse mouse (child ("plugin.menu"));
    mouse.click ({ 20.0f, 20.0f });
    // No messages are dispatched after the click, so the menu has to be requested within the click
    // itself.
    ASSERT_NE (choose, nullptr);
    EXPECT_EQ (shownWith.getTargetComponent(), &child ("plugin.menu"));
    EXPECT_EQ (shownWith.getMinimumWidth(), 220);
    EXPECT_EQ (shownWith.getMaximumNumColumns(), 1);
    EXPECT_EQ (shownWith.getStandardItemHeight(), 32);
    EXPECT_EQ (shown.front().text, "Effects");

    choose (vornith::ui::pluginmenu::lightCpuId);
    EXPECT_EQ (log.calls, juce::StringArray ("light"));

    // A projected skin shows the target elsewhere: the menu opens there.
    juce::Component target;
    // The anchor's rectangle is used as the menu's screen area, although `target` itself has no
    // bounds and is not on screen.
    bar().popupAnchor = [] (juce::Component&) { return juce::Rectangle<int> (300, 400, 50, 20); };
    bar().openPluginMenu (&target);
    EXPECT_EQ (shownWith.getTargetScreenArea(), juce::Rectangle<int> (300, 400, 50, 20));

    // A result arriving after the bar is gone does nothing.
    onHost.reset();
    // `choose` still holds the callback of the last menu, which now has no bar to act on. The log
    // therefore keeps the single call made before.
    choose (vornith::ui::pluginmenu::lightCpuId);
    EXPECT_EQ (log.calls.size(), 1);
}

//==============================================================================
TEST_F (PresetBarOnCatalogue, RescanShowsItsMessageAtOnceWhileTheScanRuns)
{
    bar().handlePluginMenuResult (vornith::ui::pluginmenu::rescanId);
    // No messages have been dispatched yet, so the card must be put up by the menu result itself
    // without waiting for the scan.
    auto* card = bar().getCard();
    ASSERT_NE (card, nullptr);
    EXPECT_FALSE (card->isEditable());
    EXPECT_EQ (card->getTitle(), "RESCAN");
    EXPECT_EQ (card->message, "Scanning preset folders. You can keep browsing while the library updates.");
    EXPECT_EQ (card->getParentComponent(), &onHost->host);
    // The rescan was started but not waited for above, so the rig is settled before the test ends.
    rig.settle();
}

TEST_F (PresetBarOnCatalogue, TheUserFolderIsCreatedAndRevealed)
{
    // "Fresh" is not created here either, so opening the folder has to make the missing parent as
    // well.
    const auto folder = rig.scratch.child ("Fresh/User Presets");
    const ScopedEnvironment userFolder ("QUARMELO_PRESET_USER_FOLDER", folder.getFullPathName().toRawUTF8());
    juce::Array<juce::File> revealed;
    // Records the folder and reports success in place of a real file browser. Success must leave
    // no message card behind.
    bar().revealFolder = [&] (const juce::File& shownFolder)
    {
        revealed.add (shownFolder);
        return juce::Result::ok();
    };

    bar().handlePluginMenuResult (vornith::ui::pluginmenu::userFolderId);
    EXPECT_TRUE (folder.isDirectory());
    EXPECT_EQ (revealed, juce::Array<juce::File> { folder });
    EXPECT_EQ (bar().getCard(), nullptr);

    // Already there: revealed again.
    bar().handlePluginMenuResult (vornith::ui::pluginmenu::userFolderId);
    EXPECT_EQ (revealed.size(), 2);
}

TEST_F (PresetBarOnCatalogue, AFolderThatCannotBeMadeOrShownIsReported)
{
    // A file where the folder should be.
    const auto blocker = rig.scratch.write ("Blocked", "a file");
    // A folder cannot be created below an ordinary file, so creating it fails whatever rights the
    // test runs with.
    const auto folder = blocker.getChildFile ("User");
    const ScopedEnvironment userFolder ("QUARMELO_PRESET_USER_FOLDER", folder.getFullPathName().toRawUTF8());
    int revealed = 0;
    bar().revealFolder = [&] (const juce::File&)
    {
        ++revealed;
        return juce::Result::fail ("no file browser");
    };

    bar().handlePluginMenuResult (vornith::ui::pluginmenu::userFolderId);
    ASSERT_NE (bar().getCard(), nullptr);
    // When the folder cannot be made, the opener must not be called at all.
    EXPECT_EQ (revealed, 0);
    EXPECT_EQ (bar().getCard()->getTitle(), "USER PRESETS");
    EXPECT_TRUE (bar().getCard()->message.startsWith ("Could not open " + folder.getFullPathName() + ": "))
        << bar().getCard()->message;
    // The reason comes from the system and its wording varies, so the test only requires that some
    // text follows the prefix.
    EXPECT_GT (bar().getCard()->message.length(), ("Could not open " + folder.getFullPathName() + ": ").length());

    const auto shown = rig.scratch.child ("Shown");
    // Overrides the variable while the same bar is in use, so the folder has to be looked up for
    // each request. This one can be created, which moves the failure on to the opener.
    const ScopedEnvironment shownFolder ("QUARMELO_PRESET_USER_FOLDER", shown.getFullPathName().toRawUTF8());
    bar().handlePluginMenuResult (vornith::ui::pluginmenu::userFolderId);
    EXPECT_EQ (revealed, 1);
    EXPECT_EQ (bar().getCard()->message, "Could not open " + shown.getFullPathName() + ": no file browser");
}

TEST (PresetBarFolderOpener, GetsTheFolderAsOneArgumentAndNoShellRunsIt)
{
    // A stand-in xdg-open first on the PATH records each argument on a line
    // of its own. A folder named like a shell command substitution must
    // arrive whole and run nothing.
    ScratchFolder scratch;
    const auto record = scratch.child ("arguments.txt");
    const auto ran = scratch.child ("x");
    // The format '%s\n' prints each argument literally, so the quotes and dollar sign in the
    // folder's name reach the record unchanged.
    const auto opener = scratch.write ("bin/xdg-open", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '"
                                                           + record.getFullPathName() + "'\n");
    ASSERT_TRUE (opener.setExecutePermission (true));
    const auto path = juce::String (std::getenv ("PATH") != nullptr ? std::getenv ("PATH") : "/usr/bin:/bin");
    const ScopedEnvironment onPath ("PATH", (scratch.child ("bin").getFullPathName() + ":" + path).toRawUTF8());

    // The quote marks would end a quoted argument early and the substitution would create `ran`.
    // The slashes in the path of `ran` make this several nested folders, which createDirectory
    // makes in one go.
    const auto folder = scratch.child ("Presets").getChildFile ("a\"$(touch " + ran.getFullPathName() + ")\"");
    ASSERT_TRUE (folder.createDirectory());

    vornith::wireframe::QuarmeloLookAndFeel look;
    PresetBar bar (look, nullptr);
    ASSERT_NE (bar.revealFolder, nullptr) << "the bar opens folders itself by default";
    ASSERT_TRUE (bar.revealFolder (folder).wasOk());

    // The opener runs as a process of its own, so the record may appear some time after
    // revealFolder returns. The wait is limited to about five seconds, after which the comparison
    // below fails.
    for (int waited = 0; waited < 5000 && ! record.existsAsFile(); waited += 10)
        juce::Thread::sleep (10);
    // The shell creates the record when it sets up the redirection, before the loop has written
    // anything, so the file's existence alone doesn't mean that it is complete.
    juce::Thread::sleep (50);
    // One line means one argument: a name split at its space would be recorded on two lines.
    EXPECT_EQ (record.loadFileAsString(), folder.getFullPathName() + "\n");
    EXPECT_FALSE (ran.exists());
}

//==============================================================================
TEST_F (PresetBarOnCatalogue, MessageCardsCloseByOkEscapeOrABackdropClickAndReplaceEachOther)
{
    enum class Close
    {
        ok,
        escape,
        backdrop
    };
    for (const auto close : { Close::ok, Close::escape, Close::backdrop })
    {
        bar().showMessage ("FIRST", "one");
        auto* first = bar().getCard();
        bar().showMessage ("SECOND", "two");
        auto* card = bar().getCard();
        ASSERT_NE (card, nullptr);
        // Only the addresses are compared; `first` must not be used after the second message has
        // replaced its card.
        EXPECT_NE (card, first);
        EXPECT_EQ (onHost->cardsOnHost(), 1) << "a second message replaces the first";
        EXPECT_EQ (card->getBounds(), onHost->host.getLocalBounds());
        // The card is centred in the host: 2016 / 2 = 1008 and 1206 / 2 = 603, less half of its
        // width of 460 and height of 190.
        EXPECT_EQ (card->cardBounds(), juce::Rectangle<int> (1008 - 230, 603 - 95, 460, 190));
        EXPECT_EQ (card->getOkButton().getButtonText(), "OK");
        EXPECT_FALSE (card->getCancelButton().isVisible());
        EXPECT_TRUE (card->isCurrentlyModal());

        if (close == Close::ok)
            card->getOkButton().triggerClick();
        else if (close == Close::escape)
            EXPECT_TRUE (card->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
        else
        {
            // The card component covers the whole host and only cardBounds is the visible card, so
            // it receives backdrop clicks itself. The card starts at (778, 508), which leaves (10,
            // 10) on the backdrop.
            SyntheticMouse mouse (*card);
            mouse.click ({ 10.0f, 10.0f });
        }
        // A click of the button arrives a message later.
        quarmelo::test::dispatchPendingMessages();
        EXPECT_EQ (bar().getCard(), nullptr);
        EXPECT_EQ (onHost->cardsOnHost(), 0);
    }
}

TEST_F (PresetBarOnCatalogue, InASmallWindowTheWholeCardStaysOnScreen)
{
    // The card is 498 high at its own size, so it has to shrink to fit a window of 431 and can
    // stay as it is in one of 1206.
    for (const auto size : { juce::Rectangle<int> (0, 0, 768, 431), juce::Rectangle<int> (0, 0, 2016, 1206) })
    {
        onHost->host.setBounds (size);
        bar().openSaveDialog();
        auto* card = bar().getCard();
        ASSERT_NE (card, nullptr);
        // The message is set directly, so resized is called by hand to lay the card out with it.
        card->message = "Give the preset a name.";
        card->resized();

        // Bounds in the parent include the component's transform. Scaling can round by a pixel,
        // which is why a difference of 1 is accepted.
        const auto covered = card->getBoundsInParent();
        EXPECT_LE (std::abs (covered.getWidth() - size.getWidth()), 1);
        EXPECT_LE (std::abs (covered.getHeight() - size.getHeight()), 1);
        // cardBounds is in the card's own coordinates; getLocalArea converts it to the host's,
        // with any scaling applied, so it can be compared with the window.
        const auto shown = onHost->host.getLocalArea (card, card->cardBounds());
        EXPECT_TRUE (size.contains (shown)) << shown.toString();
        if (size.getHeight() > 600)
            EXPECT_EQ (shown.getHeight(), 498) << "drawn at its own size where it fits";
    }
}

TEST_F (PresetBarOnCatalogue, AClickOnTheMessageCardItselfKeepsItOpen)
{
    bar().showMessage ("TITLE", "text");
    auto* card = bar().getCard();
    SyntheticMouse mouse (*card);
    // The click goes to the same component as one on the backdrop, so only its position inside
    // cardBounds keeps the card open.
    mouse.click (card->cardBounds().getCentre().toFloat());
    EXPECT_EQ (bar().getCard(), card);
}

//==============================================================================
TEST (PresetBarLogo, IsCroppedToItsVisiblePixels)
{
    // The two pixels set the crop: columns 3 to 15 make a width of 13 and rows 2 to 7 a height of
    // 6. The faint blue one shows that any alpha above zero counts, not just solid ink.
    juce::Image image (juce::Image::ARGB, 20, 10, true);
    image.setPixelAt (3, 2, juce::Colours::red);
    image.setPixelAt (15, 7, juce::Colours::blue.withAlpha (0.1f));
    const auto cropped = vornith::ui::cropToVisiblePixels (image);
    EXPECT_EQ (cropped.getBounds(), juce::Rectangle<int> (0, 0, 13, 6));
    EXPECT_EQ (cropped.getPixelAt (0, 0), juce::Colours::red);

    juce::Image empty (juce::Image::ARGB, 8, 4, true);
    // With no visible pixel there is nothing to crop to, and the picture keeps its full size.
    EXPECT_EQ (vornith::ui::cropToVisiblePixels (empty).getBounds(), empty.getBounds());

    const auto& logo = vornith::ui::suppliedVendorLogo();
    ASSERT_TRUE (logo.isValid());
    // Comparing addresses shows that both calls return the same object.
    EXPECT_EQ (&logo, &vornith::ui::suppliedVendorLogo()) << "decoded once";
    const juce::Image::BitmapData pixels (logo, juce::Image::BitmapData::readOnly);
    // A cropped logo must have ink somewhere in its first column and first row; a remaining
    // transparent margin on either side would leave its flag false.
    bool leftEdgeInk = false, topEdgeInk = false;
    for (int y = 0; y < logo.getHeight(); ++y)
        leftEdgeInk = leftEdgeInk || pixels.getPixelColour (0, y).getAlpha() != 0;
    for (int x = 0; x < logo.getWidth(); ++x)
        topEdgeInk = topEdgeInk || pixels.getPixelColour (x, 0).getAlpha() != 0;
    EXPECT_TRUE (leftEdgeInk && topEdgeInk);
}

TEST (PresetBarArrow, PointsTheWayItIsTold)
{
    const juce::Rectangle<float> bounds (0.0f, 0.0f, 24.0f, 24.0f);
    const auto left = PresetBar::ArrowButton::glyph (bounds, true);
    const auto right = PresetBar::ArrowButton::glyph (bounds, false);
    // The glyph is 10 pixels square and centred in 24, which leaves (24 - 10) / 2 = 7 on each
    // side.
    EXPECT_EQ (left.getBounds(), juce::Rectangle<float> (7.0f, 7.0f, 10.0f, 10.0f));
    // One pixel in from the tip the arrow is only a thin sliver around y = 12, so the point at y =
    // 8 is outside. The same two heights at x = 16 test the mirrored arrow.
    EXPECT_TRUE (left.contains (8.0f, 12.0f));
    EXPECT_FALSE (left.contains (8.0f, 8.0f));
    EXPECT_TRUE (right.contains (16.0f, 12.0f));
    EXPECT_FALSE (right.contains (16.0f, 8.0f));
    // Bounds of 10 x 4 are too small for the glyph, and the result is an empty path, not an
    // inverted one.
    EXPECT_TRUE (PresetBar::ArrowButton::glyph ({ 0.0f, 0.0f, 10.0f, 4.0f }, true).getBounds().isEmpty());
}
} // namespace
