// Bank work that fails part-way: writes refused by a full disk (a file-size
// limit in a child process) and an import that crashes at every point where
// it asks whether to go on. Nothing is ever lost, and a crash leaves either
// the old library or the complete bank, with at most a hidden staging folder.

#include "BankArchiveBuilder.h"
#include "BankTestSupport.h"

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

    // The staged presets are refused by the disk; the verified write sees it.
    EXPECT_EQ (helper ({ "export-limited", target.getFullPathName(), "Mine", "4096" }),
               "The temporary preset did not pass its save check.");
    EXPECT_EQ (target.loadFileAsString(), "old bank");
    EXPECT_TRUE (leftovers (rig.exports(), ".bank-export-").isEmpty());
    EXPECT_EQ (rig.exports().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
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
} // namespace
} // namespace quarmelo::test
