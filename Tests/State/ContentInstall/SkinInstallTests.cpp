// Skins through installation: the hand-over of the installed skin to the
// editor, a higher version that retires the older one, versions that may not
// replace the installed one, retirement that keeps its receipt true when a
// skin folder cannot be moved, and a removed skin that comes back when its
// package is installed again.

#include "GeneratedSkinRoot.h"
#include "InstallRig.h"

#include "State/Content/ContentReceipts.h"
#include "State/Content/ContentRetirement.h"
#include "UI/Skin/Package.h"

#include <gtest/gtest.h>

namespace
{
using namespace quarmelo::test;
using vornith::state::ContentLibrary;
using vornith::state::content::LibraryRenames;
using vornith::state::content::retireInstalledSkins;

const juce::String imported = "Content imported. Presets are in the preset browser; skins in Settings; samples and "
                              "wavetables in their oscillator libraries. Your current sound is unchanged.";
const juce::String inUse = "The skin is in use right now. Choose another skin, then try again; nothing was removed.";

// Saves the shared rename functions and puts them back on destruction, also when an ASSERT leaves
// the test early. The tests declare it before the rig, so the rig is torn down first, while the
// test's own renames are still in place.
struct ScopedRenames
{
    ScopedRenames() : saved (LibraryRenames::current()) {}
    ~ScopedRenames() { LibraryRenames::current() = saved; }
    LibraryRenames saved;
};

// Two calls differ only in the version number and the bytes of extra.png; id, name and paths stay
// the same. That gives the tests the three cases they need: the same skin again, the same version
// with other bytes, and another version.
SkinFixture skinVersion (int version, const juce::String& art = "art")
{
    SkinFixture skin ("expansion.glow", "Glow");
    skin.version = version;
    skin.withFile ("silver-console/art/extra.png", art);
    return skin;
}

/** A package "glow.<tag>" holding the skin and, when asked, a preset. */
juce::File skinPackage (const InstallRig& rig, const juce::String& tag, const SkinFixture& skin, bool withPreset)
{
    // The tag goes into the library id, the preset id and the source folder, so two tags make two
    // separate packages even when both carry the same skin. Tag "one" gives library "glow.one" and
    // preset "preset-one".
    LibraryWriter writer ("glow." + tag, "1", "Glow " + tag);
    writer.skin (skin.id, "Skin", skin);

    if (withPreset)
        writer.preset ("preset-" + tag, "Preset " + tag, "Preset.quarmelopreset",
                       PresetLibraryRig::presetText ("Preset " + tag, "PAD"));

    return writer.writeTo (rig.source (tag));
}

// Gives "id@sha256" for each item of kind 2 in the package's receipt, so one comparison covers
// both which skin is listed and which content it has. An empty result means that the receipt lists
// no skin.
juce::StringArray skinItemsOf (const juce::File& package)
{
    juce::StringArray found;
    // The receipt stays in a local for the whole loop because the array being walked belongs to
    // it. It must hold an "items" array, since the pointer is dereferenced unchecked.
    const auto receipt = InstallRig::receiptOf (package);

    for (const auto& item : *receipt["items"].getArray())
        if (static_cast<int> (item["kind"]) == 2)
            found.add (item["id"].toString() + "@" + item["sha256"].toString());

    return found;
}

// Counts through the library's own listing of installed items instead of looking at folders, so a
// skin folder that no receipt lists is not what this measures.
int skinsListed (const InstallRig& rig)
{
    int count = 0;

    for (const auto& item : ContentLibrary::installed (rig.userFolder()))
        count += item.kind == 2 ? 1 : 0;

    return count;
}

// Looks at name prefixes only. Other hidden entries are allowed, so a true result says nothing
// about them.
bool noRetirementLeftovers (const InstallRig& rig)
{
    for (const auto& entry : rig.hiddenEntries())
        if (entry.startsWith (".retired-") || entry.startsWith (".receipt-") || entry.startsWith (".publish-"))
            return false;

    return true;
}

TEST (ContentInstallSkins, AHigherVersionInstallsAndRetiresTheOlderEverywhere)
{
    InstallRig rig;
    // The older version in two packages: one with a preset beside it, one
    // holding only the skin.
    rig.publish (*rig.review (skinPackage (rig, "one", skinVersion (2), true)));
    // The same version with the same artwork is accepted a second time, under another package id.
    // This leaves two receipts listing the skin, and the update below has to retire it from both.
    rig.publish (*rig.review (skinPackage (rig, "two", skinVersion (2), false)));
    ASSERT_EQ (rig.packages().size(), 2);

    const auto plan = rig.review (skinPackage (rig, "three", skinVersion (3, "new art"), false));
    const auto result = rig.publish (*plan, 2);
    EXPECT_EQ (result.message, "Skin updated: Glow (version 3). Your current sound is unchanged.");
    EXPECT_EQ (result.skinIds, juce::StringArray ("expansion.glow"));

    // The skin-only package went whole; the other keeps its preset, and its
    // receipt lists neither the skin nor its files.
    const auto packages = rig.packages();
    // Two packages were there, the update adds one and the skin-only one disappears: 2 + 1 - 1 =
    // 2.
    ASSERT_EQ (packages.size(), 2);
    const auto newSha = InstallRig::itemWithId (*plan, "expansion.glow").sha256;

    for (const auto& package : packages)
    {
        EXPECT_EQ (InstallRig::verification (package), "") << package.getFileName();
        const auto skins = skinItemsOf (package);
        // The digest of version 2 fails here wherever it turns up. With the count of one below,
        // this means the single skin still listed is the new one.
        EXPECT_TRUE (skins.isEmpty() || skins == juce::StringArray ("expansion.glow@" + newSha));
    }

    EXPECT_EQ (skinsListed (rig), 1);
    EXPECT_TRUE (noRetirementLeftovers (rig));
    // An empty text means that the publish was not refused. This call already repeats the
    // installation, so the one after it is the third publish of the same plan.
    EXPECT_EQ (rig.publishRefusal (*plan, 2), "") << "and a repeat is unchanged";
    EXPECT_TRUE (rig.publish (*plan, 2).unchanged);
}

TEST (ContentInstallSkins, AVersionThatMayNotReplaceTheInstalledOneIsRefused)
{
    // Version 2 is installed in both cases. The first offers version 2 with other artwork, the
    // second offers version 1; each has its own sentence because the user has to do something
    // different.
    struct Case
    {
        int version;
        juce::String sentence;
    };

    const Case cases[] {
        { 2, "Skin 'Glow' version 2 is already installed with different artwork. A changed skin needs a higher version "
             "number; nothing was replaced." },
        { 1, "A newer version (2) of skin 'Glow' is installed. To go back to version 1, remove the skin in Settings > "
             "Skin first; nothing was replaced." },
    };

    for (const auto& c : cases)
    {
        // Each case gets a fresh library, so the second does not depend on what the first left
        // behind.
        InstallRig rig;
        rig.publish (*rig.review (skinPackage (rig, "one", skinVersion (2), false)));
        // Taken before the review, so the comparison also covers anything the review itself might
        // leave in the content folder.
        const auto before = rig.contentTree();
        const auto plan = rig.review (skinPackage (rig, "two", skinVersion (c.version, "other art"), false));
        EXPECT_EQ (rig.publishRefusal (*plan, 2), c.sentence) << c.version;
        // Background work is finished first, so that it cannot change the tree while it is being
        // compared.
        InstallRig::drainContentPool();
        EXPECT_EQ (rig.contentTree(), before) << c.version;
    }
}

TEST (ContentInstallSkins, ASkinFolderThatCannotMovePutsItsReceiptBack)
{
    ScopedRenames renames;
    InstallRig rig;
    // The preset matters: a package that keeps something needs its receipt rewritten, whereas a
    // skin-only package would go whole. Only the rewritten receipt has to be put back when the
    // folder move fails.
    rig.publish (*rig.review (skinPackage (rig, "one", skinVersion (2), true)));
    const auto oldPackage = rig.packages()[0];
    const auto originalReceipt = oldPackage.getChildFile ("install.json").loadFileAsString();

    // Every folder move fails from here on; receipts still get replaced.
    LibraryRenames::current().withoutReplacing = [saved = renames.saved] (const juce::File& from, const juce::File& to)
    {
        // Folders such as "0-skin" are refused and every other move goes to the saved function.
        // That function is captured as a copy; calling through current() here would make the
        // lambda call itself.
        return from.getFileName().endsWith ("-skin") ? false : saved.withoutReplacing (from, to);
    };

    // Directly: the call says nothing was removed, and that is true.
    int retired = -1;
    // The count starts at -1, so the 0 checked next must have been written by the call. It comes
    // back through the reference, where it can be read even when the call ends in a refusal. The
    // predicate accepts every skin.
    EXPECT_EQ (refusalOf ([&] { retireInstalledSkins (rig.userFolder(), [] (auto&, auto&) { return true; }, retired); }),
               inUse);
    EXPECT_EQ (retired, 0);
    // Comparing the whole text is stricter than verifying the package: a rewritten receipt that
    // merely still matched its files would fail here.
    EXPECT_EQ (oldPackage.getChildFile ("install.json").loadFileAsString(), originalReceipt);
    EXPECT_EQ (InstallRig::verification (oldPackage), "");

    // Through an update: the new version is published, the old one stays
    // listed and intact because its retirement could not finish.
    const auto result = rig.publish (*rig.review (skinPackage (rig, "two", skinVersion (3, "new"), false)), 2);
    EXPECT_EQ (result.message, "Skin updated: Glow (version 3). Your current sound is unchanged.");
    EXPECT_EQ (oldPackage.getChildFile ("install.json").loadFileAsString(), originalReceipt);
    EXPECT_EQ (InstallRig::verification (oldPackage), "");
    EXPECT_TRUE (noRetirementLeftovers (rig));
}

TEST (ContentInstallSkins, RetirementStopsAtTheFirstFailureAndCountsWhatItDid)
{
    ScopedRenames renames;
    InstallRig rig;
    rig.publish (*rig.review (skinPackage (rig, "one", skinVersion (2), true)));
    // A little over a second keeps the two install times apart even if they are kept in whole
    // seconds.
    juce::Thread::sleep (1100); // receipts are ordered by time, newest first
    rig.publish (*rig.review (skinPackage (rig, "two", skinVersion (2), true)));
    const auto newest = vornith::state::content::readInstalledContent (rig.userFolder()).receipts[0].first;

    // The newest package's skin moves; the next one's does not.
    LibraryRenames::current().withoutReplacing = [saved = renames.saved, newest] (const juce::File& from, const juce::File& to)
    {
        // The condition before the question mark is the whole "or". A move goes through when it
        // starts inside the newest package or is not of a skin folder; the older package's skin
        // folder is the one that is refused.
        return from.isAChildOf (newest) || ! from.getFileName().endsWith ("-skin") ? saved.withoutReplacing (from, to) : false;
    };

    int retired = -1;
    EXPECT_EQ (refusalOf ([&] { retireInstalledSkins (rig.userFolder(), [] (auto&, auto&) { return true; }, retired); }),
               inUse);
    // The newest package is handled first and succeeds, which makes 1. The older one then fails,
    // so its skin is the one still listed.
    EXPECT_EQ (retired, 1);
    EXPECT_EQ (skinsListed (rig), 1);

    for (const auto& package : rig.packages())
        EXPECT_EQ (InstallRig::verification (package), "") << package.getFileName();

    // Restored here and not just at the end of the test, because the next call has to succeed. It
    // finds only the older package's skin left to retire, hence the 1.
    LibraryRenames::current() = renames.saved;
    EXPECT_EQ (retireInstalledSkins (rig.userFolder(), [] (auto&, auto&) { return true; }, retired), 1);
    EXPECT_EQ (skinsListed (rig), 0);
    EXPECT_TRUE (noRetirementLeftovers (rig));
}

TEST (ContentInstallSkins, AReceiptThatCannotBeReplacedRemovesNothing)
{
    ScopedRenames renames;
    InstallRig rig;
    rig.publish (*rig.review (skinPackage (rig, "one", skinVersion (2), true)));
    const auto before = rig.contentTree();
    // Only the receipt replacement fails; folder moves still work. A skin folder moved before its
    // receipt was updated would therefore show up as a difference in the tree below.
    LibraryRenames::current().replacing = [] (const juce::File&, const juce::File&) { return false; };

    int retired = -1;
    EXPECT_EQ (refusalOf ([&] { retireInstalledSkins (rig.userFolder(), [] (auto&, auto&) { return true; }, retired); }),
               "The content receipt could not be updated. Nothing was removed.");
    EXPECT_EQ (retired, 0);
    EXPECT_EQ (rig.contentTree(), before);
    EXPECT_TRUE (noRetirementLeftovers (rig));
}

TEST (ContentInstallSkins, ARemovedSkinComesBackWhenItsPackageIsInstalledAgain)
{
    InstallRig rig;
    const auto plan = rig.review (skinPackage (rig, "one", skinVersion (2), true));
    rig.publish (*plan);
    int retired = 0;
    // Only the skin is chosen by its id. The package stays for its preset, which is what makes the
    // next publish a partly installed selection.
    ASSERT_EQ (retireInstalledSkins (rig.userFolder(), [] (auto& id, auto&) { return id == "expansion.glow"; }, retired), 1);
    ASSERT_EQ (skinsListed (rig), 0);

    const auto again = rig.publish (*plan);
    EXPECT_FALSE (again.unchanged);
    EXPECT_EQ (again.message, imported);
    EXPECT_EQ (again.skinCount, 1);
    EXPECT_EQ (again.presetCount, 0) << "only what was missing is installed";
    EXPECT_EQ (skinsListed (rig), 1);
    // The first package still holds the preset, and the skin comes back in a package of its own: 1
    // + 1 = 2.
    EXPECT_EQ (rig.packages().size(), 2);

    // Now every item is installed and verified.
    const auto third = rig.publish (*plan);
    EXPECT_TRUE (third.unchanged);
    EXPECT_EQ (third.message, "This selection is already installed and verified. No files changed.");
}

TEST (ContentInstallSkins, TheInstalledSkinIsHandedOverWithTheReviewedArtwork)
{
    InstallRig rig;
    const auto skin = skinVersion (2);
    const auto plan = rig.review (skinPackage (rig, "one", skin, false));
    ASSERT_EQ (plan->previewSkinId, "expansion.glow");

    // The review's decoded main page, as loaded from the listed manifest.
    auto preview = std::make_shared<vornith::skin::native::Package>();
    // The stand-alone object carries nothing but the digest of the manifest bytes that the package
    // was written from. The digest is what ties a decoded page to the installed skin, so no image
    // has to be decoded for this test.
    preview->manifestSha256 = SkinFixture::sha256 (skin.files.at ("silver-console/skin.json"));
    plan->previewSkin = preview;

    const auto result = rig.publish (*plan, 2);
    const auto& artwork = result.mainArtwork;
    const auto package = rig.packages()[0];
    EXPECT_EQ (artwork.skinId, "expansion.glow");
    // Compares pointers: the very object put into the plan comes back, not an equal copy.
    EXPECT_EQ (artwork.package, preview);
    EXPECT_EQ (artwork.manifestSha256, preview->manifestSha256);
    EXPECT_EQ (juce::File (artwork.manifestFile), package.getChildFile ("items/0-skin/silver-console/skin.json"));
    EXPECT_TRUE (artwork.projection.isObject());
    EXPECT_TRUE (artwork.validationKey.contains ("expansion.glow"));

    // Other artwork than the review decoded is not handed over.
    package.deleteRecursively();
    // With the package folder gone, the publish below installs again instead of finding the
    // selection unchanged. The only thing that differs from the first time is the digest, and the
    // empty skin id then shows that nothing was handed over.
    preview = std::make_shared<vornith::skin::native::Package>();
    preview->manifestSha256 = SkinFixture::sha256 ("something else");
    plan->previewSkin = preview;
    EXPECT_TRUE (rig.publish (*plan, 2).mainArtwork.skinId.isEmpty());
}
TEST (ContentInstallSkins, AGeneratedExpansionIsReviewedAndInstalledThroughTheRealArtworkCheck)
{
    InstallRig rig (ScopedSkinArtwork::Mode::real);
    const GeneratedSkinRoot root (rig.scratch.child ("Skins"));
    const ScopedEnvironment skinRoot ("QUARMELO_SKIN_ROOT", root.root.getFullPathName().toRawUTF8());

    // A layout that differs is refused at review.
    GeneratedExpansion differing (root, "expansion.differing", "Differing");
    // Index 4 is the fifth pedal, so the layout ends up one module short of the five that the
    // refusal asks for.
    differing.editJson ("silver-console/effects/effects.json",
                        [] (juce::var& effects) { effects["pedals"].getArray()->remove (4); });
    LibraryWriter refused ("differing.pack", "1", "Differing");
    refused.skin (differing.id, differing.name, "Skin", differing.files, differing.descriptorText());
    EXPECT_TRUE (rig.refusal (refused.writeTo (rig.source ("differing"))).contains ("Expansion needs five complete FX modules"));

    for (const int schema : { 1, 2 })
    {
        // The schema number goes into the ids and the source folder: schema 1 gives
        // "expansion.generated-v1" in library "generated.v1". Neither round replaces the other's
        // skin, which is why two are listed at the end.
        GeneratedExpansion skin (root, "expansion.generated-v" + juce::String (schema), "Generated " + juce::String (schema));
        skin.schema = schema;
        LibraryWriter writer ("generated.v" + juce::String (schema), "1", skin.name);
        writer.skin (skin.id, skin.name, "Skin", skin.files, skin.descriptorText());

        const auto plan = rig.review (writer.writeTo (rig.source ("v" + juce::String (schema))));
        ASSERT_NE (plan, nullptr) << schema;
        ASSERT_EQ (plan->previewSkinId, skin.id);
        ASSERT_NE (plan->previewSkin, nullptr) << "the review decoded the main page";

        const auto result = rig.publish (*plan, 2);
        EXPECT_EQ (result.skinIds, juce::StringArray (skin.id));
        EXPECT_EQ (result.mainArtwork.package, plan->previewSkin) << "handed over without a second decode";
        EXPECT_TRUE (vornith::skin::native::ExpansionSkinPackage::wasValidated (result.mainArtwork.validationKey));
    }

    EXPECT_EQ (skinsListed (rig), 2);
}
} // namespace
