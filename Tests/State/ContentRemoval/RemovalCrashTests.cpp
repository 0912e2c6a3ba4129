// A removal killed right after each of its renames (in a child process)
// leaves every package listable: a receipt never lists a folder that is
// gone. What may stay behind is a ".retired-" folder and at most one skin
// folder that no receipt lists; a later removal finishes the job.

#include "RemovalRig.h"
#include "RemovalHelper.h"

#include "State/Content/ContentReceiptCheck.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
using namespace quarmelo::test;

/** The skin folders ("items/<n>-skin") holding files no receipt lists. */
std::set<juce::String> unlistedSkinFolders (const RemovalRig& rig)
{
    std::set<juce::String> unlisted;

    for (const auto& [folder, receipt] : rig.receipts())
    {
        juce::StringArray listed { "install.json" };

        for (const auto& file : *receipt["files"].getArray())
            listed.add (file["path"].toString());

        for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles,
                                                                juce::File::FollowSymlinks::no))
        {
            const auto path = entry.getFile().getRelativePathFrom (folder);

            if (! listed.contains (path))
                unlisted.insert (folder.getFileName() + "/" + path.upToFirstOccurrenceOf ("/", false, false) + "/"
                                 + path.fromFirstOccurrenceOf ("/", false, false).upToFirstOccurrenceOf ("/", false, false));
        }
    }

    return unlisted;
}

TEST (SkinRemovalCrash, KilledAfterEachRenameEveryPackageStaysListed)
{
    int completeAfter = 0;

    for (int crashAt = 1; crashAt <= 12 && completeAfter == 0; ++crashAt)
    {
        SCOPED_TRACE ("killed after rename " + juce::String (crashAt));
        RemovalRig rig;
        rig.install (rig.skinLibrary ("pack.a", "Air"));
        rig.install (rig.skinLibrary ("pack.b", "Bright"));
        rig.bankSkin ("Bank");

        const auto output = runRemovalHelper ({ "remove-crash", rig.userFolder().getFullPathName(), RemovalRig::skinId,
                                                juce::String (crashAt) });

        if (output.startsWith ("done "))
        {
            EXPECT_EQ (output, "done " + juce::String (crashAt - 1) + " Skin removed. Presets and sounds were not changed.");
            completeAfter = crashAt - 1;
            break;
        }

        EXPECT_EQ (output, "");

        // Both packages read cleanly, with their presets.
        const auto content = vornith::state::content::readInstalledContent (rig.userFolder());
        EXPECT_TRUE (content.notices.isEmpty()) << content.notices.joinIntoString ("\n");
        EXPECT_EQ (content.receipts.size(), 2u);
        // Both listed; their order follows install times, which two installs
        // in quick succession on a loaded machine may share.
        auto listed = rig.installedIds (1);
        listed.sort (false);
        EXPECT_EQ (listed, juce::StringArray ("air", "bright")) << listed.joinIntoString (", ");

        // Nothing but one skin folder is left unlisted.
        const auto unlisted = unlistedSkinFolders (rig);
        EXPECT_LE (unlisted.size(), 1u);

        for (const auto& path : unlisted)
            EXPECT_TRUE (path.endsWith ("/items/1-skin")) << path;

        for (const auto& entry : rig.contentRoot().findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            EXPECT_TRUE (entry.getFileName().length() == 64 || entry.getFileName().startsWith (".retired-")
                         || entry.getFileName().startsWith (".inspect-"))
                << entry.getFileName();

        // A later removal takes what is still installed.
        const auto again = rig.remove (RemovalRig::skinId);
        EXPECT_TRUE (again == "Skin removed. Presets and sounds were not changed." || again == "That skin is not installed.")
            << again;
        EXPECT_TRUE (rig.installedIds (2).isEmpty());
        EXPECT_FALSE (rig.userFolder().getChildFile ("Bank/.quarmelo-skin").exists());
    }

    // Two packages (receipt, then skin folder) and the bank's skin.
    EXPECT_EQ (completeAfter, 5);
}
} // namespace
