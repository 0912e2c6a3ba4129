/*
 * Covers the rules that content paths must meet before they are used as files. The first test
 * feeds path texts to safePath() and compares the sentence it throws, the second sorts side files
 * from real content by name alone, and the last works on disk, where links can lead out of a
 * folder although the path text looks contained.
 */
#include "State/Files/PathSafety.h"

#include "TestFolders.h"

#include <gtest/gtest.h>

namespace
{
using namespace vornith::state::content;
using quarmelo::test::refusalOf;

struct PathCase
{
    juce::String path;
    // Empty means the path is accepted, matching what refusalOf() returns when nothing is thrown.
    juce::String refusal;
};

// One-letter segments keep the depth cases far below the length limit: 25 segments make only 49
// characters, so the depth rule alone can refuse them.
juce::String pathOfSegments (int segments)
{
    juce::StringArray parts;

    for (int i = 0; i < segments; ++i)
        parts.add ("s");

    return parts.joinIntoString ("/");
}

TEST (PathSafety, EachRuleRefusesWithItsSentence)
{
    const juce::String longest = juce::String::repeatedString ("a", 768);
    const juce::String tooLong = juce::String::repeatedString ("a", 769);

    // Limits are tested on both sides: 768 characters and 24 segments pass, 769 and 25 do not.
    // Reserved names match in any case and with an extension, but only as a whole stem, so
    // "con.wav" is refused while "CONSOLE.wav" and "COM10" pass.
    const PathCase cases[] {
        { "Samples/Kick.wav", "" },
        { longest, "" },
        { pathOfSegments (24), "" },
        { "", "Missing content path." },
        { tooLong, "Unsafe content path: " + tooLong },
        { "/etc/passwd", "Unsafe content path: /etc/passwd" },
        { "~/autostart", "Unsafe content path: ~/autostart" },
        { "C:/x", "Unsafe content path: C:/x" },
        { "a\\b", "Unsafe content path: a\\b" },
        { "a//b", "Unsafe content path: a//b" },
        { "what?.wav", "Unsafe content path: what?.wav" },
        { "a|b", "Unsafe content path: a|b" },
        { pathOfSegments (25), "Content path is too deep." },
        { "../evil.wav", "Ambiguous content path: ../evil.wav" },
        { "Samples/../../evil.wav", "Ambiguous content path: Samples/../../evil.wav" },
        { "__MACOSX/../evil", "Ambiguous content path: __MACOSX/../evil" },
        { "./a", "Ambiguous content path: ./a" },
        { "a/", "Ambiguous content path: a/" },
        { "a /b", "Ambiguous content path: a /b" },
        { "a/b.", "Ambiguous content path: a/b." },
        { ".hidden/Kick.wav", "Ambiguous content path: .hidden/Kick.wav" },
        { "Skins/.quarmelo-skin/package.json", "" },
        { "__MACOSX/._Kick.wav", "" },
        { "Samples/.DS_Store", "" },
        { "a\tb", "Control character in content path." },
        { juce::String ("a") + juce::String::charToString (127), "Control character in content path." },
        { "con.wav", "Reserved content filename." },
        { "Samples/Nul", "Reserved content filename." },
        { "LPT9.txt", "Reserved content filename." },
        { "COM1", "Reserved content filename." },
        { "COM0", "" },
        { "CONSOLE.wav", "" },
        { "COM10", "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (refusalOf ([&] { safePath (c.path); }), c.refusal) << c.path;
}

TEST (PathSafety, AncillaryFilesAreRecognised)
{
    EXPECT_TRUE (ancillary ("__MACOSX/Samples/x"));
    EXPECT_TRUE (ancillary ("Samples/._Kick.wav"));
    EXPECT_TRUE (ancillary (".DS_Store"));
    EXPECT_TRUE (ancillary ("docs/readme.TXT"));
    EXPECT_TRUE (ancillary ("README.md"));
    EXPECT_TRUE (ancillary ("license.txt"));
    EXPECT_FALSE (ancillary ("Samples/Kick.wav"));
    // A readme name counts only as the last segment; here it is a folder holding a sample.
    // Likewise "__MACOSX" must be the whole segment, not its ending.
    EXPECT_FALSE (ancillary ("README.txt/inner.wav"));
    EXPECT_FALSE (ancillary ("x__MACOSX/a"));
}

TEST (PathSafety, ContainedPlainFileRefusesLinksOnTheWay)
{
    quarmelo::test::ScratchFolder scratch;
    const auto package = scratch.child ("package");
    const auto file = scratch.write ("package/items/0.wav", "x");
    const auto outside = scratch.write ("outside/1.wav", "y");

    EXPECT_TRUE (isContainedPlainFile (package, file));
    EXPECT_FALSE (isContainedPlainFile (package, outside));
    EXPECT_FALSE (isContainedPlainFile (package, package.getChildFile ("items/missing.wav")));
    // A folder inside the package is contained but is not a file.
    EXPECT_FALSE (isContainedPlainFile (package, package.getChildFile ("items")));

    // The path text stays inside the package while the linked folder leads to outside/1.wav, so
    // comparing texts would not be enough.
    ASSERT_TRUE (outside.getParentDirectory().createSymbolicLink (package.getChildFile ("linked"), true));
    EXPECT_FALSE (isContainedPlainFile (package, package.getChildFile ("linked/1.wav")));

    // Here the last segment itself is the link; its parent folders are real.
    ASSERT_TRUE (outside.createSymbolicLink (package.getChildFile ("items/link.wav"), true));
    EXPECT_FALSE (isContainedPlainFile (package, package.getChildFile ("items/link.wav")));
}
} // namespace
