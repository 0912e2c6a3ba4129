/*
 * Checks which file systems snapshots are trusted on, how a snapshot is taken, and what makes two
 * of them differ. The type name of a path decides whether a snapshot can be valid, so the first
 * two tests cover names alone and names of real paths. The last test then rewrites a real file
 * behind an unchanged length and modification time in each folder that trustedScratchParents()
 * returns, and fails rather than skips when there is none.
 */
#include "State/Files/FileStatus.h"

#include <unistd.h> // getpid: parallel test processes need distinct scratch folders

#include "TestFolders.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>

namespace
{
using vornith::state::FileStatus;
using vornith::state::FileStatusSnapshot;

/** Folders on a trusted file system to run the snapshot tests in: the
    temporary folder when its file system qualifies, and the shared-memory
    tmpfs when the machine has one. */
std::vector<juce::File> trustedScratchParents()
{
    std::vector<juce::File> parents;

    // Both candidates may lie on the same tmpfs; the rewrite test then runs there twice, in
    // separate folders.
    for (const auto& candidate : { juce::File::getSpecialLocation (juce::File::tempDirectory), juce::File ("/dev/shm") })
        if (candidate.isDirectory() && FileStatus::trustsSnapshots (FileStatus::fileSystemTypeName (candidate)))
            parents.push_back (candidate);

    return parents;
}

TEST (FileStatus, OnlyLocalFileSystemsWithStableInodesAndFineTimesAreTrusted)
{
    for (const auto* name : { "ext4", "xfs", "btrfs", "tmpfs", "apfs" })
        EXPECT_TRUE (FileStatus::trustsSnapshots (name)) << name;

    for (const auto* name : { "nfs", "cifs", "smb2", "overlay", "fuse", "vfat", "exfat", "ntfs", "9p", "proc",
                              "zfs", "unknown", "" })
        EXPECT_FALSE (FileStatus::trustsSnapshots (name)) << name;
}

TEST (FileStatus, NamesTheFileSystemOfAPath)
{
    EXPECT_EQ (FileStatus::fileSystemTypeName (juce::File ("/proc/self")), "proc");
    EXPECT_EQ (FileStatus::fileSystemTypeName (juce::File ("/no/such/path")), "");

    if (juce::File ("/dev/shm").isDirectory())
        EXPECT_EQ (FileStatus::fileSystemTypeName (juce::File ("/dev/shm")), "tmpfs");

    // The name "proc" is refused above, so even an existing, readable file there gives an invalid
    // snapshot.
    EXPECT_FALSE (FileStatus::take (juce::File ("/proc/self/status"), false).valid);
}

TEST (FileStatus, SnapshotsProveAFileUnchangedAndSeeEveryRewrite)
{
    const auto parents = trustedScratchParents();
    ASSERT_FALSE (parents.empty()) << "no trusted file system to test on";

    for (const auto& parent : parents)
    {
        const auto folder = parent.getChildFile ("quarmelo-status-" + juce::String ((int) ::getpid()) + "-" + juce::Uuid().toString());
        ASSERT_TRUE (folder.createDirectory().wasOk());
        const auto file = folder.getChildFile ("preset.quarmelopreset");
        ASSERT_TRUE (file.replaceWithText ("first"));

        const auto first = FileStatus::take (file, false);
        ASSERT_TRUE (first.valid) << parent.getFullPathName();
        EXPECT_EQ (first.size, 5);
        EXPECT_GT (first.changedSeconds, 0);
        EXPECT_EQ (FileStatus::take (file, false), first);

        // Same length, and the modification time put back: only the change
        // time and (for a replaced file) the inode tell the versions apart.
        struct stat before {};
        // The old times must be read before the rewrite, which sets new ones. utimensat() then
        // puts them back to the nanosecond, and with "first" and "other" both 5 bytes long,
        // neither size nor modification time can reveal the change.
        ASSERT_EQ (::stat (file.getFullPathName().toRawUTF8(), &before), 0);
        ASSERT_TRUE (file.replaceWithText ("other"));
        const timespec times[2] { before.st_atim, before.st_mtim };
        ASSERT_EQ (::utimensat (AT_FDCWD, file.getFullPathName().toRawUTF8(), times, 0), 0);

        const auto second = FileStatus::take (file, false);
        ASSERT_TRUE (second.valid);
        EXPECT_EQ (second.modifiedSeconds, first.modifiedSeconds);
        EXPECT_EQ (second.modifiedNanoseconds, first.modifiedNanoseconds);
        EXPECT_NE (second, first);

        // The flag says whether a folder is expected, and a mismatch either way makes the snapshot
        // invalid.
        EXPECT_FALSE (FileStatus::take (file, true).valid);
        EXPECT_TRUE (FileStatus::take (folder, true).valid);
        EXPECT_FALSE (FileStatus::take (folder, false).valid);
        // A missing path compares equal to a default snapshot, so callers can compare results
        // without testing for existence first.
        EXPECT_EQ (FileStatus::take (folder.getChildFile ("missing"), false), FileStatusSnapshot {});

        folder.deleteRecursively();
    }
}
} // namespace
