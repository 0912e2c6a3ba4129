// Deleting a user bank: the plan the user confirms, the re-check under the
// library lock, the recovery folder with its receipt, and the rollback when
// a move fails part-way.

#include "BankTestSupport.h"
#include "HelperProcess.h"
#include "State/Banks/BankFormat.h"
#include "State/Banks/BankRecovery.h"
#include "State/Files/Sha256Hex.h"

#include <gtest/gtest.h>

namespace quarmelo::test
{
namespace
{
using Plan = vornith::state::PresetManager::UserBankDeletionPlan;
using vornith::state::banks::RecoveryMoves;

// Each test begins with two banks: "Doomed", with three presets and a skin, is the one to delete,
// and "Kept" shows that a neighbouring bank is left alone.
class BankDeletion : public testing::Test
{
protected:
    void SetUp() override
    {
        rig.writeBankPreset ("Doomed", "Warm", "BASS");
        rig.writeBankPreset ("Doomed", "Deep", "BASS");
        rig.writeBankPreset ("Doomed", "Bright", "LEAD");
        rig.writeBankPreset ("Kept", "Wide", "PAD");
        SkinFixture ("expansion.doomed", "Doomed Look").writeTo (rig.bankFolder ("Doomed").getChildFile (".quarmelo-skin"));
        // Started last, when both banks and the skin are already on disk; files written later need
        // a rescan() before they are in the catalogue.
        rig.start();
    }

    // The hook is reached through a static accessor, so it outlives the test that set it. One test
    // installs a lambda that captures locals by reference, which would dangle if it stayed
    // installed for the next test.
    void TearDown() override { RecoveryMoves::faultBeforeMove() = nullptr; }

    vornith::state::PresetManager& manager() { return *rig.manager; }
    // This is a sibling of the user folder, so a treeOf() snapshot of the user folder does not
    // include recovered files; tests check the two places separately.
    juce::File recoveryRoot() const { return rig.userFolder().getSiblingFile ("Deleted QUARMELO Banks"); }

    // Stands for the user opening the confirmation: the returned plan is a snapshot that
    // deleteUserBank() later compares with the library. EXPECT is used because ASSERT cannot
    // appear in a function that returns a value.
    Plan confirmed (const juce::String& bank = "Doomed")
    {
        Plan plan;
        juce::String error;
        EXPECT_TRUE (manager().planUserBankDeletion (bank, plan, error)) << error;
        return plan;
    }

    // Gives back only the error text, so a test compares one string for both outcomes: empty for
    // success, otherwise the sentence shown to the user.
    juce::String deletionOf (const Plan& plan)
    {
        juce::String error;
        manager().deleteUserBank (plan, error);
        return error;
    }

    BankRig rig;
};

TEST_F (BankDeletion, TheBankMovesIntoARecoveryFolderWithItsReceipt)
{
    const auto plan = confirmed();
    EXPECT_EQ (plan.presetCount, 3);
    EXPECT_FALSE (plan.installedLibrary);

    ASSERT_EQ (deletionOf (plan), "");
    EXPECT_FALSE (rig.bankFolder ("Doomed").exists());
    EXPECT_TRUE (rig.bankFolder ("Kept").isDirectory());
    // A negative row means that the catalogue no longer lists the preset, without the test asking
    // for a rescan.
    EXPECT_LT (rig.rowNamed ("Warm"), 0);

    const auto folders = recoveryRoot().findChildFiles (juce::File::findDirectories, false);
    ASSERT_EQ (folders.size(), 1);
    const auto recovery = folders[0];
    // Only the start of the folder name is checked, as the part after the hyphen is not fixed by
    // this test.
    EXPECT_TRUE (recovery.getFileName().startsWith ("Doomed-"));
    EXPECT_TRUE (recovery.getChildFile ("Doomed/BASS/Warm.quarmelopreset.deleted").existsAsFile());
    EXPECT_TRUE (recovery.getChildFile ("Doomed/LEAD/Bright.quarmelopreset.deleted").existsAsFile());
    // The skin moves as one folder, so the suffix is on the folder and package.json inside it
    // keeps its name, whereas each preset file gets a suffix of its own.
    EXPECT_TRUE (recovery.getChildFile ("optional-skin.deleted/package.json").existsAsFile());

    const auto receipt = juce::JSON::parse (recovery.getChildFile ("RESTORE.json"));
    juce::StringArray members;
    // Collecting the names in stored order makes the comparison below cover the exact set of
    // members and their order; an extra member in the receipt fails the test.
    for (const auto& member : receipt.getDynamicObject()->getProperties())
        members.add (member.name.toString());

    EXPECT_EQ (members, juce::StringArray ({ "bank", "presets", "restore", "skin" }));
    EXPECT_EQ (receipt["presets"].size(), 3);
    EXPECT_EQ (receipt["skin"]["recovery"].toString(), "optional-skin.deleted");
    EXPECT_EQ (receipt["restore"].toString(), "Close QUARMELO. Move each recovery file back to its original path, "
                                              "removing only the final .deleted suffix, then rescan.");

    // Every recovery path leads back to its original.
    for (const auto& preset : *receipt["presets"].getArray())
        EXPECT_TRUE (recovery.getChildFile (preset["recovery"].toString()).existsAsFile());
}

/** Installs a content package whose presets form the named bank. */
juce::File installPackagedBank (const BankRig& rig, const juce::String& bank, const juce::StringArray& names)
{
    const auto package = rig.contentRoot().getChildFile ("packaged-bank");
    juce::Array<juce::var> items;

    for (int n = 0; n < names.size(); ++n)
    {
        // The number differs per preset: n = 0 gives 300 and n = 1 gives 400.
        const auto text = PresetLibraryRig::presetText (names[n], "PAD", bank, 300.0f + 100.0f * (float) n);
        const auto path = "presets/" + juce::String (n) + ".quarmelopreset";
        const auto file = package.getChildFile (path);
        file.getParentDirectory().createDirectory();
        // The explicit "\n" keeps line feeds as they are; JUCE's default line ending for this call
        // is CR LF.
        file.replaceWithText (text, false, false, "\n");

        auto* item = new juce::DynamicObject();
        item->setProperty ("kind", 1);
        item->setProperty ("id", "preset" + juce::String (n));
        item->setProperty ("name", names[n]);
        item->setProperty ("path", path);
        // Digest and size are read back from the written file, so the receipt describes what is
        // really on disk and not the text in memory.
        item->setProperty ("sha256", vornith::state::sha256HexOfText (file.loadFileAsString()));
        item->setProperty ("bytes", file.getSize());
        item->setProperty ("bank", bank);
        item->setProperty ("category", "PAD");
        items.add (juce::var (item));
    }

    auto* receipt = new juce::DynamicObject();
    receipt->setProperty ("format", "QUARMELO installed content");
    receipt->setProperty ("version", 1);
    receipt->setProperty ("id", "trelm.packaged");
    receipt->setProperty ("name", "Packaged presets");
    receipt->setProperty ("packageVersion", "1.0");
    // This digest and the selection below are hashes of fixed words. They have the right form but
    // are not computed from the package's content.
    receipt->setProperty ("digest", vornith::state::sha256HexOfText ("package digest"));
    receipt->setProperty ("selection", vornith::state::sha256HexOfText ("selection"));
    receipt->setProperty ("items", items);
    package.getChildFile ("install.json").replaceWithText (juce::JSON::toString (juce::var (receipt)));
    return package;
}

TEST_F (BankDeletion, AnInstalledLibraryBankIsHiddenAndNothingMoves)
{
    const auto package = installPackagedBank (rig, "Packaged", { "Lush", "Glass" });
    manager().rescan();
    ASSERT_GE (rig.rowNamed ("Lush"), 0) << manager().lastError;
    // Taken before the deletion, so the comparison below shows that the package folder was left
    // exactly as it was.
    const auto before = treeOf (package);

    const auto plan = confirmed ("Packaged");
    EXPECT_TRUE (plan.installedLibrary);
    EXPECT_EQ (plan.presetCount, 2);

    ASSERT_EQ (deletionOf (plan), "");
    EXPECT_EQ (treeOf (package), before);
    EXPECT_FALSE (recoveryRoot().exists());

    // The rescan reads the library anew, which proves that the hidden state was stored and not
    // just set on the rows in memory. The presets must still be listed, only hidden.
    manager().rescan();
    for (const auto* name : { "Lush", "Glass" })
    {
        ASSERT_GE (rig.rowNamed (name), 0) << name;
        EXPECT_TRUE (manager().getPreset (rig.rowNamed (name)).hidden) << name;
    }

    EXPECT_FALSE (manager().getPreset (rig.rowNamed ("Warm")).hidden) << "another bank stays visible";
}

TEST_F (BankDeletion, AnythingChangedSinceTheConfirmationStopsIt)
{
    // Each change runs between planning and deletion, the gap in which a confirmed plan can go
    // stale.
    struct Case
    {
        const char* what;
        std::function<void()> change;
        const char* sentence;
    };

    // The first and last cases both add a preset, but only the first rescans. There the catalogue
    // already knows the file and the plan is out of date; in the last the file is on disk but
    // unknown to the catalogue, so the sentence asks for a rescan.
    const std::vector<Case> cases {
        { "a preset added by hand", [this] { rig.writeBankPreset ("Doomed", "Added", "PAD"); manager().rescan(); },
          "This bank changed after the confirmation opened. Review the bank and try again." },
        { "a preset touched", [this]
          {
              const auto file = rig.bankFolder ("Doomed").getChildFile ("BASS/Warm.quarmelopreset");
              // The content stays the same and only the time moves, by five seconds, so a check of
              // names or text alone would not notice this case.
              file.setLastModificationTime (file.getLastModificationTime() + juce::RelativeTime::seconds (5));
          },
          "This bank changed after the confirmation opened. Review the bank and try again." },
        { "a skin file changed", [this] { rig.bankFolder ("Doomed").getChildFile (".quarmelo-skin/silver-console/art/background.png").appendText ("x"); },
          "Expansion resource is missing, linked or changed" },
        { "a new preset not yet scanned", [this] { rig.writeBankPreset ("Doomed", "Unseen", "PAD"); },
          "This bank has new or duplicate files that were not in the confirmation. Rescan and review its files before deleting it." },
    };

    for (const auto& c : cases)
    {
        const auto plan = confirmed();
        c.change();
        // Taken after the change, so the later comparison shows that the refused deletion itself
        // altered nothing.
        const auto changed = treeOf (rig.userFolder());

        EXPECT_EQ (deletionOf (plan), juce::String (c.sentence)) << c.what;
        EXPECT_EQ (treeOf (rig.userFolder()), changed) << c.what;
        EXPECT_FALSE (recoveryRoot().exists()) << c.what;

        // Back to the three presets for the next case.
        rig.bankFolder ("Doomed").deleteRecursively();
        rig.writeBankPreset ("Doomed", "Warm", "BASS");
        rig.writeBankPreset ("Doomed", "Deep", "BASS");
        rig.writeBankPreset ("Doomed", "Bright", "LEAD");
        SkinFixture ("expansion.doomed", "Doomed Look").writeTo (rig.bankFolder ("Doomed").getChildFile (".quarmelo-skin"));
        // Brings the catalogue back in line with the rebuilt folder; otherwise the next round
        // would plan from rows of the previous case.
        manager().rescan();
    }
}

TEST_F (BankDeletion, PlanningRefusals)
{
    // The reserved names appear in lower and upper case, so the match must not depend on case. An
    // empty name and one with a separator are refused as names, while "Nobody" is a valid name
    // with no bank behind it.
    const std::vector<std::pair<juce::String, juce::String>> cases {
        { "user presets", "Built-in library collections cannot be deleted." },
        { "ALL BANKS", "Built-in library collections cannot be deleted." },
        { "", "Select a named user bank." },
        { "a/b", "Select a named user bank." },
        { "Nobody", "That user bank no longer exists." },
        { "Factory", "Built-in library collections cannot be deleted." },
    };

    for (const auto& [bank, sentence] : cases)
    {
        Plan plan;
        juce::String error;
        EXPECT_FALSE (manager().planUserBankDeletion (bank, plan, error)) << bank;
        EXPECT_EQ (error, sentence) << bank;
        // A refused plan must come back without a bank, so it cannot be taken for a confirmed one.
        EXPECT_TRUE (plan.bank.isEmpty());
    }
}

TEST_F (BankDeletion, AFailedMoveRollsEverythingBack)
{
    // Three presets and one skin folder make four moves, numbered 0 to 3. Failing at 0 means
    // nothing has moved yet; failing at 3 means three completed moves have to be undone.
    for (int failing = 0; failing < 4; ++failing)
    {
        const auto before = treeOf (rig.userFolder());
        RecoveryMoves::faultBeforeMove() = [failing] (int move) { return move == failing; };

        EXPECT_EQ (deletionOf (confirmed()), "The bank could not be removed. All moved presets and skin files were restored.")
            << failing;
        EXPECT_EQ (treeOf (rig.userFolder()), before) << failing;
        // The root folder itself may remain, but no recovery folder may be left in it after a full
        // rollback.
        EXPECT_TRUE (recoveryRoot().findChildFiles (juce::File::findDirectories, false).isEmpty()) << failing;
        EXPECT_GE (rig.rowNamed ("Warm"), 0);
    }
}

TEST_F (BankDeletion, ARecreatedOriginalKeepsTheMovedFileInRecovery)
{
    const auto first = rig.bankFolder ("Doomed").getChildFile ("BASS/Deep.quarmelopreset");
    const auto firstText = first.loadFileAsString();

    RecoveryMoves::faultBeforeMove() = [&] (int move)
    {
        // Moves 0 and 1 go through and the third one fails, so the rollback has files to bring
        // back. "Deep" is among those already moved, which leaves its original path free for the
        // new file.
        if (move != 2)
            return false;

        // Someone saves a new file where a moved one was.
        first.replaceWithText ("a new preset written meanwhile");
        return true;
    };

    const auto error = deletionOf (confirmed());
    const auto folders = recoveryRoot().findChildFiles (juce::File::findDirectories, false);
    // The folder has to be found before the error is compared, because the expected sentence ends
    // with its full path.
    ASSERT_EQ (folders.size(), 1);

    EXPECT_EQ (error, "The bank could not be fully removed or restored. Retained files and RESTORE.json are in "
                          + folders[0].getFullPathName());
    // The rollback must not overwrite the new file. The old text therefore stays in recovery along
    // with the receipt, while "Warm", whose path is free, ends up in its place.
    EXPECT_EQ (first.loadFileAsString(), "a new preset written meanwhile");
    EXPECT_EQ (folders[0].getChildFile ("Doomed/BASS/Deep.quarmelopreset.deleted").loadFileAsString(), firstText);
    EXPECT_TRUE (folders[0].getChildFile ("RESTORE.json").existsAsFile());
    EXPECT_TRUE (rig.bankFolder ("Doomed").getChildFile ("BASS/Warm.quarmelopreset").existsAsFile());
}

TEST_F (BankDeletion, AnotherProcessHoldingTheLibraryRefusesAtOnce)
{
    // Planned before the helper process takes the library, so the refusal below comes from the
    // deletion and not from the planning.
    const auto plan = confirmed();
    const ScratchFolder handshake;
    HelperProcess holder (HelperProcess::holdArguments ("hold-library", rig.userFolder(), handshake.folder()));
    // Without this check the deletion could run before the other process holds the library, and
    // would then succeed.
    ASSERT_TRUE (holder.isHolding());

    EXPECT_EQ (deletionOf (plan), "Another QUARMELO instance is changing this library. Please try again.");
    EXPECT_TRUE (rig.bankFolder ("Doomed").isDirectory());
}
} // namespace
} // namespace quarmelo::test
