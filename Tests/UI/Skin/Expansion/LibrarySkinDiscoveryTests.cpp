// Listing expansion skins that the content library installed beside those
// of preset banks: which copy wins when several claim one id, and a
// library skin whose descriptor changed after installation.

#include "ReviewRig.h"

#include "UI/Skin/ExpansionSkinPackage.h"

#include <gtest/gtest.h>

using vornith::skin::native::ExpansionSkinPackage;

namespace quarmelo::test
{
namespace
{
// The art is plain text in a file named as a PNG, which is enough because these tests list skins
// and never validate them. Different text makes two copies of one id and version differ.
SkinFixture skin (const juce::String& id, int version, const juce::String& art)
{
    SkinFixture fixture (id, "Skin " + id);
    fixture.version = version;
    fixture.withFile ("silver-console/art/background.png", art);
    return fixture;
}

// Members are public because the case table's lambdas call them through a LibrarySkinDiscovery
// reference, which protected access would not allow from the derived test class.
class LibrarySkinDiscovery : public testing::Test
{
public:
    /** Writes the skin as the one skin item of an installed package. */
    juce::File installInLibrary (const SkinFixture& fixture)
    {
        // Names packages with 64 equal letters: the first is all a, the second all b. Up to the
        // sixth, f, they are also hexadecimal digits, so the name has the form of a SHA-256
        // digest.
        const auto package = rig.contentRoot().getChildFile (juce::String::repeatedString (juce::String::charToString ((juce::juce_wchar) ('a' + packages++)), 64));
        const auto folder = fixture.writeTo (package.getChildFile ("items/0-skin"));
        // Taken from the descriptor as written and stored in the receipt. A later edit of
        // package.json no longer matches it, which the test of an edited descriptor uses.
        const auto digest = sha256OfText (folder.getChildFile ("package.json").loadFileAsString());
        rig.installPackage (package.getFileName(),
                            ReviewRig::receipt ("skins." + juce::String (packages), "1", sha256OfText (package.getFileName()),
                                                { ReviewRig::receiptItem (2, fixture.id, fixture.name, "items/0-skin", digest) }));
        return folder;
    }

    // A bank skin gets no receipt; the folder alone is what discovery finds.
    juce::File installInBank (const SkinFixture& fixture, const juce::String& bank) const
    {
        return fixture.writeTo (rig.userFolder().getChildFile (bank).getChildFile (".quarmelo-skin"));
    }

    /** "id@folder name v<version>" of each listed skin. */
    juce::StringArray listed() const
    {
        juce::StringArray found;

        // The folder name shows which copy won: .quarmelo-skin for a bank, 0-skin for the library.
        for (const auto& package : ExpansionSkinPackage::discover (rig.userFolder(), false))
            found.add (package.id + "@" + package.folder.getFileName() + " v" + juce::String (package.version));

        return found;
    }

    ReviewRig rig;
    int packages = 0;
};

TEST_F (LibrarySkinDiscovery, ALibrarySkinIsListed)
{
    installInLibrary (skin ("expansion.library", 1, "art"));
    EXPECT_EQ (listed(), juce::StringArray ("expansion.library@0-skin v1"));
}

TEST_F (LibrarySkinDiscovery, CopiesClaimingOneIdAsTheConflictRulesSay)
{
    struct Case
    {
        const char* what;
        std::function<void (LibrarySkinDiscovery&)> install;
        juce::StringArray expected;
    };

    // Versions decide only between library copies: 3 beats 2 in either order of installation, but
    // a bank copy and a differing library copy hide each other even though the library has the
    // higher version.
    const std::vector<Case> cases {
        { "bank and library, same descriptor: once, as the bank skin",
          [] (LibrarySkinDiscovery& t)
          {
              t.installInBank (skin ("expansion.one", 2, "art"), "Bank");
              t.installInLibrary (skin ("expansion.one", 2, "art"));
          },
          { "expansion.one@.quarmelo-skin v2" } },
        { "bank and library, different descriptors: neither",
          [] (LibrarySkinDiscovery& t)
          {
              t.installInBank (skin ("expansion.one", 2, "art"), "Bank");
              t.installInLibrary (skin ("expansion.one", 3, "other art"));
          },
          {} },
        { "library versions 2 and 3: version 3",
          [] (LibrarySkinDiscovery& t)
          {
              t.installInLibrary (skin ("expansion.one", 2, "art"));
              t.installInLibrary (skin ("expansion.one", 3, "new art"));
          },
          { "expansion.one@0-skin v3" } },
        { "library versions 3 and 2: version 3",
          [] (LibrarySkinDiscovery& t)
          {
              t.installInLibrary (skin ("expansion.one", 3, "new art"));
              t.installInLibrary (skin ("expansion.one", 2, "art"));
          },
          { "expansion.one@0-skin v3" } },
        { "library, equal versions, different art: neither",
          [] (LibrarySkinDiscovery& t)
          {
              t.installInLibrary (skin ("expansion.one", 2, "art"));
              t.installInLibrary (skin ("expansion.one", 2, "other art"));
          },
          {} },
        { "library, the same skin twice: once",
          [] (LibrarySkinDiscovery& t)
          {
              t.installInLibrary (skin ("expansion.one", 2, "art"));
              t.installInLibrary (skin ("expansion.one", 2, "art"));
          },
          { "expansion.one@0-skin v2" } },
        { "an ambiguous id hides only itself",
          [] (LibrarySkinDiscovery& t)
          {
              t.installInLibrary (skin ("expansion.one", 2, "art"));
              t.installInLibrary (skin ("expansion.one", 2, "other art"));
              t.installInLibrary (skin ("expansion.two", 1, "art"));
          },
          { "expansion.two@0-skin v1" } },
    };

    for (const auto& c : cases)
    {
        // Both places are emptied so no skin of the previous case takes part, and the user folder
        // is created again because the deletion removes it too.
        rig.contentRoot().deleteRecursively();
        rig.userFolder().deleteRecursively();
        rig.userFolder().createDirectory();
        // Starts the package letters at a again. Without this the 13 library installs of the table
        // would run on to the letter m, past the hexadecimal digits.
        packages = 0;
        c.install (*this);
        EXPECT_EQ (listed(), c.expected) << c.what;
    }
}

TEST_F (LibrarySkinDiscovery, ADescriptorEditedAfterInstallationIsNotListed)
{
    const auto folder = installInLibrary (skin ("expansion.edited", 1, "art"));
    // Shows that the skin was listed before the edit, so its absence afterwards is due to the
    // edit.
    ASSERT_EQ (listed().size(), 1);

    const auto descriptor = folder.getChildFile ("package.json");
    // Only the display name changes and the JSON stays well formed, leaving the digest in the
    // receipt as the thing that no longer fits.
    descriptor.replaceWithText (descriptor.loadFileAsString().replace ("Skin expansion.edited", "Renamed"));
    EXPECT_TRUE (listed().isEmpty());
}

TEST_F (LibrarySkinDiscovery, BankAndLibrarySkinsCountTogetherTowardsTheLimit)
{
    // Writes a descriptor without any artwork, which is enough for the skin to count towards the
    // limit.
    const auto descriptorOnly = [this] (int i)
    {
        const auto folder = rig.userFolder().getChildFile ("Bank" + juce::String (i) + "/.quarmelo-skin");
        folder.createDirectory();
        folder.getChildFile ("package.json")
            .replaceWithText (juce::JSON::toString (SkinFixture ("expansion.s" + juce::String (i)).descriptor()));
    };

    installInLibrary (skin ("expansion.library", 1, "art"));

    // Banks 0 to 61 make 62 skins, and the library skin makes 63, so one more id is still
    // accepted.
    for (int i = 0; i < 62; ++i)
        descriptorOnly (i);

    EXPECT_EQ (refusalOf ([this] { ExpansionSkinPackage::requireAvailableId (rig.userFolder(), "expansion.new"); }), "");

    // The 63rd bank skin brings the total to 64, and now a new id is refused.
    descriptorOnly (62);
    EXPECT_EQ (refusalOf ([this] { ExpansionSkinPackage::requireAvailableId (rig.userFolder(), "expansion.new"); }),
               "The installed expansion skin limit has been reached");
    // An id that is already installed gets its own sentence even at the limit, so the duplicate is
    // reported ahead of the full count.
    EXPECT_EQ (refusalOf ([this] { ExpansionSkinPackage::requireAvailableId (rig.userFolder(), "expansion.library"); }),
               "This expansion skin ID is already installed; existing artwork was retained");
}
} // namespace
} // namespace quarmelo::test
