// The package readers: "library.json" rules, the ledger, content entries,
// wavetable metadata, nesting, banks and skins.

#include "ReviewRig.h"

#include <gtest/gtest.h>

namespace
{
using namespace quarmelo::test;


// Returned by value, so a test can add files or change entries without affecting another test. The
// path "Air.quarmelopreset" is also the key under which the ledger test looks up the preset's
// bytes, so the two must agree.
LibraryWriter presetLibrary()
{
    LibraryWriter library;
    library.preset ("air", "Air", "Air.quarmelopreset", PresetLibraryRig::presetText ("Air", "PAD"));
    return library;
}

/** The sentence of reviewing a library whose manifest a function changed. */
juce::String libraryRefusal (ReviewRig& rig, const juce::String& name, LibraryWriter library,
                             const std::function<void (juce::DynamicObject&)>& change)
{
    // The manifest is built from the unchanged library first, so every property except the one the
    // function touches still fits the files. The var holds a shared object, so editing through
    // getDynamicObject changes the manifest serialised below.
    auto manifest = library.buildManifest();
    change (*manifest.getDynamicObject());
    // The changed text goes to writeTo in place of the manifest it would otherwise build. An empty
    // sentence means that the review accepted the source, which is how the cases below spell
    // success.
    return rig.refusal (library.writeTo (rig.source (name), juce::JSON::toString (manifest)));
}

// Each row replaces one property of a library that is otherwise accepted, so the sentence can be
// traced to that property. The product version in these tests is 1.2.0: a minimum equal to it or
// below it passes, and 1.2.1 is the nearest one refused.
TEST (ContentReaderEdges, LibraryManifestVersionAndMinimumProductVersion)
{
    ReviewRig rig;
    const juce::String unsupported = "Unsupported QUARMELO content-library format.";

    struct Case { const char* name; juce::var key; juce::var value; juce::String sentence; };
    // The type counts as well as the value: the text "1" and the fraction 1.0 are both refused as
    // a version. In a minimum version leading zeros are accepted, so 0001.2.0 reads as 1.2.0, but
    // the five-digit 10000.0.0 is called invalid rather than newer. Two parts, four parts, an
    // empty part and a letter are invalid too.
    const Case cases[] {
        { "version string", "version", "1", unsupported },
        { "version fraction", "version", 1.0, unsupported },
        { "version 2", "version", 2, unsupported },
        { "format", "format", "QUARMELO Content Library", unsupported },
        { "minimum 1.2.0", "minimumProductVersion", "1.2.0", "" },
        { "minimum 0001.2.0", "minimumProductVersion", "0001.2.0", "" },
        { "minimum 0.9.9", "minimumProductVersion", "0.9.9", "" },
        { "minimum 1.2.1", "minimumProductVersion", "1.2.1", "This library requires a newer QUARMELO version." },
        { "minimum 2.0.0", "minimumProductVersion", "2.0.0", "This library requires a newer QUARMELO version." },
        { "minimum 1.2", "minimumProductVersion", "1.2", "Invalid minimum product version." },
        { "minimum 1.2.0.0", "minimumProductVersion", "1.2.0.0", "Invalid minimum product version." },
        { "minimum 1..0", "minimumProductVersion", "1..0", "Invalid minimum product version." },
        { "minimum 10000.0.0", "minimumProductVersion", "10000.0.0", "Invalid minimum product version." },
        { "minimum 1.2.x", "minimumProductVersion", "1.2.x", "Invalid minimum product version." },
        { "id", "id", ".hidden", "Invalid package identity, version or display name." },
        { "name", "name", " padded", "Invalid package identity, version or display name." },
        { "packageVersion number", "packageVersion", 4, "Invalid package identity, version or display name." },
    };

    // The row's name is also the name of its source folder, so it has to be unique within the
    // table or two rows would write to the same place.
    for (const auto& c : cases)
        EXPECT_EQ (libraryRefusal (rig, c.name, presetLibrary(),
                                   [&] (juce::DynamicObject& m) { m.setProperty (c.key.toString(), c.value); }),
                   c.sentence)
            << c.name;
}

/** The framework's JSON reader wraps integers past 64 bits into small ones:
    18446744073709551617 would read as version 1. */
TEST (ContentReaderEdges, AVersionBeyond64BitsIsRefusedNotWrapped)
{
    ReviewRig rig;
    const auto library = presetLibrary();
    const auto manifest = juce::JSON::toString (library.buildManifest());
    // The replacement below works on text and depends on this exact spacing. If the serialiser
    // wrote it differently, nothing would be replaced and the oversized rows would review an
    // ordinary version 1. The comma makes sure that the whole number is matched.
    ASSERT_TRUE (manifest.contains ("\"version\": 1,"));

    // The second large number is twice 2^64 plus 1, so it would wrap to 1 as well. The plain "1"
    // is the control: it shows that splicing the text leaves a valid library behind.
    const struct { const char* version; juce::String sentence; } cases[] {
        { "1", "" },
        { "18446744073709551617", "Invalid JSON in library.json" },
        { "36893488147419103233", "Invalid JSON in library.json" },
    };

    for (const auto& c : cases)
    {
        // The number is spliced in as text because a juce::var has no integer type wide enough to
        // carry it through the manifest object.
        const auto text = manifest.replace ("\"version\": 1,", "\"version\": " + juce::String (c.version) + ",");
        EXPECT_EQ (rig.refusal (library.writeTo (rig.source (juce::String ("v") + c.version), text)), c.sentence)
            << c.version;
    }
}

// The rows replace the whole "files" list while the preset on disk stays the same, so each refusal
// comes from the ledger disagreeing with an unchanged folder.
TEST (ContentReaderEdges, TheLedgerMustListExactlyTheFilesAndTheirBytes)
{
    ReviewRig rig;
    const auto entry = [] (const juce::String& path, juce::int64 bytes, const juce::String& sha)
    {
        // The var that is returned takes over the reference-counted object, so the raw pointer
        // needs no delete.
        auto* object = new juce::DynamicObject();
        object->setProperty ("path", path);
        object->setProperty ("bytes", bytes);
        object->setProperty ("sha256", sha);
        return juce::var (object);
    };
    const auto library = presetLibrary();
    // This is a reference into the library, which is const and outlives every row. Size and digest
    // are taken from these same bytes, so entry (path, size, sha) is the correct entry from which
    // the rows deviate.
    const auto& presetBytes = library.files.at ("Air.quarmelopreset");
    const auto size = (juce::int64) presetBytes.getSize();
    const auto sha = sha256Of (presetBytes);

    struct Case { const char* name; juce::Array<juce::var> ledger; juce::String sentence; };
    // The false digest is well formed, so it fails the comparison with the file and not the format
    // check. Paths that differ only in case count as duplicates, and digests must be lower case.
    // The rows for the listed manifest and the unsafe path also leave out the real preset, yet
    // they get the sentence about the entry: entries are judged before the list is compared with
    // the folder.
    const Case cases[] {
        { "size lies", { entry ("Air.quarmelopreset", size + 1, sha) }, "Missing or changed library file: Air.quarmelopreset" },
        { "digest lies", { entry ("Air.quarmelopreset", size, sha256OfText ("x")) }, "Missing or changed library file: Air.quarmelopreset" },
        { "absent file", { entry ("Air.quarmelopreset", size, sha), entry ("Gone.wav", 1, sha) }, "Missing or changed library file: Gone.wav" },
        { "duplicate", { entry ("Air.quarmelopreset", size, sha), entry ("Air.quarmelopreset", size, sha) }, "Invalid or duplicate ledger entry." },
        { "case duplicate", { entry ("Air.quarmelopreset", size, sha), entry ("air.QUARMELOPRESET", size, sha) }, "Invalid or duplicate ledger entry." },
        { "manifest listed", { entry ("library.json", size, sha) }, "Invalid or duplicate ledger entry." },
        { "upper-case digest", { entry ("Air.quarmelopreset", size, sha.toUpperCase()) }, "Invalid or duplicate ledger entry." },
        { "unsafe path", { entry ("../Air.quarmelopreset", size, sha) }, "Ambiguous content path: ../Air.quarmelopreset" },
        { "empty", {}, "A library needs a bounded complete file ledger." },
    };

    // The function runs inside the call, so capturing the row by reference is enough. The library
    // is passed by value and every row starts from the same files.
    for (const auto& c : cases)
        EXPECT_EQ (libraryRefusal (rig, c.name, library, [&] (juce::DynamicObject& m) { m.setProperty ("files", c.ledger); }),
                   c.sentence)
            << c.name;

    // A file the ledger does not list, and one it lists that no item uses.
    auto unlisted = library;
    // The manifest has to be built before Stray.txt is added. Built afterwards, it would list the
    // file and the case would no longer show an unlisted one.
    auto manifest = unlisted.buildManifest();
    unlisted.file ("Stray.txt", juce::String ("stray"));
    EXPECT_EQ (rig.refusal (unlisted.writeTo (rig.source ("unlisted"), juce::JSON::toString (manifest))),
               "The library contains unlisted files or missing ledger entries.");

    auto unused = library;
    // Here writeTo builds the manifest itself, after the file was added, so the ledger is complete
    // and correct. What is left to refuse is that no content list names Unused.wav.
    unused.file ("Unused.wav", wavBytes (2400));
    EXPECT_EQ (rig.refusal (unused.writeTo (rig.source ("unused"))),
               "The library declares files that no supported content item uses.");

    // Ancillary files need no ledger entry.
    const auto folder = library.writeTo (rig.source ("ancillary"));
    // These are written after the library, so the ledger knows none of them. LICENSE.txt passes
    // where Stray.txt above was refused, so the exemption does not cover text files in general.
    writeFile (folder.getChildFile (".DS_Store"), "finder");
    writeFile (folder.getChildFile ("__MACOSX/._Air.quarmelopreset"), "fork");
    writeFile (folder.getChildFile ("LICENSE.txt"), "licence");
    EXPECT_EQ (rig.refusal (folder), "");
}

TEST (ContentReaderEdges, ContentEntries)
{
    ReviewRig rig;
    // 4096 samples are exactly two frames of 2048, which makes 2 the right frameCount for the
    // table below and 3 a wrong one.
    const auto wav = wavBytes (4096);

    // The declared name must be the preset's own, even in case.
    LibraryWriter renamed;
    // The manifest says "AIR" and the preset text says "Air". Nothing else differs.
    renamed.preset ("air", "AIR", "Air.quarmelopreset", PresetLibraryRig::presetText ("Air", "PAD"));
    EXPECT_EQ (rig.refusal (renamed.writeTo (rig.source ("renamed"))),
               "Preset display name disagrees with the authored preset.");

    // A library preset keeps its declared id.
    const auto plan = rig.review (presetLibrary().writeTo (rig.source ("declared")));
    EXPECT_EQ (plan->items[0].id, "air");

    const juce::String metadata = "Wavetable metadata must specify 2048-sample frames, exact frameCount and normalization peak-0.98.";

    // The key names the manifest list whose first entry the function receives. It also decides
    // below which kind of item the library is given.
    struct Case { const char* name; const char* key; std::function<void (juce::DynamicObject&)> change; juce::String sentence; };
    // Numbers must be real numbers: "2" and "60" are refused as text. 128 is the first value above
    // the MIDI note range of 0 to 127. "Other.wav" is a well-formed path, so it gets past the path
    // check and fails because the ledger has no such file. The last row changes nothing and shows
    // that the unaltered entry is accepted.
    const Case cases[] {
        { "no normalization", "wavetables", [] (juce::DynamicObject& e) { e.removeProperty ("normalization"); }, metadata },
        { "frame size", "wavetables", [] (juce::DynamicObject& e) { e.setProperty ("frameSize", 1024); }, metadata },
        { "frame count", "wavetables", [] (juce::DynamicObject& e) { e.setProperty ("frameCount", 3); }, metadata },
        { "frame count text", "wavetables", [] (juce::DynamicObject& e) { e.setProperty ("frameCount", "2"); }, metadata },
        { "root note 128", "oneShots", [] (juce::DynamicObject& e) { e.setProperty ("rootNote", 128); }, "Invalid sample root note." },
        { "root note text", "oneShots", [] (juce::DynamicObject& e) { e.setProperty ("rootNote", "60"); }, "Invalid sample root note." },
        { "id", "oneShots", [] (juce::DynamicObject& e) { e.setProperty ("id", "a b"); }, "Invalid or duplicate content identity." },
        { "name", "oneShots", [] (juce::DynamicObject& e) { e.setProperty ("name", "two\nlines"); }, "Invalid or duplicate content identity." },
        { "path", "oneShots", [] (juce::DynamicObject& e) { e.setProperty ("path", "/Shot.wav"); }, "Unsafe content path: /Shot.wav" },
        { "unlisted path", "oneShots", [] (juce::DynamicObject& e) { e.setProperty ("path", "Other.wav"); }, "A content item is absent from the file ledger." },
        { "fine", "oneShots", [] (juce::DynamicObject&) {}, "" },
    };

    for (const auto& c : cases)
    {
        LibraryWriter library;
        // The library must hold an item in the list the row names, because the change below takes
        // element 0 without checking that there is one.
        if (juce::String (c.key) == "wavetables")
            library.wavetable ("table", "Table.wav", wav, 2);
        else
            library.oneShot ("shot", "Shot.wav", wav);

        EXPECT_EQ (libraryRefusal (rig, c.name, library, [&] (juce::DynamicObject& m)
                   {
                       // The getters hand out the stored array and object rather than copies, so
                       // the edit reaches the manifest that is written out.
                       c.change (*m.getProperty (c.key).getArray()->getReference (0).getDynamicObject());
                   }),
                   c.sentence)
            << c.name;
    }

    // The same audio dropped alone as a wavetable needs no metadata.
    const auto alone = rig.source ("Table.wav");
    alone.replaceWithData (wav.getData(), wav.getSize());
    // Without a manifest there is nowhere to declare a frame count. The kind 8 tells the review to
    // take the loose audio as a wavetable.
    EXPECT_EQ (rig.refusal (alone, 8), "");

    // Identities repeat only across lists.
    LibraryWriter twice;
    // The two paths differ, so the shared id is the one thing repeated within the list.
    twice.oneShot ("same", "A.wav", wav).oneShot ("same", "B.wav", wavBytes (4096, 2));
    EXPECT_EQ (rig.refusal (twice.writeTo (rig.source ("twice"))), "Invalid or duplicate content identity.");
    LibraryWriter across;
    // The same id now stands once in "oneShots" and once in "wavetables". Identity is therefore
    // the list and the id together.
    across.oneShot ("same", "A.wav", wav).wavetable ("same", "B.wav", wavBytes (4096, 2), 2);
    EXPECT_EQ (rig.refusal (across.writeTo (rig.source ("across"))), "");

    // Lists are bounded and must be arrays.
    EXPECT_EQ (libraryRefusal (rig, "list", presetLibrary(),
                               [] (juce::DynamicObject& m) { m.setProperty ("oneShots", "none"); }),
               "Invalid content list.");
}

TEST (ContentReaderEdges, NestingLooseArchivesAndLibraries)
{
    ReviewRig rig;
    // The library ends up two archives deep: the folder holds Outer.zip, which holds Inner.zip,
    // which holds library.json. Neither archive name hints at a library, so it has to be
    // recognised by what is inside.
    const auto libraryZip = zipOf (presetLibrary().writeTo (rig.source ("Inner Library")));
    ZipFixture outer;
    outer.add ({ "Inner.zip", libraryZip.build() });
    outer.writeTo (rig.source ("Outer/Outer.zip"));
    EXPECT_EQ (rig.refusal (rig.source ("Outer")), "A nested unified library must be imported separately.");

    // The first two names carry the product's own extensions, yet inside a folder they are refused
    // with the same sentence as a plain text file.
    for (const auto* name : { "Pack.quarmelolibrary", "Pack.quarmeloskin", "Notes.txt" })
    {
        const auto folder = rig.source (juce::String ("Loose ") + name);
        writeFile (folder.getChildFile (name), "x");
        EXPECT_EQ (rig.refusal (folder), "Unsupported content file: " + juce::String (name)
                                             + ". Use a complete library.json for mixed packages.");
    }
}

TEST (ContentReaderEdges, Banks)
{
    ReviewRig rig;
    // The functions in the table capture this skin by reference, so it is declared before them and
    // lives until the last row has run.
    SkinFixture skin ("expansion.bank-skin", "Bank Skin");
    const juce::StringArray presets { PresetLibraryRig::presetText ("One", "PAD"), PresetLibraryRig::presetText ("Two", "PAD") };

    // Every call starts from a new builder with the same two presets, so a change made for one row
    // cannot leak into the next.
    const auto bank = [&] (const char* name, std::function<void (BankArchiveBuilder&)> change)
    {
        BankArchiveBuilder builder ("My Bank", presets);
        change (builder);
        return rig.refusal (builder.writeTo (rig.source (juce::String (name) + ".quarmelobank")));
    };
    // The reference points into the builder's own manifest and is valid as long as that builder.
    // With two presets the index can be 0 or 1.
    const auto presetRow = [] (BankArchiveBuilder& b, int i) -> juce::DynamicObject&
    {
        return *b.manifest["presets"].getArray()->getReference (i).getDynamicObject();
    };

    struct Case { const char* name; std::function<void (BankArchiveBuilder&)> change; juce::String sentence; };
    // In the first row the version is set after withSkin, so that the 1 stands whatever withSkin
    // writes; the last row adds the same skin, leaves the version alone and is accepted. The
    // repeated entry copies path and digest together, because a copied path with the old digest
    // would be a checksum error as well.
    const Case cases[] {
        { "v1 skin", [&] (BankArchiveBuilder& b) { b.withSkin (skin.descriptor(), skin.files); b.manifest.getDynamicObject()->setProperty ("version", 1); },
          "A version 1 bank cannot declare a skin." },
        { "twice", [&] (BankArchiveBuilder& b) {
              presetRow (b, 1).setProperty ("path", presetRow (b, 0).getProperty ("path"));
              presetRow (b, 1).setProperty ("sha256", presetRow (b, 0).getProperty ("sha256"));
          },
          "Duplicate legacy preset entry." },
        { "checksum", [&] (BankArchiveBuilder& b) { presetRow (b, 1).setProperty ("sha256", sha256OfText ("x")); },
          "A legacy bank preset failed checksum validation." },
        { "version 3", [] (BankArchiveBuilder& b) { b.manifest.getDynamicObject()->setProperty ("version", 3); },
          "Unsupported legacy bank descriptor." },
        { "version text", [] (BankArchiveBuilder& b) { b.manifest.getDynamicObject()->setProperty ("version", "1"); },
          "Unsupported legacy bank descriptor." },
        { "no presets", [] (BankArchiveBuilder& b) { b.manifest.getDynamicObject()->setProperty ("presets", juce::Array<juce::var>()); },
          "The legacy bank has no valid preset list." },
        { "v2 skin", [&] (BankArchiveBuilder& b) { b.withSkin (skin.descriptor(), skin.files); }, "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (bank (c.name, c.change), c.sentence) << c.name;

    // An extra file beside the listed ones.
    BankArchiveBuilder extra ("My Bank", presets);
    auto zip = extra.fixture();
    // The file is added to the finished fixture, so the bank's manifest does not mention it. Its
    // text is a proper preset, which leaves the missing declaration as the reason for refusal.
    zip.add ("notes/extra.quarmelopreset", presets[0]);
    zip.writeTo (rig.source ("extra.quarmelobank"));
    EXPECT_EQ (rig.refusal (rig.source ("extra.quarmelobank")), "The legacy bank contains an undeclared file.");
}

TEST (ContentReaderEdges, Skins)
{
    ReviewRig rig;
    SkinFixture one ("expansion.first", "First"), two ("expansion.second", "Second");
    one.writeTo (rig.source ("Two Skins/First"));
    two.writeTo (rig.source ("Two Skins/Second"));
    auto plan = rig.review (rig.source ("Two Skins"));
    // The second of the four counts is the number of skins. With two of them there is no single
    // one to preview, so both preview fields stay empty; the package with one skin below does get
    // a preview id.
    EXPECT_EQ (plan->counts (2), (std::array<int, 4> { 0, 2, 0, 0 }));
    EXPECT_TRUE (plan->previewSkinId.isEmpty());
    EXPECT_EQ (plan->previewSkin, nullptr);

    plan = rig.review (rig.source ("Two Skins/First"));
    EXPECT_EQ (plan->previewSkinId, "expansion.first");
    EXPECT_EQ (plan->items[0].version, 2);
    // The expected size is the sum of the UTF-8 lengths of the fixture's files, without string
    // terminators. The path half of each pair is not used.
    EXPECT_EQ (plan->items[0].bytes, [&] { juce::int64 sum = 0; for (auto& [p, c] : one.files) sum += c.getNumBytesAsUTF8(); return sum; }());

    SkinFixture newer ("expansion.newer", "Newer");
    // 1.3.0 is above the 1.2.0 of the tests. Unlike a library, a skin is refused with a sentence
    // that names the skin and both versions.
    newer.minimumProductVersion = "1.3.0";
    newer.writeTo (rig.source ("Newer"));
    EXPECT_EQ (rig.refusal (rig.source ("Newer")),
               "Skin 'Newer' needs QUARMELO 1.3.0 or newer. This is 1.2.0. Update QUARMELO, then install the skin again.");

    // A library skin entry whose id differs from the package's.
    LibraryWriter library;
    // The entry declares "expansion.other" while the files belong to the fixture
    // "expansion.first". The ledger fits those files, so the id is the only disagreement.
    library.skin ("expansion.other", "Skins/First", one);
    EXPECT_EQ (rig.refusal (library.writeTo (rig.source ("Mismatch"))),
               "The skin ID does not match its native package descriptor.");
}
} // namespace
