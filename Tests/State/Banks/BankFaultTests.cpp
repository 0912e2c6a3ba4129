// Bank work that fails part-way: writes refused by a full disk (a file-size
// limit in a child process) and an import that crashes at every point where
// it asks whether to go on. Nothing is ever lost, and a crash leaves either
// the old library or the complete bank, with at most a hidden staging folder.

#include "BankArchiveBuilder.h"
#include "BankTestSupport.h"
#include "DiskFaults.h"
#include "JobFaults.h"

#include <gtest/gtest.h>

namespace quarmelo::test
{
namespace
{
juce::String helper (juce::StringArray arguments)
{
    arguments.insert (0, QUARMELO_BANKS_TEST_HELPER);
    juce::ChildProcess process;

    if (! process.start (arguments))
        return "could not start the helper";

    const auto output = process.readAllProcessOutput().trim();
    process.waitForProcessToFinish (60000);
    return output;
}

/** Runs the script on a 16 KiB tmpfs of its own (see DiskFaults.h), with
    the helper as $1. */
juce::String onSmallTmpfs (const juce::File& folder, const juce::String& script)
{
    return quarmelo::test::onSmallTmpfs (folder, script, QUARMELO_BANKS_TEST_HELPER);
}

class BankFaults : public testing::Test
{
protected:
    void SetUp() override
    {
        rig.writeBankPreset ("Mine", "Warm", "BASS");
        rig.writeBankPreset ("Mine", "Bright", "LEAD");
        rig.exports().createDirectory();
    }

    BankRig rig;
};

TEST_F (BankFaults, AFullDiskDuringExportLeavesTheOldTarget)
{
    const auto target = rig.exports().getChildFile ("Mine.quarmelobank");
    target.replaceWithText ("old bank");

    // The archive is refused by the disk part-way; the size check sees it.
    EXPECT_EQ (helper ({ "export-limited", target.getFullPathName(), "Mine", "4096" }),
               "The bank could not be written.");
    EXPECT_EQ (target.loadFileAsString(), "old bank");
    EXPECT_TRUE (leftovers (rig.exports(), ".bank-export-").isEmpty());
    EXPECT_EQ (rig.exports().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

TEST_F (BankFaults, AnArchiveCutShortByAFullDiskNeverReplacesTheTarget)
{
    // Enough distinct presets that the archive is larger than any one preset,
    // so the limits below fall inside the archive, early and late.
    for (int i = 0; i < 40; ++i)
        rig.writeBankPreset ("Mine", "Extra " + juce::String (i), "PAD", 100.0f + 300.0f * (float) i);

    const auto probe = rig.exports().getChildFile ("probe.quarmelobank");
    juce::String error;
    ASSERT_TRUE (rig.start().exportSelectedBank (probe, "Mine", error)) << error;
    const auto archiveBytes = probe.getSize();
    probe.deleteFile();
    juce::int64 largestPreset = 0;

    for (const auto& preset : rig.bankFolder ("Mine").findChildFiles (juce::File::findFiles, true))
        largestPreset = std::max (largestPreset, preset.getSize());

    ASSERT_GT (archiveBytes - 16, largestPreset);

    const auto target = rig.exports().getChildFile ("Mine.quarmelobank");
    target.replaceWithText ("old bank");

    // The disk fills inside the archive's last buffered write, which the
    // stream cuts short without an error; only the size check sees it.
    EXPECT_EQ (helper ({ "export-limited", target.getFullPathName(), "Mine", juce::String (archiveBytes - 16) }),
               "The bank could not be written.");
    EXPECT_EQ (target.loadFileAsString(), "old bank");
    EXPECT_TRUE (leftovers (rig.exports(), ".bank-export-").isEmpty());
    EXPECT_EQ (rig.exports().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);

    // Filled earlier, a later write fails outright and its error is reported.
    const auto early = helper ({ "export-limited", target.getFullPathName(), "Mine", juce::String (largestPreset + 1) });
    EXPECT_NE (early, "ok");
    EXPECT_FALSE (early.isEmpty());
    EXPECT_EQ (target.loadFileAsString(), "old bank");
    EXPECT_EQ (rig.exports().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

TEST_F (BankFaults, ASmallTmpfsFillsDuringExportAndImport)
{
    const auto small = rig.scratch.child ("Small");

    if (const auto refusal = smallTmpfsRefusal (small); refusal.isNotEmpty())
        GTEST_SKIP() << refusal;

    for (int i = 0; i < 8; ++i)
        rig.writeBankPreset ("Mine", "Extra " + juce::String (i), "PAD", 100.0f + 300.0f * (float) i);

    // Export onto the full disk: the old target stays, nothing else is left.
    EXPECT_EQ (onSmallTmpfs (small, "echo 'old bank' > Mine.quarmelobank && \"$1\" export-limited \"$PWD/Mine.quarmelobank\" "
                                    "Mine 100000000000; cat Mine.quarmelobank; ls -A"),
               "The bank could not be written.\nold bank\nMine.quarmelobank");

    // Import into a user folder on the full disk: no bank, no staging left.
    const auto archive = BankArchiveBuilder ("Imported", { PresetLibraryRig::presetText ("One", "BASS"),
                                                           PresetLibraryRig::presetText ("Two", "PAD") })
                             .writeTo (rig.exports().getChildFile ("b.quarmelobank"));
    EXPECT_EQ (onSmallTmpfs (small, "mkdir User && \"$1\" import-limited \"" + archive.getFullPathName()
                                        + "\" \"$PWD/User\" 100000000000; ls -AR User"),
               "The imported bank could not be saved.\nUser:");
}

TEST_F (BankFaults, AFullDiskDuringStagingPublishesNothing)
{
    const auto archive = BankArchiveBuilder ("Imported", { PresetLibraryRig::presetText ("One", "BASS"),
                                                           PresetLibraryRig::presetText ("Two", "PAD") })
                             .writeTo (rig.exports().getChildFile ("b.quarmelobank"));
    const auto before = treeOf (rig.userFolder());

    EXPECT_EQ (helper ({ "import-limited", archive.getFullPathName(), rig.userFolder().getFullPathName(), "4096" }),
               "The imported bank could not be saved.");
    EXPECT_EQ (treeOf (rig.userFolder()), before);
}

TEST_F (BankFaults, AFullDiskForTheReceiptRemovesNothing)
{
    const auto before = treeOf (rig.userFolder());

    EXPECT_EQ (helper ({ "delete-limited", "Mine", "64" }),
               "The bank recovery receipt could not be saved. No presets were removed.");
    EXPECT_EQ (treeOf (rig.userFolder()), before);
    EXPECT_TRUE (rig.userFolder().getSiblingFile ("Deleted QUARMELO Banks").findChildFiles (juce::File::findFilesAndDirectories, false).isEmpty());
}

TEST_F (BankFaults, ACrashAtAnyPointLeavesTheOldLibraryOrTheWholeBank)
{
    const auto archive = BankArchiveBuilder ("Crashed", { PresetLibraryRig::presetText ("One", "BASS"),
                                                          PresetLibraryRig::presetText ("Two", "PAD") })
                             .writeTo (rig.exports().getChildFile ("c.quarmelobank"));
    const auto before = treeOf (rig.userFolder());
    const auto crashed = rig.bankFolder ("Crashed");

    for (int n = 1;; ++n)
    {
        const auto outcome = helper ({ "import-crash", archive.getFullPathName(), rig.userFolder().getFullPathName(),
                                       juce::String (n) });

        // Only dot-named staging folders may stay behind a crash.
        for (const auto& entry : rig.userFolder().findChildFiles (juce::File::findDirectories, false))
            if (entry.getFileName().startsWith (".bank-import-"))
                entry.deleteRecursively();

        if (outcome.startsWith ("done"))
        {
            EXPECT_TRUE (outcome.endsWith (" ok")) << outcome;
            EXPECT_TRUE (crashed.getChildFile ("BASS/0000.quarmelopreset").existsAsFile());
            EXPECT_TRUE (crashed.getChildFile ("PAD/0001.quarmelopreset").existsAsFile());
            EXPECT_GT (n, 2);
            break;
        }

        EXPECT_EQ (treeOf (rig.userFolder()), before) << "crash at call " << n;
        ASSERT_LT (n, 50) << "the import never finished";
    }
}

TEST_F (BankFaults, AThrowAtAnyPointBecomesASentenceAndLeavesTheOldLibrary)
{
    const auto archive = BankArchiveBuilder ("Thrown", { PresetLibraryRig::presetText ("One", "BASS"),
                                                         PresetLibraryRig::presetText ("Two", "PAD") })
                             .writeTo (rig.exports().getChildFile ("t.quarmelobank"));
    const auto before = treeOf (rig.userFolder());

    // The import asks its cancel test at every step; here the test throws at
    // step n instead, as a large read out of memory or a failing scan would.
    const auto importThrowingAt = [&] (int n, const JobFaultKind& kind, juce::String& error)
    {
        int calls = 0;
        std::vector<vornith::state::PresetManager::Source> imported;
        const auto ok = vornith::state::PresetManager::importBankFiles (archive, rig.userFolder(), {}, [&]
        {
            if (++calls == n)
                kind.raise();
            return false;
        }, imported, error);
        EXPECT_TRUE (ok || imported.empty());
        return ok;
    };

    for (const auto& kind : jobFaultKinds())
    {
        for (int n = 1;; ++n)
        {
            juce::String error;

            if (importThrowingAt (n, kind, error))
            {
                EXPECT_GT (n, 2) << kind.name;
                EXPECT_TRUE (rig.bankFolder ("Thrown").getChildFile ("PAD/0001.quarmelopreset").existsAsFile());
                rig.bankFolder ("Thrown").deleteRecursively();
                break;
            }

            EXPECT_EQ (error, kind.sentence) << kind.name << ", thrown at step " << n;
            // The staging folder is gone and the library lock is free again:
            // the next round imports from the same library.
            EXPECT_EQ (treeOf (rig.userFolder()), before) << kind.name << ", thrown at step " << n;
            ASSERT_LT (n, 50) << "the import never finished";
        }
    }
}
} // namespace
} // namespace quarmelo::test
