// Installations that fail part-way in a helper process: a crash at every
// point the installer asks whether to go on, and full disks (a file-size
// limit, and a small tmpfs of its own where the machine allows one). The
// library holds the old packages or the complete new one, never part of it;
// only hidden staging is left behind.

#include "DiskFaults.h"
#include "InstallRig.h"

#include <gtest/gtest.h>

namespace
{
using namespace quarmelo::test;
using vornith::state::ContentLibrary;

const juce::String imported = "Content imported. Presets are in the preset browser; skins in Settings; samples and "
                              "wavetables in their oscillator libraries. Your current sound is unchanged.";
const juce::String full = "A content file is truncated or the destination is full.";

juce::String helper (const juce::StringArray& arguments)
{
    auto withProgram = arguments;
    withProgram.insert (0, QUARMELO_CONTENT_INSTALL_HELPER);
    return runToEnd (withProgram).output;
}

/** A package of every kind but wavetables. */
juce::File mixedLibrary (const InstallRig& rig, const juce::String& tag, int audioFrames)
{
    return LibraryWriter ("mixed." + tag, "1", "Mixed " + tag)
        .preset ("lead-" + tag, "Lead " + tag, "Lead.quarmelopreset", PresetLibraryRig::presetText ("Lead " + tag, "LEAD"))
        .oneShot ("hit-" + tag, "Hit.wav", wavBytes (audioFrames, tag.hashCode()))
        .skin ("expansion.mixed-" + tag, "Skin", SkinFixture ("expansion.mixed-" + tag, "Mixed " + tag))
        .writeTo (rig.source (tag));
}

/** Every entry of the content root whose name does not begin with "." is a
    package that passes its receipt check; returns their names. */
juce::StringArray verifiedPackages (const InstallRig& rig)
{
    juce::StringArray names;

    for (const auto& package : rig.packages())
    {
        EXPECT_EQ (InstallRig::verification (package), "") << package.getFileName();
        names.add (package.getFileName());
    }

    return names;
}

/** Removes hidden staging, failing on any other hidden entry. */
void removeStaging (const InstallRig& rig)
{
    for (const auto& name : rig.hiddenEntries())
    {
        EXPECT_TRUE (name.startsWith (".publish-") || name.startsWith (".inspect-")) << name;
        rig.contentRoot().getChildFile (name).deleteRecursively();
    }
}

TEST (ContentInstallFaults, ACrashAtAnyPointLeavesTheOldPackagesOrTheWholeNewOne)
{
    InstallRig rig;
    rig.publish (*rig.review (mixedLibrary (rig, "old", 2400)));
    const auto old = verifiedPackages (rig);
    ASSERT_EQ (old.size(), 1);
    const auto oldItems = ContentLibrary::installed (rig.userFolder()).size();
    const auto source = mixedLibrary (rig, "new", 9600);

    bool finished = false;

    for (int n = 1; n < 1000 && ! finished; ++n)
    {
        const auto outcome = helper ({ "publish-crash", source.getFullPathName(), rig.userFolder().getFullPathName(),
                                       "15", juce::String (n) });
        finished = outcome.startsWith ("done");

        if (finished)
            EXPECT_TRUE (outcome.endsWith (imported)) << outcome;
        else
            EXPECT_TRUE (outcome.isEmpty()) << n << ": " << outcome;

        const auto packages = verifiedPackages (rig);
        const auto items = ContentLibrary::installed (rig.userFolder()).size();
        EXPECT_TRUE (packages.contains (old[0])) << n;

        if (packages.size() == 1)
        {
            EXPECT_EQ (items, oldItems) << n;
        }
        else
        {
            // Published before the crash: complete, with all three items.
            EXPECT_EQ (packages.size(), 2) << n;
            EXPECT_EQ (items, oldItems + 3) << n;
        }

        removeStaging (rig);

        if (! finished)
            for (const auto& package : rig.packages())
                if (package.getFileName() != old[0])
                    package.deleteRecursively();
    }

    EXPECT_TRUE (finished);
}

TEST (ContentInstallFaults, AFileSizeLimitMidCopyInstallsNothing)
{
    InstallRig rig;
    const auto source = mixedLibrary (rig, "big", 48000 * 4);
    const auto before = rig.packages();

    // The preset and skin files fit; the sample does not.
    EXPECT_EQ (helper ({ "publish-limited", source.getFullPathName(), rig.userFolder().getFullPathName(), "15", "65536" }),
               full);
    EXPECT_EQ (rig.packages(), before);
    removeStaging (rig);

    // Without the limit the same package installs.
    EXPECT_EQ (helper ({ "publish-limited", source.getFullPathName(), rig.userFolder().getFullPathName(), "15",
                         "100000000000" }),
               imported);
    EXPECT_EQ (verifiedPackages (rig).size(), 1);
}

TEST (ContentInstallFaults, ASmallTmpfsFillsDuringTheCopyAndInstallsNothing)
{
    InstallRig rig;
    const auto small = rig.scratch.child ("Small");

    if (const auto refusal = smallTmpfsRefusal (small); refusal.isNotEmpty())
        GTEST_SKIP() << refusal;

    // About 375 KiB of audio: the review's copy fits in 704 KiB, the
    // installation's second copy does not.
    const auto source = mixedLibrary (rig, "tmpfs", 48000 * 4);
    const auto output = onSmallTmpfs (small, "mkdir User && \"$1\" publish-limited \"" + source.getFullPathName()
                                                 + "\" \"$PWD/User\" 15 100000000000; ls -A 'QUARMELO Content'",
                                      QUARMELO_CONTENT_INSTALL_HELPER, "704k");
    const auto lines = juce::StringArray::fromLines (output);
    ASSERT_FALSE (lines.isEmpty());
    EXPECT_EQ (lines[0], full);

    for (int i = 1; i < lines.size(); ++i)
        EXPECT_TRUE (lines[i].startsWith (".inspect-") || lines[i].startsWith (".publish-")) << lines[i];
}
} // namespace
