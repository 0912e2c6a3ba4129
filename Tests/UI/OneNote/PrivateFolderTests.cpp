/*
 * Tests two file helpers on real folders in the temporary directory, using POSIX calls for the
 * modes and links that matter to them. The first helper must return the folder it was given when
 * that folder is private to the user, and an empty File otherwise. The second must remove old MIDI
 * files and the old folders this leaves empty, while sparing other files, recent folders and
 * whatever lies behind a link.
 */
#include "UI/Panels/PrivateFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
struct Scratch
{
    // createTempFile only picks an unused name and creates nothing, so the constructor makes the
    // folder itself.
    juce::File root = juce::File::createTempFile ("private-folder");
    Scratch() { root.createDirectory(); }
    ~Scratch() { root.deleteRecursively(); }
};

// lstat describes a link itself and not its target. The mask leaves just the permission bits, and
// the zeroed struct makes a failed call read as mode 0.
mode_t modeOf (const juce::File& f)
{
    struct stat status {};
    ::lstat (f.getFullPathName().toRawUTF8(), &status);
    return status.st_mode & 0777;
}
} // namespace

TEST (PrivateFolder, AFreshFolderIsMadeForThisUserOnly)
{
    Scratch scratch;
    const auto folder = scratch.root.getChildFile ("drag");
    EXPECT_EQ (vornith::ui::privateFolder (folder), folder);
    EXPECT_EQ (modeOf (folder), 0700u);
    EXPECT_EQ (vornith::ui::privateFolder (folder), folder) << "and is taken again next time";
}

TEST (PrivateFolder, AnythingElseInItsPlaceIsRefused)
{
    Scratch scratch;
    const auto open = scratch.root.getChildFile ("open");
    // mkdir's mode is reduced by the process umask: under 077 this folder would come out as 0700
    // and look private. The chmod that follows pins it at 0755.
    ASSERT_EQ (::mkdir (open.getFullPathName().toRawUTF8(), 0755), 0);
    ::chmod (open.getFullPathName().toRawUTF8(), 0755);
    const auto link = scratch.root.getChildFile ("link");
    const auto target = scratch.root.getChildFile ("target");
    // The target is itself a proper 0700 folder, so the link to it can be refused only for being a
    // link.
    ASSERT_EQ (::mkdir (target.getFullPathName().toRawUTF8(), 0700), 0);
    ASSERT_EQ (::symlink (target.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
    const auto file = scratch.root.getChildFile ("file");
    ASSERT_TRUE (file.replaceWithText ("x"));

    // The last path has a parent that does not exist, so the refusal also covers a folder that
    // cannot be made.
    for (const auto& refused : { open, link, file, scratch.root.getChildFile ("missing/child") })
        EXPECT_EQ (vornith::ui::privateFolder (refused), juce::File()) << refused.getFullPathName();
}

TEST (PrivateFolder, MidiFilesLeftMoreThanADayAgoAreRemovedWithTheirEmptyFolders)
{
    Scratch scratch;
    const auto now = juce::Time::getCurrentTime();
    // The old files lie a full day before the cutoff and the new ones 23 hours after it, so a slow
    // run cannot tip either over.
    const auto cutoff = now - juce::RelativeTime::days (1.0);
    const auto twoDaysAgo = now - juce::RelativeTime::days (2.0);
    const auto anHourAgo = now - juce::RelativeTime::hours (1.0);

    const auto folder = scratch.root.getChildFile ("midi");
    const auto outside = scratch.root.getChildFile ("outside");
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (outside.createDirectory());

    const auto write = [] (const juce::File& file, juce::Time written)
    {
        EXPECT_TRUE (file.getParentDirectory().createDirectory());
        EXPECT_TRUE (file.replaceWithText ("MThd"));
        // Has to follow the write, which would set the time back to now.
        EXPECT_TRUE (file.setLastModificationTime (written));
        return file;
    };

    struct Case { juce::File file; bool kept; };
    // Building this array writes the files. It must happen before the folder times are set below,
    // since creating a file renews the time of its folder.
    const Case files[] {
        { write (folder.getChildFile ("QUARMELO-old.mid"), twoDaysAgo), false },
        { write (folder.getChildFile ("QUARMELO-new.mid"), anHourAgo), true },
        { write (folder.getChildFile ("notes.txt"), twoDaysAgo), true },
        { write (folder.getChildFile ("card-a/prep-1/Part 1.mid"), twoDaysAgo), false },
        { write (folder.getChildFile ("card-b/prep-1/Part 1.mid"), twoDaysAgo), false },
        { write (folder.getChildFile ("card-b/prep-2/Part 1.mid"), anHourAgo), true },
        { write (outside.getChildFile ("linked.mid"), twoDaysAgo), true },
    };
    ASSERT_EQ (::symlink (outside.getFullPathName().toRawUTF8(),
                          folder.getChildFile ("link").getFullPathName().toRawUTF8()), 0);
    // Keeps its present time, unlike the folders aged below, so being empty is not enough for it
    // to be removed.
    const auto freshEmpty = folder.getChildFile ("card-c");
    ASSERT_TRUE (freshEmpty.createDirectory());
    // The folders' own times, oldest first, as a run a day ago leaves them.
    for (const auto& old : { "card-a/prep-1", "card-a", "card-b/prep-1", "card-b/prep-2", "card-b" })
        ASSERT_TRUE (folder.getChildFile (old).setLastModificationTime (twoDaysAgo)) << old;

    // Deleting a file renews its folder's time. As card-a must still go, a folder's age cannot be
    // judged solely by its time after its files were deleted.
    vornith::ui::removeMidiFilesOlderThan (folder, cutoff);

    for (const auto& c : files)
        EXPECT_EQ (c.file.existsAsFile(), c.kept) << c.file.getFullPathName();
    EXPECT_FALSE (folder.getChildFile ("card-a").exists()) << "an old folder left empty goes";
    EXPECT_FALSE (folder.getChildFile ("card-b/prep-1").exists());
    EXPECT_TRUE (folder.getChildFile ("card-b/prep-2").isDirectory()) << "it still holds a new file";
    EXPECT_TRUE (folder.getChildFile ("card-b").isDirectory());
    EXPECT_TRUE (freshEmpty.isDirectory()) << "a card may be about to fill it";
    EXPECT_TRUE (folder.getChildFile ("link").isSymbolicLink());
    EXPECT_TRUE (folder.isDirectory());
}
