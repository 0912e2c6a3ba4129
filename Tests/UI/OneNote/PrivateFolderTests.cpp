#include "UI/Panels/PrivateFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
struct Scratch
{
    juce::File root = juce::File::createTempFile ("private-folder");
    Scratch() { root.createDirectory(); }
    ~Scratch() { root.deleteRecursively(); }
};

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
    ASSERT_EQ (::mkdir (open.getFullPathName().toRawUTF8(), 0755), 0);
    ::chmod (open.getFullPathName().toRawUTF8(), 0755);
    const auto link = scratch.root.getChildFile ("link");
    const auto target = scratch.root.getChildFile ("target");
    ASSERT_EQ (::mkdir (target.getFullPathName().toRawUTF8(), 0700), 0);
    ASSERT_EQ (::symlink (target.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
    const auto file = scratch.root.getChildFile ("file");
    ASSERT_TRUE (file.replaceWithText ("x"));

    for (const auto& refused : { open, link, file, scratch.root.getChildFile ("missing/child") })
        EXPECT_EQ (vornith::ui::privateFolder (refused), juce::File()) << refused.getFullPathName();
}
