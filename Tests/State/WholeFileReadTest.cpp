#include "State/Files/WholeFileRead.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace vornith::state
{
namespace
{
juce::MemoryBlock filled (std::size_t size, char fill)
{
    juce::MemoryBlock block (size);
    block.fillWith ((juce::uint8) fill);
    return block;
}

/** A file opened for reading, then replaced under its path by a shorter one,
    as a writer that saves through a temporary file does. */
struct ReplacedWhileOpen : ::testing::Test
{
    void SetUp() override
    {
        folder = juce::File::createTempFile ("whole-file-read");
        ASSERT_TRUE (folder.createDirectory().wasOk());
        target = folder.getChildFile ("state.bin");
        ASSERT_TRUE (target.replaceWithData (original.getData(), original.getSize()));
    }

    void TearDown() override { folder.deleteRecursively(); }

    void replaceWithShorterFile() const
    {
        const auto replacement = folder.getChildFile ("state.tmp");
        ASSERT_TRUE (replacement.replaceWithData (shorter.getData(), shorter.getSize()));
        ASSERT_EQ (std::rename (replacement.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()), 0);
        ASSERT_EQ (target.getSize(), (juce::int64) shorter.getSize());
    }

    const juce::MemoryBlock original = filled (300000, 'o');
    const juce::MemoryBlock shorter = filled (1000, 's');
    juce::File folder, target;
};

TEST_F (ReplacedWhileOpen, TheOpenedFileIsReadWhole)
{
    juce::FileInputStream stream (target);
    ASSERT_TRUE (stream.openedOk());
    replaceWithShorterFile();

    juce::MemoryBlock read;
    EXPECT_EQ (readToEndOfHandle (stream, read, 1 << 20), (juce::int64) original.getSize());
    EXPECT_TRUE (read == original);
}

TEST_F (ReplacedWhileOpen, ReadingStopsAtTheLimit)
{
    // The limit holds even where the handle has more: callers ask for one byte
    // more than they accept, to tell a too-large file from one that fits.
    juce::FileInputStream stream (target);
    ASSERT_TRUE (stream.openedOk());

    juce::MemoryBlock read;
    EXPECT_EQ (readToEndOfHandle (stream, read, 70001), 70001);
    EXPECT_EQ (read.getSize(), 70001u);
}
} // namespace
} // namespace vornith::state
