// What each menu result does: the action it calls with which arguments, the
// skin or scope view it chooses, and the results it must ignore.

#include "SettingsFilesFixture.h"

#include "UI/SettingsMenu/SettingsMenuDispatcher.h"
#include "UI/SettingsMenu/SettingsMenuLinks.h"

#include <gtest/gtest.h>

namespace
{
using vornith::skin::SettingsMenuActions;
using vornith::skin::SettingsMenuContent;
using vornith::skin::SettingsMenuDispatcher;
using vornith::skin::SkinPreference;
using ScopePreference = vornith::ui::orbelisk::Preference;

/** Every action wired to note its call, as "name arguments". */
struct RecordingActions
{
    // Each lambda captures this, so the object must stay where it was built: the actions of a copy
    // would still write into the original's list.
    RecordingActions()
    {
        actions.learnMacroController = [this] (int macro) { note ("learn " + juce::String (macro)); };
        actions.setMacroController = [this] (int macro, int cc)
        { note ("map " + juce::String (macro) + " " + juce::String (cc)); };
        actions.setPitchWheelRange = [this] (bool up, int semitones)
        { note (juce::String (up ? "up " : "down ") + juce::String (semitones)); };
        actions.toggleLightCpu = [this] { note ("light cpu"); };
        // Two fixed decimals give predictable text, so a scale of 1 is noted as "scale 1.00".
        actions.setInterfaceScale = [this] (float scale) { note ("scale " + juce::String (scale, 2)); };
        actions.openUserPresetsFolder = [this] { note ("user folder"); };
        actions.initializePreset = [this] { note ("initialize"); };
        actions.setAsDefault = [this] { note ("set default"); };
        actions.importContent = [this] { note ("import"); };
        actions.exportUserPresets = [this] { note ("export"); };
        actions.installSkin = [this] { note ("install skin"); };
        actions.replayTour = [this] { note ("tour"); };
        actions.showAbout = [this] { note ("about"); };
        // The quotes keep an empty name visible, as in the removal of a skin that is no longer
        // listed.
        actions.requestSkinRemoval = [this] (const juce::String& id, const juce::String& name)
        { note ("remove " + id + " '" + name + "'"); };
        actions.openUrl = [this] (const juce::URL& url)
        {
            note ("open " + url.toString (true));
            return true;
        };
    }

    void note (const juce::String& call) { calls.add (call); }

    SettingsMenuActions actions;
    juce::StringArray calls;
};

// The content describes the present state while capturedIds holds the state when the menu opened,
// so the tests can tell which of the two the dispatcher consults.
class SettingsMenuDispatch : public quarmelo::test::SettingsFilesFixture
{
protected:
    SettingsMenuDispatch()
    {
        // Only the second built-in skin has artwork, which makes result 2 a valid choice and
        // leaves 1 and 3 without effect.
        content.builtInAvailable = { false, true, false };
        vornith::skin::native::ExpansionSkinPackage alpha;
        alpha.id = "expansion.alpha-skin";
        alpha.name = "Alpha";
        // Only Alpha is listed, so the second captured id has no package and no name to look up.
        content.expansionSkins = { alpha };
    }

    /** What the menu captured when it opened: the second skin has been
        removed since. */
    const juce::StringArray capturedIds { "expansion.alpha-skin", "expansion.gone-skin" };
    SettingsMenuContent content;
};

TEST_F (SettingsMenuDispatch, EachResultCallsItsActionOrChoosesItsSkinOrView)
{
    const auto download = vornith::skin::SettingsMenuLinks::downloadPage().toString (true);
    const auto expansions = vornith::skin::SettingsMenuLinks::expansionsPage().toString (true);

    struct Case
    {
        int result;
        juce::String calls;
        // The defaults for skin and view are what untouched preferences report, so a case that
        // names neither also checks that both stayed unchanged.
        const char* skin = "silver-console";
        int view = 2;
    };

    // Parameterised results are a base plus an offset: 100 and 110 plus the macro, 200 and 250
    // plus semitones, 6000 and 7000 plus the index into the captured ids. Controller mappings use
    // 1000 + 128 * macro + controller, so 1330 is 1000 + 256 + 74, macro 2 with controller 74. The
    // cases sit on both sides of each range's end, such as 224 and 225.
    const Case cases[] {
        { 0, "" },
        { 1, "" }, // silver console without its artwork
        { 2, "", "ember-walnut" },
        { 3, "" },
        { 4, "" },
        { 6000, "", "expansion.alpha-skin" },
        { 6001, "", "expansion.gone-skin" }, // vanished since: chosen by id
        { 6002, "" },                        // beyond the captured list
        { 7000, "remove expansion.alpha-skin 'Alpha'" },
        { 7001, "remove expansion.gone-skin ''" },
        { 7002, "" },
        { 11, "scale 0.85" },
        { 12, "scale 1.00" },
        { 13, "scale 1.25" },
        { 14, "scale 1.50" },
        { 15, "" },
        { 21, "user folder" },
        { 22, "open " + download },
        { 23, "open " + expansions },
        { 24, "initialize" },
        { 25, "set default" },
        { 26, "import" },
        { 27, "export" },
        { 29, "light cpu" },
        { 30, "install skin" },
        { 32, "tour" },
        { 33, "about" },
        { 40, "", "silver-console", 0 },
        { 41, "", "silver-console", 1 },
        { 42, "", "silver-console", 2 },
        { 43, "" },
        { 100, "learn 0" },
        { 103, "learn 3" },
        { 104, "" },
        { 110, "map 0 -1" },
        { 113, "map 3 -1" },
        { 120, "learn -1" },
        { 1000, "map 0 0" },
        { 1119, "map 0 119" },
        { 1120, "" }, // controller 120 does not exist
        { 1127, "" },
        { 1330, "map 2 74" },
        { 1503, "map 3 119" },
        { 1511, "" },
        { 1512, "" },
        { 200, "up 0" },
        { 212, "up 12" },
        { 224, "up 24" },
        { 225, "" },
        { 250, "down 0" },
        { 274, "down 24" },
        { 275, "" },
        { -1, "" },
    };

    for (const auto& c : cases)
    {
        // Choices are saved to these files, so both go before the preferences are constructed;
        // otherwise the skin picked by one case would be the starting skin of the next.
        appearanceFile().deleteFile();
        scopeFile().deleteFile();
        RecordingActions recording;
        SkinPreference skin (appearanceFile());
        ScopePreference scope (scopeFile());

        SettingsMenuDispatcher (content, recording.actions, skin, scope).dispatch (c.result, capturedIds);

        // Joining all the calls into one string means an extra or repeated call fails the case
        // just as a missing one does.
        EXPECT_EQ (recording.calls.joinIntoString (";"), c.calls) << c.result;
        EXPECT_EQ (skin.getIdentifier(), juce::String (c.skin)) << c.result;
        EXPECT_EQ (scope.getView(), c.view) << c.result;
    }
}

// The stored values are read back through a fresh file object, so they must already be on disk
// when dispatch returns, not merely held in the preference.
TEST_F (SettingsMenuDispatch, AChosenExpansionIsStoredWithItsListedName)
{
    RecordingActions recording;
    SkinPreference skin (appearanceFile());
    ScopePreference scope (scopeFile());
    const SettingsMenuDispatcher dispatcher (content, recording.actions, skin, scope);

    dispatcher.dispatch (6000, capturedIds);
    EXPECT_EQ (storedSetting (appearanceFile(), "editor.skinId"), "expansion.alpha-skin");
    // The name has a key of its own that ends in the skin's id, so names of different skins do not
    // overwrite each other.
    EXPECT_EQ (storedSetting (appearanceFile(), "editor.skinName.expansion.alpha-skin"), "Alpha");

    dispatcher.dispatch (6001, capturedIds);
    EXPECT_EQ (storedSetting (appearanceFile(), "editor.skinId"), "expansion.gone-skin");
    // No package supplies a name for this id. A missing key also reads back as empty, so the check
    // accepts either form.
    EXPECT_EQ (storedSetting (appearanceFile(), "editor.skinName.expansion.gone-skin"), "");

    dispatcher.dispatch (41, capturedIds);
    EXPECT_EQ (storedSetting (scopeFile(), "editor.visualizerId"), "lissajous");
}

// An empty std::function throws when called, so each action must be tested for presence before
// use. Sweeping the whole id range also covers the gaps between the groups.
TEST_F (SettingsMenuDispatch, NothingWiredMeansNothingHappensForAnyResult)
{
    SkinPreference skin (appearanceFile());
    ScopePreference scope (scopeFile());
    const SettingsMenuActions nothing;
    const SettingsMenuDispatcher dispatcher (content, nothing, skin, scope);

    // The sweep starts below zero and runs past the removal ids at 7000, so it includes results
    // that no menu item carries.
    for (int result = -2; result < 8100; ++result)
    {
        // Results 1 and 3 are not skipped, because those skins have no artwork here and must leave
        // the preference alone.
        if (result == 2 || (result >= 40 && result <= 42) || result == 6000 || result == 6001)
            continue; // the skin and view choices need no wiring

        EXPECT_NO_THROW (dispatcher.dispatch (result, capturedIds)) << result;
    }

    EXPECT_EQ (skin.getIdentifier(), "silver-console");
    EXPECT_EQ (scope.getView(), 2);
    // The file must not even be created: ignored results may not cause a save of the default
    // values.
    EXPECT_FALSE (appearanceFile().exists());
}
} // namespace
