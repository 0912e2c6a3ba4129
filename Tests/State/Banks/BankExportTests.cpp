// Bank export: the archive layout and manifest, which presets each export
// takes, the bank's skin, and that a failed export leaves nothing behind.

#include "BankTestSupport.h"
#include "State/Banks/BankFormat.h"
#include "State/Files/Sha256Hex.h"
#include "State/MacroNameCodec.h"
#include "State/Presets/PresetFileWriter.h"
#include "State/Presets/PresetMacroRecovery.h"

#include <gtest/gtest.h>

namespace quarmelo::test
{
namespace
{
using vornith::state::banks::entryName;

class BankExport : public testing::Test
{
protected:
    // Starts the manager on first use. A test can therefore write its presets first and have them
    // in the library when it starts; a preset written after that needs a rescan().
    vornith::state::PresetManager& manager() { return rig.manager ? *rig.manager : rig.start(); }
    juce::File target (const juce::String& name = "Out.quarmelobank") const { return rig.exports().getChildFile (name); }

    // Runs an export that must fail, checks that no staging folder stays behind, and returns the
    // error so that the caller can compare the sentence.
    juce::String exportFails (const std::function<bool (juce::String&)>& run)
    {
        juce::String error;
        EXPECT_FALSE (run (error));
        EXPECT_TRUE (leftovers (rig.exports(), ".bank-export-").isEmpty());
        return error;
    }

    void SetUp() override { rig.exports().createDirectory(); }

    BankRig rig;
};

TEST_F (BankExport, StagingLeftBesideTheTargetForADayIsSweptByTheNextExport)
{
    rig.writeBankPreset ("Mine", "Warm", "BASS");
    const auto stage = [this] (const juce::String& name, juce::RelativeTime age)
    {
        const auto folder = rig.exports().getChildFile (name);
        EXPECT_TRUE (folder.getChildFile ("presets/0000.quarmelopreset").create().wasOk());
        // Set last, because creating the file inside would move the folder's time back to now.
        EXPECT_TRUE (folder.setLastModificationTime (juce::Time::getCurrentTime() - age));
        return folder;
    };
    // 25 and 23 hours lie on either side of the one-day limit, so only the first folder may go.
    // The third is just as old but has another prefix, which shows that the sweep takes export
    // staging only.
    const auto crashed = stage (".bank-export-crashed", juce::RelativeTime::hours (25));
    const auto running = stage (".bank-export-running", juce::RelativeTime::hours (23));
    const auto other = stage (".bank-import-other", juce::RelativeTime::hours (25));

    juce::String error;
    ASSERT_TRUE (manager().exportUserBank (target(), "Mine", error)) << error;

    EXPECT_FALSE (crashed.exists());
    EXPECT_TRUE (running.getChildFile ("presets/0000.quarmelopreset").existsAsFile());
    EXPECT_TRUE (other.getChildFile ("presets/0000.quarmelopreset").existsAsFile());
}

TEST_F (BankExport, OnePresetGivesItsEntryAndAVersionOneManifest)
{
    rig.writeBankPreset ("Mine", "Warm", "BASS");
    juce::String error;

    ASSERT_TRUE (manager().exportUserBank (target(), "Mine", error)) << error;
    const ArchiveContents archive (target());

    EXPECT_EQ (archive.names, juce::StringArray ({ "presets/0000.quarmelopreset", "bank.json" }));
    const auto manifest = archive.manifest();
    juce::StringArray members;

    for (const auto& member : manifest.getDynamicObject()->getProperties())
        members.add (member.name.toString());

    // The names are compared in stored order, so this also proves that a bank without a skin has
    // no "skin" member.
    EXPECT_EQ (members, juce::StringArray ({ "format", "version", "name", "presets" }));
    EXPECT_EQ (manifest["format"].toString(), "QUARMELO preset bank");
    // The type is checked as well as the value: a version written as the text "1" would convert to
    // 1 but must not pass.
    EXPECT_TRUE (manifest["version"].isInt() && (int) manifest["version"] == 1);
    EXPECT_EQ (manifest["presets"][0]["path"].toString(), "presets/0000.quarmelopreset");
    // The digest is worked out from the entry as read from the archive, so it covers the text that
    // was really written.
    EXPECT_EQ (manifest["presets"][0]["sha256"].toString(),
               vornith::state::sha256HexOfText (archive.text ("presets/0000.quarmelopreset")));
    EXPECT_TRUE (leftovers (rig.exports(), ".bank-export-").isEmpty());
}

TEST_F (BankExport, EachExportTakesItsOwnPresets)
{
    rig.writeBankPreset ("Mine", "Warm", "BASS");
    rig.writeBankPreset ("Mine", "Hidden", "BASS");
    rig.writeBankPreset ("Other", "Bright", "LEAD");
    juce::String error;
    // From here on three user presets exist, of which two are visible: "Warm" in "Mine" and
    // "Bright" in "Other".
    ASSERT_TRUE (manager().setPresetHidden (rig.rowNamed ("Hidden"), true, error));

    // Subtracts one for bank.json. That is right only for archives without skin entries, as here.
    const auto countOf = [this] (const juce::File& file) { return ArchiveContents (file).names.size() - 1; };
    int visibleFactory = 0;

    // Counted from the catalogue so that the test does not depend on how many presets the factory
    // library has.
    for (int i = 0; i < manager().getNumPresets(); ++i)
        visibleFactory += manager().getPreset (i).factory && ! manager().getPreset (i).hidden ? 1 : 0;

    ASSERT_TRUE (manager().exportUserBank (target ("user.quarmelobank"), "User", error)) << error;
    ASSERT_TRUE (manager().exportCuratedBank (target ("curated.quarmelobank"), "Curated", error)) << error;
    ASSERT_TRUE (manager().exportSelectedBank (target ("mine.quarmelobank"), "Mine", error)) << error;

    // The user export takes visible presets from both banks, so 2; the curated one adds the
    // visible factory presets; the selected one takes "Mine" without its hidden preset, so 1.
    // "User" and "Curated" are just names for the new banks.
    EXPECT_EQ (countOf (target ("user.quarmelobank")), 2);
    EXPECT_EQ (countOf (target ("curated.quarmelobank")), 2 + visibleFactory);
    EXPECT_EQ (countOf (target ("mine.quarmelobank")), 1);
    EXPECT_EQ (ArchiveContents (target ("mine.quarmelobank")).manifest()["name"].toString(), "Mine");
}

TEST_F (BankExport, DuplicateNamesNameTheSecondOneMet)
{
    // The recovered folder keeps duplicates, so both reach the catalogue.
    rig.writeBankPreset ("A", "Warm", "BASS");
    // The two names differ only in case and share a category and a bank, so they count as
    // duplicates. The message spells the name as the second file does.
    rig.writePreset ("Factory/Recovered User Presets/WARM.quarmelopreset", "WARM", "BASS", "A");

    EXPECT_EQ (exportFails ([this] (juce::String& e) { return manager().exportUserBank (target(), "Both", e); }),
               "Rename or hide the duplicate preset 'WARM' in BASS before exporting.");
    EXPECT_FALSE (target().exists());
}

TEST_F (BankExport, ExactlyAThousandAndTwentyFourVisiblePresetsFit)
{
    // One preset text, renamed per file: building each one anew would make
    // this the slowest test of the bank suite.
    const auto text = PresetLibraryRig::presetText ("NAME-TOKEN", "PAD", "Big");
    // Writes one preset whose file name and inner name agree: i = 7 gives P7.quarmelopreset with
    // the name P7.
    const auto writeNumbered = [&] (int i)
    {
        rig.scratch.write ("Presets/User/Big/PAD/P" + juce::String (i) + ".quarmelopreset",
                           text.replace ("NAME-TOKEN", "P" + juce::String (i)));
    };

    // Writes P0 to P1023 before the first manager() call, so all of them are on disk when the
    // manager starts.
    for (int i = 0; i < 1024; ++i)
        writeNumbered (i);

    juce::String error;
    ASSERT_TRUE (manager().exportUserBank (target(), "Big", error)) << error;
    const ArchiveContents archive (target());
    // 1024 presets plus bank.json make 1025 entries. Numbering starts at 0, so the last preset is
    // entry 1023.
    ASSERT_EQ (archive.names.size(), 1025);
    EXPECT_EQ (archive.names[1023], "presets/1023.quarmelopreset");
    EXPECT_EQ (archive.names[1024], "bank.json");

    // A hidden preset does not count; the 1025th visible one does.
    writeNumbered (1024);
    // The manager is already running, so the new file has no row to hide until the library is
    // scanned again.
    rig.manager->rescan();
    ASSERT_TRUE (manager().setPresetHidden (rig.rowNamed ("P1024"), true, error)) << error;
    ASSERT_TRUE (manager().exportUserBank (target ("Hidden.quarmelobank"), "Big", error)) << error;

    // Shown again, P1024 brings the visible count to 1025, one over the limit, with no change to
    // the files on disk.
    ASSERT_TRUE (manager().setPresetHidden (rig.rowNamed ("P1024"), false, error)) << error;
    EXPECT_EQ (exportFails ([&] (juce::String& e) { return manager().exportUserBank (target ("Over.quarmelobank"), "Big", e); }),
               "Export supports at most 1024 visible presets per bank.");
    EXPECT_FALSE (target ("Over.quarmelobank").exists());
}

// Turns the thrown refusal into text so that it can be compared; an empty result means that
// nothing was thrown. Exceptions of other types pass through and fail the test.
juce::String ownershipRefusal (const juce::File& user, const juce::String& bank)
{
    try
    {
        vornith::state::banks::ownedSkinDirectory (user, bank);
    }
    catch (const std::runtime_error& failure)
    {
        return juce::String (failure.what());
    }

    return {};
}

TEST (BankSkinOwnership, AtMost4096BankFoldersAreLookedThrough)
{
    ScratchFolder scratch;
    const auto user = scratch.child ("User");
    const auto skin = user.getChildFile ("Owner/.quarmelo-skin");
    ASSERT_TRUE (skin.createDirectory().wasOk());

    // Together with "Owner" these make 4095 folders, which leaves room for exactly one more below
    // the limit.
    for (int i = 1; i <= 4094; ++i)
        ASSERT_TRUE (user.getChildFile ("B" + juce::String (i)).createDirectory().wasOk());

    // A second folder of the name that also holds a skin (the 4096th folder).
    ASSERT_TRUE (user.getChildFile ("OWNER/.quarmelo-skin").createDirectory().wasOk());
    // Both folders match "Owner" when case is ignored and both hold a skin, so neither can be
    // picked. They are separate folders only where file names are case-sensitive.
    EXPECT_EQ (ownershipRefusal (user, "Owner"), "Optional skin ownership is linked or ambiguous.");
    ASSERT_TRUE (user.getChildFile ("OWNER").deleteRecursively());

    // Takes the place of the deleted folder, so the count is 4096 again: the highest number that
    // is still accepted.
    ASSERT_TRUE (user.getChildFile ("B4095").createDirectory().wasOk());
    EXPECT_EQ (ownershipRefusal (user, "Owner"), "");
    EXPECT_EQ (vornith::state::banks::ownedSkinDirectory (user, "owner"), skin) << "4096 folders, matched ignoring case";
    // A bank that exists but has no skin gives an empty file and no exception, so callers can tell
    // "no skin" from a refusal.
    EXPECT_EQ (vornith::state::banks::ownedSkinDirectory (user, "B1"), juce::File()) << "a bank without a skin";

    // The 4097th folder goes over the limit, and the lookup refuses even though "Owner" is still
    // there with its skin.
    ASSERT_TRUE (user.getChildFile ("B4096").createDirectory().wasOk());
    EXPECT_EQ (ownershipRefusal (user, "Owner"), "Too many bank folders to resolve optional skin ownership safely.");
}

TEST_F (BankExport, RefusalsBeforeAnythingIsWritten)
{
    rig.writeBankPreset ("Mine", "Warm", "BASS");
    // For exportUserBank the text is the name of the new bank, so a separator or a leading dot
    // makes it invalid. For exportSelectedBank it picks an existing bank, so an empty text and an
    // unknown bank get different sentences.
    const auto slash = [this] (juce::String& e) { return manager().exportUserBank (target(), "a/b", e); };
    const auto dotted = [this] (juce::String& e) { return manager().exportUserBank (target(), ".hidden", e); };
    const auto empty = [this] (juce::String& e) { return manager().exportSelectedBank (target(), "", e); };
    const auto none = [this] (juce::String& e) { return manager().exportSelectedBank (target(), "Nobody", e); };

    EXPECT_EQ (exportFails (slash), "Use a bank name of 1-64 characters without path separators.");
    EXPECT_EQ (exportFails (dotted), "Use a bank name of 1-64 characters without path separators.");
    EXPECT_EQ (exportFails (empty), "Select a bank to export.");
    EXPECT_EQ (exportFails (none), "No visible presets are available for this export.");
    EXPECT_FALSE (target().exists());
}

TEST_F (BankExport, BeforeTheFirstScanNothingIsExported)
{
    // Made directly and not through start(), so the export is asked for before any scan has
    // finished.
    rig.manager = std::make_unique<vornith::state::PresetManager> (rig.host);
    juce::String error;

    EXPECT_FALSE (rig.manager->exportCuratedBank (target(), "Early", error));
    EXPECT_EQ (error, "Wait for the library scan before exporting a bank.");
    rig.settle();
}

TEST_F (BankExport, AFolderTargetIsNeverReplaced)
{
    rig.writeBankPreset ("Mine", "Warm", "BASS");
    const auto folderTarget = target ("Folder.quarmelobank");
    // A folder at the target path makes the final replacement fail, so this covers an export that
    // gets as far as a completed bank.
    folderTarget.createDirectory();

    EXPECT_EQ (exportFails ([&] (juce::String& e) { return manager().exportUserBank (folderTarget, "Mine", e); }),
               "The completed bank could not replace the selected file.");
    EXPECT_TRUE (folderTarget.isDirectory());
    // The whole listing is compared, so a leftover temporary archive or staging folder of any name
    // would fail the test, as would anything written into the folder.
    EXPECT_EQ (treeOf (rig.exports()), juce::StringArray ({ "Folder.quarmelobank dir" }));
}

TEST_F (BankExport, AnExistingTargetIsReplacedOnlyBySuccess)
{
    rig.writeBankPreset ("Mine", "Warm", "BASS");
    target().replaceWithText ("old bank");

    // No bank is called "Empty", so this export fails, and the old file must survive it untouched.
    EXPECT_EQ (exportFails ([this] (juce::String& e) { return manager().exportSelectedBank (target(), "Empty", e); }),
               "No visible presets are available for this export.");
    EXPECT_EQ (target().loadFileAsString(), "old bank");

    juce::String error;
    ASSERT_TRUE (manager().exportSelectedBank (target(), "Mine", error)) << error;
    // One preset and bank.json: the old content is gone.
    EXPECT_EQ (ArchiveContents (target()).names.size(), 2);
}

/** The archive entry whose preset carries this name. */
juce::String exportedPresetNamed (const ArchiveContents& archive, const juce::String& name)
{
    // The prefix is tested first because bank.json is not XML. The parse result is used without a
    // null check, so each preset entry must hold well-formed XML.
    for (const auto& entry : archive.names)
        if (entry.startsWith ("presets/") && juce::parseXML (archive.text (entry))->getStringAttribute ("name") == name)
            return entry;

    return {};
}

TEST_F (BankExport, AFactoryPresetIsExportedWithTheMacroNamesItsCaptionTableFillsIn)
{
    using namespace vornith::state;

    // A factory preset whose four macros still carry their default names.
    const auto& library = PresetLibraryRig::factory();
    const auto defaults = encodeMacroNames (defaultMacroNames());
    size_t chosen = 0;

    // Stops at the first preset with default names. The index is used for library.items too, so
    // both lists must be in the same order.
    while (chosen < library.presets.size() && library.presets[chosen].content.macroNames != defaults)
        ++chosen;

    // If the search ran off the end, the indexing below would be out of range, so the test has to
    // stop here.
    ASSERT_LT (chosen, library.presets.size()) << "the factory library has a preset with default macro names";
    const auto name = library.presets[chosen].content.name;
    const auto row = manager().getPreset (rig.rowNamed (name));
    // Makes sure that the row found by name is the factory preset and not a user preset of the
    // same name.
    ASSERT_TRUE (row.factory);
    const auto original = juce::String::fromUTF8 ((const char*) library.items[chosen].bytes.getData(),
                                                  (int) library.items[chosen].bytes.getSize());

    // Its own table names it; without one its text goes out unchanged.
    juce::String error;
    ASSERT_TRUE (manager().exportSelectedBank (target ("plain.quarmelobank"), row.bank, error)) << error;
    const ArchiveContents plain (target ("plain.quarmelobank"));
    EXPECT_EQ (plain.text (exportedPresetNamed (plain, name)), original);

    // Kept in a named variable because the identity entry stores only the pointer from c_str(),
    // which must stay valid while the tables are in use.
    const std::string identity = library.items[chosen].sha256.toStdString();
    const std::array<std::array<const char*, 4>, 1> captions {{ { "WOBBLE", "SPACE", "GRIT", "SWELL" } }};
    const std::array<ReleaseMacroIdentity, 1> identities {{ { identity.c_str(), 0 } }};
    const MacroCaptionTables tables { captions, identities, {} };
    manager().useMacroCaptionTables (tables);

    // Exports the same bank to a second file, so the table is the only thing that differs from the
    // plain export.
    ASSERT_TRUE (manager().exportSelectedBank (target(), row.bank, error)) << error;
    const ArchiveContents archive (target());
    const auto entry = exportedPresetNamed (archive, name);
    const auto exported = archive.text (entry);

    // Only the names changed, and the manifest's digest covers the new text.
    const auto expected = juce::parseXML (original);
    // The expected text is the original with this one attribute replaced, so equality proves that
    // nothing else in the preset changed.
    expected->setAttribute ("macroNamesV1", encodeMacroNames ({ "WOBBLE", "SPACE", "GRIT", "SWELL" }));
    EXPECT_EQ (exported, presetText (*expected));

    PresetManager::Parsed parsed;
    ASSERT_TRUE (PresetManager::parsePresetText (exported, parsed, error)) << error;
    EXPECT_EQ (parsed.macroNames, (MacroNames { "WOBBLE", "SPACE", "GRIT", "SWELL" }));

    // The entry number is also the manifest row: in "presets/0012.quarmelopreset" the text after
    // the slash begins with 0012, getIntValue() stops at the dot, and the row is 12.
    const auto index = entry.fromFirstOccurrenceOf ("presets/", false, false).getIntValue();
    const auto listed = archive.manifest()["presets"][index];
    EXPECT_EQ (listed["path"].toString(), entry);
    EXPECT_EQ (listed["sha256"].toString(), sha256HexOfText (exported));
    // A manifest that reused the library's own digest would no longer match the text that was
    // exported.
    EXPECT_NE (listed["sha256"].toString(), library.items[chosen].sha256);
}

//==============================================================================
class BankExportWithSkin : public BankExport
{
protected:
    void SetUp() override
    {
        // The base version creates the exports folder and has to be called explicitly, because
        // this override replaces it.
        BankExport::SetUp();
        rig.writeBankPreset ("Skinned", "Warm", "BASS");
        skin.writeTo (rig.bankFolder ("Skinned").getChildFile (".quarmelo-skin"));
    }

    // A member and not a temporary, so tests can compare the exported entries with the very files
    // that were written.
    SkinFixture skin { "expansion.skinned", "Skinned Look" };
};

TEST_F (BankExportWithSkin, SelectedBankCarriesItsSkinAsVersionTwo)
{
    // Has to live until the export is done; without it the export of this skin is refused, as the
    // next test shows.
    const ScopedSkinArtwork accepted (ScopedSkinArtwork::Mode::accept);
    juce::String error;

    ASSERT_TRUE (manager().exportSelectedBank (target(), "Skinned", error)) << error;
    const ArchiveContents archive (target());
    const auto manifest = archive.manifest();

    juce::StringArray expected { "presets/0000.quarmelopreset" };
    // Skin entries are expected between the preset and bank.json, in the order in which the
    // fixture's files are iterated.
    for (const auto& [path, content] : skin.files)
        expected.add ("skin/" + path);
    expected.add ("bank.json");

    EXPECT_EQ (archive.names, expected);
    EXPECT_EQ ((int) manifest["version"], 2);
    EXPECT_EQ (manifest["skin"]["id"].toString(), "expansion.skinned");
    EXPECT_EQ (archive.text ("skin/silver-console/art/background.png"), skin.files["silver-console/art/background.png"]);

    // A user export can draw on several banks and carries no skin, so the same preset gives a
    // version 1 manifest here.
    ASSERT_TRUE (manager().exportUserBank (target ("user.quarmelobank"), "Skinned", error)) << error;
    EXPECT_EQ ((int) ArchiveContents (target ("user.quarmelobank")).manifest()["version"], 1);
}

TEST_F (BankExportWithSkin, AnUncheckableOrChangedSkinStopsTheExport)
{
    // Runs before the scoped artwork below exists, so this refusal concerns an unchanged skin.
    EXPECT_EQ (exportFails ([this] (juce::String& e) { return manager().exportSelectedBank (target(), "Skinned", e); }),
               "Optional skin export failed: Skin metadata missing or oversized")
        << "without a built-in layout to compare with, nothing is proven";

    const ScopedSkinArtwork accepted (ScopedSkinArtwork::Mode::accept);
    // The artwork is accepted by now, so the one added byte is what stops this export.
    rig.bankFolder ("Skinned").getChildFile (".quarmelo-skin/silver-console/art/background.png").appendText ("x");
    EXPECT_EQ (exportFails ([this] (juce::String& e) { return manager().exportSelectedBank (target(), "Skinned", e); }),
               "Optional skin export failed: Expansion resource is missing, linked or changed");
    EXPECT_FALSE (target().exists());
}
} // namespace
} // namespace quarmelo::test
