// The sort file's rules, where both settings files lie, and favourites
// starred by two processes at once.

#include "HelperProcess.h"
#include "TestFolders.h"

#include "UI/Presets/PresetBrowserSettings.h"

#include <gtest/gtest.h>

namespace
{
using quarmelo::test::HelperProcess;
using quarmelo::test::ScopedEnvironment;
using quarmelo::test::ScratchFolder;
using vornith::ui::PresetBrowserPreference;
using vornith::ui::PresetBrowserState;
using vornith::ui::PresetFavourites;

// Tests the two settings files of the browser on real files in a scratch folder. The sort tests
// write a properties file by hand or through saveSort, then load it into a state and look at which
// fields changed. The location tests set environment variables and compare the resulting paths.
// The favourites tests open a properties file in this process while a helper process stars presets
// in the same file or holds its writer lock, so they show that setFavourite merges with the disk
// under that lock.
void writeProperties (const juce::File& file, const juce::StringPairArray& values)
{
    juce::XmlElement root ("PROPERTIES");

    for (const auto& key : values.getAllKeys())
    {
        auto* entry = root.createNewChildElement ("VALUE");
        entry->setAttribute ("name", key);
        entry->setAttribute ("val", values[key]);
    }

    // An ASSERT returns from this helper only, not from the test that called it; the failure is
    // still recorded, but the caller carries on.
    ASSERT_TRUE (root.writeTo (file));
}

juce::StringPairArray pairs (std::initializer_list<std::pair<const char*, const char*>> list)
{
    juce::StringPairArray result;

    for (const auto& [key, value] : list)
        result.set (key, value);

    return result;
}

TEST (SortFileTest, LoadsOnlyAWholeValidSort)
{
    struct Case
    {
        const char* what;
        juce::StringPairArray stored;
        int column;
        bool ascending;
    };

    // Both keys must be present and the column must be 0 to 4, otherwise neither value is taken.
    // With column 5 and direction 0 the state keeps column 1 and stays ascending, so a bad column
    // also discards the good direction beside it.
    const Case cases[] {
        { "column and direction", pairs ({ { "browser.sortColumn", "3" }, { "browser.sortAscending", "0" } }), 3, false },
        { "favourite column", pairs ({ { "browser.sortColumn", "4" }, { "browser.sortAscending", "1" } }), 4, true },
        { "column without direction", pairs ({ { "browser.sortColumn", "2" } }), 1, true },
        { "column out of range", pairs ({ { "browser.sortColumn", "5" }, { "browser.sortAscending", "0" } }), 1, true },
        { "negative column", pairs ({ { "browser.sortColumn", "-1" }, { "browser.sortAscending", "0" } }), 1, true },
        { "direction alone", pairs ({ { "browser.sortAscending", "0" } }), 1, true },
    };

    ScratchFolder scratch;

    for (const auto& c : cases)
    {
        const auto file = scratch.child ("Sort.settings");
        writeProperties (file, c.stored);
        PresetBrowserState state;
        // Column 1 marks a state that was left alone: none of the stored columns above is 1, so a
        // rejected file is told apart from a loaded one.
        state.sortColumn = 1;
        PresetBrowserPreference::loadSort (state, file);
        EXPECT_EQ (state.sortColumn, c.column) << c.what;
        EXPECT_EQ (state.sortAscending, c.ascending) << c.what;
    }

    PresetBrowserState untouched;
    untouched.sortColumn = 2;
    PresetBrowserPreference::loadSort (untouched, scratch.child ("Missing.settings"));
    EXPECT_EQ (untouched.sortColumn, 2);
    // Loading must not leave an empty settings file behind where there was none.
    EXPECT_FALSE (scratch.child ("Missing.settings").exists());
}

TEST (SortFileTest, SavesWhatLoadsBackAndSkipsAnUnchangedFile)
{
    ScratchFolder scratch;
    const auto file = scratch.child ("Nested/Sort.settings");
    PresetBrowserState state;
    state.sortColumn = 4;
    state.sortAscending = false;

    ASSERT_TRUE (PresetBrowserPreference::saveSort (state, file));
    PresetBrowserState loaded;
    PresetBrowserPreference::loadSort (loaded, file);
    EXPECT_EQ (loaded.sortColumn, 4);
    EXPECT_FALSE (loaded.sortAscending);

    // Unchanged: the file is not written again.
    ASSERT_TRUE (file.setLastModificationTime (juce::Time (2001, 0, 1, 0, 0)));
    EXPECT_TRUE (PresetBrowserPreference::saveSort (state, file));
    // The old date works as a marker: a rewrite would stamp the file with the current time and the
    // year would no longer be 2001.
    EXPECT_EQ (file.getLastModificationTime().getYear(), 2001);

    // A column beyond the last is stored clamped.
    state.sortColumn = 12;
    ASSERT_TRUE (PresetBrowserPreference::saveSort (state, file));
    PresetBrowserPreference::loadSort (loaded, file);
    EXPECT_EQ (loaded.sortColumn, 4);
}

TEST (SortFileTest, FailedOrImpossibleWritesReportFalse)
{
    ScratchFolder scratch;
    scratch.write ("blocker", "a file, not a folder");
    EXPECT_FALSE (PresetBrowserPreference::saveSort ({}, juce::File()));
    // The parent of this path is an ordinary file, so no folder can be made there and the write
    // has to fail.
    EXPECT_FALSE (PresetBrowserPreference::saveSort ({}, scratch.child ("blocker/Sort.settings")));
}

TEST (SettingsFileLocationTest, VariablesTakePrecedenceWhenAbsolute)
{
    ScratchFolder scratch;
    // These strings must outlive the case table, which keeps raw pointers into them through
    // toRawUTF8.
    const auto favourites = scratch.child ("A/Favs.settings").getFullPathName();
    const auto sort = scratch.child ("B/Sort.settings").getFullPathName();

    struct Case
    {
        const char* what;
        const char* favouritesValue;
        const char* sortValue;
        juce::String expectedFavourites;
        juce::String expectedSort;
    };

    const auto defaultFolder = juce::String ("Trelm Audio/QUARMELO/");
    // Each variable is judged by itself, and a relative path counts as if it were not set. When
    // only the favourites path is given, the sort file follows it into folder A rather than going
    // to the default folder.
    const Case cases[] {
        { "both set", favourites.toRawUTF8(), sort.toRawUTF8(), favourites, sort },
        { "favourites only: sort file beside it", favourites.toRawUTF8(), nullptr, favourites,
          scratch.child ("A/QuarmeloPresetBrowser.settings").getFullPathName() },
        { "sort only", nullptr, sort.toRawUTF8(), defaultFolder + "QuarmeloPresetFavorites.settings", sort },
        { "relative values ignored", "rel/Favs.settings", "rel/Sort.settings",
          defaultFolder + "QuarmeloPresetFavorites.settings", defaultFolder + "QuarmeloPresetBrowser.settings" },
        { "unset", nullptr, nullptr, defaultFolder + "QuarmeloPresetFavorites.settings",
          defaultFolder + "QuarmeloPresetBrowser.settings" },
    };

    for (const auto& c : cases)
    {
        ScopedEnvironment favouritesVariable ("QUARMELO_FAVORITES_SETTINGS_FILE", c.favouritesValue);
        ScopedEnvironment sortVariable ("QUARMELO_BROWSER_SETTINGS_FILE", c.sortValue);
        // Only the end of the path is compared, because the default folder lies under a base
        // directory that differs between machines and users.
        EXPECT_TRUE (PresetFavourites::settingsFile().getFullPathName().endsWith (c.expectedFavourites)) << c.what;
        EXPECT_TRUE (PresetBrowserPreference::defaultFile().getFullPathName().endsWith (c.expectedSort)) << c.what;
    }
}

TEST (SettingsFileLocationTest, OptionsAreTheDocumentedOnes)
{
    for (const auto& [options, name] : { std::pair { PresetFavourites::settingsOptions(), "QuarmeloPresetFavorites" },
                                         std::pair { PresetBrowserPreference::options(), "QuarmeloPresetBrowser" } })
    {
        EXPECT_EQ (options.applicationName, name);
        EXPECT_EQ (options.filenameSuffix, "settings");
        EXPECT_EQ (options.folderName, "Trelm Audio/QUARMELO");
        // Keys are preset identities, so two that differ only in case must stay two entries.
        EXPECT_FALSE (options.ignoreCaseOfKeyNames);
        // A negative delay turns off the timed save of juce::PropertiesFile. Writes then happen
        // when the code asks for them, which lets them be kept inside the lock.
        EXPECT_EQ (options.millisecondsBeforeSaving, -1);
        EXPECT_EQ (options.storageFormat, juce::PropertiesFile::storeAsXML);
    }
}

TEST (FavouritesAcrossProcessesTest, StarsOfAnotherProcessSurviveAStaleCopy)
{
    ScratchFolder scratch;
    const auto file = scratch.child ("Favourites.settings");
    juce::PropertiesFile mine (file, PresetFavourites::settingsOptions()); // opened before the other star

    // The helper prints "starred" only if its own setFavourite succeeded, so the file holds a key
    // that the copy opened above has not read.
    ASSERT_EQ (HelperProcess::run ({ "star", file.getFullPathName(), "theirs" }), "starred");
    // Saving the stale copy as it stands would drop "theirs"; the call has to take in the file's
    // current content before it adds its own star.
    ASSERT_TRUE (PresetFavourites::setFavourite (mine, "mine", true));

    const juce::PropertiesFile reread (file, PresetFavourites::settingsOptions());
    EXPECT_TRUE (reread.getBoolValue ("theirs", false));
    EXPECT_TRUE (reread.getBoolValue ("mine", false));
    EXPECT_TRUE (mine.getBoolValue ("theirs", false)) << "the open copy follows the file";
}

TEST (FavouritesAcrossProcessesTest, WaitsForTheOtherWriterAndWritesNothingWhileItHoldsOn)
{
    ScratchFolder scratch;
    const auto file = scratch.child ("Favourites.settings");
    juce::PropertiesFile mine (file, PresetFavourites::settingsOptions());
    const auto handshake = scratch.child ("handshake");
    ASSERT_TRUE (handshake.createDirectory().wasOk());

    {
        HelperProcess holder (HelperProcess::holdArguments ("hold-favourites", file, handshake));
        // Without this check the helper might not have the lock yet, and the refusal expected next
        // would depend on timing.
        ASSERT_TRUE (holder.isHolding());
        // The call must give up by itself well before the helper's own limit of 30 seconds, after
        // which the lock would be free and the star would go through.
        EXPECT_FALSE (PresetFavourites::setFavourite (mine, "mine", true));
        EXPECT_FALSE (file.exists());
    }

    // The same open copy is used again, so an earlier refusal must not leave it unable to save
    // once the lock is free.
    EXPECT_TRUE (PresetFavourites::setFavourite (mine, "mine", true));
    EXPECT_TRUE (mine.getBoolValue ("mine", false));
}

TEST (FavouritesAcrossProcessesTest, ManyAlternatingStarsAllSurvive)
{
    ScratchFolder scratch;
    const auto file = scratch.child ("Favourites.settings");
    juce::PropertiesFile mine (file, PresetFavourites::settingsOptions());
    juce::ChildProcess other;
    // The helper counts its program path as the first of five arguments and returns an error for
    // another count. It appends "-0" to "-39" to the prefix, so its keys cannot collide with those
    // written here.
    juce::StringArray command { QUARMELO_PRESETS_TEST_HELPER, "star-many", file.getFullPathName(), "theirs", "40" };
    ASSERT_TRUE (other.start (command));

    // Both processes now compete for the lock, and each call has to wait its turn; a refusal at
    // the first sign of contention would fail here.
    for (int n = 0; n < 40; ++n)
        ASSERT_TRUE (PresetFavourites::setFavourite (mine, "mine-" + juce::String (n), true));

    // The helper may still be writing when the loop above is done, so the file is read back only
    // after waiting for it to end.
    other.waitForProcessToFinish (30000);
    const juce::PropertiesFile reread (file, PresetFavourites::settingsOptions());

    for (int n = 0; n < 40; ++n)
    {
        EXPECT_TRUE (reread.getBoolValue ("mine-" + juce::String (n), false)) << n;
        EXPECT_TRUE (reread.getBoolValue ("theirs-" + juce::String (n), false)) << n;
    }
}
} // namespace
