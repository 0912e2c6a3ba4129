// Bank import: every source kind, the resulting bank on disk, hostile
// archives built byte by byte, and proof that the chosen file did not change.
// Every refusal leaves the user folder exactly as it was.

#include "BankArchiveBuilder.h"
#include "BankTestSupport.h"
#include "GeneratedSkinRoot.h"
#include "HelperProcess.h"
#include "NamedPipes.h"
#include "State/Banks/BankFormat.h"
#include "State/Files/FileStatus.h"
#include "State/Presets/PresetFileWriter.h"

#include <gtest/gtest.h>

namespace quarmelo::test
{
namespace
{
// Most tests here build a source file, import it through the manager and compare the returned
// sentence. An empty sentence means success, and a refusal is also checked against a listing of
// the user folder taken beforehand.
class BankImport : public testing::Test
{
protected:
    void SetUp() override
    {
        // One preset is in place before the manager starts, so the before and after listings have
        // something to lose.
        rig.writeBankPreset ("Existing", "Kept", "PAD");
        rig.start();
        rig.exports().createDirectory();
    }

    // The switch is process-wide and set by the last test. Clearing it here works even when a
    // failed ASSERT leaves that test early.
    void TearDown() override { vornith::state::FileStatus::distrustAllFileSystems() = false; }

    vornith::state::PresetManager& manager() { return *rig.manager; }

    // The bool result is dropped on purpose: callers compare the text, and a success leaves it
    // empty.
    juce::String importOf (const juce::File& source)
    {
        juce::String error;
        manager().importBank (source, error);
        return error;
    }

    /** The import is refused with the sentence and changes nothing. */
    void expectRefused (const juce::File& source, const juce::String& sentence, const char* what = "")
    {
        // The listing has to be taken before the import, since the manager writes straight into
        // this folder.
        const auto before = treeOf (rig.userFolder());
        EXPECT_EQ (importOf (source), sentence) << what;
        EXPECT_EQ (treeOf (rig.userFolder()), before) << what;
        EXPECT_TRUE (leftovers (rig.userFolder(), ".bank-import-").isEmpty()) << what;
    }

    // The extension in the name decides how the import treats the bytes, so a test can offer the
    // same block as a bank, a ZIP or a single preset. An existing file of that name is
    // overwritten.
    juce::File written (const juce::MemoryBlock& bytes, const juce::String& name = "Hostile.quarmelobank") const
    {
        const auto file = rig.exports().getChildFile (name);
        file.replaceWithData (bytes.getData(), bytes.getSize());
        return file;
    }

    static juce::String preset (const juce::String& name, const juce::String& category = "BASS")
    {
        return PresetLibraryRig::presetText (name, category, "Origin");
    }

    // A fresh builder is returned each time, so a test may change its manifest or entries without
    // touching another case. The two presets use different categories, which makes the category
    // folders visible.
    BankArchiveBuilder twoPresets() const { return BankArchiveBuilder ("Imported", { preset ("One"), preset ("Two", "LEAD") }); }

    BankRig rig;
};

TEST_F (BankImport, ABankArchiveBecomesAFolderOfCategoryFolders)
{
    ASSERT_EQ (importOf (twoPresets().writeTo (rig.exports().getChildFile ("b.quarmelobank"))), "");
    const auto bank = rig.bankFolder ("Imported");

    const auto sizeOf = [&bank] (const char* path) { return juce::String (path) + " " + juce::String (bank.getChildFile (path).getSize()); };
    // The number in a file name is the preset's position in the whole bank, not in its category:
    // the second preset is LEAD/0001 although it is the only one in LEAD.
    juce::StringArray expected { "BASS dir", "LEAD dir" };
    // The sizes are read from the imported bank itself, so this comparison proves the set of paths
    // only. The text is compared separately below.
    expected.add (sizeOf ("BASS/0000.quarmelopreset"));
    expected.add (sizeOf ("LEAD/0001.quarmelopreset"));
    expected.sort (false);
    EXPECT_EQ (treeOf (bank), expected);

    // The text is the archive's with only the bank attribute changed.
    auto original = juce::parseXML (preset ("Two", "LEAD"));
    // The source XML gets the same one change and goes through the same writer, which allows a
    // comparison of the whole text instead of single attributes.
    original->setAttribute ("bank", "Imported");
    EXPECT_EQ (bank.getChildFile ("LEAD/0001.quarmelopreset").loadFileAsString(), vornith::state::presetText (*original));
    EXPECT_GE (rig.rowNamed ("Two"), 0);
    EXPECT_EQ (manager().getPreset (rig.rowNamed ("Two")).bank, "Imported");
}

TEST_F (BankImport, ExportedBanksComeBackAsTheSamePresets)
{
    rig.writeBankPreset ("Mine", "Warm", "BASS", 500.0f);
    rig.writeBankPreset ("Mine", "Bright", "LEAD", 2000.0f);
    rig.writeBankPreset ("Other", "Wide", "PAD", 800.0f);
    // The presets above were written to disk behind the manager's back, so it has to scan again
    // before it can export them.
    manager().rescan();
    juce::String error;

    // Kind 0 exports all user presets and kind 2 one chosen bank. The name serves as both the file
    // name and the bank name, which is why the imported folder is looked up under it.
    for (const auto& [kind, name] : std::vector<std::pair<int, juce::String>> { { 0, "AllUser" }, { 2, "Mine" } })
    {
        const auto file = rig.exports().getChildFile (name + ".quarmelobank");
        ASSERT_TRUE (kind == 0 ? manager().exportUserBank (file, name, error)
                               : manager().exportSelectedBank (file, name, error)) << error;

        // The originals are kept by file name without extension and looked up below by the
        // preset's name attribute, so this relies on the rig naming files after their presets. A
        // miss yields an empty text, which fails to parse and trips the null check.
        std::map<juce::String, juce::String> before;
        for (const auto& folder : { "Mine", "Other", "Existing" })
            for (const auto& entry : juce::RangedDirectoryIterator (rig.bankFolder (folder), true, "*.quarmelopreset"))
                before[entry.getFile().getFileNameWithoutExtension()] = entry.getFile().loadFileAsString();

        // Take the originals away, then bring the bank back.
        rig.scratch.child ("Away/" + name).createDirectory();
        // The originals have to leave the library, because an import refuses preset names that
        // already exist. It also means the text compared later can only have come from the
        // archive.
        for (const auto& folder : { "Mine", "Other", "Existing" })
            ASSERT_TRUE (rig.bankFolder (folder).moveFileTo (rig.scratch.child ("Away/" + name + "/" + folder)));
        // Without this scan the manager would still know the moved presets and could refuse the
        // import over their names.
        manager().rescan();

        ASSERT_EQ (importOf (file), "") << name;
        const auto archive = ArchiveContents (file);

        for (const auto& entry : juce::RangedDirectoryIterator (rig.bankFolder (name), true, "*.quarmelopreset"))
        {
            auto xml = juce::parseXML (entry.getFile().loadFileAsString());
            const auto presetName = xml->getStringAttribute ("name");
            auto original = juce::parseXML (before[presetName]);
            ASSERT_NE (original, nullptr) << presetName;
            original->setAttribute ("bank", name);
            EXPECT_EQ (entry.getFile().loadFileAsString(), vornith::state::presetText (*original)) << presetName;
        }

        // One archive entry is the manifest, the rest are presets: Kept, Warm, Bright and Wide for
        // the whole library, Warm and Bright for Mine.
        EXPECT_EQ (archive.names.size() - 1, kind == 0 ? 4 : 2);

        // Put the library back for the next kind.
        rig.bankFolder (name).deleteRecursively();
        // The next round exports from the same three folders, so the imported copy is deleted
        // first and the originals are moved back before the scan.
        for (const auto& folder : { "Mine", "Other", "Existing" })
            rig.scratch.child ("Away/" + name + "/" + folder).moveFileTo (rig.bankFolder (folder));
        manager().rescan();
    }
}

TEST_F (BankImport, ASkinnedBankBringsItsSkinFolder)
{
    // The fixture's artwork is plain text, not pictures, so the artwork check is set to accept it.
    // The same kind of bank is refused when no mode is set.
    const ScopedSkinArtwork accepted (ScopedSkinArtwork::Mode::accept);
    const SkinFixture skin ("expansion.carried", "Carried");
    const auto file = twoPresets().withSkin (skin.descriptor(), skin.files).writeTo (rig.exports().getChildFile ("s.quarmelobank"));

    ASSERT_EQ (importOf (file), "");
    // The skin lands in a dot-named folder inside the bank, with its resources at the same
    // relative paths as in the package.
    const auto skinFolder = rig.bankFolder ("Imported").getChildFile (".quarmelo-skin");
    EXPECT_EQ (skinFolder.getChildFile ("silver-console/art/background.png").loadFileAsString(),
               skin.files.at ("silver-console/art/background.png"));
    EXPECT_EQ (juce::JSON::parse (skinFolder.getChildFile ("package.json"))["id"].toString(), "expansion.carried");
}

TEST_F (BankImport, EveryEntryIsCheckedAgainstItsCrc)
{
    // Each case's bytes are sound and only the CRC-32 in the headers is
    // wrong, so nothing but the CRC comparison can refuse them.
    const ScopedSkinArtwork accepted (ScopedSkinArtwork::Mode::accept);
    const SkinFixture skin ("expansion.carried", "Carried");
    const auto wrongCrc = [] (ZipFixture::Entry& entry) { entry.crcOverride = 0x1234567; };

    struct Case
    {
        const char* what;
        const char* fileName;
        std::function<ZipFixture()> build;
        const char* sentence;
    };

    // Each case breaks an entry that a different reader handles, and the four distinct sentences
    // show which of them noticed. In a bank the presets come first and the manifest is the last
    // entry, hence index 1 and back().
    const std::vector<Case> cases {
        { "preset of a plain ZIP", "Plain.zip", [&]
          {
              ZipFixture zip;
              zip.add ("Pads/One.quarmelopreset", preset ("One"));
              wrongCrc (zip.entries[0]);
              return zip;
          }, "A preset in this ZIP is damaged (its size or CRC checksum is wrong) or could not be read." },
        { "preset of a bank", "Bank.quarmelobank", [&]
          {
              auto zip = twoPresets().fixture();
              wrongCrc (zip.entries[1]);
              return zip;
          }, "A bank preset failed its checksum check." },
        { "bank manifest", "Manifest.quarmelobank", [&]
          {
              auto zip = twoPresets().fixture();
              wrongCrc (zip.entries.back());
              return zip;
          }, "The bank manifest could not be read." },
        { "skin resource", "Skinned.quarmelobank", [&]
          {
              auto zip = twoPresets().withSkin (skin.descriptor(), skin.files).fixture();
              // The first skin entry found is broken. The result is used without a check, so this
              // depends on withSkin() adding entries below "skin/".
              const auto art = std::find_if (zip.entries.begin(), zip.entries.end(),
                                             [] (const auto& entry) { return entry.name.startsWith ("skin/"); });
              wrongCrc (*art);
              return zip;
          }, "A ZIP resource failed its CRC checksum." },
    };

    for (const auto& c : cases)
        expectRefused (c.build().writeTo (rig.exports().getChildFile (c.fileName)), c.sentence, c.what);

    // This is the control: the plain ZIP from the first case, built again with its proper CRC, has
    // to import.
    ZipFixture plain;
    plain.add ("Pads/One.quarmelopreset", preset ("One"));
    EXPECT_EQ (importOf (plain.writeTo (rig.exports().getChildFile ("Sound.zip"))), "") << "the same ZIP with its CRC";
}

TEST_F (BankImport, PipesAreRefusedWithoutWaitingForAWriter)
{
    const auto folder = rig.exports().getChildFile ("Dropped");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    // The folder holds one good preset, so the pipe beside it is the only reason to refuse the
    // folder.
    folder.getChildFile ("One.quarmelopreset").replaceWithText (preset ("One"));
    const auto special = "is a pipe, device or other special file; only ordinary files can be imported.";

    struct Case
    {
        juce::File pipe;
        juce::File source;
        juce::String sentence;
    };

    // In the first case the pipe lies inside the chosen folder and the sentence names it; in the
    // other two the pipe itself is the chosen item.
    const std::vector<Case> cases {
        { folder.getChildFile ("Two.quarmelopreset"), folder,
          juce::String ("The preset Two.quarmelopreset in this folder ") + special },
        { rig.exports().getChildFile ("Pipe.quarmelopreset"), rig.exports().getChildFile ("Pipe.quarmelopreset"),
          juce::String ("The selected item ") + special },
        { rig.exports().getChildFile ("Pipe.quarmelobank"), rig.exports().getChildFile ("Pipe.quarmelobank"),
          juce::String ("The selected item ") + special },
    };

    for (const auto& c : cases)
    {
        ASSERT_TRUE (makeNamedPipe (c.pipe)) << c.pipe.getFullPathName();
        // Opening a pipe for reading normally blocks until someone opens it for writing. The
        // import therefore runs under a helper that reports whether it came back without a writer.
        EXPECT_TRUE (finishesWithoutAWriter ({ c.pipe }, [&] { expectRefused (c.source, c.sentence, c.pipe.getFileName().toRawUTF8()); }))
            << c.pipe.getFileName();
        // The pipe is removed after its case, since the folder is imported once more below and has
        // to succeed then.
        c.pipe.deleteFile();
    }

    EXPECT_EQ (importOf (folder), "") << "the folder without its pipe";
}

TEST_F (BankImport, SkinsThatCannotBeProvenAreRefused)
{
    const SkinFixture skin ("expansion.carried", "Carried");
    const auto file = twoPresets().withSkin (skin.descriptor(), skin.files).writeTo (rig.exports().getChildFile ("s.quarmelobank"));

    // No artwork mode is set yet, so the check stops at the missing built-in layout before it
    // compares anything.
    expectRefused (file, "Optional skin validation failed: Skin metadata missing or oversized", "no built-in layout");

    {
        const ScopedSkinArtwork refused (ScopedSkinArtwork::Mode::refuse);
        expectRefused (file, "Optional skin validation failed: Expansion main layout differs from the supported contract");
    }

    // The layout check is set to accept from here on, so that only the resource digests can refuse
    // the changed picture.
    const ScopedSkinArtwork accepted (ScopedSkinArtwork::Mode::accept);
    auto lying = skin;
    lying.files["silver-console/art/background.png"] = "NOT really a picture, but bytes with a digest";
    // The descriptor still describes the original files while the archive carries the altered
    // ones, so the stored bytes and the declared digest disagree.
    auto builder = twoPresets().withSkin (skin.descriptor(), lying.files);
    expectRefused (builder.writeTo (rig.exports().getChildFile ("l.quarmelobank")),
                   "A skin resource failed its checksum or saved-file verification.", "changed artwork");
}

TEST_F (BankImport, AGeneratedExpansionPassesTheRealArtworkCheck)
{
    const ScopedSkinArtwork real (ScopedSkinArtwork::Mode::real);
    const GeneratedSkinRoot root (rig.scratch.child ("Skins"));
    // The variable has to stay set for the whole test, because each import below compares the
    // expansion with the generated built-in skin found through it.
    const ScopedEnvironment skinRoot ("QUARMELO_SKIN_ROOT", root.root.getFullPathName().toRawUTF8());

    GeneratedExpansion differing (root, "expansion.differing", "Differing");
    // Changing the first canvas number alone is enough for the layout to differ from the built-in
    // one.
    differing.editJson ("silver-console/skin.json", [] (juce::var& main) { main["canvas"].getArray()->set (0, 65); });
    expectRefused (twoPresets().withSkin (differing.descriptor(), differing.files).writeTo (rig.exports().getChildFile ("d.quarmelobank")),
                   "Optional skin validation failed: Expansion main layout differs from the supported contract");

    for (const int schema : { 1, 2 })
    {
        GeneratedExpansion skin (root, "expansion.generated-v" + juce::String (schema), "Generated");
        skin.schema = schema;
        // Both rounds import into the same library, so the bank and the preset carry the schema
        // number. With equal names the second round would be refused as a duplicate.
        const auto bank = "Imported v" + juce::String (schema);
        const auto file = BankArchiveBuilder (bank, { preset ("Generated " + juce::String (schema)) }).withSkin (skin.descriptor(), skin.files)
                              .writeTo (rig.exports().getChildFile ("g" + juce::String (schema) + ".quarmelobank"));

        ASSERT_EQ (importOf (file), "") << schema;
        const auto skinFolder = rig.bankFolder (bank).getChildFile (".quarmelo-skin");
        // The installed folder is read back with the package reader rather than file by file,
        // which shows that it is a complete package and not just a set of copied files.
        const auto installed = vornith::skin::native::ExpansionSkinPackage::read (skinFolder);
        EXPECT_EQ (installed.id, skin.id);
        EXPECT_EQ (installed.files.size(), skin.files.size());
        EXPECT_EQ (refusalOf ([&] { installed.verifyFiles ({}); }), "") << "every picture arrived unchanged";
    }
}

TEST_F (BankImport, ACancelledSkinCheckOrAMissingSkinMember)
{
    const SkinFixture skin ("expansion.carried", "Carried");
    const auto skinned = twoPresets().withSkin (skin.descriptor(), skin.files).writeTo (rig.exports().getChildFile ("s.quarmelobank"));

    {
        // The artwork check reports a cancellation here. It has to surface as a refusal, not as a
        // bank imported without its skin.
        const ScopedSkinArtwork cancelled (ScopedSkinArtwork::Mode::cancel);
        expectRefused (skinned, "Optional skin validation failed: Expansion skin operation cancelled");
    }

    // Version 2 without a skin imports as a bank without one.
    auto builder = twoPresets();
    // The manifest is changed before the archive is written, so the new version number ends up in
    // the file without further work.
    builder.manifest.getDynamicObject()->setProperty ("version", 2);
    ASSERT_EQ (importOf (builder.writeTo (rig.exports().getChildFile ("v2.quarmelobank"))), "");
    EXPECT_TRUE (rig.bankFolder ("Imported").isDirectory());
    EXPECT_FALSE (rig.bankFolder ("Imported").getChildFile (".quarmelo-skin").exists());
}

TEST_F (BankImport, UnsafeSkinPathsAreRefusedBeforeAnyWrite)
{
    const ScopedSkinArtwork accepted (ScopedSkinArtwork::Mode::accept);

    // The paths cover climbing out, an absolute path, a backslash, a drive prefix, a reserved
    // device name and a path that climbs out only after entering a folder.
    for (const auto* path : { "../x", "/x", "a\\b", "c:x", "con.png", "silver-console/../../x" })
    {
        SkinFixture skin ("expansion.unsafe", "Unsafe");
        skin.withFile (path, "escaping bytes");
        const auto file = twoPresets().withSkin (skin.descriptor(), skin.files).writeTo (rig.exports().getChildFile ("u.quarmelobank"));

        expectRefused (file, "Invalid optional skin: Invalid or duplicate expansion resource path", path);
        // The refusal check looks at the user folder alone, so an escaped file is searched for in
        // the scratch folder as well.
        EXPECT_FALSE (rig.scratch.child ("x").exists());
        EXPECT_FALSE (rig.scratch.child ("Presets/x").exists());
    }
}

TEST_F (BankImport, HostileManifestsAndEntryLists)
{
    struct Case
    {
        const char* what;
        // The entries already exist when this runs, so a change to the builder's manifest has no
        // effect until the case also writes the JSON into the last entry, as several cases below
        // do.
        std::function<void (BankArchiveBuilder&, ZipFixture&)> breakIt;
        const char* sentence;
    };

    // Entries 0 and 1 are the presets and the last one is the manifest. Version 1.0 is made by
    // editing the text, because the distinction lies in how the number is written. The linked
    // preset puts 0xA1FF, the Unix mode of a symbolic link, into the upper half of the external
    // attributes. The declared sizes are off by a single byte in either direction while the data
    // stays the same.
    const std::vector<Case> cases {
        { "nested 10,000 deep", [] (BankArchiveBuilder&, ZipFixture& z)
          { z.entries.back().data = juce::MemoryBlock(); z.entries.back().data.append (juce::String::repeatedString ("[", 10000).toRawUTF8(), 10000); },
          "This bank format is not supported." },
        { "version 1.0", [] (BankArchiveBuilder& b, ZipFixture& z)
          { auto text = juce::JSON::toString (b.manifest).replace ("\"version\": 1", "\"version\": 1.0"); z.entries.back().data = vornith::state::banks::utf8 (text); },
          "This bank format is not supported." },
        { "version 1 with a skin", [] (BankArchiveBuilder& b, ZipFixture& z)
          { b.manifest.getDynamicObject()->setProperty ("skin", juce::var (new juce::DynamicObject())); z.entries.back().data = vornith::state::banks::utf8 (juce::JSON::toString (b.manifest)); },
          "Version1 banks cannot contain optional skin metadata." },
        { "folder entry", [] (BankArchiveBuilder&, ZipFixture& z) { z.entries.insert (z.entries.begin(), ZipFixture::Entry { "presets/" }); },
          "The bank entry list is incomplete or contains undeclared files." },
        { "undeclared entry", [] (BankArchiveBuilder&, ZipFixture& z) { z.entries[1].name = "evil.txt"; },
          "The bank contains a linked, duplicate or undeclared entry." },
        { "duplicate entry", [] (BankArchiveBuilder&, ZipFixture& z) { z.entries[1].name = z.entries[0].name; },
          "The bank contains a linked, duplicate or undeclared entry." },
        { "case duplicate", [] (BankArchiveBuilder&, ZipFixture& z) { z.entries[1].name = "PRESETS/0000.quarmelopreset"; },
          "The bank contains a linked, duplicate or undeclared entry." },
        { "linked preset", [] (BankArchiveBuilder&, ZipFixture& z) { z.entries[0].externalAttributes = 0xA1FFu << 16; },
          "The bank contains a linked, duplicate or undeclared entry." },
        { "path out of order", [] (BankArchiveBuilder& b, ZipFixture& z)
          { b.manifest["presets"][0].getDynamicObject()->setProperty ("path", "presets/0001.quarmelopreset"); z.entries.back().data = vornith::state::banks::utf8 (juce::JSON::toString (b.manifest)); },
          "The bank contains an invalid preset path or checksum." },
        { "declared larger", [] (BankArchiveBuilder&, ZipFixture& z) { z.entries[0].declaredSizeOverride = (std::int64_t) z.entries[0].data.getSize() + 1; },
          "A bank preset failed its checksum check." },
        { "declared smaller", [] (BankArchiveBuilder&, ZipFixture& z) { z.entries[0].declaredSizeOverride = (std::int64_t) z.entries[0].data.getSize() - 1; },
          "A bank preset failed its checksum check." },
        { "oversized preset", [] (BankArchiveBuilder&, ZipFixture& z) { z.entries[0].declaredSizeOverride = 79691777; },
          "A bank entry exceeds its resource limit." },
        { "other bytes", [] (BankArchiveBuilder&, ZipFixture& z) { z.entries[0].data = vornith::state::banks::utf8 (preset ("Three")); },
          "A bank preset failed its checksum check." },
    };

    for (const auto& c : cases)
    {
        // Each case starts from an intact archive, so the damage from one never reaches the next.
        auto builder = twoPresets();
        auto zip = builder.fixture();
        c.breakIt (builder, zip);
        expectRefused (zip.writeTo (rig.exports().getChildFile ("h.quarmelobank")), c.sentence, c.what);
    }
}

TEST_F (BankImport, EntriesSharingOneStreamCannotExpandPastTheLimit)
{
    juce::StringArray texts;
    // The names differ so that duplicate names cannot be what refuses the bank.
    for (int i = 0; i < 16; ++i)
        texts.add (preset ("P" + juce::String (i)));

    BankArchiveBuilder builder ("Bomb", texts);
    auto zip = builder.fixture();

    // Every preset entry points at the first one's data and claims 70 MiB.
    for (size_t i = 0; i < 16; ++i)
    {
        // One entry of 70 MiB stays below the size refused as an oversized preset above, so only
        // the sum can fail: 16 times 70 is 1,120 MiB, more than the 1,024 allowed.
        zip.entries[i].declaredSizeOverride = 70 << 20;
        // The first entry keeps its own data (-1) and the other 15 refer to entry 0, so the file
        // stays small however much it claims to expand to.
        zip.entries[i].sharesDataOf = i == 0 ? -1 : 0;
    }

    expectRefused (zip.writeTo (rig.exports().getChildFile ("bomb.quarmelobank")),
                   "Presets and artwork together exceed the 1 GiB expanded bank limit.");
}

TEST_F (BankImport, HostileEndOfDirectoryRecords)
{
    const auto good = twoPresets().bytes ("a comment");
    // The end record takes 22 bytes and the comment after it 9, so this is the offset where the
    // record starts.
    const auto record = good.getSize() - 22 - 9;

    struct Case
    {
        const char* what;
        std::function<void (juce::MemoryBlock&)> breakIt;
        const char* sentence;
    };

    // Offsets count from the start of the record: 4 is the disk number, 8 the entries on this
    // disk, 20 the comment length. With length 10 the comment would end one byte past the file,
    // with 8 one byte before its end. The count becomes 2 while the total stays 3. The inserted
    // byte leaves a gap between directory and record. Cutting 40 bytes removes the record, its
    // comment and 9 bytes of the directory.
    const std::vector<Case> cases {
        { "comment length one more", [record] (juce::MemoryBlock& b) { patchLittleEndian (b, record + 20, 10, 2); },
          "The bank has no valid ZIP directory." },
        { "comment length one less", [record] (juce::MemoryBlock& b) { patchLittleEndian (b, record + 20, 8, 2); },
          "The bank has no valid ZIP directory." },
        { "second disk", [record] (juce::MemoryBlock& b) { patchLittleEndian (b, record + 4, 1, 2); },
          "The bank has an invalid or oversized ZIP directory." },
        { "count mismatch", [record] (juce::MemoryBlock& b) { patchLittleEndian (b, record + 8, 2, 2); },
          "The bank has an invalid or oversized ZIP directory." },
        { "directory short of the record", [record] (juce::MemoryBlock& b) { b.insert ("x", 1, record); },
          "The bank has an invalid or oversized ZIP directory." },
        { "no record at all", [] (juce::MemoryBlock& b) { b.setSize (b.getSize() - 40); },
          "The bank has no valid ZIP directory." },
    };

    for (const auto& c : cases)
    {
        // The cases patch at a fixed offset, which is right only for a copy of the untouched
        // archive.
        auto bytes = good;
        c.breakIt (bytes);
        expectRefused (written (bytes), c.sentence, c.what);
    }

    EXPECT_EQ (importOf (written (good)), "") << "a trailing comment is allowed";
}

/** 68 bytes: one directory record whose name, extra and comment lengths run
    far past the directory, and an end record claiming two entries. */
juce::MemoryBlock recordRunningPastTheDirectory()
{
    // The 68 bytes are one directory record of 46 and an end record of 22. The block starts
    // zeroed, so fields not set below, such as the directory offset, are 0.
    juce::MemoryBlock bytes (68, true);
    patchLittleEndian (bytes, 0, 0x02014b50u, 4);

    // These are the name, extra and comment lengths. Together they claim 196,605 bytes in a
    // directory that ends right after the record's fixed part.
    for (size_t field : { 28u, 30u, 32u })
        patchLittleEndian (bytes, field, 0xFFFF, 2);

    patchLittleEndian (bytes, 46, 0x06054b50u, 4);
    // Both counts say two entries while the directory size below is 46 bytes, room for a single
    // record. A reader trusting the count would look for the second one outside the directory.
    patchLittleEndian (bytes, 46 + 8, 2, 2);
    patchLittleEndian (bytes, 46 + 10, 2, 2);
    patchLittleEndian (bytes, 46 + 12, 46, 4);
    return bytes;
}

TEST_F (BankImport, CraftedArchivesAndLoopingPresetsAreRefused)
{
    const auto spinning = juce::String ("<?xml version=\"1.0\"?>\n<QUARMELO_PRESET><?x?>b</QUARMELO_PRESET>");
    const auto good = twoPresets().bytes();
    // This archive has no comment, so its end record is exactly the last 22 bytes. The four bytes
    // at offset 16 in it give the start of the directory.
    const auto* end = static_cast<const juce::uint8*> (good.getData()) + good.getSize() - 22;
    const auto directory = (size_t) juce::ByteOrder::littleEndianInt (end + 16);

    // A field of the first directory record changed.
    const auto patched = [&good, directory] (size_t field, juce::uint32 value, int bytes)
    {
        auto archive = good;
        patchLittleEndian (archive, directory + field, value, bytes);
        return archive;
    };

    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
        juce::String name;
        const char* sentence;
    };

    // In a directory record, offset 20 is the compressed size, 28 the name length and 42 the
    // position of the local header. The two large 32-bit values stay below 0xFFFFFFFF, which ZIP64
    // uses as a marker, so they are taken as plain numbers.
    const std::vector<Case> cases {
        { "record past the directory, as a bank", recordRunningPastTheDirectory(), "Crafted.quarmelobank",
          "A ZIP directory record runs past the end of the directory." },
        { "record past the directory, as a ZIP", recordRunningPastTheDirectory(), "Crafted.zip",
          "A ZIP directory record runs past the end of the directory." },
        { "name length past the directory", patched (28, 0xFFFF, 2), "Long.quarmelobank",
          "A ZIP directory record runs past the end of the directory." },
        { "local header past the end", patched (42, 0xFFFFFF00u, 4), "Far.quarmelobank",
          "A ZIP entry's local header lies outside the archive data." },
        { "stored size claiming gigabytes", patched (20, 0xFFFFFFF0u, 4), "Huge.quarmelobank",
          "A ZIP entry's stored data runs past the end of the archive data." },
        // Well-formed XML that is no preset: the instruction spun the framework's own parser.
        { "looping preset in a bank", BankArchiveBuilder ("Loop", { spinning }).bytes(), "Loop.quarmelobank",
          "The preset file has an unreadable structure." },
        { "looping preset file", vornith::state::banks::utf8 (spinning), "Loop.quarmelopreset",
          "The preset file has an unreadable structure." },
    };

    for (const auto& c : cases)
        expectRefused (written (c.bytes, c.name), c.sentence, c.what);

    // The looping preset has now been tried in a bank and as a single file; a plain ZIP is the
    // third way in and has to refuse it with the same sentence.
    ZipFixture plain;
    plain.add ("Pads/Loop.quarmelopreset", spinning);
    expectRefused (plain.writeTo (rig.exports().getChildFile ("Loop.zip")), "The preset file has an unreadable structure.",
                   "looping preset in a ZIP");

    auto hidden = twoPresets();
    auto zip = hidden.fixture();
    // The text opens with a single-quoted string that holds one double quote. A depth check that
    // knew only double quotes would take the 100,000 brackets after it for string text and let
    // them through to the parser.
    const auto deep = "['\"', " + juce::String::repeatedString ("[", 100000) + juce::String::repeatedString ("]", 100000) + "]";
    zip.entries.back().data = vornith::state::banks::utf8 (deep);
    expectRefused (zip.writeTo (rig.exports().getChildFile ("Hidden.quarmelobank")), "This bank format is not supported.",
                   "manifest hiding its depth");
}

TEST_F (BankImport, AnArchiveHoldsAtMost9217Entries)
{
    // Small filler entries bring the archive to the count; at the limit the
    // directory passes and the undeclared entries are what is refused, one
    // more and the directory record itself is refused.
    const std::vector<std::pair<int, const char*>> cases {
        { 9217, "The bank entry list is incomplete or contains undeclared files." },
        { 9218, "The bank has an invalid or oversized ZIP directory." },
    };

    for (const auto& [count, sentence] : cases)
    {
        auto zip = twoPresets().fixture();

        // The archive already holds two presets and the manifest, so counting starts at 3: a count
        // of 9,217 adds 9,214 fillers.
        for (auto i = (int) zip.entries.size(); i < count; ++i)
            zip.add ("f/" + juce::String (i), "x");

        // The fillers were added behind the manifest. Rotating by one from index 2 moves the
        // manifest back to the end, where an ordinary bank has it, so its position cannot be the
        // reason for the refusal.
        std::rotate (zip.entries.begin() + 2, zip.entries.begin() + 3, zip.entries.end());
        ASSERT_EQ ((int) zip.entries.size(), count);
        ASSERT_EQ (zip.entries.back().name, "bank.json");
        expectRefused (zip.writeTo (rig.exports().getChildFile ("many.quarmelobank")), sentence,
                       juce::String (count).toRawUTF8());
    }
}

TEST_F (BankImport, AFolderAndAPlainZipHoldAtMost4096Entries)
{
    // One preset and filler files up to the count: at the limit the preset
    // is imported, one entry more and the source is refused before any read.
    struct Case
    {
        int entries;
        bool folder;
        const char* sentence;
    };

    // Each kind is tried at the limit and one above it. An empty sentence marks a case that has to
    // import.
    const Case cases[] = {
        { 4096, true, "" },
        { 4097, true, "Select a smaller preset bank folder (at most 4096 entries)." },
        { 4096, false, "" },
        { 4097, false, "Select a ZIP with at most 4096 entries and 1024 QUARMELO presets." },
    };

    for (const auto& c : cases)
    {
        // The two cases at the limit both succeed and stay in the library, so the bank and its
        // preset are named after the case to avoid a clash.
        const auto name = juce::String (c.folder ? "Folder" : "Zip") + juce::String (c.entries);
        const auto what = name.toRawUTF8();
        juce::File source;

        if (c.folder)
        {
            source = rig.exports().getChildFile (name);
            ASSERT_TRUE (source.getChildFile ("fill").createDirectory().wasOk());
            source.getChildFile ("One.quarmelopreset").replaceWithText (preset (name));

            // The subfolder and the preset already count as two entries, so the loop starts at 2:
            // for 4,096 it creates 4,094 files.
            for (int i = 2; i < c.entries; ++i)
                ASSERT_TRUE (source.getChildFile ("fill/" + juce::String (i) + ".txt").create().wasOk());
        }
        else
        {
            ZipFixture zip;
            zip.add ("One.quarmelopreset", preset (name));

            // A ZIP has no entry for a folder here, so only the preset comes before the fillers
            // and the loop starts at 1.
            for (int i = 1; i < c.entries; ++i)
                zip.add (juce::String (i) + ".txt", "x");

            source = zip.writeTo (rig.exports().getChildFile (name + ".zip"));
        }

        // The text decides which way the case goes: one without a sentence has to import, the
        // others have to leave the library unchanged.
        if (*c.sentence != 0)
            expectRefused (source, c.sentence, what);
        else
            EXPECT_EQ (importOf (source), "") << what;
    }
}

TEST_F (BankImport, SourceKindRefusals)
{
    const auto empty = rig.exports().getChildFile ("empty.quarmelobank");
    ASSERT_TRUE (empty.create().wasOk());
    expectRefused (empty, "The selected file is empty.");
    expectRefused (written (vornith::state::banks::utf8 ("not a zip at all, but long enough to look")),
                   "The bank has no valid ZIP directory.");
    expectRefused (rig.exports().getChildFile ("missing.quarmelobank"),
                   "The selected file could not be opened. Check that it is downloaded and readable, then try again.");

    // The same ZIP is offered under two extensions. As a bank it lacks its manifest, as a plain
    // ZIP it merely lacks presets, so the sentences differ.
    ZipFixture plain;
    plain.add ("notes.txt", "hello");
    expectRefused (plain.writeTo (rig.exports().getChildFile ("plain.quarmelobank")), "The bank has no valid bank.json manifest.");
    expectRefused (plain.writeTo (rig.exports().getChildFile ("plain.zip")), "The ZIP contains no QUARMELO presets.");

    ZipFixture escaping;
    // The preset itself is valid; only its path, which climbs out of the archive, is at fault.
    escaping.add ("../x.quarmelopreset", preset ("X"));
    expectRefused (escaping.writeTo (rig.exports().getChildFile ("escaping.zip")), "The ZIP contains an invalid preset entry.");

    rig.exports().getChildFile ("Empty Folder").createDirectory();
    expectRefused (rig.exports().getChildFile ("Empty Folder"), "The folder contains no QUARMELO presets.");
}

TEST_F (BankImport, PlainZipsFolderAndSinglePresets)
{
    ZipFixture mac;
    mac.add ("Leads/Real.quarmelopreset", preset ("Real", "LEAD"));
    // Both companion files end in the preset extension but hold no preset. They have to be skipped
    // by name, as reading them would refuse the whole ZIP.
    mac.add ("__MACOSX/Leads/._Real.quarmelopreset", "resource fork");
    mac.add ("Leads/._Real.quarmelopreset", "resource fork");
    ASSERT_EQ (importOf (mac.writeTo (rig.exports().getChildFile ("Mac Bank.zip"))), "");
    EXPECT_TRUE (rig.bankFolder ("Mac Bank").getChildFile ("LEAD/0000.quarmelopreset").existsAsFile());
    // Two lines mean the LEAD folder and one file, so neither companion file was imported.
    EXPECT_EQ (treeOf (rig.bankFolder ("Mac Bank")).size(), 2);

    const auto single = rig.exports().getChildFile ("Lead 1.quarmelopreset");
    // The preset's name differs from the file's name to show that the new bank is called after the
    // file.
    single.replaceWithText (preset ("Solo", "LEAD"));
    ASSERT_EQ (importOf (single), "");
    EXPECT_TRUE (rig.bankFolder ("Lead 1").getChildFile ("LEAD/0000.quarmelopreset").existsAsFile());

    const auto folder = rig.exports().getChildFile ("Folder Bank");
    // create() also makes the missing folder "b", which writing the text alone would not do.
    folder.getChildFile ("b/Second.quarmelopreset").create();
    folder.getChildFile ("b/Second.quarmelopreset").replaceWithText (preset ("Second", "PAD"));
    // This file is written after b/Second yet has to become number 0000, so the numbering follows
    // the sorted paths and not the order of creation.
    folder.getChildFile ("a.quarmelopreset").replaceWithText (preset ("First", "PAD"));
    folder.getChildFile (".hidden.quarmelopreset").replaceWithText (preset ("Hidden", "PAD"));
    ASSERT_EQ (importOf (folder), "");
    EXPECT_EQ (juce::parseXML (rig.bankFolder ("Folder Bank").getChildFile ("PAD/0000.quarmelopreset").loadFileAsString())
                   ->getStringAttribute ("name"), "First");
    // The two visible presets take 0000 and 0001. A file 0002 would mean that the hidden one had
    // been imported too.
    EXPECT_FALSE (rig.bankFolder ("Folder Bank").getChildFile ("PAD/0002.quarmelopreset").exists());
}

TEST_F (BankImport, NothingExistingIsEverReplaced)
{
    const auto file = twoPresets().writeTo (rig.exports().getChildFile ("twice.quarmelobank"));
    ASSERT_EQ (importOf (file), "");

    // Renaming the folder frees the bank's name while its presets stay in the library, so the
    // import gets as far as the clash between preset names.
    rig.bankFolder ("Imported").moveFileTo (rig.bankFolder ("Renamed"));
    manager().rescan();
    expectRefused (file, "A user preset named 'One' already exists in BASS. Rename it before importing this bank.");

    rig.bankFolder ("Renamed").deleteRecursively();
    manager().rescan();
    // Now it is the other way round: the presets are gone and an empty folder has the bank's name.
    // Even an empty folder must not be taken over.
    rig.bankFolder ("Imported").createDirectory();
    expectRefused (file, "A folder named 'Imported' already exists. Nothing was replaced.");

    // The names differ only in case, which counts as the same name within a category.
    BankArchiveBuilder duplicate ("Dup", { preset ("Same"), preset ("SAME") });
    expectRefused (duplicate.writeTo (rig.exports().getChildFile ("dup.quarmelobank")),
                   "The bank contains duplicate preset names in BASS.");
}

TEST_F (BankImport, AnotherProcessHoldingTheLibraryRefusesAtOnce)
{
    const ScratchFolder handshake;
    HelperProcess holder (HelperProcess::holdArguments ("hold-library", rig.userFolder(), handshake.folder()));
    // The lock has to be held before the import starts, otherwise the refusal would depend on
    // which process came first.
    ASSERT_TRUE (holder.isHolding());

    expectRefused (twoPresets().writeTo (rig.exports().getChildFile ("b.quarmelobank")),
                   "Another QUARMELO instance is changing this library. Please try again.");

    holder.release();
    // The same file imports once the other process has let go, so the lock was the only obstacle
    // and the refused attempt left none of its own behind.
    EXPECT_EQ (importOf (rig.exports().getChildFile ("b.quarmelobank")), "");
}

TEST_F (BankImport, StagingLeftByAnEndedProcessIsSweptByTheNextImport)
{
    const auto user = rig.userFolder();
    // One folder is an hour older than a day and the other an hour younger, so the age at which
    // staging is swept has to lie between 23 and 25 hours.
    const auto old = juce::Time::getCurrentTime() - juce::RelativeTime::hours (25);
    const auto young = juce::Time::getCurrentTime() - juce::RelativeTime::hours (23);
    const auto stage = [&] (const juce::String& name, juce::Time time)
    {
        const auto folder = user.getChildFile (name);
        ASSERT_TRUE (folder.getChildFile ("PAD").createDirectory().wasOk());
        ASSERT_TRUE (folder.getChildFile ("PAD/0000.quarmelopreset").replaceWithText (preset ("Half")));
        // The time is set last, because creating entries in a folder changes its modification time
        // and would make it look new.
        ASSERT_TRUE (folder.setLastModificationTime (time));
    };

    // Only the first of these may go. The second is recent enough to belong to an import still
    // running in another process, and the third is old but carries a different prefix.
    stage (".bank-import-crashed", old);
    stage (".bank-import-running", young);
    stage (".bank-export-other", old);
    const auto outside = rig.exports().getChildFile ("Elsewhere");
    ASSERT_TRUE (outside.getChildFile ("keep.txt").create().wasOk());
    // The linked folder is made old as well, so that its age cannot be what keeps it from being
    // swept.
    ASSERT_TRUE (outside.setLastModificationTime (old));
    // The link has the staging prefix but points outside the library. Sweeping must not follow it,
    // or files elsewhere would be deleted.
    ASSERT_TRUE (outside.createSymbolicLink (user.getChildFile (".bank-import-link"), false));

    ASSERT_EQ (importOf (twoPresets().writeTo (rig.exports().getChildFile ("b.quarmelobank"))), "");

    EXPECT_FALSE (user.getChildFile (".bank-import-crashed").exists());
    EXPECT_TRUE (user.getChildFile (".bank-import-running/PAD/0000.quarmelopreset").existsAsFile());
    EXPECT_TRUE (user.getChildFile (".bank-export-other/PAD/0000.quarmelopreset").existsAsFile());
    EXPECT_TRUE (user.getChildFile (".bank-import-link").isSymbolicLink());
    EXPECT_TRUE (outside.getChildFile ("keep.txt").existsAsFile());
    EXPECT_TRUE (rig.bankFolder ("Imported").isDirectory());
}

TEST_F (BankImport, ASourceChangedMidImportPublishesNothingOnEitherProof)
{
    // The change has to be noticed both when the file system's status information is trusted and
    // when it is not, so the test runs once for each.
    for (const bool statusTrusted : { true, false })
    {
        vornith::state::FileStatus::distrustAllFileSystems() = ! statusTrusted;
        // The archive is written anew in each round, because the previous round may have altered
        // it in place.
        const auto file = twoPresets().writeTo (rig.exports().getChildFile ("changing.quarmelobank"));
        const auto modified = file.getLastModificationTime();
        int calls = 0;

        // The second preset's staging asks the cancel test; the file is
        // rewritten in place then, same size and same modification time.
        const auto changeOnce = [&]
        {
            if (++calls == 4)
            {
                // The stream opens the existing file without truncating it, so moving to byte 10
                // and writing one byte keeps the size. That byte lies in the first local header,
                // outside the preset data, so the entries' checksums still match and cannot be
                // what refuses the import.
                juce::FileOutputStream out (file);
                out.setPosition (10);
                out.writeByte ('#');
                // The byte has to reach the file before the old time is put back, since a later
                // write would change the time again.
                out.flush();
                file.setLastModificationTime (modified);
            }
            return false;
        };

        // Where the file system gives no valid status, the trusted round has nothing to test and
        // is skipped; the untrusted round runs in any case.
        if (! statusTrusted || vornith::state::FileStatus::take (file, false).valid)
        {
            std::vector<vornith::state::PresetManager::Source> imported;
            juce::String error;
            const auto before = treeOf (rig.userFolder());

            // The static import is called directly because it accepts the test's own cancel
            // function, which is the hook for changing the file midway.
            EXPECT_FALSE (vornith::state::PresetManager::importBankFiles (file, rig.userFolder(), {}, changeOnce, imported, error));
            EXPECT_EQ (error, "The selected file changed during import. Nothing was published; try again with a completed copy.");
            EXPECT_EQ (treeOf (rig.userFolder()), before);
            EXPECT_TRUE (imported.empty());
            // Fewer than four calls would mean the file was never rewritten and the refusal had
            // some other cause.
            EXPECT_GE (calls, 4);
        }
    }
}
} // namespace
} // namespace quarmelo::test
