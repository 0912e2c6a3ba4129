// The settings menu as built: the whole tree with its ids, what wiring
// enables, what the wired getters tick and retitle, and the skin sub-menu
// with and without installed skins.

#include "MenuOutline.h"

#include "UI/SettingsMenu/SettingsMenuBuilder.h"
#include "UI/Skin/ActiveSkinPalette.h"

#include <gtest/gtest.h>

namespace
{
using namespace quarmelo::test;
using vornith::skin::SettingsMenuActions;
using vornith::skin::SettingsMenuBuilder;
using vornith::skin::SettingsMenuContent;
using vornith::skin::native::ExpansionSkinPackage;

/** Every action wired, with the getters answering from plain fields. */
struct WiredActions
{
    // The getters read the fields when they are called, so a test may change a field after
    // construction as long as it does so before building the menu. They capture this, so copied
    // actions need the original object to stay alive.
    WiredActions()
    {
        // There is no range check, so the builder may only ask for macros 0 to 3.
        actions.getMacroController = [this] (int macro) { return controllers[static_cast<size_t> (macro)]; };
        actions.learnMacroController = [] (int) {};
        actions.setMacroController = [] (int, int) {};
        actions.getLearningMacro = [this] { return learning; };
        actions.getPitchWheelRange = [this] (bool up) { return up ? rangeUp : rangeDown; };
        actions.setPitchWheelRange = [] (bool, int) {};
        actions.isLightCpu = [this] { return lightCpu; };
        actions.toggleLightCpu = [] {};
        actions.setInterfaceScale = [] (float) {};
        // These eight actions share one signature, so a single loop can give each an empty body;
        // being non-empty is all the builder needs to enable their items.
        for (auto* action : { &actions.openUserPresetsFolder, &actions.initializePreset, &actions.setAsDefault,
                              &actions.importContent, &actions.exportUserPresets, &actions.installSkin,
                              &actions.replayTour, &actions.showAbout })
            *action = [] {};
        actions.requestSkinRemoval = [] (const juce::String&, const juce::String&) {};
        actions.openUrl = [] (const juce::URL&) { return true; };
    }

    SettingsMenuActions actions;
    // A value of -1 means no controller and gives the title "Unassigned"; 0 is a real controller
    // number.
    std::array<int, 4> controllers { -1, -1, -1, -1 };
    // A value of -1 means that no macro is waiting for a controller.
    int learning = -1;
    int rangeUp = 2;
    int rangeDown = 2;
    bool lightCpu = false;
};

// Only the id and name are filled in, which is enough for the skin and removal rows.
ExpansionSkinPackage expansion (const char* id, const char* name)
{
    ExpansionSkinPackage package;
    package.id = id;
    package.name = name;
    return package;
}

// The ids collected by the builder are dropped here, so a test that needs them calls the builder
// directly. View 2 is the default, which ticks "Ribbon" unless a test asks for another.
juce::PopupMenu build (const SettingsMenuContent& content, const SettingsMenuActions& actions, int view = 2)
{
    juce::StringArray ids;
    return SettingsMenuBuilder (content, actions, view, nullptr).build (ids);
}

// The version text is what brings in the header row, so tests using this content expect the header
// first.
SettingsMenuContent versioned()
{
    SettingsMenuContent content;
    content.versionText = "v1.2.0";
    return content;
}

// An outline shows a sub-menu as a single row ending in ">", so each sub-menu is fetched by its
// title and compared separately.
TEST (SettingsMenuTree, TheWholeMenuWithEveryActionWired)
{
    WiredActions wired;
    const auto menu = build (versioned(), wired.actions);

    EXPECT_EQ (menuOutline (menu), lines ({ "== QUARMELO v1.2.0",
                                            "Check for Update #22",
                                            "Expansions #23",
                                            "---",
                                            "Skin >",
                                            "Interface size >",
                                            "Visualizer >",
                                            "Macro MIDI mapping >",
                                            "Pitch wheel range >",
                                            "Light CPU Mode #29",
                                            "---",
                                            "Open user presets folder #21",
                                            "Initialize preset #24",
                                            "Set as default #25",
                                            "Import content... #26",
                                            "Export user presets... #27",
                                            "Replay welcome tour #32",
                                            "---",
                                            "About QUARMELO #33" }));

    // The content has neither artwork nor expansions, so there are no skin rows, no separator
    // above the install item and no removal sub-menu.
    EXPECT_EQ (menuOutline (subMenuTitled (menu, "Skin")), lines ({ "Install skin\xe2\x80\xa6 #30" }));
    // No getter for the current scale is wired, so no size carries a tick.
    EXPECT_EQ (menuOutline (subMenuTitled (menu, "Interface size")),
               lines ({ "85% #11", "100% #12", "125% #13", "150% #14" }));
    EXPECT_EQ (menuOutline (subMenuTitled (menu, "Visualizer")),
               lines ({ "Waveform #40", "Lissajous #41", "Ribbon #42 ticked" }));
    // The cancel item has one id for all macros; the dispatcher turns 120 into a learn call with
    // macro -1.
    EXPECT_EQ (menuOutline (subMenuTitled (menu, "Macro MIDI mapping")),
               lines ({ "Macro 1 - Unassigned >", "Macro 2 - Unassigned >", "Macro 3 - Unassigned >",
                        "Macro 4 - Unassigned >", "---", "Cancel MIDI Learn #120" }));
    EXPECT_EQ (menuOutline (subMenuTitled (menu, "Pitch wheel range")), lines ({ "Up >", "Down >" }));
}

// Most unwired items stay in place but disabled, so the menu keeps its layout. The tour and About
// rows disappear instead, together with the separator that would have stood above About.
TEST (SettingsMenuTree, UnwiredActionsShowDisabledOrNotAtAll)
{
    const auto menu = build (versioned(), SettingsMenuActions());

    EXPECT_EQ (menuOutline (menu), lines ({ "== QUARMELO v1.2.0",
                                            "Check for Update #22",
                                            "Expansions #23",
                                            "---",
                                            "Skin >",
                                            "Interface size > disabled",
                                            "Visualizer >",
                                            "Macro MIDI mapping > disabled",
                                            "Pitch wheel range > disabled",
                                            "Light CPU Mode #29 disabled",
                                            "---",
                                            "Open user presets folder #21 disabled",
                                            "Initialize preset #24 disabled",
                                            "Set as default #25 disabled",
                                            "Import content... #26 disabled",
                                            "Export user presets... #27 disabled" }));

    // No artwork and no expansion: the skin sub-menu holds only the install item.
    EXPECT_EQ (menuOutline (subMenuTitled (menu, "Skin")), lines ({ "Install skin\xe2\x80\xa6 #30 disabled" }));

    const auto& macros = subMenuTitled (menu, "Macro MIDI mapping");
    EXPECT_EQ (menuOutline (macros).back(), "Cancel MIDI Learn #120 disabled");
    // The sub-menu is found by its full title, which contains the mapping state and so changes
    // once a controller is assigned.
    const auto macroItems = menuOutline (subMenuTitled (macros, "Macro 1 - Unassigned"));
    EXPECT_EQ (macroItems[0], "Learn next MIDI controller #100 disabled");
    EXPECT_EQ (macroItems[1], "Clear mapping #110 disabled");
    // Index 3 is the first controller row, after learn, clear and a separator. The row itself is
    // not disabled; the disabled macro sub-menu in the main menu already keeps it out of reach.
    EXPECT_EQ (macroItems[3], "CC 0 #1000");
}

TEST (SettingsMenuTree, TheEditorWiresEverythingButImportAndExport)
{
    WiredActions wired;
    // Assigning nullptr empties a std::function, so these two actions count as unwired while the
    // others stay wired.
    wired.actions.importContent = nullptr;
    wired.actions.exportUserPresets = nullptr;
    const auto menu = build (versioned(), wired.actions);

    EXPECT_EQ (describeMenuItem (*findMenuItem (menu, "Import content...")), "Import content... #26 disabled");
    EXPECT_EQ (describeMenuItem (*findMenuItem (menu, "Export user presets...")),
               "Export user presets... #27 disabled");
    // A neighbouring item is checked too, to show that a missing action disables its own item and
    // not the whole group.
    EXPECT_EQ (describeMenuItem (*findMenuItem (menu, "Set as default")), "Set as default #25");
}

// When the header goes, the first link must move to the top with nothing in front of it.
TEST (SettingsMenuTree, AnEmptyVersionLeavesTheHeaderOut)
{
    WiredActions wired;
    const auto outline = menuOutline (build (SettingsMenuContent(), wired.actions));
    EXPECT_EQ (outline.front(), "Check for Update #22");
}

// Groups can vanish when actions or skins are missing, so the rule is checked on every menu in the
// tree, both fully wired and not wired at all.
TEST (SettingsMenuTree, NoMenuStartsWithOrDoublesASeparator)
{
    for (const bool wire : { true, false })
    {
        WiredActions wired;
        auto content = versioned();
        // An installed expansion adds the list rows, their separators and the removal sub-menu,
        // which brings more separator positions into the check.
        content.expansionSkins = { expansion ("expansion.alpha-skin", "Alpha") };
        const auto menu = build (content, wire ? wired.actions : SettingsMenuActions());

        forEachMenu (menu, "",
                     [wire] (const juce::PopupMenu& each, const juce::String& path)
                     {
                         const auto outline = menuOutline (each);
                         // This has to be an assertion that leaves the callback, because front()
                         // on an empty outline would be undefined.
                         ASSERT_FALSE (outline.empty()) << path;
                         EXPECT_NE (outline.front(), "---") << path << (wire ? " wired" : " unwired");

                         // The loop starts at 1 because each row is compared with the one before
                         // it.
                         for (size_t i = 1; i < outline.size(); ++i)
                             EXPECT_FALSE (outline[i] == "---" && outline[i - 1] == "---") << path << " at " << i;
                     });
    }
}

TEST (SettingsMenuTree, AMappedMacroShowsItsControllerInTitleAndTick)
{
    WiredActions wired;
    // The third macro uses an ordinary controller and the fourth uses 0, which would be taken for
    // unassigned if the builder tested for a positive number.
    wired.controllers = { -1, -1, 74, 0 };
    const auto menu = build (versioned(), wired.actions);
    const auto& macros = subMenuTitled (menu, "Macro MIDI mapping");

    EXPECT_EQ (menuOutline (macros), lines ({ "Macro 1 - Unassigned >", "Macro 2 - Unassigned >",
                                              "Macro 3 - CC 74 >", "Macro 4 - CC 0 >", "---",
                                              "Cancel MIDI Learn #120" }));

    const auto outline = menuOutline (subMenuTitled (macros, "Macro 3 - CC 74"));
    // Three rows come first (learn, clear and a separator), followed by one row for each
    // controller from 0 to 119.
    ASSERT_EQ (outline.size(), 3u + 120u);
    // Titles count macros from 1 but ids count from 0, so "Macro 3" is index 2 and gives 102 here
    // and 112 on the next row.
    EXPECT_EQ (outline[0], "Learn next MIDI controller #102");
    EXPECT_EQ (outline[1], "Clear mapping #112");
    EXPECT_EQ (outline[2], "---");

    for (int cc = 0; cc < 120; ++cc)
    {
        // Each macro owns a block of 128 ids, so index 2 starts at 1000 + 2 * 128 = 1256.
        // Controller 74 becomes 1330, which the dispatcher takes apart again into macro 2 and
        // controller 74.
        const auto expected = "CC " + juce::String (cc) + " #" + juce::String (1000 + 256 + cc)
                              + (cc == 74 ? " ticked" : "");
        EXPECT_EQ (outline[static_cast<size_t> (3 + cc)], expected);
    }

    // The fourth macro's block starts at 1000 + 3 * 128 = 1384, which is also the id of its
    // controller 0.
    EXPECT_EQ (menuOutline (subMenuTitled (macros, "Macro 4 - CC 0"))[3], "CC 0 #1384 ticked");
}

TEST (SettingsMenuTree, ALearningMacroSaysItIsWaiting)
{
    WiredActions wired;
    // The getter returns the index of the learning macro, so 0 means the first macro and not
    // "none".
    wired.learning = 0;
    const auto menu = build (versioned(), wired.actions);
    const auto& macros = subMenuTitled (menu, "Macro MIDI mapping");

    // Only the text and the tick change while waiting. The id stays 100, so choosing the row again
    // sends the same result, and the second macro's row is unaffected.
    EXPECT_EQ (menuOutline (subMenuTitled (macros, "Macro 1 - Unassigned"))[0], "Waiting for MIDI CC... #100 ticked");
    EXPECT_EQ (menuOutline (subMenuTitled (macros, "Macro 2 - Unassigned"))[0], "Learn next MIDI controller #101");
}

TEST (SettingsMenuTree, PitchWheelRangesTickTheCurrentSemitones)
{
    WiredActions wired;
    // Up and down get different values so that mixing up the two directions would show.
    wired.rangeUp = 12;
    wired.rangeDown = 1;
    const auto menu = build (versioned(), wired.actions);
    const auto& pitch = subMenuTitled (menu, "Pitch wheel range");

    for (const bool up : { true, false })
    {
        const auto outline = menuOutline (subMenuTitled (pitch, up ? "Up" : "Down"));
        // The range runs from 0 to 24 with both ends included, which makes 25 rows.
        ASSERT_EQ (outline.size(), 25u);

        for (int semitones = 0; semitones <= 24; ++semitones)
        {
            // The id is the base plus the semitones, so the ticked rows are 212 for up and 251 for
            // down. The up ids end at 224, which leaves them clear of the down ids starting at
            // 250.
            const int id = (up ? 200 : 250) + semitones;
            const bool ticked = semitones == (up ? 12 : 1);
            // Only the value 1 takes the singular word; 0 reads "0 semitones".
            const auto expected = juce::String (semitones) + (semitones == 1 ? " semitone" : " semitones") + " #"
                                  + juce::String (id) + (ticked ? " ticked" : "");
            EXPECT_EQ (outline[static_cast<size_t> (semitones)], expected);
        }
    }

    EXPECT_EQ (menuOutline (subMenuTitled (pitch, "Up"))[1], "1 semitone #201");
}

// The setters stay wired, so the sub-menus are still built and enabled; the builder must simply
// cope with having no current value to tick.
TEST (SettingsMenuTree, UnwiredGettersTickNothing)
{
    WiredActions wired;
    wired.actions.getPitchWheelRange = nullptr;
    wired.actions.getMacroController = nullptr;
    wired.actions.isLightCpu = nullptr;
    const auto menu = build (versioned(), wired.actions);

    forEachMenu (menu, "",
                 [] (const juce::PopupMenu& each, const juce::String& path)
                 {
                     // The visualizer's tick comes from the view number passed to the builder, not
                     // from a getter, so it is present here as well.
                     if (path.contains ("Visualizer"))
                         return;

                     for (const auto& line : menuOutline (each))
                         EXPECT_FALSE (line.endsWith (" ticked")) << path << ": " << line;
                 });
}

TEST (SettingsMenuTree, LightCpuModeIsTickedWhileOn)
{
    WiredActions wired;
    // The flag is set before the build because the tick is fixed at that point; a later change
    // would only show in a newly built menu.
    wired.lightCpu = true;
    const auto menu = build (versioned(), wired.actions);
    EXPECT_EQ (describeMenuItem (*findMenuItem (menu, "Light CPU Mode")),
               "Light CPU Mode #29 ticked");
}

TEST (SettingsMenuTree, TheVisualizerTicksTheViewInForce)
{
    for (const int view : { 0, 1, 2 })
    {
        // Empty actions show that the view choice and its tick depend on the view argument alone.
        const auto menu = build (versioned(), {}, view);
        const auto outline = menuOutline (subMenuTitled (menu, "Visualizer"));
        // Comparing with i == view checks both that the chosen row is ticked and that the other
        // two are not.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (outline[static_cast<size_t> (i)].endsWith (" ticked"), i == view) << view << ": " << i;
    }
}

TEST (SettingsMenuTree, InstalledSkinsAreListedAndOfferedForRemoval)
{
    WiredActions wired;
    auto content = versioned();
    // The middle skin is missing, yet the third keeps id 3: built-in ids belong to the skin, not
    // to its position in the menu.
    content.builtInAvailable = { true, false, true };
    content.displayedSkinId = "expansion.beta-skin";
    content.expansionSkins = { expansion ("expansion.alpha-skin", "Alpha"), expansion ("expansion.beta-skin", "Beta") };
    content.expansionPreviews["expansion.alpha-skin"] = juce::Image (juce::Image::ARGB, 8, 8, true);
    // An entry holding an invalid image is a different case from having no entry, and it must not
    // produce an empty picture beside the name.
    content.expansionPreviews["expansion.beta-skin"] = juce::Image();

    // The array starts with a leftover entry to prove that build replaces the contents. If it
    // appended, 6000 would refer to "stale" instead of Alpha.
    juce::StringArray ids { "stale" };
    const auto menu = SettingsMenuBuilder (content, wired.actions, 2, nullptr).build (ids);
    const auto& skins = subMenuTitled (menu, "Skin");

    // The order has to match the rows, since the dispatcher finds the skin by subtracting 6000 or
    // 7000 from the result and indexing this list.
    EXPECT_EQ (ids, juce::StringArray ({ "expansion.alpha-skin", "expansion.beta-skin" }));
    EXPECT_EQ (menuOutline (skins), lines ({ "Zivare Viduvor #1", "Black Console #3", "---", "Alpha #6000",
                                             "Beta #6001 ticked", "---", "Install skin\xe2\x80\xa6 #30",
                                             "Remove skin >" }));
    // Removal rows reuse the list's order with a base of 7000, so Beta is 6001 for choosing and
    // 7001 for removing.
    EXPECT_EQ (menuOutline (subMenuTitled (skins, "Remove skin")), lines ({ "Alpha #7000", "Beta #7001" }));

    EXPECT_NE (findMenuItem (skins, "Alpha")->image, nullptr);
    EXPECT_EQ (findMenuItem (skins, "Beta")->image, nullptr); // an invalid preview shows none

    // Without the removal action the sub-menu and its rows stay visible but disabled, and they
    // keep their ids.
    wired.actions.requestSkinRemoval = nullptr;
    const auto unwired = build (content, wired.actions);
    const auto& unwiredSkins = subMenuTitled (unwired, "Skin");
    EXPECT_EQ (describeMenuItem (*findMenuItem (unwiredSkins, "Remove skin")), "Remove skin > disabled");
    EXPECT_EQ (menuOutline (subMenuTitled (unwiredSkins, "Remove skin")),
               lines ({ "Alpha #7000 disabled", "Beta #7001 disabled" }));
}

// Each case pairs a set of available artwork with a displayed skin from that set, so exactly one
// row is ticked.
TEST (SettingsMenuTree, BuiltInSkinsAppearOnlyWithTheirArtworkAndTickTheOneShown)
{
    struct Case
    {
        std::array<bool, 3> available;
        const char* displayed;
        std::vector<juce::String> expected;
    };

    // The separator follows the last built-in row whichever skins are present. With Ember Walnut
    // alone, the list is its ticked row, the separator and the install item.
    const Case cases[] {
        { { true, true, true }, "silver-console",
          lines ({ "Zivare Viduvor #1 ticked", "Ember Walnut #2", "Black Console #3", "---", "Install skin\xe2\x80\xa6 #30" }) },
        { { false, true, false }, "ember-walnut", lines ({ "Ember Walnut #2 ticked", "---", "Install skin\xe2\x80\xa6 #30" }) },
        { { true, false, true }, "black-console",
          lines ({ "Zivare Viduvor #1", "Black Console #3 ticked", "---", "Install skin\xe2\x80\xa6 #30" }) },
    };

    WiredActions wired;

    for (const auto& c : cases)
    {
        auto content = versioned();
        content.builtInAvailable = c.available;
        content.displayedSkinId = c.displayed;
        const auto menu = build (content, wired.actions);
        EXPECT_EQ (menuOutline (subMenuTitled (menu, "Skin")), c.expected) << c.displayed;
    }
}

TEST (SettingsMenuTree, LinksAreDrawnInTheSkinsMenuAccent)
{
    auto palette = vornith::skin::ActiveSkinPalette::storage().palette;
    // The untouched copy is kept so that the process-wide palette can be put back afterwards.
    const auto defaults = palette;
    palette.menuAccent = juce::Colour (0xff3366ccu);
    // The accent has to be stored before the build, because the link items take their colour while
    // they are being created.
    vornith::skin::ActiveSkinPalette::store (palette, true);

    const auto menu = build (versioned(), {});
    // Both pointers refer to items inside the menu, so the menu has to stay alive until the last
    // check.
    const auto* update = findMenuItem (menu, "Check for Update");
    const auto* expansions = findMenuItem (menu, "Expansions");
    // The defaults go back before the assertions, because a failing ASSERT leaves the test at once
    // and would pass the blue accent on to later tests. The items already hold their own colour,
    // so the checks are not affected.
    vornith::skin::ActiveSkinPalette::store (defaults, false);

    ASSERT_NE (update, nullptr);
    ASSERT_NE (expansions, nullptr);
    EXPECT_EQ (update->colour, juce::Colour (0xff3366ccu));
    EXPECT_EQ (expansions->colour, juce::Colour (0xff3366ccu));
    // Links are enabled even though no opener is wired here, unlike the ordinary action items.
    EXPECT_TRUE (update->isEnabled);
}
} // namespace
