/*
 * Checks that writing a preset file either puts the complete text in place or leaves what was
 * there untouched. Each test works in a scratch folder and compares both the target's content and
 * the folder's listing, which would show a leftover temporary file. The refusal for lack of rights
 * is provoked in a helper process, because that process can give up its rights without affecting
 * the test run.
 */
#include "State/Presets/PresetFileWriter.h"

#include "HelperProcess.h"
#include "TestFolders.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
using quarmelo::test::HelperProcess;
using vornith::state::writeVerifiedFile;

juce::StringArray namesIn (const juce::File& folder)
{
    // Files and folders are both listed, without descending, and sorted because directory order is
    // not fixed.
    juce::StringArray names;

    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        names.add (f.getFileName());

    names.sort (false);
    return names;
}

TEST (VerifiedWrite, WritesAndReplacesByteForByte)
{
    quarmelo::test::ScratchFolder scratch;
    const auto target = scratch.child ("Warm Pad.quarmelopreset");
    // The accented letter takes two bytes in UTF-8, so the raw load below would show a change of
    // encoding or line ends.
    const auto text = juce::String::fromUTF8 ("<?xml version=\"1.0\"?>\n<A name=\"Caf\xc3\xa9\"/>\n");

    ASSERT_TRUE (writeVerifiedFile (target, text).wasOk());
    juce::MemoryBlock first;
    target.loadFileAsData (first);
    EXPECT_EQ (first.toString(), text);

    ASSERT_TRUE (writeVerifiedFile (target, text).wasOk());
    juce::MemoryBlock second;
    target.loadFileAsData (second);
    EXPECT_EQ (first, second);

    // The new text is shorter than the old, so an overwrite in place without truncation would
    // leave a tail behind.
    ASSERT_TRUE (writeVerifiedFile (target, "shorter").wasOk());
    EXPECT_EQ (target.loadFileAsString(), "shorter");
    EXPECT_EQ (namesIn (scratch.folder()), juce::StringArray ("Warm Pad.quarmelopreset")) << "no temporary file stays";
}

TEST (VerifiedWrite, AFolderInTheWayIsRefused)
{
    quarmelo::test::ScratchFolder scratch;
    const auto target = scratch.child ("Taken.quarmelopreset");
    // Creating the inner file also creates its parents, which makes the target path itself a
    // folder.
    target.getChildFile ("inside.txt").create();

    const auto result = writeVerifiedFile (target, "text");
    EXPECT_EQ (result.getErrorMessage(), "A folder already uses this preset file name.");
    EXPECT_TRUE (target.getChildFile ("inside.txt").existsAsFile());
    EXPECT_EQ (namesIn (scratch.folder()), juce::StringArray ("Taken.quarmelopreset"));
}

TEST (VerifiedWrite, AReadOnlyFolderLeavesTheOldFileIntact)
{
    quarmelo::test::ScratchFolder scratch;
    const auto folder = scratch.child ("Locked");
    const auto target = folder.getChildFile ("Bass.quarmelopreset");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    ASSERT_TRUE (target.replaceWithText ("old preset"));
    ASSERT_TRUE (scratch.folder().setExecutePermission (true));
    // The modes below let another user reach the folder and even write the old file, but not add a
    // file to the folder. The write must therefore fail at its temporary file.
    ASSERT_TRUE (folder.setReadOnly (true, false));
    ::chmod (scratch.folder().getFullPathName().toRawUTF8(), 0755);
    ::chmod (folder.getFullPathName().toRawUTF8(), 0555);
    ::chmod (target.getFullPathName().toRawUTF8(), 0666);

    // The helper writes with an ordinary user's rights (it drops them when
    // the tests run as root, who may write anywhere).
    EXPECT_EQ (HelperProcess::run ({ "write-unprivileged", target.getFullPathName(), "new preset" }),
               "Cannot open a temporary file in the preset folder.");
    // These are EXPECTs so that the folder's write permission is given back below even after a
    // failure.
    EXPECT_EQ (target.loadFileAsString(), "old preset");
    EXPECT_EQ (namesIn (folder), juce::StringArray ("Bass.quarmelopreset"));

    ::chmod (folder.getFullPathName().toRawUTF8(), 0755);
}
} // namespace
