/*
 * These tests fix how the list of hidden presets is stored as JSON in the user folder and what
 * happens to it on bad files, long lists and competing processes. Tests mostly go through hide(),
 * which writes through the shared curation object, and then compare its list in memory with the
 * text on disk. Where a test needs proof that the file itself is right, or an object that has read
 * nothing yet, it builds a second PresetCuration on the same folder. The last tests start a helper
 * process that edits the list or holds its lock.
 */
#include "State/Presets/PresetCuration.h"

#include "HelperProcess.h"
#include "TestFolders.h"

#include <gtest/gtest.h>

namespace
{
using vornith::state::PresetCuration;
using quarmelo::test::HelperProcess;

class Curation : public ::testing::Test
{
protected:
    juce::File userFolder() const { return scratch.child ("Presets/User"); }
    juce::File curationFile() const { return userFolder().getChildFile (".library-curation.json"); }

    // Gives back the error text, so an empty string means the write succeeded.
    juce::String hide (const juce::String& identity)
    {
        juce::String error;
        curation.write (identity, true, false, error);
        return error;
    }

    // Must stay above curation: members are built in the order of declaration, and userFolder()
    // reads scratch while curation is being built.
    quarmelo::test::ScratchFolder scratch;
    PresetCuration curation { userFolder() };
};

TEST_F (Curation, NoFileMeansNothingHiddenAndTheFirstHideCreatesIt)
{
    juce::String error;
    EXPECT_TRUE (curation.read (error));
    EXPECT_TRUE (curation.hiddenIdentities().isEmpty());

    EXPECT_EQ (hide ("user:PAD:Warm"), "");
    // The comparison is byte for byte: CRLF line ends, two-space indents and no line end after the
    // last brace.
    EXPECT_EQ (curationFile().loadFileAsString(),
               "{\r\n  \"version\": 1,\r\n  \"hidden\": [\r\n    \"user:PAD:Warm\"\r\n  ]\r\n}");
    EXPECT_EQ (curation.hiddenIdentities(), juce::StringArray ("user:PAD:Warm"));
}

TEST_F (Curation, RepeatsAreReadOnceAndRewritesKeepTheContent)
{
    userFolder().createDirectory();
    curationFile().replaceWithText (R"({"hidden": ["a", "b", "a"], "version": 1, "other": true})");

    juce::String error;
    ASSERT_TRUE (curation.read (error));
    // The second "a" is dropped and the first keeps its place, so a, b, a reads as a, b.
    EXPECT_EQ (curation.hiddenIdentities(), juce::StringArray ("a", "b"));

    // Hiding an identity that is already hidden still succeeds. The file then holds what textFor
    // gives for the list alone, so the repeated "a" and the extra member "other" are gone.
    EXPECT_EQ (hide ("a"), "");
    const auto once = curationFile().loadFileAsString();
    EXPECT_EQ (once, PresetCuration::textFor ({ "a", "b" }));

    ASSERT_TRUE (curation.write ("c", false, false, error)) << "showing a visible preset succeeds";
    EXPECT_EQ (curationFile().loadFileAsString(), once);

    ASSERT_TRUE (curation.write ("a", false, false, error));
    EXPECT_EQ (curation.hiddenIdentities(), juce::StringArray ("b"));
}

TEST_F (Curation, RestoreAllKeepsOnlyTheFurtherIdentities)
{
    hide ("a");
    hide ("b");
    juce::String error;
    // With the third argument true, a and b are dropped before the further identities are added,
    // and the repeated x is taken once.
    ASSERT_TRUE (curation.write ({}, false, true, error, { "x", "y", "x" }));
    EXPECT_EQ (curation.hiddenIdentities(), juce::StringArray ("x", "y"));

    // A new object has no list of its own, so this checks what reached the disk.
    PresetCuration fresh { userFolder() };
    ASSERT_TRUE (fresh.read (error));
    EXPECT_EQ (fresh.hiddenIdentities(), juce::StringArray ("x", "y"));
}

TEST_F (Curation, BadFilesAreNeverOverwritten)
{
    struct Case
    {
        juce::String text;
        juce::String error;
    };

    // The first six texts fail on their form: a version that is a double or a string, a list that
    // is an object, a root that is an array, text that is no JSON, and nesting 200000 deep. The
    // next three fail on one entry: a number, an empty string, and 1025 characters. The last has
    // an empty list, but its padding alone is 1048576 characters, so the whole text is larger than
    // that.
    const Case cases[] {
        { R"({"version": 1.0, "hidden": []})", "The curation file is unreadable. It has been retained unchanged." },
        { R"({"version": "1", "hidden": []})", "The curation file is unreadable. It has been retained unchanged." },
        { R"({"version": 1, "hidden": {}})", "The curation file is unreadable. It has been retained unchanged." },
        { R"([1])", "The curation file is unreadable. It has been retained unchanged." },
        { "not json", "The curation file is unreadable. It has been retained unchanged." },
        { juce::String::repeatedString ("[", 200000), "The curation file is unreadable. It has been retained unchanged." },
        { R"({"version": 1, "hidden": ["a", 7]})", "The curation file contains an invalid preset identity." },
        { R"({"version": 1, "hidden": [""]})", "The curation file contains an invalid preset identity." },
        { "{\"version\": 1, \"hidden\": [\"" + juce::String::repeatedString ("x", 1025) + "\"]}",
          "The curation file contains an invalid preset identity." },
        { "{\"version\": 1, \"hidden\": [], \"pad\": \"" + juce::String::repeatedString ("x", 1048576) + "\"}",
          "The curation file exceeds its size limit." },
    };

    for (const auto& c : cases)
    {
        PresetCuration fresh { userFolder() };
        // The order matters: this write needs a good or absent file, so it comes before the bad
        // text is put in place.
        hide ("kept");
        ASSERT_TRUE (curationFile().replaceWithText (c.text));

        juce::String error;
        EXPECT_FALSE (fresh.read (error));
        EXPECT_EQ (error, c.error);
        // A write to a bad file fails with the same message as the read, and the text on disk
        // stays as it was.
        EXPECT_FALSE (fresh.write ("new", true, false, error));
        EXPECT_EQ (error, c.error);
        EXPECT_EQ (curationFile().loadFileAsString(), c.text);

        // A list read before keeps its content when a later read fails.
        EXPECT_FALSE (curation.read (error));
        EXPECT_EQ (curation.hiddenIdentities(), juce::StringArray ("kept"));
        // Without this, the next round's hide would meet the bad file and fail.
        curationFile().deleteFile();
    }
}

TEST_F (Curation, ATooLongListIsNotSaved)
{
    juce::StringArray many;

    // Each identity has 1001 to 1004 characters, fewer than the 1025 refused above, but 1100 of
    // them come to over 1.1 million characters. The list fails as a whole, and no partial file is
    // left.
    for (int i = 0; i < 1100; ++i)
        many.add (juce::String::repeatedString ("x", 1000) + juce::String (i));

    juce::String error;
    EXPECT_FALSE (curation.write ({}, false, false, error, many));
    EXPECT_EQ (error, "The curation settings could not be saved.");
    EXPECT_FALSE (curationFile().exists());
}

TEST_F (Curation, LockNameUsesThe64BitPathHash)
{
    const juce::File folder ("/u/P");
    juce::uint64 hash = 0;

    // Unsigned arithmetic wraps at 64 bits. For the path /u/P the steps are 47, 4864, 491311 and
    // 49622491, which is 2f52ddb in hex.
    for (auto c : folder.getFullPathName())
        hash = hash * 101 + static_cast<juce::uint64> (c);

    EXPECT_EQ (PresetCuration::lockNameFor (folder), "QUARMELO-curation-" + juce::String::toHexString (static_cast<juce::int64> (hash)));
    EXPECT_EQ (PresetCuration::lockNameFor (folder), "QUARMELO-curation-" + juce::String::toHexString (static_cast<juce::int64> (folder.getFullPathName().hashCode64())));
    // The prefix is 18 characters long, so this looks at the first hex digit: the hash is not
    // padded with zeros.
    EXPECT_FALSE (PresetCuration::lockNameFor (folder).substring (18).startsWith ("0"));
}

TEST_F (Curation, ChangesOfAnotherProcessSurvive)
{
    hide ("mine:1");
    // The helper changes the file behind the back of curation, whose list still holds just mine:1.
    // The next hide must therefore start from the file, not from memory, or theirs:2 would be
    // lost.
    EXPECT_EQ (HelperProcess::run ({ "hide", userFolder().getFullPathName(), "theirs:2" }), "hidden");
    EXPECT_EQ (hide ("mine:3"), "");
    EXPECT_EQ (curation.hiddenIdentities(), juce::StringArray ("mine:1", "theirs:2", "mine:3"));
}

TEST_F (Curation, ALockHeldElsewhereFailsAfterASecondAndChangesNothing)
{
    hide ("before");
    const auto text = curationFile().loadFileAsString();

    HelperProcess helper (HelperProcess::holdArguments ("hold-curation", userFolder(), scratch.folder()));
    ASSERT_TRUE (helper.isHolding());

    const auto started = juce::Time::getMillisecondCounterHiRes();
    EXPECT_EQ (hide ("during"), "Another instance is updating this preset library. Try again.");
    // The bound is a little under a second to leave room for timer differences.
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - started, 900.0);
    EXPECT_EQ (curationFile().loadFileAsString(), text);

    // Returns after waiting for the helper to end, so the lock is free for the next write.
    helper.release();
    EXPECT_EQ (hide ("after"), "");
    EXPECT_EQ (curation.hiddenIdentities(), juce::StringArray ("before", "after"));
}
} // namespace
