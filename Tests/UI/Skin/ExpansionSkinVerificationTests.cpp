// Proving an installed expansion skin: exactly the listed bytes, the revision
// and validation keys, the validated-key list, canonical JSON comparison and
// the order in which validate runs the file check and the artwork stage.

#include "UI/Skin/ExpansionSkinPackage.h"
#include "State/Files/FileStatus.h"

#include "SkinFixture.h"
#include "TestFolders.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using vornith::skin::native::ExpansionSkinPackage;

namespace quarmelo::test
{
namespace
{
// Each test starts with a fixture skin written to its own scratch folder and read into package
// before the body runs. A body then alters files on disk and asks the same package again, so the
// checks compare the folder as it is now with the listing taken in SetUp.
class ExpansionSkinVerification : public testing::Test
{
protected:
    void SetUp() override { package = ExpansionSkinPackage::read (SkinFixture().writeTo (folder())); }
    // Both settings are handed out by reference and outlive the test object. They are reset here
    // because TearDown also runs after a failed ASSERT, and the touch test ends with "nfs" still
    // assumed.
    void TearDown() override
    {
        vornith::state::FileStatus::distrustAllFileSystems() = false;
        vornith::state::FileStatus::assumedFileSystemType() = nullptr;
    }

    juce::File folder() const { return scratch.child ("Bank/.quarmelo-skin"); }
    juce::File art() const { return folder().getChildFile ("silver-console/art/background.png"); }
    // An empty string means that verifyFiles accepted the folder; otherwise this is the sentence
    // of the refusal.
    juce::String verifyRefusal() const { return refusalOf ([this] { package.verifyFiles ({}); }); }

    ScratchFolder scratch;
    ExpansionSkinPackage package;
};

TEST_F (ExpansionSkinVerification, ExactlyTheListedFilesPass)
{
    EXPECT_EQ (verifyRefusal(), "");

    folder().getChildFile ("silver-console/empty-folder").createDirectory();
    EXPECT_EQ (verifyRefusal(), "") << "an empty extra folder holds no unlisted file";
}

TEST_F (ExpansionSkinVerification, EveryDefectHasItsSentence)
{
    // The damage is applied to a freshly written folder, and the sentence must match the whole
    // refusal.
    struct Case
    {
        const char* what;
        std::function<void()> damage;
        const char* sentence;
    };

    const std::vector<Case> cases {
        { "hidden extra file", [this] { folder().getChildFile ("silver-console/.DS_Store").replaceWithText ("x"); },
          "Expansion contains an unlisted resource" },
        { "listed file deleted", [this] { art().deleteFile(); }, "Expansion resource is missing" },
        { "listed file linked", [this]
          {
              // The content moves out of the skin folder and a link takes its place, so the listed
              // path still resolves. JUCE calls this on the target and passes the place of the
              // link, not the other way round.
              const auto target = scratch.write ("target.png", art().loadFileAsString());
              art().deleteFile();
              target.createSymbolicLink (art(), true);
          },
          "Expansion contains a linked resource" },
        { "same size, other bytes", [this]
          {
              auto text = art().loadFileAsString();
              // Swapping one character for another keeps the length, so only the checksum can
              // tell. The nullptr leaves line breaks as they are; JUCE's default would convert
              // them to CR LF and could change the size.
              art().replaceWithText (text.replaceSection (0, 1, "N"), false, false, nullptr);
          },
          "Expansion resource checksum mismatch" },
        { "one byte more", [this] { art().appendText ("x", false, false, nullptr); },
          "Expansion resource size or path changed" },
    };

    for (const auto& c : cases)
    {
        // The package read in SetUp is kept for each case, which works because the fixture writes
        // the same listed content again.
        SkinFixture().writeTo (folder());
        c.damage();
        EXPECT_EQ (verifyRefusal(), juce::String (c.sentence)) << c.what;
        // Removing the whole folder keeps leftovers out of the next case: a surviving .DS_Store
        // would make it fail as an unlisted resource.
        folder().deleteRecursively();
    }
}

TEST (ExpansionSkinWalk, StopsAtTheEntryLimit)
{
    // No package fixture here: this test needs a folder it can fill with entries.
    const MemoryScratchFolder memory;
    const auto folder = SkinFixture().writeTo (memory.folder().getChildFile ("skin"));
    const auto package = ExpansionSkinPackage::read (folder);
    const auto extra = folder.getChildFile ("silver-console/many");
    extra.createDirectory();

    // Fill the folder up to exactly the limit with empty folders.
    int existing = 0;
    // The count is recursive and takes in folders as well as files, including the "many" folder
    // made just above.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories))
        existing += entry.getFile() != juce::File() ? 1 : 0;

    // Starting at the existing count adds exactly the remainder: with 12 entries present, folders
    // 12 up to the limit minus one are made.
    for (int i = existing; i < ExpansionSkinPackage::maximumFolderEntries; ++i)
        ::mkdir (extra.getChildFile (juce::String (i)).getFullPathName().toRawUTF8(), 0755);

    // A folder holding exactly the limit still passes; the single folder added next is what tips
    // it over.
    EXPECT_EQ (refusalOf ([&] { package.verifyFiles ({}); }), "");
    extra.getChildFile ("one-more").createDirectory();
    EXPECT_EQ (refusalOf ([&] { package.verifyFiles ({}); }), "Expansion directory has too many entries");
}

TEST_F (ExpansionSkinVerification, RevisionKeyFollowsContentOrStatus)
{
    const auto trustedKey = package.revisionKey ({});
    vornith::state::FileStatus::distrustAllFileSystems() = true;
    const auto hashedKey = package.revisionKey ({});
    // Nothing on disk has changed between the two calls, so the difference comes only from how the
    // key is made: from file status or from content.
    EXPECT_NE (trustedKey, hashedKey);

    // Rewriting identical bytes changes the status but not the content.
    juce::Thread::sleep (5);
    art().replaceWithText (art().loadFileAsString(), false, false, nullptr);
    EXPECT_EQ (package.revisionKey ({}), hashedKey);

    vornith::state::FileStatus::distrustAllFileSystems() = false;

    // Where no valid status can be taken, the key has no status to follow and would not change
    // after a rewrite of equal bytes, so the expectation is left out.
    if (vornith::state::FileStatus::take (art(), false).valid)
    {
        EXPECT_NE (package.revisionKey ({}), trustedKey);
    }

    // A trailing space means nothing in JSON, yet it counts as a changed descriptor.
    folder().getChildFile ("package.json").appendText (" ");
    EXPECT_EQ (refusalOf ([this] { package.revisionKey ({}); }), "Expansion descriptor changed during discovery");
}

TEST_F (ExpansionSkinVerification, ATouchChangesASnapshotKeyButNotAContentKey)
{
    using vornith::state::FileStatus;

    struct Case
    {
        // A literal fits here because the setting takes the pointer itself from this field.
        const char* fileSystem;
        bool keyChanges;
    };

    for (const auto& c : { Case { "apfs", true }, Case { "ext4", true }, Case { "vfat", false }, Case { "nfs", false } })
    {
        FileStatus::assumedFileSystemType() = c.fileSystem;
        // Taken after the file system is set, so that both keys are made under the same assumption
        // and only the touch lies between them.
        const auto before = package.revisionKey ({});

        // Same bytes, new times: only the file's status changes.
        const auto modified = art().getLastModificationTime();
        // Must succeed, or the two cases that expect an unchanged key would pass without any
        // touch. Each round moves the time back another 1000 seconds.
        ASSERT_TRUE (art().setLastModificationTime (modified - juce::RelativeTime::seconds (1000.0)));

        const auto after = package.revisionKey ({});
        EXPECT_EQ (after != before, c.keyChanges) << c.fileSystem;
    }
}

TEST_F (ExpansionSkinVerification, ValidationKeysDifferOnlyInTheProofLine)
{
    const auto root = scratch.child ("skins");
    auto admitted = juce::StringArray::fromLines (package.validationKey (root, true, {}));
    auto refused = juce::StringArray::fromLines (package.validationKey (root, false, {}));

    // The key is four lines long, and the line at index 1 carries the flag passed as the second
    // argument.
    ASSERT_EQ (admitted.size(), 4);
    EXPECT_EQ (admitted[1], "1");
    EXPECT_EQ (refused[1], "0");
    // Removing the flag line moves the next one up, which is why index 1 holds the package's id in
    // the last expectation.
    admitted.remove (1);
    refused.remove (1);
    EXPECT_EQ (admitted, refused);
    EXPECT_EQ (admitted[1], "expansion.test-skin");
}

TEST (ExpansionSkinValidatedKeys, KeepTheNewestSixtyFour)
{
    const auto key = [] (int i) { return "validated-key-test-" + juce::String (i); };

    // One key more than the list holds, so key 0 has to go, along with anything marked by earlier
    // tests.
    for (int i = 0; i < 65; ++i)
        ExpansionSkinPackage::markValidated (key (i));

    // Marking the newest key again must not take a second place. If it did, key 1 would be pushed
    // out and the loop below would fail at 1.
    ExpansionSkinPackage::markValidated (key (64));
    EXPECT_FALSE (ExpansionSkinPackage::wasValidated (key (0)));

    for (int i = 1; i < 65; ++i)
        EXPECT_TRUE (ExpansionSkinPackage::wasValidated (key (i))) << i;
}

TEST (ExpansionSkinJson, SameIgnoresKeyOrderButNotArrayOrder)
{
    struct Case
    {
        const char* a;
        const char* b;
        bool same;
    };

    // A member that is null differs from one that is absent, and the number 1 differs from the
    // string "1". Objects inside arrays still compare without regard to key order.
    const Case cases[] {
        { R"({"a": 1, "b": 2})", R"({"b": 2, "a": 1})", true },
        { R"({"a": 1, "b": {"c": [1, 2], "d": 3}})", R"({"b": {"d": 3, "c": [1, 2]}, "a": 1})", true },
        { R"([{"x": 1, "y": 2}, 3])", R"([{"y": 2, "x": 1}, 3])", true },
        { "[1, 2]", "[2, 1]", false },
        { R"({"a": [1, 2]})", R"({"a": [2, 1]})", false },
        { R"({"a": 1})", R"({"a": 1, "b": null})", false },
        { R"({"a": 1})", R"({"a": "1"})", false },
        { R"({"a": 0.5})", R"({"a": 0.25})", false },
        { "[]", "{}", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (vornith::skin::native::same (juce::JSON::parse (c.a), juce::JSON::parse (c.b)), c.same)
            << c.a << " against " << c.b;

    // The braces make void values, which equal each other but not an empty array.
    EXPECT_TRUE (vornith::skin::native::same ({}, {})) << "two absent values";
    EXPECT_FALSE (vornith::skin::native::same ({}, juce::JSON::parse ("[]")));
}

//==============================================================================
/** Puts a fake artwork stage in place for one test. */
class ScopedArtworkStage
{
public:
    // The exchange installs the fake and keeps the previous stage in one step.
    explicit ScopedArtworkStage (ExpansionSkinPackage::ArtworkStage fake)
        : saved (std::exchange (ExpansionSkinPackage::artworkStage(), std::move (fake))) {}
    // Restores the stage even when a failed assertion leaves the test early.
    ~ScopedArtworkStage() { ExpansionSkinPackage::artworkStage() = saved; }

private:
    ExpansionSkinPackage::ArtworkStage saved;
};

// No fake is installed, so the stage already in place runs, with a "skins" folder into which this
// test has put nothing.
TEST_F (ExpansionSkinVerification, ArtworkStageComparesWithTheBuiltInLayoutByDefault)
{
    // Without a built-in skin to compare with, nothing can be proven.
    EXPECT_EQ (refusalOf ([this] { package.validate (scratch.child ("skins"), false, {}, nullptr, true); }),
               "Skin metadata missing or oversized");
}

TEST_F (ExpansionSkinVerification, ArtworkStageRunsOnlyAfterTheFileCheck)
{
    int stageRuns = 0;
    bool sawAllOrders = false;
    // Returning without throwing counts as acceptance. The lambda refers to the two locals above,
    // so this object is declared after them and is destroyed first.
    const ScopedArtworkStage accept ([&] (const ExpansionSkinPackage&, const juce::File&, bool,
                                          const ExpansionSkinPackage::CancelTest&,
                                          std::shared_ptr<const vornith::skin::native::Package>*, bool allOrders)
    {
        ++stageRuns;
        sawAllOrders = allOrders;
    });

    EXPECT_EQ (refusalOf ([this] { package.validate ({}, false, {}, nullptr, true); }), "");
    // Shows that the last argument of validate reaches the stage.
    EXPECT_TRUE (sawAllOrders);

    // The cancel test answers true from its first question, so this call ends before the stage.
    EXPECT_EQ (refusalOf ([this] { package.validate ({}, false, [] { return true; }, nullptr, true); }),
               "Expansion skin operation cancelled");

    art().appendText ("x");
    EXPECT_EQ (refusalOf ([this] { package.validate ({}, false, {}, nullptr, true); }),
               "Expansion resource size or path changed");
    // Only the first of the three calls reached the stage; neither the cancelled one nor the one
    // with a damaged file did.
    EXPECT_EQ (stageRuns, 1);
}
} // namespace
} // namespace quarmelo::test
