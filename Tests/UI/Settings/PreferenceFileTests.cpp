// The per-user preference files: what a stored value starts as, what a
// choice writes, where each file lies and what a failed write does.

#include "SettingsFilesFixture.h"

#include "State/Files/LibraryLocations.h"
#include "UI/Preferences/InterfaceSizePreference.h"
#include "UI/Preferences/ScopePreference.h"
#include "UI/Preferences/SkinPreference.h"

#include "MessagePump.h"

#include <gtest/gtest.h>

namespace
{
using quarmelo::test::SettingsFilesFixture;
using vornith::skin::SkinId;
using vornith::skin::SkinPreference;
using vornith::ui::InterfaceSizePreference;
using ScopePreference = vornith::ui::orbelisk::Preference;

/** Counts the change messages a broadcaster delivers. */
struct ChangeCounter : juce::ChangeListener
{
    // Counts deliveries, not calls to a setter: JUCE merges change messages that are still pending
    // into one, so the tests pump the messages after each step whose count matters.
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++changes; }
    int changes = 0;
};

/** A path whose parent is a plain file, so no write there can succeed. */
juce::File unwritableFile (const juce::File& folder)
{
    const auto blocker = folder.getChildFile ("not-a-folder");
    // The text makes the blocker exist as a plain file. Without it the parent would merely be
    // missing, and a save could create it as a folder.
    blocker.replaceWithText ("x");
    return blocker.getChildFile ("Choice.settings");
}

class SkinPreferenceFile : public SettingsFilesFixture
{
};

TEST_F (SkinPreferenceFile, StartsWithTheStoredChoiceOnlyWhenItIsAccepted)
{
    struct Case
    {
        const char* stored;
        const char* expected;
    };

    // The rows fix both the accepted form and the fallback: after "expansion." lower-case letters,
    // digits, hyphens, underscores and single dots pass, while a capital, an empty part between
    // dots or nothing at all gives the silver console. Built-in names must match in case as well.
    const Case cases[] {
        { "expansion.night-drive", "expansion.night-drive" }, // well formed, never installed
        { "expansion.night_drive.2", "expansion.night_drive.2" },
        { "expansion.Night-drive", "silver-console" },
        { "expansion.night..drive", "silver-console" },
        { "expansion.", "silver-console" }, // too short
        { "ember-walnut", "ember-walnut" },
        { "black-console", "black-console" },
        { "silver-console", "silver-console" },
        { "Ember-Walnut", "silver-console" },
        { "", "silver-console" },
        { "../../etc/passwd", "silver-console" },
    };

    for (const auto& c : cases)
    {
        // The file is written before the object is built, and each row builds a new object, so no
        // choice held in memory can hide what was stored.
        writeSetting (appearanceFile(), "editor.skinId", c.stored);
        const SkinPreference preference (appearanceFile());
        EXPECT_EQ (preference.getIdentifier(), juce::String (c.expected)) << "stored " << c.stored;
    }
}

TEST_F (SkinPreferenceFile, AMissingOrUnreadableFileStartsWithTheSilverConsoleAndWritesNothing)
{
    {
        const SkinPreference preference (appearanceFile());
        EXPECT_EQ (preference.getIdentifier(), "silver-console");
        // With no save tried yet, the flag reads as success.
        EXPECT_TRUE (preference.lastSaveSucceeded());
    }
    // Checked after the object has gone, so a write made during its destruction would show here
    // too.
    EXPECT_FALSE (appearanceFile().exists());

    // The XML breaks off inside the attribute, after a correct key name, so it is the parsing that
    // fails and not the lookup.
    ASSERT_TRUE (appearanceFile().replaceWithText ("<PROPERTIES><VALUE name=\"editor.skinId\" val="));
    const SkinPreference garbled (appearanceFile());
    EXPECT_EQ (garbled.getIdentifier(), "silver-console");
}

TEST_F (SkinPreferenceFile, RefusesAnIdentifierThatIsNotAccepted)
{
    // A choice other than the default, so that a refusal which fell back to the silver console
    // would be noticed.
    writeSetting (appearanceFile(), "editor.skinId", "ember-walnut");
    const auto before = appearanceFile().loadFileAsString();

    SkinPreference preference (appearanceFile());
    ChangeCounter counter;
    preference.addChangeListener (&counter);

    // One row for each kind of refusal: a capital letter, an empty part between dots, a plain word
    // that is no built-in skin, and no text at all.
    for (const auto* refused : { "Expansion.x-skin-name", "expansion.a..b", "copper", "" })
        EXPECT_FALSE (preference.setIdentifier (refused, "Name")) << refused;

    preference.setIdentifierForSession ("expansion.bad..id");
    // Without this a broadcast would still be waiting in the queue, and the zero count below would
    // prove nothing.
    quarmelo::test::dispatchPendingMessages();

    EXPECT_EQ (preference.getIdentifier(), "ember-walnut");
    EXPECT_EQ (counter.changes, 0);
    // Comparing the whole text also catches a stray name key, not just a changed identifier.
    EXPECT_EQ (appearanceFile().loadFileAsString(), before);
    // The counter is declared after the preference and so is destroyed first; it has to leave the
    // listener list before that.
    preference.removeChangeListener (&counter);
}

TEST_F (SkinPreferenceFile, StoresAnExpansionChoiceWithItsNameCutTo64Characters)
{
    // Ten letters ten times make 100 characters; the first 64 are six whole runs and then "abcd".
    const juce::String longName = juce::String::repeatedString ("abcdefghij", 10);
    SkinPreference preference (appearanceFile());

    EXPECT_TRUE (preference.setIdentifier ("expansion.night-drive", longName));
    EXPECT_EQ (preference.getIdentifier(), "expansion.night-drive");
    EXPECT_EQ (preference.getExpansionDisplayName(), longName.substring (0, 64));
    EXPECT_EQ (storedSetting (appearanceFile(), "editor.skinId"), "expansion.night-drive");
    // The name lies under a key that ends in the identifier, so each expansion keeps a name of its
    // own.
    EXPECT_EQ (storedSetting (appearanceFile(), "editor.skinName.expansion.night-drive"), longName.substring (0, 64));

    // An empty name leaves the stored one as it is.
    EXPECT_TRUE (preference.setIdentifier ("ember-walnut", {}));
    // Coming back by way of a built-in skin shows that the stored name outlives a different
    // choice.
    EXPECT_TRUE (preference.setIdentifier ("expansion.night-drive", {}));
    EXPECT_EQ (preference.getExpansionDisplayName(), longName.substring (0, 64));

    // A built-in skin never gets a name key.
    EXPECT_TRUE (preference.setIdentifier ("black-console", "Black"));
    // A key that is missing reads as an empty string, which is how the absence shows.
    EXPECT_EQ (storedSetting (appearanceFile(), "editor.skinName.black-console"), "");

    // A fresh object reads the choice back.
    const SkinPreference reopened (appearanceFile());
    EXPECT_EQ (reopened.getIdentifier(), "black-console");
}

TEST_F (SkinPreferenceFile, AStoredNameLongerThan64CharactersReadsCut)
{
    // The setter cuts names before it stores them, so an overlong one can reach the file only by
    // being written around it, as below.
    const juce::String longName = juce::String::repeatedString ("z", 90);
    writeSetting (appearanceFile(), "editor.skinId", "expansion.night-drive");
    // Opening the file loads the identifier written above, and the save then keeps both keys. A
    // second writeSetting would replace the file with one that holds a single key.
    juce::PropertiesFile settings (appearanceFile(), SkinPreference::fileOptions());
    settings.setValue ("editor.skinName.expansion.night-drive", longName);
    // Timed saving is off in these options, so the value has to be written by an explicit call
    // before the preference reads it.
    ASSERT_TRUE (settings.save());

    const SkinPreference preference (appearanceFile());
    EXPECT_EQ (preference.getExpansionDisplayName(), longName.substring (0, 64));
}

TEST_F (SkinPreferenceFile, SessionChoicesBroadcastOnlyChangesAndWriteNothing)
{
    SkinPreference preference (appearanceFile());
    ChangeCounter counter;
    preference.addChangeListener (&counter);

    // With no file the object already holds the silver console, so this sets the value it has and
    // must stay silent.
    preference.setIdentifierForSession ("silver-console");
    quarmelo::test::dispatchPendingMessages();
    EXPECT_EQ (counter.changes, 0);

    preference.setIdentifierForSession ("expansion.night-drive");
    quarmelo::test::dispatchPendingMessages();
    EXPECT_EQ (counter.changes, 1);
    EXPECT_EQ (preference.getIdentifier(), "expansion.night-drive");
    EXPECT_FALSE (appearanceFile().exists());
    preference.removeChangeListener (&counter);
}

TEST_F (SkinPreferenceFile, SetSkinStoresTheBuiltInSkinOrTheSilverConsole)
{
    struct Case
    {
        int skin;
        const char* expected;
    };

    // Only 1 and 2 lead to a skin other than the silver console; 0 is the silver console, and
    // numbers outside the known skins, such as 7 and -1, end there too.
    const Case cases[] { { 1, "ember-walnut" }, { 2, "black-console" }, { 0, "silver-console" },
                         { 7, "silver-console" }, { -1, "silver-console" } };

    SkinPreference preference (appearanceFile());

    for (const auto& c : cases)
    {
        // Each row starts from an expansion. Otherwise the rows for 7 and -1 would pass on the
        // silver console left by the row before.
        preference.setIdentifier ("expansion.other-skin", {});
        EXPECT_TRUE (preference.setSkin (static_cast<SkinId> (c.skin)));
        EXPECT_EQ (preference.getIdentifier(), juce::String (c.expected)) << c.skin;
        EXPECT_EQ (storedSetting (appearanceFile(), "editor.skinId"), juce::String (c.expected)) << c.skin;
    }
}

TEST_F (SkinPreferenceFile, AFailedWriteIsReportedButTheChoiceStillApplies)
{
    SkinPreference preference (unwritableFile (folder));
    ChangeCounter counter;
    preference.addChangeListener (&counter);

    // False has two meanings: a refused identifier, which changes nothing, and a failed save,
    // after which the choice holds and is broadcast. A caller must not take false as proof that
    // the skin stayed the same.
    EXPECT_FALSE (preference.setIdentifier ("ember-walnut", {}));
    EXPECT_FALSE (preference.lastSaveSucceeded());
    quarmelo::test::dispatchPendingMessages();

    EXPECT_EQ (preference.getIdentifier(), "ember-walnut");
    EXPECT_EQ (counter.changes, 1);
    preference.removeChangeListener (&counter);
}

class ScopePreferenceFile : public SettingsFilesFixture
{
};

TEST_F (ScopePreferenceFile, StartsWithTheStoredViewReadExactly)
{
    struct Case
    {
        const char* stored;
        int view;
    };

    // Names match only in exact case, and a digit is not taken as a view number: "1" gives view 2,
    // not view 1. Whatever is not recognised ends at 2, the same view that a missing file gives.
    const Case cases[] { { "waveform", 0 }, { "lissajous", 1 }, { "ribbon", 2 }, { "Waveform", 2 },
                         { "LISSAJOUS", 2 }, { "", 2 }, { "1", 2 } };

    for (const auto& c : cases)
    {
        writeSetting (scopeFile(), "editor.visualizerId", c.stored);
        const ScopePreference preference (scopeFile());
        EXPECT_EQ (preference.getView(), c.view) << "stored " << c.stored;
    }

    scopeFile().deleteFile();
    EXPECT_EQ (ScopePreference (scopeFile()).getView(), 2);
}

TEST_F (ScopePreferenceFile, SetViewStoresItsNameAndBroadcastsOnlyAChange)
{
    struct Step
    {
        int view;
        const char* stored;
        int held;
        int changes;
    };

    // The last column is a running total. The object starts at view 2, so the first step to 0
    // counts one; repeating 0 adds nothing. 7 and -3 turn into 2, which is already held by then,
    // so the total stays at 3.
    const Step steps[] {
        { 0, "waveform", 0, 1 }, { 0, "waveform", 0, 1 }, { 1, "lissajous", 1, 2 },
        { 2, "ribbon", 2, 3 },   { 7, "ribbon", 2, 3 },    { -3, "ribbon", 2, 3 },
    };

    ScopePreference preference (scopeFile());
    ChangeCounter counter;
    preference.addChangeListener (&counter);

    for (const auto& step : steps)
    {
        // True even for 7 and -3: a number out of range is replaced by view 2 and stored, not
        // refused as a bad skin identifier is.
        EXPECT_TRUE (preference.setView (step.view));
        quarmelo::test::dispatchPendingMessages();
        EXPECT_EQ (storedSetting (scopeFile(), "editor.visualizerId"), juce::String (step.stored)) << step.view;
        EXPECT_EQ (preference.getView(), step.held) << step.view;
        EXPECT_EQ (counter.changes, step.changes) << step.view;
    }

    preference.removeChangeListener (&counter);
}

TEST_F (ScopePreferenceFile, AFailedWriteIsReportedButTheViewStillApplies)
{
    // No file can be read here, so the view starts at 2, and the 0 at the end can only come from
    // the setter.
    ScopePreference preference (unwritableFile (folder));
    EXPECT_FALSE (preference.setView (0));
    EXPECT_FALSE (preference.lastSaveSucceeded());
    EXPECT_EQ (preference.getView(), 0);
}

class InterfaceSizeFile : public SettingsFilesFixture
{
};

TEST_F (InterfaceSizeFile, ReadsAStoredWidthOnlyInsideTheRange)
{
    struct Case
    {
        const char* stored;
        int width;
    };

    // Both ends belong to the range: 768 and 2304 are kept, 767 and 2305 give the default 1210. A
    // value out of range is dropped, not moved to the nearer end.
    const Case cases[] { { "767", 1210 }, { "768", 768 },   { "1512", 1512 }, { "2304", 2304 },
                         { "2305", 1210 }, { "-900", 1210 }, { "wide", 1210 }, { "", 1210 } };

    for (const auto& c : cases)
    {
        // The width is read through static functions that look at the file on each call, so no
        // object has to be rebuilt between rows.
        writeSetting (interfaceFile(), "width", c.stored);
        EXPECT_EQ (InterfaceSizePreference::width(), c.width) << "stored " << c.stored;
    }

    interfaceFile().deleteFile();
    EXPECT_EQ (InterfaceSizePreference::width(), 1210);
}

TEST_F (InterfaceSizeFile, SavesOnlyAWidthInsideTheRange)
{
    EXPECT_TRUE (InterfaceSizePreference::save (1512));
    EXPECT_EQ (InterfaceSizePreference::width(), 1512);
    // Taken after a good save, so each refusal below is measured against a file that holds 1512.
    const auto before = interfaceFile().loadFileAsString();

    for (const int refused : { 2305, 767, 0, -1210 })
    {
        EXPECT_FALSE (InterfaceSizePreference::save (refused)) << refused;
        EXPECT_EQ (interfaceFile().loadFileAsString(), before) << refused;
    }

    // The two ends of the range can be saved as well as read.
    EXPECT_TRUE (InterfaceSizePreference::save (768));
    EXPECT_TRUE (InterfaceSizePreference::save (2304));
    EXPECT_EQ (InterfaceSizePreference::width(), 2304);
}

TEST_F (InterfaceSizeFile, ARefusedWidthCreatesNoFile)
{
    EXPECT_FALSE (InterfaceSizePreference::save (2305));
    EXPECT_FALSE (interfaceFile().exists());
}

TEST_F (InterfaceSizeFile, AFailedWriteReturnsFalse)
{
    // There is no object that could be handed a path, so the variable itself is pointed at the
    // blocked one; the fixture clears it afterwards.
    point ("QUARMELO_INTERFACE_SETTINGS_FILE", unwritableFile (folder));
    // 1210 lies inside the range, so false can only come from the write.
    EXPECT_FALSE (InterfaceSizePreference::save (1210));
    EXPECT_EQ (InterfaceSizePreference::width(), 1210);
}

class PreferenceLocations : public SettingsFilesFixture
{
};

TEST_F (PreferenceLocations, EachVariableMovesItsFile)
{
    // The fixture has set all three variables by now. The paths are worked out when asked for,
    // which lets the tests below change the variables midway.
    EXPECT_EQ (SkinPreference::defaultSettingsFile(), appearanceFile());
    EXPECT_EQ (ScopePreference::defaultSettingsFile(), scopeFile());
    EXPECT_EQ (InterfaceSizePreference::file(), interfaceFile());
}

TEST_F (PreferenceLocations, TheScopeFileFollowsAMovedAppearanceFile)
{
    ::unsetenv ("QUARMELO_SCOPE_SETTINGS_FILE");
    // The scope file lands beside the moved appearance file under its standard name, not under the
    // name that the fixture gives it.
    EXPECT_EQ (ScopePreference::defaultSettingsFile(), folder.getChildFile ("QuarmeloVisualizers.settings"));

    // An empty juce::File has an empty path, so the variable is now set but blank, which must
    // count the same as unset.
    point ("QUARMELO_SCOPE_SETTINGS_FILE", juce::File());
    EXPECT_EQ (ScopePreference::defaultSettingsFile(), folder.getChildFile ("QuarmeloVisualizers.settings"));
}

TEST_F (PreferenceLocations, UnsetEmptyOrRelativeVariablesLeaveTheDataFolder)
{
    const auto dataFolder = vornith::state::LibraryLocations::productDataFolder();

    for (const auto* value : { "", "relative/Appearance.settings", "Appearance.settings" })
    {
        // All three change together; an appearance variable still pointing into the test folder
        // would draw the scope file after it.
        for (const auto* variable : variables)
            ::setenv (variable, value, 1);

        EXPECT_EQ (SkinPreference::defaultSettingsFile(), dataFolder.getChildFile ("QuarmeloAppearance.settings"))
            << '"' << value << '"';
        EXPECT_EQ (ScopePreference::defaultSettingsFile(), dataFolder.getChildFile ("QuarmeloVisualizers.settings"))
            << '"' << value << '"';
        EXPECT_EQ (InterfaceSizePreference::file(), dataFolder.getChildFile ("QuarmeloInterface.settings"))
            << '"' << value << '"';
    }

    for (const auto* variable : variables)
        ::unsetenv (variable);

    EXPECT_EQ (SkinPreference::defaultSettingsFile(), dataFolder.getChildFile ("QuarmeloAppearance.settings"));
}

TEST_F (PreferenceLocations, EveryFileIsOpenedForExplicitSavesOnlyWithCaseSensitiveKeys)
{
    struct Case
    {
        juce::PropertiesFile::Options options;
        const char* applicationName;
    };

    // The three sets of options must agree in all but the application name, which keeps the files
    // apart in their common folder.
    const Case cases[] { { SkinPreference::fileOptions(), "QuarmeloAppearance" },
                         { ScopePreference::options(), "QuarmeloVisualizers" },
                         { InterfaceSizePreference::options(), "QuarmeloInterface" } };

    for (const auto& c : cases)
    {
        EXPECT_EQ (c.options.applicationName, c.applicationName);
        EXPECT_EQ (c.options.filenameSuffix, "settings");
        EXPECT_EQ (c.options.folderName, "Trelm Audio/QUARMELO");
        EXPECT_EQ (c.options.osxLibrarySubFolder, "Application Support");
        EXPECT_FALSE (c.options.commonToAllUsers);
        EXPECT_FALSE (c.options.ignoreCaseOfKeyNames);
        EXPECT_EQ (c.options.storageFormat, juce::PropertiesFile::storeAsXML);
        // A negative delay turns timed saving off, so a setter has to save by itself and can
        // report at once whether that worked.
        EXPECT_EQ (c.options.millisecondsBeforeSaving, -1);
        EXPECT_EQ (c.options.processLock, nullptr);
    }
}
} // namespace
