/*
 * Runs the preset manager's user-facing operations against a fake host and a scratch library:
 * loading, stepping, saving, editing, copying and deleting. Most tests put any extra files in
 * place first, then call manager(), which builds the manager and waits for its first scan, so
 * those files are already in the catalogue. Results are read from three sides: the host's
 * parameters and counters, the catalogue rows, and the files on disk. Refusals are compared by
 * their full sentence, so a changed message fails here too.
 */
#include "PresetRig.h"

#include "HelperProcess.h"
#include "State/Presets/PresetCuration.h"

#include <gtest/gtest.h>

namespace
{
using vornith::state::PresetManager;
using quarmelo::test::PresetLibraryRig;

// These are the UTF-8 bytes of U+2013, wrapped in CharPointer_UTF8 so that JUCE decodes them as
// one character instead of taking them as plain ASCII.
const juce::String enDash = juce::CharPointer_UTF8 ("\xe2\x80\x93");

class PresetOperations : public ::testing::Test
{
protected:
    // The first call starts the manager and scans; later calls return the same one. A preset file
    // written after that first call is not in the catalogue until something rescans.
    PresetManager& manager() { return rig.manager ? *rig.manager : rig.start(); }

    // Gives the first factory row with this name, or -1; a user preset of the same name is passed
    // over. Rows can move when the catalogue changes, so look the row up again or keep its
    // identity.
    int factoryRow (const juce::String& name)
    {
        for (int i = 0; i < manager().getNumPresets(); ++i)
            if (manager().getPreset (i).factory && manager().getPreset (i).name == name)
                return i;

        return -1;
    }

    PresetLibraryRig rig;
};

TEST_F (PresetOperations, LoadingAFactoryPresetSetsItsSoundCleanAndClearsHistory)
{
    auto& m = manager();
    const auto row = factoryRow ("Rubber Saw");
    ASSERT_GE (row, 0);
    // The fake host starts at 160, so without this line the check for 160 would pass even if
    // loading never touched the arpeggiator. 161 differs from it in the lowest bit.
    rig.host.arpWord = 161;

    ASSERT_TRUE (m.loadPreset (row)) << m.lastError;
    EXPECT_EQ (m.lastError, "");
    EXPECT_NEAR (rig.host.plain ("filter.frequency"), 350.0f, 0.01f);
    EXPECT_EQ (rig.host.plain ("voice.mode"), 0.0f);
    EXPECT_EQ (rig.host.names[0], "CUTOFF");
    EXPECT_EQ (rig.host.arpWord, 160u) << "a preset with the arpeggiator off switches it off";
    EXPECT_EQ (rig.host.historyClears, 1);
    EXPECT_EQ (rig.host.loadResets, 1);
    EXPECT_EQ (m.getCurrentIndex(), row);
    EXPECT_EQ (m.getCurrentName(), "Rubber Saw");
    EXPECT_FALSE (m.isDirty());

    const auto selection = rig.host.getPresetSelection();
    EXPECT_TRUE (selection.valid);
    EXPECT_TRUE (selection.factory);
    EXPECT_EQ (selection.category, "BASS");
}

TEST_F (PresetOperations, LoadingOutsideTheCatalogueChangesNothing)
{
    auto& m = manager();

    // These are the two indices just outside the valid range, which runs from 0 to getNumPresets()
    // - 1.
    for (const auto index : { -1, m.getNumPresets() })
    {
        // Set again in each round to a value that a load would be likely to overwrite, so a
        // refused load that still touched the parameters shows up.
        rig.host.setPlain ("filter.frequency", 777.0f);
        EXPECT_FALSE (m.loadPreset (index));
        EXPECT_EQ (m.lastError, "That preset does not exist.");
        EXPECT_NEAR (rig.host.plain ("filter.frequency"), 777.0f, 0.01f);
    }
}

TEST_F (PresetOperations, TwoPolivoksFiltersLoadWithTheSecondOnTheLadder)
{
    auto text = PresetLibraryRig::presetText ("Both Polivoks", "LEAD");
    // Both replacements rely on the default text holding mode 0 for the two filters. The file then
    // asks for modes 1 and 2; after loading, the first filter keeps 1 and the second reads 0.
    text = text.replace ("id=\"filter.mode\" value=\"0\"", "id=\"filter.mode\" value=\"1\"")
               .replace ("id=\"filter2.mode\" value=\"0\"", "id=\"filter2.mode\" value=\"2\"");
    rig.scratch.write ("Presets/User/LEAD/Both.quarmelopreset", text);
    auto& m = manager();

    ASSERT_TRUE (m.loadPreset (rig.rowNamed ("Both Polivoks"))) << m.lastError;
    EXPECT_EQ (rig.host.plain ("filter.mode"), 1.0f);
    EXPECT_EQ (rig.host.plain ("filter2.mode"), 0.0f);
}

TEST_F (PresetOperations, NextAndPreviousSkipHiddenRowsAndWrapAround)
{
    auto& m = manager();
    const auto n = m.getNumPresets();
    // Four rows are the fewest that keep the visible stops 0, 2 and n - 1 apart; with three, row 2
    // would also be the last one.
    ASSERT_GT (n, 3);
    juce::String error;
    ASSERT_TRUE (m.writeCuration (m.getPreset (1).identity, true, error)) << error;

    // With nothing loaded yet, the first step lands on row 0. The walk then goes 0, 2, 0, n - 1,
    // 0: hidden row 1 is skipped in both directions, and both ends wrap.
    ASSERT_TRUE (m.loadNext());
    EXPECT_EQ (m.getCurrentIndex(), 0);
    ASSERT_TRUE (m.loadNext());
    EXPECT_EQ (m.getCurrentIndex(), 2) << "row 1 is hidden";
    ASSERT_TRUE (m.loadPrevious());
    EXPECT_EQ (m.getCurrentIndex(), 0);
    ASSERT_TRUE (m.loadPrevious());
    EXPECT_EQ (m.getCurrentIndex(), n - 1);
    ASSERT_TRUE (m.loadNext());
    EXPECT_EQ (m.getCurrentIndex(), 0);
}

TEST_F (PresetOperations, WithEveryRowHiddenSteppingFindsNothing)
{
    auto& m = manager();
    juce::String error;

    // Hiding marks a row but leaves it in the catalogue, so getNumPresets() still counts it and
    // the loop reaches the end.
    for (int i = 0; i < m.getNumPresets(); ++i)
        ASSERT_TRUE (m.writeCuration (m.getPreset (i).identity, true, error)) << error;

    EXPECT_FALSE (m.loadNext());
    EXPECT_FALSE (m.loadPrevious());

    // With row 5 alone visible, the second step goes all the way round and comes back to the row
    // it started from, which counts as success.
    ASSERT_TRUE (m.writeCuration (m.getPreset (5).identity, false, error));
    EXPECT_TRUE (m.loadNext());
    EXPECT_EQ (m.getCurrentIndex(), 5);
    EXPECT_TRUE (m.loadNext());
    EXPECT_EQ (m.getCurrentIndex(), 5) << "the only visible row reloads";
}

TEST_F (PresetOperations, SaveRefusesBadInputWithItsOwnSentence)
{
    auto& m = manager();

    struct Case
    {
        juce::String name, category, bank, author, description, message;
    };

    // The lengths sit one past their limits: 65 for a name, 129 for an author and 2049 for a
    // description. The name of two spaces counts as empty, not as a bad file name.
    const Case cases[] = {
        { "  ", "PAD", {}, {}, {}, "Give the preset a name." },
        { juce::String::repeatedString ("n", 65), "PAD", {}, {}, {}, "That name is too long." },
        { ".hidden", "PAD", {}, {}, {}, "That name uses characters a file name cannot hold." },
        { "a/b", "PAD", {}, {}, {}, "That name uses characters a file name cannot hold." },
        { "Fine", "YELT", {}, {}, {}, "Use a category of 1" + enDash + "64 characters without path separators." },
        { "Fine", "PA/D", {}, {}, {}, "Use a category of 1" + enDash + "64 characters without path separators." },
        { "Fine", "PAD", ".bank", {}, {}, "Use a bank name of 1" + enDash + "64 characters without path separators." },
        { "Fine", "PAD", {}, {}, juce::String::repeatedString ("d", 2049), "Keep the description under 2049 characters." },
        { "Fine", "PAD", {}, juce::String::repeatedString ("a", 129), {}, "Keep the author name under 129 characters." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.message);
        juce::String error;
        // Overwrite is on, so no case can be refused merely because a preset of that name exists.
        // The sentence must arrive both in the error argument and in lastError.
        EXPECT_FALSE (m.saveUserPreset (c.name, c.category, true, error, c.author, c.bank, c.description));
        EXPECT_EQ (error, c.message);
        EXPECT_EQ (m.lastError, c.message);
    }

    juce::String error;
    // Exactly 2048 characters is still accepted, the other side of the 2049 case above.
    EXPECT_TRUE (m.saveUserPreset ("Long Notes", "pad", false, error, {}, {}, juce::String::repeatedString ("d", 2048)))
        << error;
}

TEST_F (PresetOperations, SavedPresetsAreSelectedCleanAndReloadTheSameSound)
{
    auto& m = manager();
    rig.host.setPlain ("filter.frequency", 3210.0f);
    rig.host.names[1] = "WOBBLE";
    juce::String error;

    ASSERT_TRUE (m.saveUserPreset ("My Lead", "lead", false, error, "Me", "Mine", "A test")) << error;
    // The path is built as bank, category, name. The category was passed as "lead" but is stored
    // in capitals, in the folder and in the selection alike.
    const auto file = rig.userFolder().getChildFile ("Mine/LEAD/My Lead.quarmelopreset");
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_EQ (m.getCurrentName(), "My Lead");
    EXPECT_EQ (m.getCurrentCategory(), "LEAD");
    ASSERT_GE (m.getCurrentIndex(), 0);
    EXPECT_EQ (m.getPreset (m.getCurrentIndex()).bank, "Mine");
    EXPECT_FALSE (m.isDirty());

    // Moves both a parameter and a macro name away from what was saved, which makes the state
    // dirty and gives the reload something to restore.
    rig.host.setPlain ("filter.frequency", 500.0f);
    rig.host.names[1] = "MACRO 2";
    EXPECT_TRUE (m.isDirty());
    ASSERT_TRUE (m.loadPreset (m.getCurrentIndex())) << m.lastError;
    EXPECT_NEAR (rig.host.plain ("filter.frequency"), 3210.0f, 0.01f);
    EXPECT_EQ (rig.host.names[1], "WOBBLE");
    EXPECT_FALSE (m.isDirty());
}

TEST_F (PresetOperations, AnUnreadableArpeggiatorTextLoadsTheDefaultArpeggiatorNotThePreviousOne)
{
    auto& m = manager();
    juce::String error;
    ASSERT_TRUE (m.saveUserPreset ("Broken Arp", "lead", false, error, "Me", "Mine")) << error;
    const auto file = rig.userFolder().getChildFile ("Mine/LEAD/Broken Arp.quarmelopreset");
    ASSERT_TRUE (file.existsAsFile());

    auto xml = juce::XmlDocument::parse (file);
    ASSERT_NE (xml, nullptr);
    ASSERT_TRUE (xml->hasAttribute ("arpeggiator"));
    // This is well-formed JSON, but "enabled" holds a string rather than a boolean. The preset as
    // a whole must still load, with the arpeggiator falling back to its default word.
    xml->setAttribute ("arpeggiator", "{\"enabled\": \"sometimes\"}");
    ASSERT_TRUE (file.replaceWithText (xml->toString()));

    rig.host.arpWord = 161; // the previous sound's arpeggiator, switched on
    // Saving selected the new preset, so the current index is the row of the file just altered.
    ASSERT_TRUE (m.loadPreset (m.getCurrentIndex())) << m.lastError;
    EXPECT_EQ (rig.host.arpWord, 160u);
}

TEST_F (PresetOperations, AnExistingUserPresetIsReplacedOnlyWithOverwriteEvenInAnotherBank)
{
    rig.writePreset ("Presets/User/Other Bank/BASS/Bass One.quarmelopreset", "Bass One", "BASS", "Other Bank");
    auto& m = manager();
    juce::String error;

    // The match ignores case and bank: "bass one" collides with "Bass One" in Other Bank although
    // no bank was passed.
    EXPECT_FALSE (m.saveUserPreset ("bass one", "bass", false, error));
    EXPECT_EQ (error, "A preset called bass one is already in BASS.");

    rig.host.setPlain ("filter.frequency", 4321.0f);
    ASSERT_TRUE (m.saveUserPreset ("bass one", "bass", true, error)) << error;
    // Overwriting keeps the existing file and its bank. The file name therefore stays "Bass One"
    // while the name inside becomes "bass one", and no second file appears under BASS.
    const auto rewritten = rig.userFolder().getChildFile ("Other Bank/BASS/Bass One.quarmelopreset");
    EXPECT_TRUE (rewritten.loadFileAsString().contains ("name=\"bass one\""));
    EXPECT_TRUE (rewritten.loadFileAsString().contains ("bank=\"Other Bank\""));
    EXPECT_FALSE (rig.userFolder().getChildFile ("BASS/bass one.quarmelopreset").exists());
}

TEST_F (PresetOperations, SavingIsRefusedWhileAnotherProcessChangesTheLibrary)
{
    auto& m = manager();
    const auto handshake = rig.scratch.child ("handshake");
    handshake.createDirectory();
    quarmelo::test::HelperProcess holder (
        quarmelo::test::HelperProcess::holdArguments ("hold-library", rig.userFolder(), handshake));
    // The checks below mean something only once the helper reports that it holds the library;
    // before that, a save could still get through.
    ASSERT_TRUE (holder.isHolding());

    juce::String error;
    const auto busy = "Another QUARMELO instance is changing this library. Please try again.";
    EXPECT_FALSE (m.saveUserPreset ("Blocked", "PAD", true, error));
    EXPECT_EQ (error, busy);
    // deleteUserPreset takes no error argument, so its refusal is read from lastError, unlike the
    // save and edit calls around it.
    EXPECT_FALSE (m.deleteUserPreset (0));
    EXPECT_EQ (m.lastError, busy);
    EXPECT_FALSE (m.editPresetMetadata (0, "N", "PAD", {}, {}, {}, error));
    EXPECT_EQ (error, busy);

    holder.release();
    // The same save with the same arguments now succeeds, which shows that the helper's hold was
    // what refused it.
    EXPECT_TRUE (m.saveUserPreset ("Blocked", "PAD", true, error)) << error;
}

TEST_F (PresetOperations, SavingWaitsForTheFirstScanAndForBankImports)
{
    // The test builds its own manager because rig.start() returns only after waiting for the first
    // scan, and this state has to be seen before one is published.
    PresetManager m (rig.host);
    m.cancelScan(); // the first scan never arrives
    juce::String error;
    EXPECT_FALSE (m.saveUserPreset ("Early", "PAD", true, error));
    EXPECT_EQ (error, "The preset library is still loading. Please try again shortly.");

    // Setting the flag by hand stands for a running import. The first scan is still outstanding,
    // so getting the import sentence also shows that the import check comes before the loading
    // check.
    m.importing = true;
    EXPECT_FALSE (m.saveUserPreset ("Early", "PAD", true, error));
    EXPECT_EQ (error, "Wait for the bank import to finish before saving presets.");
    EXPECT_FALSE (m.deleteUserPreset (0));
    EXPECT_EQ (m.lastError, "Wait for the bank import to finish before deleting presets.");
    EXPECT_FALSE (m.editPresetMetadata (0, "N", "PAD", {}, {}, {}, error));
    EXPECT_EQ (error, "Wait for the bank import to finish before editing presets.");
    EXPECT_FALSE (m.saveEditableCopy (0, "N", "PAD", error));
    EXPECT_EQ (error, "Wait for the bank import to finish before editing presets.");
}

TEST_F (PresetOperations, EditingAUserPresetRewritesItInPlaceAndRenamesTheSelection)
{
    const auto file = rig.writePreset ("Presets/User/PAD/Old.quarmelopreset", "Old", "PAD");
    auto& m = manager();
    ASSERT_TRUE (m.loadPreset (rig.rowNamed ("Old")));
    juce::String error;

    // The blanks around the name and author are trimmed before writing, and the category is turned
    // into capitals. The file keeps its old path, so Old.quarmelopreset then holds the preset
    // named New.
    ASSERT_TRUE (m.editPresetMetadata (rig.rowNamed ("Old"), " New ", "lead", "", " Me ", "Notes", error)) << error;
    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.contains ("name=\"New\""));
    EXPECT_TRUE (text.contains ("category=\"LEAD\""));
    EXPECT_TRUE (text.contains ("author=\"Me\""));
    // The rewritten text must use bare line feeds. JUCE's replaceWithText writes CR LF unless told
    // otherwise, which would change the bytes of the file.
    EXPECT_FALSE (text.contains ("\r\n"));
    EXPECT_EQ (m.getCurrentName(), "New");
    // The selection has to follow the preset to whichever row its new name gives it.
    EXPECT_EQ (m.getCurrentIndex(), rig.rowNamed ("New"));
    EXPECT_FALSE (m.isDirty());
    EXPECT_EQ (rig.host.getPresetSelection().name, "New");
}

TEST_F (PresetOperations, EditingAFactoryPresetWritesACopyAndHidesTheOriginal)
{
    auto& m = manager();
    const auto row = factoryRow ("Felt Piano");
    // The identity is kept because the edit adds a row to the catalogue, after which the old row
    // number may point at another preset.
    const auto identity = m.getPreset (row).identity;
    juce::String error;

    // No bank is given, and the copy goes to the bank folder "Edited Factory".
    ASSERT_TRUE (m.editPresetMetadata (row, "Felt Mine", "PIANO", "", "", "", error)) << error;
    EXPECT_TRUE (rig.userFolder().getChildFile ("Edited Factory/PIANO/Felt Mine.quarmelopreset").existsAsFile());
    EXPECT_TRUE (m.getPreset (m.findPresetByIdentity (identity)).hidden);
    EXPECT_GE (m.findIndex ("Felt Mine", "PIANO", false), 0);

    // The first edit has already created Felt Mine in PIANO, so asking for the same copy again
    // must be refused rather than overwrite it.
    EXPECT_FALSE (m.editPresetMetadata (m.findPresetByIdentity (identity), "Felt Mine", "PIANO", "", "", "", error));
    EXPECT_EQ (error, "A user preset with this name already exists in this category.");
    EXPECT_FALSE (m.editPresetMetadata (row, "", "PIANO", "", "", "", error));
    EXPECT_EQ (error, "Use names of 1" + enDash + "64 characters without path separators, an author under 129 "
                      "characters and a description under 2049.");
    EXPECT_FALSE (m.editPresetMetadata (-1, "x", "PIANO", "", "", "", error));
    EXPECT_EQ (error, "The selected preset is no longer available. Select it again.");
}

TEST_F (PresetOperations, AnEditableCopyIsCuratedLoadedAndHidesItsSource)
{
    auto& m = manager();
    const auto row = factoryRow ("Glass Pluck");
    const auto identity = m.getPreset (row).identity;
    juce::String error;

    // A leading blank is refused here, whereas editPresetMetadata trims it.
    EXPECT_FALSE (m.saveEditableCopy (row, " bad", "PLUCK", error));
    EXPECT_EQ (error, "Choose a valid name and category for the editable copy.");

    ASSERT_TRUE (m.saveEditableCopy (row, "Glass Copy", "PLUCK", error)) << error;
    EXPECT_TRUE (rig.userFolder().getChildFile ("Curated/PLUCK/Glass Copy.quarmelopreset").existsAsFile());
    EXPECT_EQ (m.getCurrentName(), "Glass Copy");
    EXPECT_EQ (m.getPreset (m.getCurrentIndex()).bank, "Curated");
    EXPECT_TRUE (m.getPreset (m.findPresetByIdentity (identity)).hidden);

    // Names are compared without regard to case, so "glass copy" meets the Glass Copy saved above.
    EXPECT_FALSE (m.saveEditableCopy (row, "glass copy", "PLUCK", error));
    EXPECT_EQ (error, "A user preset with that name already exists in this category.");
    EXPECT_FALSE (m.saveEditableCopy (m.getNumPresets(), "x", "PLUCK", error));
    EXPECT_EQ (error, "That preset no longer exists.");
}

TEST_F (PresetOperations, DeletingRemovesUserFilesRefusesFactoryRowsAndHidesInstalledOnes)
{
    const auto file = rig.writePreset ("Presets/User/PAD/Gone.quarmelopreset", "Gone", "PAD");
    auto& m = manager();
    ASSERT_TRUE (m.loadPreset (rig.rowNamed ("Gone")));

    EXPECT_FALSE (m.deleteUserPreset (factoryRow ("INIT - POLY")));
    EXPECT_EQ (m.lastError, "Factory presets cannot be deleted.");
    EXPECT_FALSE (m.deleteUserPreset (-1));
    EXPECT_EQ (m.lastError, "That preset does not exist.");

    ASSERT_TRUE (m.deleteUserPreset (rig.rowNamed ("Gone"))) << m.lastError;
    EXPECT_FALSE (file.exists());
    EXPECT_LT (rig.rowNamed ("Gone"), 0);
    // After the delete no row is selected, but the name stays: the sound is still loaded, and
    // callers must not take a name as proof of a valid index.
    EXPECT_EQ (m.getCurrentIndex(), -1);
    EXPECT_EQ (m.getCurrentName(), "Gone");
}

TEST_F (PresetOperations, ADeletedInstalledPresetIsOnlyHiddenAndSaysSo)
{
    auto& m = manager();
    const auto file = rig.writePreset ("Presets/QUARMELO Content/pkg/items/0.quarmelopreset", "Installed", "PAD");
    PresetManager::Source row = PresetManager::sourceFromMetadata (file, false, {}, file.getParentDirectory(), true);
    row.name = "Installed";
    row.category = "PAD";
    std::vector<PresetManager::Source> rows { row };
    PresetManager::sortAndIndex (rows);
    // Cancelling first keeps a scan still under way from replacing the hand-built catalogue
    // published next. That catalogue has a single row, hence index 0 below.
    m.cancelScan();
    m.publishCatalog (rows);

    ASSERT_TRUE (m.deleteUserPreset (0)) << m.lastError;
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_TRUE (m.getPreset (0).hidden);
    // The delete returned true, yet lastError is filled: here it carries a notice, so a non-empty
    // lastError alone does not mean failure.
    EXPECT_EQ (m.lastError, "Installed presets are hidden, not deleted.");
}
} // namespace
