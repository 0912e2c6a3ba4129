// Hostile packages: each is refused with its sentence, its staging folder is
// gone once the content workers have run, and nothing else in the content
// root changed (an installed package sits there throughout).

#include "ReviewRig.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{
using namespace quarmelo::test;
using vornith::state::ContentLibrary;


// Makes a plain, well-formed entry; tests then change single fields of the copy they get to make
// it lie. The byte count leaves out the terminating zero.
ZipFixture::Entry entry (const juce::String& name, const juce::String& text)
{
    ZipFixture::Entry e;
    e.name = name;
    e.data = juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());
    return e;
}

/** A ZIP of one preset and `ancillaryEntries` skipped entries. */
juce::MemoryBlock mostlyAncillaryZip (const juce::String& presetName, int ancillaryEntries)
{
    ZipFixture zip;
    zip.add (presetName + ".quarmelopreset", PresetLibraryRig::presetText (presetName, "PAD"));

    // The preset counts as an entry too, so 4999 skipped entries give an archive of 5000.
    for (int i = 0; i < ancillaryEntries; ++i)
        zip.add ("__MACOSX/._" + juce::String (i), "");

    return zip.build();
}

class HostileReview : public ::testing::Test
{
protected:
    // GoogleTest builds the fixture anew for each test, so every test starts with its own rig and
    // this one installed package.
    HostileReview()
    {
        const auto kick = wavBytes (2400);
        rig.installPackage (juce::String::repeatedString ("e", 64),
                            ReviewRig::receipt ("installed", "1", sha256OfText ("installed"),
                                                { ReviewRig::receiptItem (4, "kick", "Kick", "items/0.wav", sha256Of (kick)) }),
                            { { "items/0.wav", kick } });
        // Must follow the installation, or the package itself would show up as a change in every
        // comparison.
        before = rig.contentTree();
    }

    /** Reviews the source, expects the sentence, and that the review left
        nothing behind. */
    void expectRefused (const juce::String& name, const juce::File& source, const juce::String& sentence,
                        unsigned int audioKind = 0)
    {
        EXPECT_EQ (rig.refusal (source, audioKind), sentence) << name;
        // The staging folder is cleared by the content workers, so looking for it before they have
        // run would be a race.
        ReviewRig::drainContentPool();
        EXPECT_TRUE (rig.stagingLeft().isEmpty()) << name;
        EXPECT_EQ (rig.contentTree(), before) << name;
    }

    // Entries keep their order, which matters to an entry that names another by index in
    // sharesDataOf. The name becomes the file name, so it must differ between the archives of a
    // test.
    juce::File zipWith (const juce::String& name, const std::vector<ZipFixture::Entry>& entries)
    {
        ZipFixture zip;

        for (const auto& e : entries)
            zip.add (e);

        return zip.writeTo (rig.source (name + ".zip"));
    }

    ReviewRig rig;
    juce::StringArray before;
};

// Every archive holds the same valid preset, so only the entry's name can cause the refusal.
TEST_F (HostileReview, UnsafeNamesInArchives)
{
    const auto preset = PresetLibraryRig::presetText ("Air", "PAD");

    struct Case { const char* name; juce::String entryName; juce::String sentence; };
    // Segments that start with a dot are called ambiguous; a root, a home sign, a backslash or a
    // drive letter makes the path unsafe. The reserved rows show that neither an extension nor a
    // parent folder makes a device name acceptable. The control row holds a real tab character.
    const Case cases[] {
        { "parent", "../evil.quarmelopreset", "Ambiguous content path: ../evil.quarmelopreset" },
        { "inner parent", "a/../../evil.quarmelopreset", "Ambiguous content path: a/../../evil.quarmelopreset" },
        { "absolute", "/tmp/evil.quarmelopreset", "Unsafe content path: /tmp/evil.quarmelopreset" },
        { "home", "~/evil.quarmelopreset", "Unsafe content path: ~/evil.quarmelopreset" },
        { "backslash", "a\\evil.quarmelopreset", "Unsafe content path: a\\evil.quarmelopreset" },
        { "drive", "C:/evil.quarmelopreset", "Unsafe content path: C:/evil.quarmelopreset" },
        { "reserved", "CON.quarmelopreset", "Reserved content filename." },
        { "reserved port", "Bank/LPT9.quarmelopreset", "Reserved content filename." },
        { "control", "a\tb.quarmelopreset", "Control character in content path." },
        { "hidden", ".hidden/evil.quarmelopreset", "Ambiguous content path: .hidden/evil.quarmelopreset" },
    };

    for (const auto& c : cases)
        expectRefused (c.name, zipWith (c.name, { entry (c.entryName, preset) }), c.sentence);

    // Both names are fine alone, but they would be one file on a file system that ignores case.
    expectRefused ("case", zipWith ("case", { entry ("Air.quarmelopreset", preset), entry ("AIR.quarmelopreset", preset) }),
                   "The ZIP has duplicate or case-colliding paths.");
}

TEST_F (HostileReview, LinksEncryptionAndLyingDirectories)
{
    const auto preset = PresetLibraryRig::presetText ("Air", "PAD");

    ZipFixture link;
    // The valid preset beside the link would be importable, so the refusal is due to the link and
    // covers the whole archive.
    link.add ("Air.quarmelopreset", preset).addLink ("Link.quarmelopreset", "/etc/passwd");
    expectRefused ("zip link", link.writeTo (rig.source ("link.zip")), "Linked ZIP content is unsupported.");

    auto encrypted = entry ("Air.quarmelopreset", preset);
    // Bit 0 of a ZIP entry's flags marks it as encrypted; the data itself stays plain, so the flag
    // alone must be enough.
    encrypted.flags = 1;
    expectRefused ("encrypted", zipWith ("encrypted", { encrypted }), "Encrypted or malformed ZIP content is unsupported.");

    auto crc = entry ("Air.quarmelopreset", preset);
    // The data is intact and only the recorded checksum is replaced, so this shows up only when
    // the content is read and checked.
    crc.crcOverride = 0x12345678;
    expectRefused ("crc", zipWith ("crc", { crc }), "A ZIP resource failed its CRC checksum.");

    ZipFixture good;
    good.add ("Air.quarmelopreset", preset);
    const auto bytes = good.build();
    // The ZIP end record is 22 bytes long when it has no comment, so this is its first byte. The
    // patches below go to fixed offsets from it, each on a fresh copy of the good archive.
    const auto end = bytes.getSize() - 22;

    auto disagree = bytes;
    // Offset 10 holds the total number of entries and offset 8 the number on this disk. Here the
    // total says 2 while the other still says 1.
    patchLittleEndian (disagree, end + 10, 2, 2);
    rig.source ("disagree.zip").replaceWithData (disagree.getData(), disagree.getSize());
    expectRefused ("entries disagree", rig.source ("disagree.zip"), "Unsupported, oversized or split ZIP directory.");

    auto more = bytes;
    // Now both counts say 2 and agree, so the lie is found only when the reader looks for a second
    // entry that the directory does not have.
    patchLittleEndian (more, end + 8, 2, 2);
    patchLittleEndian (more, end + 10, 2, 2);
    rig.source ("more.zip").replaceWithData (more.getData(), more.getSize());
    expectRefused ("entry count lies", rig.source ("more.zip"), "Invalid ZIP entry.");

    auto offset = bytes;
    // Offset 16 holds the start of the central directory; 1 points into the first entry instead.
    patchLittleEndian (offset, end + 16, 1, 4);
    rig.source ("offset.zip").replaceWithData (offset.getData(), offset.getSize());
    expectRefused ("offset lies", rig.source ("offset.zip"), "Unsupported, oversized or split ZIP directory.");

    auto appended = bytes;
    // With four bytes after it, the end record no longer ends the file.
    appended.append ("tail", 4);
    rig.source ("appended.zip").replaceWithData (appended.getData(), appended.getSize());
    expectRefused ("appended", rig.source ("appended.zip"), "Invalid ZIP directory.");
}

TEST_F (HostileReview, BombsAndNestedArchivesShareOneBudget)
{
    // Entries that overlap one stored block, each claiming 600 MiB.
    auto first = entry ("a.wav", "x");
    // Each entry alone stays under the limit of 1024 MiB; only the sum, 600 + 600 = 1200 MiB,
    // exceeds it. So the sizes must be added up across entries.
    first.declaredSizeOverride = juce::int64 { 600 } << 20;
    auto second = first;
    second.name = "b.wav";
    // Refers to the first entry by its index, so both directory entries lead to the same stored
    // bytes.
    second.sharesDataOf = 0;
    expectRefused ("overlap", zipWith ("overlap", { first, second }),
                   "Expanded content exceeds the cumulative 1 GiB limit.");

    // One tiny entry that claims to expand to 2 GiB.
    auto ratio = entry ("huge.wav", "x");
    // The 64-bit type is needed, as 2 << 30 does not fit into a 32-bit int. The claimed size alone
    // must lead to the refusal, since the real data is one byte.
    ratio.declaredSizeOverride = juce::int64 { 2 } << 30;
    expectRefused ("ratio", zipWith ("ratio", { ratio }), "Expanded content exceeds the cumulative 1 GiB limit.");

    // Two nested archives of 5000 entries each: fine alone, not together.
    ZipFixture nested;
    // Each inner archive has 4999 + 1 = 5000 entries, 10000 together besides the two in the outer
    // one. The count must carry over from one nested archive to the next.
    nested.add ({ "A.zip", mostlyAncillaryZip ("Alpha", 4999) });
    nested.add ({ "B.zip", mostlyAncillaryZip ("Beta", 4999) });
    expectRefused ("nested entries", nested.writeTo (rig.source ("nested.zip")),
                   "Unsupported, oversized or split ZIP directory.");

    // The counterpart: one such archive is accepted, so the refusal above is not about nesting or
    // about 5000 entries as such.
    ZipFixture alone;
    alone.add ({ "A.zip", mostlyAncillaryZip ("Alpha", 4999) });
    EXPECT_EQ (rig.refusal (alone.writeTo (rig.source ("alone.zip"))), "");
}

TEST_F (HostileReview, HostileFolders)
{
    const auto preset = PresetLibraryRig::presetText ("Air", "PAD");

    writeFile (rig.source ("Linked/Air.quarmelopreset"), preset);
    // Asserted, because without the link the folder would be a valid import and the next check
    // would mislead.
    ASSERT_EQ (::symlink ("/etc/hostname", rig.source ("Linked/Link.quarmelopreset").getFullPathName().toRawUTF8()), 0);
    expectRefused ("folder link", rig.source ("Linked"), "The content folder has too many entries or contains a link.");

    // The target is the folder refused just above for its own link. The different sentence shows
    // that the source itself is checked for being a link before its contents are.
    ASSERT_EQ (::symlink (rig.source ("Linked").getFullPathName().toRawUTF8(),
                          rig.source ("Alias").getFullPathName().toRawUTF8()), 0);
    expectRefused ("linked source", rig.source ("Alias"), "Linked import sources are not supported.");

    // Needs a file system that tells case apart; otherwise the second write would replace the
    // first file and nothing would collide.
    writeFile (rig.source ("Case/Air.quarmelopreset"), preset);
    writeFile (rig.source ("Case/AIR.quarmelopreset"), PresetLibraryRig::presetText ("Air", "LEAD"));
    expectRefused ("folder case", rig.source ("Case"), "The content folder has case-colliding paths.");

    // Mixed case, unlike the names in the archive test, so reserved names must be recognised
    // whatever their case.
    writeFile (rig.source ("Reserved/Nul.quarmelopreset"), preset);
    expectRefused ("folder reserved", rig.source ("Reserved"), "Reserved content filename.");

    // The literal is split because the b would otherwise be read as another digit of the hex
    // escape.
    writeFile (rig.source ("Control/a\x01" "b.quarmelopreset"), preset);
    expectRefused ("folder control", rig.source ("Control"), "Control character in content path.");

    // The name ends in a space, and so does the expected sentence.
    writeFile (rig.source ("Trailing/Air.quarmelopreset "), preset);
    expectRefused ("folder trailing", rig.source ("Trailing"), "Ambiguous content path: Air.quarmelopreset ");
}

TEST_F (HostileReview, LyingLibraries)
{
    LibraryWriter library;
    library.preset ("air", "Air", "Air.quarmelopreset", PresetLibraryRig::presetText ("Air", "PAD"));
    // Calls buildManifest for each case and changes one thing in the result, so the cases do not
    // build on each other. The library's files stay as they are; only the manifest lies.
    const auto manifestWith = [&] (std::function<void (juce::DynamicObject&)> change)
    {
        auto manifest = library.buildManifest();
        change (*manifest.getDynamicObject());
        return juce::JSON::toString (manifest);
    };
    const auto ledgerRow = [] (juce::DynamicObject& m) -> juce::DynamicObject&
    {
        // Returns the object inside the manifest, not a copy, so setting a property on it reaches
        // the text that is written. Row 0 is the preset, the library's only file.
        return *m.getProperty ("files").getArray()->getReference (0).getDynamicObject();
    };

    struct Case { const char* name; juce::String manifest; juce::String sentence; };
    // The version must be a JSON integer: the text "1" and the fraction 1.0 are refused although
    // both convert to 1. A minimum product version of "1.2" is invalid rather than read as 1.2.0.
    // The deep JSON has balanced brackets, so its depth of 10000 is what gets it refused. The
    // renamed preset differs only in case, so names are compared exactly.
    const Case cases[] {
        { "size lies", manifestWith ([&] (juce::DynamicObject& m) { ledgerRow (m).setProperty ("bytes", 3); }),
          "Missing or changed library file: Air.quarmelopreset" },
        { "digest lies", manifestWith ([&] (juce::DynamicObject& m) { ledgerRow (m).setProperty ("sha256", sha256OfText ("x")); }),
          "Missing or changed library file: Air.quarmelopreset" },
        { "version text", manifestWith ([] (juce::DynamicObject& m) { m.setProperty ("version", "1"); }),
          "Unsupported QUARMELO content-library format." },
        { "version fraction", manifestWith ([] (juce::DynamicObject& m) { m.setProperty ("version", 1.0); }),
          "Unsupported QUARMELO content-library format." },
        { "newer product", manifestWith ([] (juce::DynamicObject& m) { m.setProperty ("minimumProductVersion", "1.2.1"); }),
          "This library requires a newer QUARMELO version." },
        { "short product", manifestWith ([] (juce::DynamicObject& m) { m.setProperty ("minimumProductVersion", "1.2"); }),
          "Invalid minimum product version." },
        { "deep json", "{\"format\": \"QUARMELO content library\", \"version\": 1, \"deep\": "
                           + juce::String::repeatedString ("[", 10000) + juce::String::repeatedString ("]", 10000) + "}",
          "Invalid JSON in library.json" },
        { "renamed preset", manifestWith ([] (juce::DynamicObject& m)
                            { m.getProperty ("presets").getArray()->getReference (0).getDynamicObject()->setProperty ("name", "air"); }),
          "Preset display name disagrees with the authored preset." },
    };

    for (const auto& c : cases)
        expectRefused (c.name, library.writeTo (rig.source (c.name), c.manifest), c.sentence);

    auto unlisted = library;
    // Taken before the stray file is added, so the ledger does not know about it.
    const auto manifest = juce::JSON::toString (unlisted.buildManifest());
    unlisted.file ("Stray.quarmelopreset", PresetLibraryRig::presetText ("Stray", "PAD"));
    expectRefused ("unlisted", unlisted.writeTo (rig.source ("unlisted"), manifest),
                   "The library contains unlisted files or missing ledger entries.");

    // The reverse case: no manifest is passed, so the one written lists Unused.wav, but no content
    // item refers to it.
    auto unused = library;
    unused.file ("Unused.wav", wavBytes (2400));
    expectRefused ("unused", unused.writeTo (rig.source ("unused")),
                   "The library declares files that no supported content item uses.");
}

TEST_F (HostileReview, SingleFilesThatAreNotContent)
{
    expectRefused ("text", writeFile (rig.source ("notes.txt"), "hello"),
                   "Unsupported content file: notes.txt. Use a complete library.json for mixed packages.");
    // The size is judged first: an empty preset gets the sentence about the import file, not a
    // parser's error.
    expectRefused ("empty", writeFile (rig.source ("empty.quarmelopreset"), ""),
                   "The import file is empty or exceeds 1152 MiB.");
    // The parser's own error is fetched for the same text, so the test fixes only the file name in
    // front and does not break when the parser's wording changes.
    expectRefused ("broken preset", writeFile (rig.source ("broken.quarmelopreset"), "<not a preset"),
                   "broken.quarmelopreset: " + [&]
                   {
                       vornith::state::PresetManager::Parsed parsed;
                       juce::String error;
                       vornith::state::PresetManager::parsePresetText ("<not a preset", parsed, error);
                       return error;
                   }());
    // The WAV itself is valid. It is refused because audioKind keeps its default of 0 and a single
    // file has no manifest to say what it is.
    expectRefused ("unlabelled audio", [&]
                   {
                       const auto file = rig.source ("Hit.wav");
                       const auto bytes = wavBytes (2400);
                       file.replaceWithData (bytes.getData(), bytes.getSize());
                       return file;
                   }(),
                   "AUDIO_KIND_REQUIRED: Choose whether unlabelled audio is a One-shot or Wavetable. Use library.json "
                   "for mixed audio types.");
}
} // namespace
