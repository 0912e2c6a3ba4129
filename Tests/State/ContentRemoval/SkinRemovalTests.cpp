// Removing an installed expansion skin: every copy (package skin items and
// bank skin folders) goes in one call under the library lock; presets stay;
// a failure leaves each package as it was and says truly what is gone.

#include "HelperProcess.h"
#include "RemovalRig.h"

#include "State/Content/ContentRetirement.h"
#include "State/Presets/PresetLibraryMutationLock.h"

#include <gtest/gtest.h>

namespace
{
using namespace quarmelo::test;
using vornith::state::ContentLibrary;
using vornith::state::content::LibraryRenames;

const juce::String removed = "Skin removed. Presets and sounds were not changed.";
// Expected only when no copy has gone yet; after that the sentence gives the number of copies
// removed instead.
const juce::String inUse = "The skin is in use right now. Choose another skin, then try again; nothing was removed.";
const juce::String libraryBusyRefusal = "Another QUARMELO instance is changing the library. Try again after it finishes.";

/** Puts other renames in force for one test, then the system's back. */
class ScopedRenames
{
public:
    // The renames are one shared value behind current(), so they affect whatever library code runs
    // while this object lives.
    explicit ScopedRenames (LibraryRenames renames) { LibraryRenames::current() = std::move (renames); }
    // Puts back the system's renames, not those found at construction, so these scopes must not be
    // nested. It also runs when a failed assertion leaves the test early.
    ~ScopedRenames() { LibraryRenames::current() = LibraryRenames::system(); }
};

/** The system's renames, but a skin folder of a package (a folder named
    "<n>-skin") or of a bank (".quarmelo-skin") cannot be moved once `allowed`
    such moves went through. */
LibraryRenames skinFoldersStuckAfter (int allowed)
{
    auto renames = LibraryRenames::system();
    // Held by shared pointer so that copies of the lambda count the same moves; a counter captured
    // by value would also be const inside it.
    auto moves = std::make_shared<int> (0);
    // The capture copies the system's function before the assignment overwrites it, so the lambda
    // does not end up calling itself.
    renames.withoutReplacing = [moves, allowed, system = renames.withoutReplacing] (const juce::File& from,
                                                                                  const juce::File& to)
    {
        const auto name = from.getFileName();
        const bool skinFolder = name.endsWith ("-skin") || name == ".quarmelo-skin";

        // Other moves pass uncounted, because the left side is tested first. With allowed = 1 the
        // first skin folder compares 0 >= 1 and moves, the second compares 1 >= 1 and is refused,
        // and so is each later one.
        if (skinFolder && (*moves)++ >= allowed)
            return false;

        return system (from, to);
    };
    return renames;
}

juce::String receiptText (const juce::File& package)
{
    // Compares as raw text, so a receipt rewritten with the same values in another layout would
    // still count as changed.
    return package.getChildFile ("install.json").loadFileAsString();
}

// Each row gets a fresh rig that really carries the skin in a package and in a bank, so a refusal
// that removed something anyway would have something to lose.
TEST (SkinRemoval, RefusalsSayWhyAndChangeNothing)
{
    struct Case
    {
        const char* what;
        juce::String id;
        bool cancelled;
        bool lockedElsewhere;
        juce::String sentence;
    };

    // The second row pairs a built-in skin with a library locked elsewhere and still expects the
    // sentence about the id: the id is judged before the lock matters. The capital letter row
    // shows that ids are not matched loosely, as the installed skin differs from it only in case.
    const Case cases[] = {
        { "a built-in skin", "silver-console", false, false, "Only installed expansion skins can be removed." },
        { "a built-in skin while another process changes the library", "black-console", false, true,
          "Only installed expansion skins can be removed." },
        { "an id with a capital letter", "expansion.Test-skin", false, false,
          "Only installed expansion skins can be removed." },
        { "an id no package or bank carries", "expansion.nowhere", false, false, "That skin is not installed." },
        { "a cancelled removal", RemovalRig::skinId, true, false, "Content import cancelled. Nothing was installed." },
        { "another process holding the library", RemovalRig::skinId, false, true, libraryBusyRefusal },
    };

    for (const auto& c : cases)
    {
        RemovalRig rig;
        rig.install (rig.skinLibrary ("pack.a", "Air"));
        rig.bankSkin ("Bank");
        // Taken after the setup and before the removal, so any difference comes from the removal
        // itself.
        const auto before = rig.contentTree();

        // Filled only for the locked rows. Being declared after the rig, it is destroyed before it
        // at the end of each round.
        std::optional<HelperProcess> holder;

        if (c.lockedElsewhere)
        {
            const auto handshake = rig.scratch.child ("Handshake");
            handshake.createDirectory();
            holder.emplace (HelperProcess::holdArguments ("hold-library", rig.userFolder(), handshake));
            // Without a confirmed hold the removal could go through, and the row would fail for
            // the wrong reason.
            ASSERT_TRUE (holder->isHolding()) << c.what;
        }

        EXPECT_EQ (rig.remove (c.id, [&] { return c.cancelled; }), c.sentence) << c.what;
        EXPECT_EQ (rig.contentTree(), before) << c.what;
        EXPECT_TRUE (rig.bankSkin ("Bank").getChildFile ("package.json").existsAsFile()) << c.what;
    }
}

TEST (SkinRemoval, EveryCopyGoesFromTwoPackagesAndABankAndPresetsStay)
{
    RemovalRig rig;
    rig.install (rig.skinLibrary ("pack.a", "Air"));
    rig.install (rig.skinLibrary ("pack.b", "Bright"));
    const auto bankSkin = rig.bankSkin ("Bank");
    // This ends up beside the bank's skin folder, which lets the test show that only the skin
    // leaves the bank.
    rig.writePreset ("Presets/User/Bank/PAD/Own.quarmelopreset", "Own", "PAD");
    ASSERT_EQ (rig.skinItemsInReceipts(), 2);
    ASSERT_EQ (rig.installedIds (2), juce::StringArray (RemovalRig::skinId)) << "listed once";

    const auto result = ContentLibrary::removeSkin (rig.userFolder(), RemovalRig::skinId, {});

    EXPECT_FALSE (result.unchanged);
    // Counts copies, not distinct skins: two from packages and one from the bank make 3.
    EXPECT_EQ (result.skinCount, 3);
    EXPECT_EQ (result.presetCount + result.oneShotCount + result.wavetableCount, 0);
    EXPECT_EQ (result.message, removed);
    EXPECT_TRUE (result.skinIds.isEmpty());

    EXPECT_EQ (rig.skinItemsInReceipts(), 0);
    EXPECT_TRUE (rig.installedIds (2).isEmpty());
    // Pack.b was installed last, so its preset comes first.
    EXPECT_EQ (rig.installedIds (1), juce::StringArray ("bright", "air"));
    EXPECT_FALSE (bankSkin.exists());
    EXPECT_TRUE (rig.userFolder().getChildFile ("Bank/PAD/Own.quarmelopreset").existsAsFile());
    // A finished removal must not leave its hidden working entries in the content root.
    EXPECT_TRUE (rig.hiddenEntries (".retired-").isEmpty());
    EXPECT_TRUE (rig.hiddenEntries (".receipt-").isEmpty());

    // Each receipt now lists exactly what its folder holds.
    ASSERT_EQ (rig.receipts().size(), 2u);
    EXPECT_EQ (verifyEveryPackage (rig), "");

    for (const auto& [folder, receipt] : rig.receipts())
    {
        // The preset is the one item left in each package. skinLibrary adds the preset before the
        // skin, so the skin's folder is the one numbered 1.
        EXPECT_EQ (receipt["items"].size(), 1);
        EXPECT_FALSE (folder.getChildFile ("items/1-skin").exists());

        // The file ledger is separate from the item list, so rows of the removed folder must be
        // gone from it as well.
        for (const auto& file : *receipt["files"].getArray())
            EXPECT_FALSE (file["path"].toString().startsWith ("items/1-skin/")) << file["path"].toString();
    }

    // With no copy left, a second call is refused like one for a skin that was never there.
    EXPECT_EQ (rig.remove (RemovalRig::skinId), "That skin is not installed.");
}

// Taking the skin out of pack.only would leave a package without items, so its folder and receipt
// go as a whole. The mixed package is there to show that this is decided for each package.
TEST (SkinRemoval, APackageHoldingOnlyTheSkinGoesWhole)
{
    RemovalRig rig;
    rig.install (rig.skinOnlyLibrary ("pack.only"));
    rig.install (rig.skinLibrary ("pack.mixed", "Air"));
    ASSERT_EQ (rig.receipts().size(), 2u);

    EXPECT_EQ (rig.remove (RemovalRig::skinId), removed);

    const auto left = rig.receipts();
    ASSERT_EQ (left.size(), 1u);
    EXPECT_EQ (left.front().second["id"].toString(), "pack.mixed");
    EXPECT_EQ (rig.installedIds (1), juce::StringArray ("air"));
    EXPECT_TRUE (rig.hiddenEntries (".retired-").isEmpty());
}

// Four decoys stand next to one valid bank. Without the valid one the call would only report that
// the skin is not installed, and would prove nothing about what it passes over.
TEST (SkinRemoval, HiddenBanksAndUnreadableBankSkinsArePassedOver)
{
    RemovalRig rig;
    const auto hidden = rig.bankSkin (".Hidden");
    const auto broken = rig.bankSkin ("Broken");
    // With unreadable JSON the folder cannot be matched to the id, so it must stay.
    broken.getChildFile ("package.json").replaceWithText ("{ not json");
    const auto other = rig.bankSkin ("Other", SkinFixture ("expansion.other-skin", "Other Skin"));
    const auto linkedTarget = rig.scratch.child ("Elsewhere/Linked");
    SkinFixture (RemovalRig::skinId, "Test Skin").writeTo (linkedTarget.getChildFile (".quarmelo-skin"));
    // The link sits in the user folder, but its target lies outside it and holds a skin with the
    // very id being removed. Following the link would delete files that are not in the library.
    ASSERT_TRUE (linkedTarget.createSymbolicLink (rig.userFolder().getChildFile ("Linked"), false));
    const auto valid = rig.bankSkin ("Valid");

    EXPECT_EQ (rig.remove (RemovalRig::skinId), removed);

    EXPECT_FALSE (valid.exists());
    EXPECT_TRUE (hidden.getChildFile ("package.json").existsAsFile());
    EXPECT_TRUE (broken.getChildFile ("package.json").existsAsFile());
    EXPECT_TRUE (other.getChildFile ("package.json").existsAsFile());
    EXPECT_TRUE (linkedTarget.getChildFile (".quarmelo-skin/package.json").existsAsFile());
}

TEST (SkinRemoval, AStuckSkinFolderPutsTheOriginalReceiptBack)
{
    RemovalRig rig;
    rig.install (rig.skinLibrary ("pack.a", "Air"));
    // The binding copies the pair out of the temporary vector, so package stays valid after this
    // statement.
    const auto [package, receipt] = rig.receipts().front();
    const auto originalReceipt = receiptText (package);
    const auto tree = rig.contentTree();

    {
        ScopedRenames stuck (skinFoldersStuckAfter (0));
        EXPECT_EQ (rig.remove (RemovalRig::skinId), inUse);
    }

    // The message is true: the receipt and every file are as they were.
    EXPECT_EQ (receiptText (package), originalReceipt);
    EXPECT_EQ (rig.contentTree(), tree);
    EXPECT_EQ (rig.installedIds (2), juce::StringArray (RemovalRig::skinId));
    EXPECT_EQ (verifyEveryPackage (rig), "");
    EXPECT_TRUE (rig.hiddenEntries (".receipt-").isEmpty());

    // Once the folder can move, the removal goes through.
    EXPECT_EQ (rig.remove (RemovalRig::skinId), removed);
}

TEST (SkinRemoval, AReceiptThatCannotBeReplacedRemovesNothing)
{
    RemovalRig rig;
    rig.install (rig.skinLibrary ("pack.a", "Air"));
    const auto tree = rig.contentTree();
    auto renames = LibraryRenames::system();
    // Only the replacing rename fails; moves without replacing still work. So the skin folder
    // could have been moved, and the unchanged tree shows that it is in its place after the
    // failure.
    renames.replacing = [] (const juce::File&, const juce::File&) { return false; };

    {
        ScopedRenames failing (renames);
        EXPECT_EQ (rig.remove (RemovalRig::skinId), "The content receipt could not be updated. Nothing was removed.");
    }

    EXPECT_EQ (rig.contentTree(), tree);
    EXPECT_TRUE (rig.hiddenEntries (".receipt-").isEmpty());
}

// Three copies exist, so movesAllowed runs from 0 (nothing goes) to 3 (all go). With 1, the copy
// in pack.b goes and the one in pack.a is stuck: one skin item is left in the receipts and the
// bank's skin is untouched.
TEST (SkinRemoval, AFailureAfterSomeCopiesWentSaysHowManyWent)
{
    struct Case
    {
        int movesAllowed;
        juce::String sentence;
        // Counts receipt items only; the bank's copy is tracked by the next field.
        int skinsLeft;
        bool bankSkinLeft;
    };

    // Packages go newest receipt first, then the bank's skin.
    const Case cases[] = {
        { 0, inUse, 2, true },
        { 1, "The skin is in use right now. Choose another skin, then try again; 1 copy of the skin was already "
             "removed.", 1, true },
        { 2, "The skin is in use right now. Choose another skin, then try again; 2 copies of the skin were already "
             "removed.", 0, true },
        { 3, removed, 0, false },
    };

    for (const auto& c : cases)
    {
        RemovalRig rig;
        rig.install (rig.skinLibrary ("pack.a", "Air"));
        rig.install (rig.skinLibrary ("pack.b", "Bright"));
        const auto bankSkin = rig.bankSkin ("Bank");

        {
            ScopedRenames stuck (skinFoldersStuckAfter (c.movesAllowed));
            EXPECT_EQ (rig.remove (RemovalRig::skinId), c.sentence) << c.movesAllowed;
        }

        EXPECT_EQ (rig.skinItemsInReceipts(), c.skinsLeft) << c.movesAllowed;
        EXPECT_EQ (bankSkin.exists(), c.bankSkinLeft) << c.movesAllowed;
        EXPECT_EQ (rig.installedIds (1).size(), 2) << c.movesAllowed;
        // Holds for the package where the removal stopped too: its ledger must match its folder
        // again, not just those of the packages already done.
        EXPECT_EQ (verifyEveryPackage (rig), "") << c.movesAllowed;
    }
}

// After the removal pack.a is still installed with its preset, so the second import meets an
// existing package that lacks the skin. It must not be reported as unchanged.
TEST (SkinRemoval, ReinstallingAfterARemovalBringsTheSkinBack)
{
    RemovalRig rig;
    const auto library = rig.skinLibrary ("pack.a", "Air");
    rig.install (library);
    ASSERT_EQ (rig.remove (RemovalRig::skinId), removed);
    ASSERT_TRUE (rig.installedIds (2).isEmpty());

    const auto again = rig.install (library);

    EXPECT_FALSE (again.unchanged);
    EXPECT_EQ (again.skinCount, 1);
    EXPECT_EQ (again.message, "Content imported. Presets are in the preset browser; skins in Settings; samples and "
                              "wavetables in their oscillator libraries. Your current sound is unchanged.");
    EXPECT_EQ (rig.installedIds (2), juce::StringArray (RemovalRig::skinId));
    // A single "air" shows that the preset was not installed twice.
    EXPECT_EQ (rig.installedIds (1), juce::StringArray ("air"));
    EXPECT_EQ (verifyEveryPackage (rig), "");

    // And it can be removed again.
    EXPECT_EQ (rig.remove (RemovalRig::skinId), removed);
}

TEST (SkinRemoval, ADamagedPackageBlocksNothing)
{
    RemovalRig rig;
    rig.install (rig.skinLibrary ("pack.a", "Air"));
    // The 64-character name makes the folder count as a package, as the notice checked below
    // confirms; the damage is in its receipt.
    const auto damaged = rig.contentRoot().getChildFile (juce::String::repeatedString ("f", 64));
    writeFile (damaged.getChildFile ("install.json"), "{ not json");

    EXPECT_EQ (rig.remove (RemovalRig::skinId), removed);
    EXPECT_TRUE (rig.installedIds (2).isEmpty());
    EXPECT_TRUE (damaged.getChildFile ("install.json").existsAsFile());
    // The damaged package is still reported after the removal, as the one notice, and its file was
    // left alone.
    EXPECT_EQ (vornith::state::content::readInstalledContent (rig.userFolder()).notices,
               juce::StringArray ("The installed package '" + damaged.getFileName()
                                  + "' was left out because it is damaged: Invalid JSON in install.json"));
}
} // namespace
