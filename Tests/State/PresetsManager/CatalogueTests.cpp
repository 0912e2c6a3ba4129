/*
 * Checks how preset files become catalogue rows and how those rows are ordered, found and loaded.
 * The first tests call the row functions directly with made-up metadata and paths. The fixture
 * tests write preset files into the rig's folders, then start the manager, which scans them, so
 * files and environment settings must be in place before the start or be followed by a rescan.
 * They cover which files are listed, which copy of a duplicate wins, and what happens to damaged
 * content.
 */
#include "PresetRig.h"

#include <gtest/gtest.h>

namespace
{
using vornith::state::PresetManager;
using quarmelo::test::PresetLibraryRig;

PresetManager::Entry metadata (const juce::String& name, const juce::String& category, const juce::String& bank = {})
{
    // Just the fields that decide identity, bank and type are set; the rest keep their defaults.
    PresetManager::Entry entry;
    entry.name = name;
    entry.category = category;
    entry.bank = bank;
    return entry;
}

TEST (PresetRows, IdentityBankAndTypeFollowTheRowsKindAndPlace)
{
    const juce::File root ("/library/User");

    // The first six fields are the input and the last three the row expected from it.
    struct Case
    {
        const char* relativeFile;
        bool factory;
        bool fileIdentity;
        const char* name;
        const char* category;
        const char* bank;
        const char* expectedIdentity;
        const char* expectedBank;
        const char* expectedType;
    };

    // A user row takes its bank from the metadata, else from its folder: "Mine" becomes the bank,
    // while "bass" merely repeats the category and gives "User Presets". Factory rows do not use
    // the metadata's bank. In YELT the type is the upper-cased text before " - ", so "chords -
    // Haze" gives CHORDS, while "CHORDSHaze" has no separator and keeps YELT.
    const Case cases[] = {
        { "Warm.quarmelopreset", false, false, "Warm", "PAD", "", "user:PAD:Warm", "User Presets", "PAD" },
        { "Mine/Warm.quarmelopreset", false, false, "Warm", "PAD", "", "user:PAD:Warm", "Mine", "PAD" },
        { "bass/Deep.quarmelopreset", false, false, "Deep", "BASS", "", "user:BASS:Deep", "User Presets", "BASS" },
        { "Mine/Warm.quarmelopreset", false, false, "Warm", "PAD", "Own", "user:PAD:Warm", "Own", "PAD" },
        { "Deep.quarmelopreset", true, false, "Deep", "BASS", "", "factory:BASS:Deep", "Factory", "BASS" },
        { "Deep.quarmelopreset", true, false, "Deep", "BASS", "Factory (Draft)", "factory:BASS:Deep", "Factory", "BASS" },
        { "Y.quarmelopreset", true, false, "chords - Haze", "YELT", "", "factory:YELT:chords - Haze", "YELT", "CHORDS" },
        { "Y.quarmelopreset", true, false, "CHORDSHaze", "YELT", "", "factory:YELT:CHORDSHaze", "YELT", "YELT" },
        { "Y.quarmelopreset", true, false, "ARP - Run", "YELT", "", "factory:YELT:ARP - Run", "YELT", "ARP" },
    };

    for (const auto& c : cases)
    {
        // Several cases share a file name, so the preset name is added to tell them apart in a
        // failure.
        SCOPED_TRACE (c.relativeFile + juce::String (" ") + c.name);
        const auto file = root.getChildFile (c.relativeFile);
        const auto row = PresetManager::sourceFromMetadata (file, c.factory, metadata (c.name, c.category, c.bank),
                                                            root, c.fileIdentity);
        EXPECT_EQ (row.identity, c.expectedIdentity);
        EXPECT_EQ (row.bank, c.expectedBank);
        EXPECT_EQ (row.type, c.expectedType);
        EXPECT_EQ (row.file, file.getFullPathName());
        // Factory rows sort by file name and user rows by preset name, so the factory file Y sorts
        // as "Y" even when its preset is "ARP - Run".
        EXPECT_EQ (row.sortName, c.factory ? file.getFileNameWithoutExtension() : juce::String (c.name));
    }
}

TEST (PresetRows, FileIdentitiesAreTheHashOfTheFullPath)
{
    const juce::File file ("/library/Recovered User Presets/a.quarmelopreset");
    const auto row = PresetManager::sourceFromMetadata (file, false, metadata ("A", "PAD"), file.getParentDirectory(),
                                                        true);
    EXPECT_TRUE (PresetManager::isRecoveredIdentity (row.identity));
    EXPECT_EQ (row.identity, PresetManager::fileIdentity (file));
    // The prefix "user-file:" has 10 characters and the hash 64 hex digits.
    EXPECT_EQ (row.identity.length(), 74);
    // Only the hash is left in upper case here, since the prefix is put back. An upper-case hash
    // or one of 63 digits is not accepted as a recovered identity.
    EXPECT_FALSE (PresetManager::isRecoveredIdentity (row.identity.toUpperCase().replace ("USER-FILE", "user-file")));
    EXPECT_FALSE (PresetManager::isRecoveredIdentity ("user-file:" + juce::String::repeatedString ("a", 63)));
}

TEST (PresetRows, SortIsStableByCategoryPositionThenFactoryThenNameIgnoringCase)
{
    std::vector<PresetManager::Source> rows;
    const auto add = [&rows] (const char* name, const char* category, bool factory)
    {
        PresetManager::Source row;
        row.name = name;
        row.sortName = name;
        row.category = category;
        row.factory = factory;
        rows.push_back (row);
    };

    // Rows are added out of order on purpose. "Same" and "same" are equal when case is ignored, so
    // only a stable sort keeps them as added, and "A" must overtake "b".
    add ("b", "PAD", false);
    add ("zeta", "CUSTOM", false);
    add ("A", "PAD", false);
    add ("alpha", "OTHER", true);
    add ("Same", "BASS", true);
    add ("same", "BASS", true);
    add ("x", "YELT", false);
    add ("user", "BASS", false);

    PresetManager::sortAndIndex (rows);
    juce::StringArray order;

    for (size_t i = 0; i < rows.size(); ++i)
    {
        // The index must be the row's place after sorting, because callers use it to ask for the
        // row.
        EXPECT_EQ (rows[i].index, (int) i);
        order.add (rows[i].category + ":" + rows[i].name);
    }

    // Unknown categories come first and interleave; equal names keep scan order.
    EXPECT_EQ (order.joinIntoString (","), "OTHER:alpha,CUSTOM:zeta,YELT:x,BASS:Same,BASS:same,BASS:user,PAD:A,PAD:b");
}

//==============================================================================
class PresetCatalogue : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture for each test, so every test gets its own rig.
    PresetLibraryRig rig;
};

TEST_F (PresetCatalogue, StartsWithTheVerifiedFactoryLibraryBeforeAnyScan)
{
    // The manager is built directly instead of through the rig's start, so no scan has run and the
    // rows come from the factory library alone.
    PresetManager manager (rig.host);
    EXPECT_FALSE (manager.catalogReady);
    ASSERT_EQ (manager.getNumPresets(), (int) PresetLibraryRig::factory().presets.size());

    const auto init = manager.findPresetByIdentity ("factory:INIT:INIT - POLY");
    ASSERT_GE (init, 0);
    const auto row = manager.getPreset (init);
    EXPECT_TRUE (row.factory);
    EXPECT_EQ (row.bank, "Factory");
    EXPECT_EQ (manager.getPresetFile (init).getParentDirectory(), rig.factoryLibrary().getChildFile ("items"));
}

TEST_F (PresetCatalogue, ScanListsUserFoldersWithoutDotFoldersLinksEmptyFilesOrDuplicates)
{
    // Three of the files below should be listed: Warm, Cold and one of the twins.
    rig.writePreset ("Presets/User/PAD/Warm.quarmelopreset", "Warm", "PAD");
    rig.writePreset ("Presets/User/Mine/Cold.quarmelopreset", "Cold", "PAD");
    rig.writePreset ("Presets/User/.hidden/Secret.quarmelopreset", "Secret", "PAD");
    rig.writePreset ("Presets/User/a/Twin.quarmelopreset", "Twin", "LEAD");
    rig.writePreset ("Presets/User/b/twin.quarmelopreset", "TWIN", "LEAD");
    rig.scratch.write ("Presets/User/Empty.quarmelopreset", "");
    rig.scratch.write ("Presets/User/Broken.quarmelopreset", "<not a preset/>");
    // The link target is a valid preset outside the user folder, so the links themselves are the
    // reason for its absence. One link points to its folder and one to the file.
    const auto outside = rig.writePreset ("Elsewhere/Linked.quarmelopreset", "Linked", "PAD");
    outside.getParentDirectory().createSymbolicLink (rig.userFolder().getChildFile ("LinkedFolder"), true);
    outside.createSymbolicLink (rig.userFolder().getChildFile ("Linked.quarmelopreset"), true);

    auto& manager = rig.start();
    ASSERT_TRUE (manager.catalogReady);

    EXPECT_GE (rig.rowNamed ("Warm"), 0);
    // The folder Mine names a bank, while the folder PAD matches its preset's category and does
    // not.
    EXPECT_EQ (manager.getPreset (rig.rowNamed ("Cold")).bank, "Mine");
    EXPECT_EQ (manager.getPreset (rig.rowNamed ("Warm")).bank, "User Presets");

    for (const auto* absent : { "Secret", "Linked", "Broken" })
        EXPECT_LT (rig.rowNamed (absent), 0) << absent;

    // Same category and name ignoring case: the path that sorts first wins.
    EXPECT_GE (rig.rowNamed ("Twin"), 0);
    // The paths a/Twin and b/twin differ in folder, so the copy in folder a is the one listed.
    EXPECT_LT (rig.rowNamed ("TWIN"), 0);
    EXPECT_EQ (manager.getNumPresets(), (int) PresetLibraryRig::factory().presets.size() + 3);
}

TEST_F (PresetCatalogue, RecoveredPresetsKeepEveryCopyUnderItsFileIdentity)
{
    const auto recovered = rig.factoryLibrary().getSiblingFile ("Recovered User Presets");
    rig.writePreset ("Factory/Recovered User Presets/one.quarmelopreset", "Same", "PAD");
    rig.writePreset ("Factory/Recovered User Presets/two.quarmelopreset", "Same", "PAD");
    auto& manager = rig.start();

    // Rows are counted in a loop because a lookup by name gives one row and could not show that
    // both copies were kept.
    int found = 0;

    for (int i = 0; i < manager.getNumPresets(); ++i)
        if (manager.getPreset (i).name == "Same")
        {
            ++found;
            EXPECT_TRUE (PresetManager::isRecoveredIdentity (manager.getPreset (i).identity));
            EXPECT_FALSE (manager.getPreset (i).factory);
        }

    EXPECT_EQ (found, 2);
    // Recovered rows are not reachable by name and category, which would be ambiguous here; their
    // file identity tells them apart.
    EXPECT_EQ (manager.findIndex ("Same", "PAD", false), -1);
    EXPECT_TRUE (recovered.isDirectory());
}

TEST_F (PresetCatalogue, QueriesAnswerSafelyOutsideTheRows)
{
    auto& manager = rig.start();
    // An index outside the rows gives back a placeholder row: index -1 below the range, and the
    // factory flag set just past the end.
    EXPECT_EQ (manager.getPreset (-1).index, -1);
    EXPECT_TRUE (manager.getPreset (manager.getNumPresets()).factory);
    EXPECT_EQ (manager.findPresetByIdentity (""), -1);
    // "User Presets" heads the banks even though no user preset exists yet.
    EXPECT_EQ (manager.availableBanks()[0], "User Presets");
    EXPECT_EQ (manager.availableCategories().joinIntoString (","),
               PresetManager::userCategories.joinIntoString (","));

    // The same name and category now exists in the user folder and among the recovered presets.
    // The identity taken from a row must still lead to a row.
    rig.writePreset ("Presets/User/x/Dup.quarmelopreset", "Dup", "PAD");
    rig.writePreset ("Factory/Recovered User Presets/Dup.quarmelopreset", "Dup", "PAD");
    // The files were written after the start, so the catalogue learns of them only through a new
    // scan.
    manager.rescan();
    const auto identity = manager.getPreset (rig.rowNamed ("Dup")).identity;
    EXPECT_GE (manager.findPresetByIdentity (identity), 0);
}

TEST_F (PresetCatalogue, OneDamagedPackageReceiptLeavesTheFactoryPresetsListed)
{
    rig.scratch.write ("Presets/QUARMELO Content/broken/install.json", "{ not json");
    auto& manager = rig.start();

    // The damaged receipt is reported in the error text, yet the scan goes on and the factory
    // count stays complete.
    EXPECT_TRUE (manager.lastError.startsWith ("Content library: ")) << manager.lastError;
    EXPECT_GE (manager.findPresetByIdentity ("factory:INIT:INIT - POLY"), 0);
    EXPECT_EQ (manager.getNumPresets(), (int) PresetLibraryRig::factory().presets.size());
}

TEST_F (PresetCatalogue, FactoryLibraryRowsKeepTheirDigestWhenTheFactoryFolderIsTheLibrary)
{
    // The factory folder setting names the installed library: its files are
    // listed once, from the verified index, and a changed file is refused.
    auto& manager = rig.start();
    const auto init = manager.findPresetByIdentity ("factory:INIT:INIT - POLY");
    ASSERT_GE (init, 0);

    const auto file = manager.getPresetFile (init);
    // The replacement has the same length, so the file size does not give the change away. The row
    // was listed before the edit, which is why the error still shows the old name.
    file.replaceWithText (file.loadFileAsString().replace ("INIT - POLY", "INIT - POLX"));
    EXPECT_FALSE (manager.loadPreset (init));
    EXPECT_EQ (manager.lastError, "The installed factory preset has changed: INIT - POLY");
}

TEST_F (PresetCatalogue, LegacyFolderLosesToTheUserFolderOnEqualNames)
{
    // The variable is set before the start so that the manager's scan can see it.
    const quarmelo::test::ScopedEnvironment legacy ("QUARMELO_PRESET_LEGACY_USER_FOLDER",
                                                    rig.scratch.child ("Legacy").getFullPathName().toRawUTF8());
    // Warm and warm are the same preset when case is ignored, so the user folder's copy is listed.
    // Old has no counterpart there and is still listed from the legacy folder.
    rig.writePreset ("Presets/User/PAD/Warm.quarmelopreset", "Warm", "PAD", {}, 500.0f);
    rig.writePreset ("Legacy/PAD/warm.quarmelopreset", "warm", "PAD", {}, 700.0f);
    rig.writePreset ("Legacy/PAD/Old.quarmelopreset", "Old", "PAD");
    auto& manager = rig.start();

    EXPECT_GE (rig.rowNamed ("Warm"), 0);
    EXPECT_LT (rig.rowNamed ("warm"), 0);
    EXPECT_GE (rig.rowNamed ("Old"), 0);
    EXPECT_TRUE (manager.getPresetFile (rig.rowNamed ("Warm")).isAChildOf (rig.userFolder()));
}
} // namespace
