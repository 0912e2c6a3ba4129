// The manifest checks of a skin reload: one sentence per refusal, the size
// limits at their edges, the identity rule, and which projection file a
// built-in main page names.

#include "ReloadFixture.h"

#include "UI/Skin/ArtworkDigest.h"
#include "UI/SkinReload/ReloadManifestReading.h"

#include <gtest/gtest.h>

namespace quarmelo::test
{
namespace
{
using vornith::skin::ReloadManifestReading;

// Drives the manifest reader with small files written into a scratch folder and compares the
// refusal it gives, or an empty string where it accepts. The byte and text writers make the parent
// folder first and hand the file back, so a test can create a nested file and keep its handle in
// one expression. Tables of rows run in loops with a new scratch folder per row, so no row can see
// the files of another. The size tests instead rewrite one file in place, one byte apart.
juce::File writeBytes (const juce::File& file, const juce::MemoryBlock& bytes)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithData (bytes.getData(), bytes.getSize());
    return file;
}

// Writes the UTF-8 bytes with no terminator, so the size on disk is exactly that of the text.
juce::File writeText (const juce::File& file, const juce::String& text)
{
    return writeBytes (file, juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()));
}

// A depth of 3 gives "[[[]]]". The brackets balance, so depth is the only thing a parser can
// object to.
juce::String nested (int depth)
{
    return juce::String::repeatedString ("[", depth) + juce::String::repeatedString ("]", depth);
}

// One row of the refusal table. An empty sentence means the manifest must be accepted.
struct ManifestCase
{
    const char* what;
    juce::String text; // empty: no file at all
    ReloadManifestReading::Checks checks;
    const char* sentence;
};

TEST (ReloadManifestReading, EachRefusalHasItsSentence)
{
    // The three values are the identity to match, whether proofs are admitted, and whether an
    // effects schema is demanded. The first and third sets differ only in the second value, which
    // is what turns the proofOnly row from refused to accepted.
    const ReloadManifestReading::Checks silverMain { "silver-console", false, false };
    const ReloadManifestReading::Checks expansionEffects { {}, false, true };
    const ReloadManifestReading::Checks proofsAdmitted { "silver-console", true, false };

    // The identity passes when it equals the wanted id or continues it after a hyphen:
    // "silver-console-x" passes and "silver-consolex" does not. With an empty wanted id the
    // identity is not looked at and the schema decides, where v1 to v3 pass and v4 does not.
    const std::vector<ManifestCase> cases {
        { "missing manifest", {}, silverMain, "FX artwork package is not installed" },
        { "identity equal", R"({"id": "silver-console"})", silverMain, "" },
        { "identity with a suffix", R"({"id": "silver-console-x"})", silverMain, "" },
        { "identity run on", R"({"id": "silver-consolex"})", silverMain, "Artwork package identity mismatch" },
        { "another skin", R"({"id": "ember-walnut"})", silverMain, "Artwork package identity mismatch" },
        { "no identity", R"({"schema": "x"})", silverMain, "Artwork package identity mismatch" },
        { "expansion needs no identity", R"({"schema": "quarmelo-native-effects-skin/v2"})", expansionEffects, "" },
        { "proof refused", R"({"id": "silver-console", "proofOnly": true})", silverMain, "Artwork is still a proof" },
        { "proof admitted", R"({"id": "silver-console", "proofOnly": true})", proofsAdmitted, "" },
        { "effects schema v1", R"({"schema": "quarmelo-native-effects-skin/v1"})", expansionEffects, "" },
        { "effects schema v3", R"({"schema": "quarmelo-native-effects-skin/v3"})", expansionEffects, "" },
        { "effects schema v4", R"({"schema": "quarmelo-native-effects-skin/v4"})", expansionEffects,
          "Invalid FX artwork descriptor" },
        { "effects without schema", R"({"id": "x"})", expansionEffects, "Invalid FX artwork descriptor" },
        // A descriptor too deep for the parser's recursion is no descriptor.
        { "hostile nesting", nested (100000), expansionEffects, "Invalid FX artwork descriptor" },
    };

    for (const auto& testCase : cases)
    {
        // The missing manifest row depends on a new folder, because a skin.json left by another
        // row would be read instead.
        ScratchFolder scratch;
        const auto manifest = scratch.child ("skin/skin.json");

        if (testCase.text.isNotEmpty())
            writeText (manifest, testCase.text);

        EXPECT_EQ (refusalOf ([&] { ReloadManifestReading::read (manifest, testCase.checks); }), testCase.sentence)
            << testCase.what;
    }
}

TEST (ReloadManifestReading, TheDigestIsOfTheBytesThatWereChecked)
{
    ScratchFolder scratch;
    // The id carries a suffix and proofOnly is present but false, so both checks pass and the test
    // reaches the digest.
    const juce::String text = R"({"id": "silver-console-proof", "proofOnly": false})";
    const auto manifest = writeText (scratch.child ("skin.json"), text);

    const auto read = ReloadManifestReading::read (manifest, { "silver-console", false, false });

    // The expected digest is computed separately from the file on disk, so a digest of
    // re-serialised JSON would not match.
    EXPECT_EQ (read.sha256, kembrot::ui::runtime::artworkFileSha256 (manifest));
    EXPECT_EQ (read.sha256, read.sha256.toLowerCase());
    EXPECT_EQ (read.descriptor["id"].toString(), "silver-console-proof");
}

TEST (ReloadManifestReading, SizeLimitsHoldAtTheirEdges)
{
    ScratchFolder scratch;
    const juce::String manifestText = R"({"id": "silver-console"})";
    const auto manifest = scratch.child ("skin.json");
    const ReloadManifestReading::Checks checks { "silver-console", false, false };

    // 4194304 is 4 * 1024 * 1024, and a file of exactly that size is still read. Trailing spaces
    // leave the JSON valid, so the one byte added below is the only reason for the refusal.
    writeBytes (manifest, paddedTo (manifestText, 4194304));
    EXPECT_EQ (refusalOf ([&] { ReloadManifestReading::read (manifest, checks); }), "");
    writeBytes (manifest, paddedTo (manifestText, 4194305));
    EXPECT_EQ (refusalOf ([&] { ReloadManifestReading::read (manifest, checks); }), "Artwork manifest exceeds limit");

    const juce::String projectionText = R"({"controls": []})";
    const auto projection = scratch.child ("projection.json");

    // The projection has its own limit of 8 * 1024 * 1024 bytes, twice that of the manifest.
    // Looking up the controls shows that the padded file was really parsed.
    writeBytes (projection, paddedTo (projectionText, 8388608));
    EXPECT_TRUE (ReloadManifestReading::readProjection (projection)["controls"].isArray());
    writeBytes (projection, paddedTo (projectionText, 8388609));
    EXPECT_EQ (refusalOf ([&] { ReloadManifestReading::readProjection (projection); }),
               "Measured projection missing or oversized");
}

TEST (ReloadManifestReading, AProjectionMustBeAnObject)
{
    // Valid JSON of another type and text that does not parse share one sentence. In the deepest
    // row the outer value is an object, so its nesting is what fails and not its type.
    const std::vector<std::pair<juce::String, const char*>> cases {
        { R"({"controls": []})", "" },
        { "[1, 2]", "Invalid measured projection" },
        { "\"text\"", "Invalid measured projection" },
        { "not json at all", "Invalid measured projection" },
        { "   ", "Invalid measured projection" },
        { "{\"a\": " + nested (100000) + "}", "Invalid measured projection" },
    };

    for (const auto& [text, sentence] : cases)
    {
        ScratchFolder scratch;
        const auto file = writeText (scratch.child ("projection.json"), text);
        // The label is cut to 40 characters because the nested row is over 200,000 characters
        // long.
        EXPECT_EQ (refusalOf ([&] { ReloadManifestReading::readProjection (file); }), sentence) << text.substring (0, 40);
    }

    ScratchFolder scratch;
    // An absent file is refused with the sentence of the size limit, not with the one for bad
    // content.
    EXPECT_EQ (refusalOf ([&] { ReloadManifestReading::readProjection (scratch.child ("absent.json")); }),
               "Measured projection missing or oversized");
}

// One row of the naming table. A single expected value can hold a path or a sentence because a row
// ends in just one of them.
struct ProjectionNameCase
{
    const char* what;
    juce::String descriptor;
    bool proofAllowed;
    bool defaultFileExists;
    juce::String expected; // file name in the manifest's folder, or the sentence
};

TEST (ReloadManifestReading, TheProjectionFileIsNamedByTheDescriptor)
{
    // A non-empty projectionFile wins, then a non-empty sourceProjection, then projection.json.
    // The proof name is chosen only when proofs are admitted and projection.json is absent. With
    // no proofs the default is named even though it does not exist, so naming a file is no promise
    // that it can be read. Two dots in a row are refused anywhere, even inside "p..json".
    const std::vector<ProjectionNameCase> cases {
        { "default", "{}", false, true, "projection.json" },
        { "default missing, no proofs", "{}", false, false, "projection.json" },
        { "default missing, proofs", "{}", true, false, "projection-proof.json" },
        { "default present, proofs", "{}", true, true, "projection.json" },
        { "named", R"({"projectionFile": "measured.json"})", true, false, "measured.json" },
        { "named source", R"({"sourceProjection": "source.json"})", true, false, "source.json" },
        { "file before source", R"({"projectionFile": "a.json", "sourceProjection": "b.json"})", false, true,
          "a.json" },
        { "empty name falls through", R"({"projectionFile": "", "sourceProjection": "b.json"})", false, true,
          "b.json" },
        { "nested folder", R"({"projectionFile": "measure/p.json"})", false, true, "measure/p.json" },
        { "parent", R"({"projectionFile": "../p.json"})", false, true, "Invalid projection path" },
        { "dots inside", R"({"projectionFile": "p..json"})", false, true, "Invalid projection path" },
        { "dots in source", R"({"sourceProjection": "a/../p.json"})", false, true, "Invalid projection path" },
        { "absolute", R"({"projectionFile": "/etc/p.json"})", false, true, "Invalid projection path" },
    };

    for (const auto& testCase : cases)
    {
        ScratchFolder scratch;
        // The manifest serves as a location here. The descriptor under test is passed in already
        // parsed, so the text of this file does not matter.
        const auto manifest = writeText (scratch.child ("skin/skin.json"), "{}");

        if (testCase.defaultFileExists)
            writeText (scratch.child ("skin/projection.json"), "{}");

        // Stays empty when the call refuses, since the assignment inside the lambda is then never
        // reached.
        juce::String outcome;
        const auto sentence = refusalOf ([&]
        {
            outcome = ReloadManifestReading::projectionFileFor (manifest, juce::JSON::parse (testCase.descriptor),
                                                                testCase.proofAllowed)
                          .getRelativePathFrom (manifest.getParentDirectory());
        });

        // A refusal takes precedence. Otherwise the path relative to the manifest's folder is
        // compared, which keeps the scratch folder's own path out of the table.
        EXPECT_EQ (sentence.isNotEmpty() ? sentence : outcome, testCase.expected) << testCase.what;
    }
}
} // namespace
} // namespace quarmelo::test
