// Finding installed expansion skins in bank folders, and admitting the id of
// a skin about to be installed.

#include "UI/Skin/ExpansionSkinPackage.h"

#include "SkinFixture.h"
#include "TestFolders.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>

using vornith::skin::native::ExpansionSkinPackage;

namespace quarmelo::test
{
namespace
{
// Gives each test an empty scratch tree that holds the user preset folder, so the skins a test
// installs are the only ones discovery can find there.
class ExpansionSkinDiscovery : public testing::Test
{
protected:
    juce::File user() const { return scratch.child ("Presets/User"); }

    // Writes the fixture to the bank's ".quarmelo-skin" folder, where discovery looks. Installing
    // again under the same bank name writes over the earlier skin, which the rewrite test relies
    // on.
    void install (const juce::String& bank, const SkinFixture& fixture) const
    {
        fixture.writeTo (user().getChildFile (bank).getChildFile (".quarmelo-skin"));
    }

    // Keeps the ids in the order discover returned them, so comparing the result with a list
    // checks the sorting as well as the contents.
    juce::StringArray listedIds (bool proofAllowed = false) const
    {
        juce::StringArray ids;

        for (const auto& package : ExpansionSkinPackage::discover (user(), proofAllowed))
            ids.add (package.id);

        return ids;
    }

    ScratchFolder scratch;
    ScopedEnvironment contentVariable { "QUARMELO_PRESET_FACTORY_FOLDER", nullptr };
};

TEST_F (ExpansionSkinDiscovery, ListsBankSkinsSortedByName)
{
    // Installed in reverse order, so the expected list cannot come from installation order. The
    // third bank starts with a dot and must be passed over although its skin is complete.
    install ("Zeta", SkinFixture ("expansion.zeta", "zeta"));
    install ("Alpha", SkinFixture ("expansion.alpha", "Alpha"));
    install (".hidden", SkinFixture ("expansion.hidden", "Hidden"));

    EXPECT_EQ (listedIds(), juce::StringArray ({ "expansion.alpha", "expansion.zeta" }));
}

TEST_F (ExpansionSkinDiscovery, ProofsAndUnsaidProofStateFollowTheSwitch)
{
    install ("Proof", SkinFixture ("expansion.proof", "Proof").asProof());
    auto unsaid = SkinFixture ("expansion.unsaid", "Unsaid");
    // The replaced file has a schema but says nothing about proof state. Such a skin stays out
    // under both settings, because silence counts neither as finished nor as a proof.
    unsaid.withFile ("silver-console/skin.json", R"({"schema": "quarmelo-native-skin-package/v1"})");
    install ("Unsaid", unsaid);
    auto textual = SkinFixture ("expansion.textual", "Textual");
    // Here the flag is the text "false", not a JSON boolean, so it must not be taken for a
    // finished skin.
    textual.withFile ("silver-console/effects/effects.json", R"({"proofOnly": "false"})");
    install ("Textual", textual);

    EXPECT_TRUE (listedIds (false).isEmpty());
    EXPECT_EQ (listedIds (true), juce::StringArray ({ "expansion.proof" }));
}

// The rows share one bank folder, so their order matters: each pass would fail if discovery reused
// what it had read in the pass before. The last row repeats the first to show that a skin returns
// after a broken manifest is mended.
TEST_F (ExpansionSkinDiscovery, ManifestsRewrittenBetweenDiscoveriesAreReadAgain)
{
    // Each rewrite follows a discovery that read the manifests before it.
    struct Rewrite
    {
        const char* what;
        std::function<void (SkinFixture&)> edit;
        bool listed;
        bool listedAsProof;
    };

    const juce::StringArray skin { "expansion.edited" };
    const Rewrite rewrites[] {
        { "finished", [] (SkinFixture&) {}, true, true },
        { "proof", [] (SkinFixture& fixture) { fixture.asProof(); }, false, true },
        { "unsaid", [] (SkinFixture& fixture)
          { fixture.withFile ("silver-console/effects/effects.json", R"({"schema": "x"})"); }, false, false },
        { "not JSON", [] (SkinFixture& fixture) { fixture.withFile ("silver-console/skin.json", "{"); }, false, false },
        { "finished again", [] (SkinFixture&) {}, true, true },
    };

    for (const auto& rewrite : rewrites)
    {
        SCOPED_TRACE (rewrite.what);
        // A fresh fixture per row keeps one edit from leaking into the next.
        SkinFixture fixture ("expansion.edited", "Edited");
        rewrite.edit (fixture);
        install ("Bank", fixture);

        EXPECT_EQ (listedIds (false), rewrite.listed ? skin : juce::StringArray());
        EXPECT_EQ (listedIds (true), rewrite.listedAsProof ? skin : juce::StringArray());
    }
}

// Neither skin wins when two banks claim one id, since picking one would depend on folder order.
// The unrelated third skin shows that the clash does not empty the whole list.
TEST_F (ExpansionSkinDiscovery, TwoBankSkinsWithOneIdHideEachOther)
{
    install ("One", SkinFixture ("expansion.same", "One"));
    install ("Two", SkinFixture ("expansion.same", "Two"));
    install ("Other", SkinFixture ("expansion.other", "Other"));

    EXPECT_EQ (listedIds(), juce::StringArray ({ "expansion.other" }));
}

TEST_F (ExpansionSkinDiscovery, MinimumProductVersionIsComparedPartByPart)
{
    // The expectations fit a running version of 1.2.0. In "0.9.9999" the first part already
    // decides, so the large last part does not matter. "1.10.0" is refused because 10 is greater
    // than 2, while a plain text comparison would put it before "1.2.0" and list it.
    for (const auto& [version, listed] : std::vector<std::pair<const char*, bool>> {
             { "1.2.0", true }, { "0.9.9999", true }, { "1.2.1", false }, { "1.10.0", false }, { "2.0.0", false } })
    {
        // Removes the skin of the previous pass, which would otherwise still be counted.
        user().deleteRecursively();
        SkinFixture fixture ("expansion.versioned", "Versioned");
        auto descriptor = fixture.descriptor();
        descriptor.getDynamicObject()->setProperty ("minimumProductVersion", version);
        const auto folder = fixture.writeTo (user().getChildFile ("Bank/.quarmelo-skin"));
        // Only the descriptor is replaced. The artwork on disk still matches the sizes and digests
        // listed in it, so the version alone decides the result.
        folder.getChildFile ("package.json").replaceWithText (juce::JSON::toString (descriptor));

        EXPECT_EQ (listedIds().size(), listed ? 1 : 0) << version;
    }
}

TEST_F (ExpansionSkinDiscovery, LinkedSkinFoldersContributeNothing)
{
    const auto real = SkinFixture ("expansion.linked", "Linked").writeTo (scratch.child ("elsewhere"));
    user().getChildFile ("Bank").createDirectory();
    // Asserted because a link that was never made would also give an empty list, and the test
    // would pass for the wrong reason. The target is a complete skin.
    ASSERT_TRUE (real.createSymbolicLink (user().getChildFile ("Bank/.quarmelo-skin"), true));

    EXPECT_TRUE (listedIds().isEmpty());
}

TEST_F (ExpansionSkinDiscovery, IdAdmissionSentences)
{
    install ("Taken", SkinFixture ("expansion.taken", "Taken"));

    EXPECT_EQ (refusalOf ([this] { ExpansionSkinPackage::requireAvailableId (user(), "expansion.free"); }), "");
    EXPECT_EQ (refusalOf ([this] { ExpansionSkinPackage::requireAvailableId (user(), "Expansion.free"); }),
               "Invalid expansion skin ID");
    EXPECT_EQ (refusalOf ([this] { ExpansionSkinPackage::requireAvailableId (user(), "expansion.taken"); }),
               "This expansion skin ID is already installed; existing artwork was retained");
}

TEST_F (ExpansionSkinDiscovery, SixtyFourInstalledSkinsAreTheLimit)
{
    const auto descriptorOnly = [this] (int i)
    {
        // Admission reads only the descriptor, so the artwork can stay out.
        const auto folder = user().getChildFile ("Bank" + juce::String (i) + "/.quarmelo-skin");
        folder.createDirectory();
        folder.getChildFile ("package.json")
            .replaceWithText (juce::JSON::toString (SkinFixture ("expansion.s" + juce::String (i)).descriptor()));
    };

    // Ids s0 to s62 make 63 skins and leave room for one more. The next call adds the 64th, after
    // which even an unused id is refused.
    for (int i = 0; i < 63; ++i)
        descriptorOnly (i);

    EXPECT_EQ (refusalOf ([this] { ExpansionSkinPackage::requireAvailableId (user(), "expansion.new"); }), "");

    descriptorOnly (63);
    EXPECT_EQ (refusalOf ([this] { ExpansionSkinPackage::requireAvailableId (user(), "expansion.new"); }),
               "The installed expansion skin limit has been reached");
}

TEST (ExpansionSkinAudit, MoreThan4096FoldersAreNotAudited)
{
    const MemoryScratchFolder memory;
    const auto user = memory.folder().getChildFile ("User");
    SkinFixture ("expansion.listed", "Listed").writeTo (user.getChildFile ("Bank/.quarmelo-skin"));

    // Starts at 1 because "Bank" already counts as one folder, so the total is exactly the
    // maximum. The skin folder inside "Bank" is not counted, or the two checks below would already
    // fail.
    for (int i = 1; i < ExpansionSkinPackage::maximumUserFolders; ++i)
        ::mkdir (user.getChildFile ("f" + juce::String (i)).getFullPathName().toRawUTF8(), 0755);

    EXPECT_EQ (ExpansionSkinPackage::discover (user, false).size(), 1u);
    EXPECT_EQ (refusalOf ([&] { ExpansionSkinPackage::requireAvailableId (user, "expansion.new"); }), "");

    // One folder past the limit, discovery quietly returns nothing, while admission refuses with a
    // sentence. An id cannot be called free if the folders were not looked through.
    user.getChildFile ("one-more").createDirectory();
    EXPECT_TRUE (ExpansionSkinPackage::discover (user, false).empty());
    EXPECT_EQ (refusalOf ([&] { ExpansionSkinPackage::requireAvailableId (user, "expansion.new"); }),
               "Too many user folders to audit expansion identity safely");
}
} // namespace
} // namespace quarmelo::test
