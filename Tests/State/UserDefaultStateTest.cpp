/*
 * Checks where the default sound is stored, which sizes can be saved and read, what failed saves
 * report, and that a save replaces the file in one step. The fixture steers UserDefaultState
 * through its environment variable, which is looked up again on each call, so a test can move the
 * path midway with pointAt. SetUp makes only the scratch folder, not the "Preferences" folder
 * inside it, so the first write has to create that itself. TearDown restores the variable before
 * it deletes the scratch folder.
 */
#include "State/UserDefaultState.h"

#include <unistd.h> // getpid: parallel test processes need distinct scratch folders

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

namespace vornith::state
{
namespace
{
/** Points the default sound at a fresh folder for one test, and puts the
    environment back afterwards. */
class DefaultSoundFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Copied into a string because the pointer from getenv may not survive the setenv in
        // pointAt.
        if (const char* old = std::getenv (UserDefaultState::environmentVariable))
            previous = old;
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("quarmelo-default-sound-" + juce::String ((int) ::getpid()) + "-" + juce::Uuid().toString());
        ASSERT_TRUE (folder.createDirectory().wasOk());
        target = folder.getChildFile ("Preferences").getChildFile ("default-state.bin");
        pointAt (target.getFullPathName());
    }

    void TearDown() override
    {
        // An empty optional means the variable was not set, which differs from set to an empty
        // text, so it is removed again rather than set.
        if (previous)
            setenv (UserDefaultState::environmentVariable, previous->c_str(), 1);
        else
            unsetenv (UserDefaultState::environmentVariable);
        folder.deleteRecursively();
    }

    static void pointAt (const juce::String& path)
    {
        setenv (UserDefaultState::environmentVariable, path.toRawUTF8(), 1);
    }

    static juce::MemoryBlock bytes (std::size_t size, char fill)
    {
        juce::MemoryBlock block (size);
        block.fillWith ((juce::uint8) fill);
        return block;
    }

    /** Files in the target's folder other than the target: leftovers. */
    int strayFiles() const
    {
        // The search is not recursive but counts folders too, so a temporary item of either kind
        // beside the target is found.
        int count = 0;
        for (const auto& f : target.getParentDirectory().findChildFiles (juce::File::findFilesAndDirectories, false))
            if (f != target)
                ++count;
        return count;
    }

    std::optional<std::string> previous;
    juce::File folder, target;
};

TEST_F (DefaultSoundFile, LivesInTheUsersApplicationDataFolderUnlessOverridden)
{
    unsetenv (UserDefaultState::environmentVariable);
    const auto expected = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                              .getChildFile ("Trelm Audio/QUARMELO/Preferences/default-state.bin");
    EXPECT_EQ (UserDefaultState::file(), expected);

    pointAt ("/somewhere/else.bin");
    EXPECT_EQ (UserDefaultState::file(), juce::File ("/somewhere/else.bin"));

    // A path that is not absolute gives the null File: it is neither resolved against the working
    // directory nor replaced by the usual location.
    for (const char* switchedOff : { "relative/default-state.bin", "default-state.bin", "" })
    {
        pointAt (switchedOff);
        EXPECT_EQ (UserDefaultState::file(), juce::File()) << "'" << switchedOff << "'";
    }
}

TEST_F (DefaultSoundFile, SavingCreatesTheFolderAndReadsBackTheSameBytes)
{
    ASSERT_FALSE (target.getParentDirectory().exists());
    // The 30 bytes are 17 of name, a zero, 11 of text and the literal's own terminator. The zero
    // in the middle shows that the sound is stored as bytes, not as text that ends at the first
    // zero.
    const juce::MemoryBlock sound ("VORNITH_ANALOG_M1\0state bytes", 30);

    ASSERT_TRUE (UserDefaultState::write (sound).wasOk());
    EXPECT_TRUE (target.existsAsFile());
    EXPECT_EQ (strayFiles(), 0);

    juce::MemoryBlock read;
    ASSERT_TRUE (UserDefaultState::read (read));
    EXPECT_EQ (read, sound);
}

TEST_F (DefaultSoundFile, SavingReplacesTheWholeFile)
{
    // The longer file comes first: overwriting in place without truncating would leave 4990 old
    // bytes after the 10 new ones.
    ASSERT_TRUE (UserDefaultState::write (bytes (5000, 'a')).wasOk());
    ASSERT_TRUE (UserDefaultState::write (bytes (10, 'b')).wasOk());
    juce::MemoryBlock read;
    ASSERT_TRUE (UserDefaultState::read (read));
    EXPECT_EQ (read, bytes (10, 'b'));
}

TEST_F (DefaultSoundFile, ReadsFilesOfOneByteToTwoMebibytes)
{
    ASSERT_TRUE (target.getParentDirectory().createDirectory().wasOk());
    const juce::MemoryBlock untouched ("keep", 4);

    struct Case { std::size_t size; bool read; };
    for (const auto c : { Case { 1, true }, Case { 2097152, true }, Case { 2097153, false }, Case { 0, false } })
    {
        // JUCE's replaceWithData deletes the file when given no bytes, so the empty file is made
        // by hand. The old file goes first, because create leaves an existing one as it is.
        if (c.size == 0)
        {
            ASSERT_TRUE (target.deleteFile());
            ASSERT_TRUE (target.create().wasOk());
        }
        else
        {
            ASSERT_TRUE (target.replaceWithData (bytes (c.size, 'x').getData(), c.size));
        }
        // Each case starts from the same 4 bytes, so a refused read must still show size 4
        // afterwards, while an accepted one shows the file's size.
        auto block = untouched;
        EXPECT_EQ (UserDefaultState::read (block), c.read) << c.size << " bytes";
        EXPECT_EQ (block.getSize(), c.read ? c.size : untouched.getSize()) << c.size << " bytes";
    }
}

TEST_F (DefaultSoundFile, NothingToReadLeavesTheBlockAlone)
{
    const juce::MemoryBlock untouched ("keep", 4);
    auto block = untouched;
    EXPECT_FALSE (UserDefaultState::read (block));           // missing

    ASSERT_TRUE (target.createDirectory().wasOk());           // a folder where the file should be
    EXPECT_FALSE (UserDefaultState::read (block));

    pointAt ("relative.bin");
    EXPECT_FALSE (UserDefaultState::read (block));
    // One check covers all three refusals, as the same block went through each of them.
    EXPECT_EQ (block, untouched);
}

TEST_F (DefaultSoundFile, RefusedSavesSayWhy)
{
    const auto cannotSave = juce::String ("The default preset could not be saved.");
    // Nothing at all and one byte over 2 MiB (2097152 + 1) are both refused, and no file is left
    // behind. The last write of this test shows that exactly 2 MiB still fits.
    EXPECT_EQ (UserDefaultState::write ({}).getErrorMessage(), cannotSave);
    EXPECT_EQ (UserDefaultState::write (bytes (2097153, 'x')).getErrorMessage(), cannotSave);
    EXPECT_FALSE (target.exists());

    pointAt ("relative/default-state.bin");
    EXPECT_EQ (UserDefaultState::write (bytes (10, 'x')).getErrorMessage(), cannotSave);

    pointAt (target.getFullPathName());
    EXPECT_TRUE (UserDefaultState::write (bytes (2097152, 'x')).wasOk());
}

TEST_F (DefaultSoundFile, AFolderThatCannotBeMadeIsNamedWithTheReason)
{
    // A plain file in the place of a parent folder makes creating "Preferences" fail.
    const auto blocker = folder.getChildFile ("plain-file");
    ASSERT_TRUE (blocker.replaceWithText ("not a folder"));
    const auto parent = blocker.getChildFile ("Preferences");
    pointAt (parent.getChildFile ("default-state.bin").getFullPathName());

    const auto message = UserDefaultState::write (bytes (10, 'x')).getErrorMessage();
    // The message is the folder's path, a line break and then the system's reason; the length
    // check below proves that the reason is not empty.
    const auto prefix = parent.getFullPathName() + "\n";
    EXPECT_TRUE (message.startsWith (prefix)) << message;
    EXPECT_GT (message.length(), prefix.length()) << "the folder error must follow the path";
}

TEST_F (DefaultSoundFile, AFailedReplaceNamesTheFileAndLeavesNoTemporaryFile)
{
    // A folder with something in it where the file should be: it cannot be
    // replaced by a file.
    ASSERT_TRUE (target.getChildFile ("inside").create().wasOk());
    const auto result = UserDefaultState::write (bytes (10, 'x'));
    EXPECT_EQ (result.getErrorMessage(), "Could not save " + target.getFullPathName());
    EXPECT_EQ (strayFiles(), 0);
    EXPECT_TRUE (target.isDirectory());
}

TEST_F (DefaultSoundFile, ReadersNeverSeeAHalfWrittenFile)
{
    const auto large = bytes (2097152, 'L');
    const auto small = bytes (1000, 's');
    // Written before the thread starts, so the reader finds a whole file from its first pass.
    ASSERT_TRUE (UserDefaultState::write (large).wasOk());

    std::atomic<bool> done { false };
    std::atomic<int> reads { 0 }, torn { 0 };
    std::thread reader ([&]
    {
        while (! done)
        {
            juce::MemoryBlock block;
            if (UserDefaultState::read (block))
            {
                ++reads;
                // The two contents differ in size and in fill, so a cut or mixed file equals
                // neither. Failed reads are not counted here.
                if (block != large && block != small)
                    ++torn;
            }
        }
    });

    // Even rounds write the small block and odd ones the large, so each save changes the content.
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE (UserDefaultState::write (i % 2 == 0 ? small : large).wasOk());
    // Must come before join, as the reader loops until it sees the flag.
    done = true;
    reader.join();

    // Without at least one successful read, zero torn reads would prove nothing.
    EXPECT_GT (reads.load(), 0);
    EXPECT_EQ (torn.load(), 0);
    EXPECT_EQ (strayFiles(), 0);
}
} // namespace
} // namespace vornith::state
