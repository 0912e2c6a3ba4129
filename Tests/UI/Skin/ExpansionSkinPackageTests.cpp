// The expansion skin descriptor: parsing rules and their sentences, the path,
// id, version and colour rules, and reading an installed folder.

#include "UI/Skin/ExpansionSkinPackage.h"

#include "SkinFixture.h"
#include "TestFolders.h"

#include <gtest/gtest.h>

using vornith::skin::native::ExpansionSkinPackage;
using vornith::skin::native::SkinPalette;

namespace quarmelo::test
{
namespace
{
using Edit = std::function<void (juce::DynamicObject&)>;

// Applies one edit to a fresh, valid descriptor and returns the refusal text, or an empty string
// when parse accepts it. Since the rest of the descriptor stays valid, the sentence can be put
// down to that edit.
juce::String parseRefusal (const Edit& edit)
{
    auto descriptor = SkinFixture().descriptor();
    edit (*descriptor.getDynamicObject());
    return refusalOf ([&] { ExpansionSkinPackage::parse (descriptor); });
}

// Builds one entry of the resource table. The default digest is well formed, 64 lower-case hex
// digits, but belongs to no real file. That is enough here because parse checks the form of an
// entry and never opens the file.
juce::var row (const juce::String& path, juce::int64 bytes, const juce::String& sha = juce::String::repeatedString ("a", 64))
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("path", path);
    object->setProperty ("bytes", bytes);
    object->setProperty ("sha256", sha);
    return juce::var (object);
}

// getArray points at the array held by the descriptor, so the row is added in place and nothing
// has to be stored back.
void addRow (juce::DynamicObject& d, const juce::var& extra)
{
    d.getProperty ("files").getArray()->add (extra);
}

// One row of the table below. The label is printed when the case fails, and an empty sentence
// means that the edited descriptor must be accepted.
struct ParseCase
{
    const char* what;
    Edit edit;
    const char* sentence;
};

class ParseRules : public testing::TestWithParam<ParseCase>
{
};

TEST_P (ParseRules, GiveTheirSentence)
{
    EXPECT_EQ (parseRefusal (GetParam().edit), juce::String (GetParam().sentence)) << GetParam().what;
}

// The current schema name, used to mend the descriptor in the check-order test. The older v1 is
// still accepted, and unlike v2 it may leave out the version.
const juce::String version2 = "quarmelo-expansion-skin/v2";

// Limits are tested from both sides where it matters: a name of 64 characters passes and one of 65
// does not. Resource paths clash without regard to case, so "ART/background.png" duplicates the
// fixture's "art/background.png". A preview must match its row exactly. The two preview refusals
// differ because "skin.json" already fails on its extension, while the path in another case ends
// in ".png" and fails only at the lookup, which has the longer sentence.
INSTANTIATE_TEST_SUITE_P (Descriptor, ParseRules, testing::Values (
    ParseCase { "valid", [] (juce::DynamicObject&) {}, "" },
    ParseCase { "no schema", [] (juce::DynamicObject& d) { d.removeProperty ("schema"); },
                "Unsupported expansion skin schema. This skin may need a newer QUARMELO." },
    ParseCase { "v3 schema", [] (juce::DynamicObject& d) { d.setProperty ("schema", "quarmelo-expansion-skin/v3"); },
                "Unsupported expansion skin schema. This skin may need a newer QUARMELO." },
    ParseCase { "id alone", [] (juce::DynamicObject& d) { d.setProperty ("id", "expansion."); }, "Invalid expansion skin ID" },
    ParseCase { "one letter", [] (juce::DynamicObject& d) { d.setProperty ("id", "expansion.a"); }, "" },
    ParseCase { "upper case id", [] (juce::DynamicObject& d) { d.setProperty ("id", "expansion.Abc"); }, "Invalid expansion skin ID" },
    ParseCase { "space in id", [] (juce::DynamicObject& d) { d.setProperty ("id", "expansion.a b"); }, "Invalid expansion skin ID" },
    ParseCase { "two dots", [] (juce::DynamicObject& d) { d.setProperty ("id", "expansion.a..b"); }, "Invalid expansion skin ID" },
    ParseCase { "numeric name", [] (juce::DynamicObject& d) { d.setProperty ("name", 5); }, "Expansion skin needs a display name" },
    ParseCase { "64 characters", [] (juce::DynamicObject& d) { d.setProperty ("name", juce::String::repeatedString ("n", 64)); }, "" },
    ParseCase { "65 characters", [] (juce::DynamicObject& d) { d.setProperty ("name", juce::String::repeatedString ("n", 65)); },
                "Invalid expansion skin display name" },
    ParseCase { "leading space", [] (juce::DynamicObject& d) { d.setProperty ("name", " Skin"); }, "Invalid expansion skin display name" },
    ParseCase { "tab", [] (juce::DynamicObject& d) { d.setProperty ("name", "Sk\tin"); }, "Invalid expansion skin display name" },
    ParseCase { "layout", [] (juce::DynamicObject& d) { d.setProperty ("layout", "ember-walnut-v1"); }, "Unsupported expansion skin layout" },
    ParseCase { "v2 without version", [] (juce::DynamicObject& d) { d.removeProperty ("version"); },
                "Expansion skin needs a whole-number version from 1 to 999999" },
    ParseCase { "v1 without version", [] (juce::DynamicObject& d) { d.removeProperty ("version"); d.setProperty ("schema", "quarmelo-expansion-skin/v1"); }, "" },
    ParseCase { "version 0", [] (juce::DynamicObject& d) { d.setProperty ("version", 0); },
                "Expansion skin needs a whole-number version from 1 to 999999" },
    ParseCase { "version 1000000", [] (juce::DynamicObject& d) { d.setProperty ("version", 1000000); },
                "Expansion skin needs a whole-number version from 1 to 999999" },
    ParseCase { "version 2.5", [] (juce::DynamicObject& d) { d.setProperty ("version", 2.5); },
                "Expansion skin needs a whole-number version from 1 to 999999" },
    ParseCase { "version 999999", [] (juce::DynamicObject& d) { d.setProperty ("version", 999999); }, "" },
    ParseCase { "product version", [] (juce::DynamicObject& d) { d.setProperty ("minimumProductVersion", "1.2"); },
                "Invalid minimum product version" },
    ParseCase { "author tab", [] (juce::DynamicObject& d) { d.setProperty ("author", "a\tb"); }, "Invalid expansion skin author" },
    ParseCase { "colours array", [] (juce::DynamicObject& d) { d.setProperty ("colours", juce::Array<juce::var>()); },
                "Expansion skin colours must be an object of #RRGGBB values" },
    ParseCase { "main", [] (juce::DynamicObject& d) { d.setProperty ("main", "silver-console/other.json"); },
                "Invalid expansion skin entry points" },
    ParseCase { "projection outside", [] (juce::DynamicObject& d) { d.setProperty ("projection", "projection.json"); },
                "Invalid expansion skin entry points" },
    ParseCase { "no files", [] (juce::DynamicObject& d) { d.setProperty ("files", juce::Array<juce::var>()); },
                "Invalid expansion resource table" },
    ParseCase { "parent path", [] (juce::DynamicObject& d) { addRow (d, row ("silver-console/../x", 1)); },
                "Invalid or duplicate expansion resource path" },
    ParseCase { "absolute path", [] (juce::DynamicObject& d) { addRow (d, row ("/x", 1)); },
                "Invalid or duplicate expansion resource path" },
    ParseCase { "backslash", [] (juce::DynamicObject& d) { addRow (d, row ("silver-console/a\\b", 1)); },
                "Invalid or duplicate expansion resource path" },
    ParseCase { "colon", [] (juce::DynamicObject& d) { addRow (d, row ("silver-console/c:x", 1)); },
                "Invalid or duplicate expansion resource path" },
    ParseCase { "device name", [] (juce::DynamicObject& d) { addRow (d, row ("silver-console/con.png", 1)); },
                "Invalid or duplicate expansion resource path" },
    ParseCase { "case duplicate", [] (juce::DynamicObject& d) { addRow (d, row ("silver-console/ART/background.png", 1)); },
                "Invalid or duplicate expansion resource path" },
    ParseCase { "zero bytes", [] (juce::DynamicObject& d) { addRow (d, row ("silver-console/z.png", 0)); },
                "Invalid expansion resource size or hash" },
    ParseCase { "upper-case digest", [] (juce::DynamicObject& d) { addRow (d, row ("silver-console/z.png", 1, juce::String::repeatedString ("A", 64))); },
                "Invalid expansion resource size or hash" },
    ParseCase { "preview other case", [] (juce::DynamicObject& d) { d.setProperty ("preview", "silver-console/ART/background.png"); },
                "Expansion skin preview must be a listed PNG of at most 512 KiB" },
    ParseCase { "preview not png", [] (juce::DynamicObject& d) { d.setProperty ("preview", "silver-console/skin.json"); },
                "Expansion skin preview must be a listed PNG" },
    ParseCase { "preview listed", [] (juce::DynamicObject& d) { d.setProperty ("preview", "silver-console/art/background.png"); }, "" }));

// Two rows near 512 MiB and one of 2 bytes add up to 1073741823 plus extraBytes. With 1 the sum is
// exactly 1 GiB and passes; with 2 it is one byte over.
TEST (ExpansionSkinParse, TotalSizeIsBoundedAtExactlyOneGibibyte)
{
    const auto withTotal = [] (juce::int64 extraBytes)
    {
        return parseRefusal ([extraBytes] (juce::DynamicObject& d)
        {
            juce::Array<juce::var> rows;
            rows.add (row ("silver-console/skin.json", 536870912));
            // Stays below 512 MiB even with the larger extra, at 536870911 bytes, so the limit on
            // a single file cannot be what refuses the table.
            rows.add (row ("silver-console/projection.json", 536870912 - 2 - 1 + extraBytes));
            rows.add (row ("silver-console/effects/effects.json", 2));
            // The new table still lists the three entry points, otherwise a missing one would be
            // reported in the accepted case.
            d.setProperty ("files", rows);
        });
    };

    EXPECT_EQ (withTotal (1), "");
    EXPECT_EQ (withTotal (2), "Expansion artwork exceeds its total size limit");
}

TEST (ExpansionSkinParse, EntryPointListedInAnotherCaseIsAccepted)
{
    EXPECT_EQ (parseRefusal ([] (juce::DynamicObject& d)
    {
        // A reference to the descriptor's own array, so the renamed path is what parse sees. The
        // "projection" property keeps its lower-case spelling, which makes the two differ only in
        // case.
        auto& rows = *d.getProperty ("files").getArray();

        for (auto& r : rows)
            if (r["path"] == "silver-console/projection.json")
                r.getDynamicObject()->setProperty ("path", "silver-console/Projection.json");
    }), "");
}

TEST (ExpansionSkinParse, KeepsEveryFieldAndADeepCopy)
{
    auto descriptor = SkinFixture().descriptor();
    descriptor.getDynamicObject()->setProperty ("extra", "kept");
    const auto package = ExpansionSkinPackage::parse (descriptor);
    // Changed after the parse on purpose. JUCE objects are shared by reference, so a package that
    // merely kept the var would now show "changed".
    descriptor.getDynamicObject()->setProperty ("extra", "changed");

    EXPECT_EQ (package.id, "expansion.test-skin");
    EXPECT_EQ (package.version, 2);
    EXPECT_EQ (package.files.size(), 4u);
    EXPECT_EQ (package.metadata["extra"].toString(), "kept");
    // The fixture lists "skin.json" as the fourth row. Digest lookup is exact about case and gives
    // an empty string when no row matches, unlike the lookup of entry points.
    EXPECT_EQ (package.hashFor ("silver-console/skin.json"), package.files[3].sha256);
    EXPECT_EQ (package.hashFor ("silver-console/SKIN.json"), "");
    // parse is given no folder and no file bytes, so these two fields stay empty; read fills them
    // in.
    EXPECT_TRUE (package.folder == juce::File());
    EXPECT_TRUE (package.manifestSha256.isEmpty());
}

TEST (ExpansionSkinParse, EverySentenceInCheckOrder)
{
    // Start with every rule broken at once; mending the one the parse names
    // must bring up the next rule in check order, until nothing is left.
    auto descriptor = SkinFixture().descriptor();
    auto& d = *descriptor.getDynamicObject();
    // Cloned before the table is overwritten below, so that later steps can build on the fixture's
    // original rows.
    const auto validRows = d.getProperty ("files").clone();
    // Returns a new table made of the valid rows, less the one whose path is given, plus the extra
    // ones. With no path given, none is left out.
    const auto rowsWith = [&validRows] (std::initializer_list<juce::var> extra, const juce::String& without = {})
    {
        juce::Array<juce::var> rows;

        for (const auto& r : *validRows.getArray())
            if (r["path"].toString() != without)
                rows.add (r);

        for (const auto& r : extra)
            rows.add (r);

        return juce::var (rows);
    };
    // Makes a colours object with a single entry, so that the refusal can name only "accent".
    const auto colours = [] (const juce::String& accent)
    {
        auto* object = new juce::DynamicObject();
        object->setProperty ("accent", accent);
        return juce::var (object);
    };

    d.setProperty ("schema", "quarmelo-expansion-skin/v9");
    d.setProperty ("id", "expansion.");
    d.setProperty ("name", 5);
    d.setProperty ("layout", "other");
    d.setProperty ("version", 0);
    d.setProperty ("minimumProductVersion", "1.2");
    d.setProperty ("author", "a\tb");
    d.setProperty ("colours", 5);
    d.setProperty ("main", "silver-console/main.json");
    d.setProperty ("files", "none");
    d.setProperty ("preview", "silver-console/preview.jpg");

    // Each pair holds the sentence expected now and the change to make afterwards. Several changes
    // mend one rule by breaking the next one on the same property. The name goes from a number to
    // text with a trailing space and then to a valid name; the preview goes from a wrong extension
    // to an unlisted PNG and is then removed. A new rule in parse needs its own step at the
    // matching place.
    const std::vector<std::pair<const char*, std::function<void()>>> steps {
        { "Unsupported expansion skin schema. This skin may need a newer QUARMELO.",
          [&] { d.setProperty ("schema", version2); } },
        { "Invalid expansion skin ID", [&] { d.setProperty ("id", "expansion.ordered"); } },
        { "Expansion skin needs a display name", [&] { d.setProperty ("name", "Ordered "); } },
        { "Invalid expansion skin display name", [&] { d.setProperty ("name", "Ordered"); } },
        { "Unsupported expansion skin layout", [&] { d.setProperty ("layout", "silver-console-v1"); } },
        { "Expansion skin needs a whole-number version from 1 to 999999", [&] { d.setProperty ("version", 3); } },
        { "Invalid minimum product version", [&] { d.setProperty ("minimumProductVersion", "1.0.0"); } },
        { "Invalid expansion skin author", [&] { d.setProperty ("author", "Me"); } },
        { "Expansion skin colours must be an object of #RRGGBB values", [&] { d.setProperty ("colours", colours ("#123")); } },
        { "Expansion skin colour 'accent' must be #RRGGBB or #RRGGBBAA", [&] { d.setProperty ("colours", colours ("#123456")); } },
        { "Invalid expansion skin entry points", [&] { d.setProperty ("main", "silver-console/skin.json"); } },
        { "Invalid expansion resource table", [&] { d.setProperty ("files", rowsWith ({ row ("silver-console/../x", 1) })); } },
        { "Invalid or duplicate expansion resource path", [&] { d.setProperty ("files", rowsWith ({ row ("silver-console/x.png", 0) })); } },
        { "Invalid expansion resource size or hash", [&]
          {
              // Both rows are within the limit for one file and together make exactly 1 GiB. The
              // fixture's own rows push the sum over, so the total is what gets refused.
              d.setProperty ("files", rowsWith ({ row ("silver-console/x.png", 536870912), row ("silver-console/y.png", 536870912) }));
          } },
        { "Expansion artwork exceeds its total size limit",
          [&] { d.setProperty ("files", rowsWith ({}, "silver-console/effects/effects.json")); } },
        { "Missing expansion skin entry point", [&] { d.setProperty ("files", rowsWith ({})); } },
        { "Expansion skin preview must be a listed PNG", [&] { d.setProperty ("preview", "silver-console/unlisted.png"); } },
        { "Expansion skin preview must be a listed PNG of at most 512 KiB", [&] { d.removeProperty ("preview"); } },
    };

    for (const auto& [sentence, mend] : steps)
    {
        // An assertion, not an expectation, because each step builds on the one before. After a
        // mismatch the later sentences would say nothing useful.
        ASSERT_EQ (refusalOf ([&] { ExpansionSkinPackage::parse (descriptor); }), juce::String (sentence));
        mend();
    }

    EXPECT_EQ (refusalOf ([&] { ExpansionSkinPackage::parse (descriptor); }), "");
}

TEST (ExpansionSkinRules, SafePathsAsTheRuleSays)
{
    // Near misses of reserved Windows device names. Only COM1 to COM9 and the like are reserved,
    // so "com0" and "COM10" pass, as do longer words such as "conx" and "Nul1".
    for (const auto* accepted : { "silver-console/com0.png", "console.png", "COM10.png", "a/b-c_d.e", "conx/Nul1.png" })
        EXPECT_TRUE (ExpansionSkinPackage::safePath (accepted)) << accepted;

    // Device names are refused in either case, in a later path part, and with extensions after
    // them: "a/Prn.x.png" fails because the text before its first dot is reserved. Dots at the
    // start or end of a part, empty parts, spaces and the preset extension are refused too.
    for (const auto* refused : { "", "../x", "/x", "~x", "a\\b", "c:x", "con.png", "Aux", "com1.png", "LPT9",
                                 "a/.hidden", "a./b", "a//b", "a/b.QuarmeloPreset", "a b", "a?b", "a/", "a/nul",
                                 "a/Prn.x.png" })
        EXPECT_FALSE (ExpansionSkinPackage::safePath (refused)) << refused;

    // Depth is limited to 24 parts. Repeating "a/" 24 times and adding "a" makes 25 and fails; 23
    // repeats make 24 and pass.
    EXPECT_FALSE (ExpansionSkinPackage::safePath (juce::String::repeatedString ("a/", 24) + "a"));
    EXPECT_TRUE (ExpansionSkinPackage::safePath (juce::String::repeatedString ("a/", 23) + "a"));
    // The accented letter is valid UTF-8 but outside the accepted ASCII characters.
    EXPECT_FALSE (ExpansionSkinPackage::safePath (juce::String::fromUTF8 ("caf\xc3\xa9.png")));
    // Length is limited to 768 characters, shown here with a single part so that depth plays no
    // role.
    EXPECT_TRUE (ExpansionSkinPackage::safePath (juce::String::repeatedString ("a", 768)));
    EXPECT_FALSE (ExpansionSkinPackage::safePath (juce::String::repeatedString ("a", 769)));
}

TEST (ExpansionSkinRules, ColoursAndProductVersions)
{
    // Six digits give an opaque colour, hence the leading FF. With eight digits the alpha comes
    // last in the text, though getARGB puts it first: "80" is 128.
    EXPECT_EQ (SkinPalette::parseColour ("#102030")->getARGB(), 0xFF102030u);
    EXPECT_EQ (SkinPalette::parseColour ("#10203080")->getAlpha(), 128);
    EXPECT_FALSE (SkinPalette::parseColour ("#123").has_value());
    EXPECT_FALSE (SkinPalette::parseColour ("102030").has_value());
    EXPECT_FALSE (SkinPalette::parseColour ("#1020zz").has_value());

    auto colours = juce::var (new juce::DynamicObject());
    colours.getDynamicObject()->setProperty ("accent", "#123");
    EXPECT_EQ (refusalOf ([&] { SkinPalette::parse (colours); }), "Expansion skin colour 'accent' must be #RRGGBB or #RRGGBBAA");
    // A skin without colours is not an error. Parsing an empty value gives the built-in palette,
    // and one of its colours is checked here.
    EXPECT_EQ (SkinPalette::parse ({}).inkOnPanel.getARGB(), 0xFF303330u);

    // Goes from text to parts and back, which would lose the zero of "1.10.0" if the version were
    // handled as a decimal number. The line below refuses a five-digit part, and checks only that
    // there is a refusal, not its wording.
    EXPECT_EQ (ExpansionSkinPackage::productVersionText (ExpansionSkinPackage::parseProductVersion ("1.10.0")), "1.10.0");
    EXPECT_NE (refusalOf ([] { ExpansionSkinPackage::parseProductVersion ("1.2.12345"); }), "");
}

//==============================================================================
class ExpansionSkinFolder : public testing::Test
{
protected:
    juce::File skinFolder() const { return scratch.child ("Bank/.quarmelo-skin"); }
    // Writes a fixture to the one skin folder of the test and returns that folder. A second call
    // writes over the first, which is how a test swaps the descriptor under a reader.
    juce::File written (const SkinFixture& fixture = SkinFixture()) const { return fixture.writeTo (skinFolder()); }

    ScratchFolder scratch;
};

TEST_F (ExpansionSkinFolder, ReadRecordsFolderAndDescriptorDigest)
{
    const auto folder = written();
    const auto package = ExpansionSkinPackage::read (folder);

    EXPECT_EQ (package.folder, folder);
    // The digest covers the descriptor file as it is on disk, not a new serialisation of the
    // parsed object.
    EXPECT_EQ (package.manifestSha256, SkinFixture::sha256 (folder.getChildFile ("package.json").loadFileAsString()));
}

TEST_F (ExpansionSkinFolder, TheDescriptorDigestNamesTheBytesThatWereParsed)
{
    const auto folder = written();
    // Takes the bytes first, so the test can change the file between loading and parsing.
    const auto used = vornith::skin::native::readJsonBytes (folder.getChildFile ("package.json"),
                                                            ExpansionSkinPackage::maximumDescriptorBytes);

    // Rewritten between the read and anything that follows it.
    written (SkinFixture ("expansion.test-skin", "Swapped Skin"));
    // The package comes from the bytes passed in, so it keeps the old name and the old digest
    // although the folder now holds "Swapped Skin". Reading the file a second time for the digest
    // would pair old contents with a new digest. revisionKey then finds that the descriptor on
    // disk no longer matches and refuses.
    const auto package = ExpansionSkinPackage::read (folder, used);

    EXPECT_EQ (package.name, "Test Skin");
    EXPECT_EQ (package.manifestSha256, SkinFixture::sha256 (used.toString()));
    EXPECT_EQ (refusalOf ([&] { package.revisionKey ({}); }), "Expansion descriptor changed during discovery");
}

TEST_F (ExpansionSkinFolder, ReadRefusesChangedOrLinkedResources)
{
    const auto folder = written();
    const auto art = folder.getChildFile ("silver-console/art/background.png");

    // One added byte makes the file longer than its row in the descriptor says.
    art.appendText ("x");
    EXPECT_EQ (refusalOf ([&] { ExpansionSkinPackage::read (folder); }), "Expansion resource is missing, linked or changed");

    const auto elsewhere = scratch.write ("elsewhere.png", "not really a picture, but bytes with a digest");
    // The real file has to go before a link can take its name. The link sits at the listed path
    // and leads outside the skin folder.
    art.deleteFile();
    ASSERT_TRUE (elsewhere.createSymbolicLink (art, true));
    EXPECT_EQ (refusalOf ([&] { ExpansionSkinPackage::read (folder); }), "Expansion resource is missing, linked or changed");
}

TEST_F (ExpansionSkinFolder, ReadRefusesAFileOneByteShortOrUnderALinkedFolder)
{
    const auto folder = written();
    const auto artFolder = folder.getChildFile ("silver-console/art");
    const auto art = artFolder.getChildFile ("background.png");
    const auto original = art.loadFileAsString();

    // The null line ending makes JUCE write the text unchanged. The default would turn line breaks
    // into CR LF and could alter the byte count this test depends on.
    art.replaceWithText (original.dropLastCharacters (1), false, false, nullptr);
    EXPECT_EQ (refusalOf ([&] { ExpansionSkinPackage::read (folder); }), "Expansion resource is missing, linked or changed");
    art.replaceWithText (original, false, false, nullptr);
    // Shows that the restored folder is accepted again, so the refusal further down can come only
    // from the linked folder.
    ASSERT_EQ (refusalOf ([&] { ExpansionSkinPackage::read (folder); }), "");

    // The same bytes, reached through a linked folder.
    const auto moved = scratch.child ("art-elsewhere");
    ASSERT_TRUE (artFolder.moveFileTo (moved));
    ASSERT_TRUE (moved.createSymbolicLink (artFolder, true));
    // The picture can still be reached through the link with its original bytes. The refusal below
    // is therefore about a link in a parent folder, which a check of the file alone would miss.
    ASSERT_TRUE (art.existsAsFile());
    EXPECT_EQ (refusalOf ([&] { ExpansionSkinPackage::read (folder); }), "Expansion resource is missing, linked or changed");
}

TEST_F (ExpansionSkinFolder, DescriptorIsBoundedAtFourMebibytes)
{
    const auto folder = written();
    auto descriptor = SkinFixture().descriptor();
    // Added empty first, so that the measured size already includes the key, quotes and comma. The
    // padding then needs one single-byte character for each byte still missing.
    descriptor.getDynamicObject()->setProperty ("pad", juce::String());
    const auto base = (juce::int64) juce::JSON::toString (descriptor, true).getNumBytesAsUTF8();
    descriptor.getDynamicObject()->setProperty (
        "pad", juce::String::repeatedString ("p", (int) (ExpansionSkinPackage::maximumDescriptorBytes - base)));
    const auto text = juce::JSON::toString (descriptor, true);
    // Confirms that the text is exactly at the limit. Without this, a slip in the padding would
    // leave the boundary untested.
    ASSERT_EQ ((juce::int64) text.getNumBytesAsUTF8(), ExpansionSkinPackage::maximumDescriptorBytes);

    folder.getChildFile ("package.json").replaceWithText (text, false, false, nullptr);
    EXPECT_EQ (refusalOf ([&] { ExpansionSkinPackage::read (folder); }), "");

    // A trailing space is valid JSON, so only the size can be the reason for this refusal.
    folder.getChildFile ("package.json").replaceWithText (text + " ", false, false, nullptr);
    EXPECT_EQ (refusalOf ([&] { ExpansionSkinPackage::read (folder); }), "Skin metadata missing or oversized");
}

TEST_F (ExpansionSkinFolder, HostileDescriptorsAreRefusedBeforeParsing)
{
    const auto folder = written();
    const auto descriptor = folder.getChildFile ("package.json");

    // Ten thousand brackets that are never closed would take a recursive parser just as many
    // levels down. The result has to be an ordinary refusal and not an exhausted stack.
    descriptor.replaceWithText (juce::String::repeatedString ("[", 10000), false, false, nullptr);
    EXPECT_EQ (refusalOf ([&] { ExpansionSkinPackage::read (folder); }), "Invalid skin metadata JSON");

    descriptor.deleteFile();
    // The link leads to readable, valid JSON. Following it would bring up the schema sentence for
    // the empty object, so the sentence expected here shows that the link is noticed before the
    // contents are judged.
    scratch.write ("real.json", "{}").createSymbolicLink (descriptor, true);
    EXPECT_EQ (refusalOf ([&] { ExpansionSkinPackage::read (folder); }), "Expansion skin metadata is linked or missing");
}
} // namespace
} // namespace quarmelo::test
