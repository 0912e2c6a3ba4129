// Keyboard loads from several threads at once: the process-wide mutex lets
// one run at a time, so two different keyboards both load whole and the same
// keyboard asked for twice at once is decoded once. Run under
// ThreadSanitizer by the test script.

#include "KeyboardWriter.h"
#include "TestFolders.h"

#include "UI/Skin/KeyboardArt.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using namespace quarmelo::test;
using vornith::skin::native::KeyboardArt;

constexpr std::uint64_t fullBudget = std::uint64_t (512) * 1024 * 1024;

WrittenKeyboard writeVariant (const ScratchFolder& scratch, int number)
{
    KeyboardWriter writer;
    writer.editManifest = [number] (juce::DynamicObject& m) { m.setProperty ("variant", number); };
    return writer.writeTo (scratch.folder(), "keyboard-" + juce::String (number) + "/");
}

TEST (KeyboardArtConcurrency, TwoKeyboardsLoadTogetherUnderTheGlobalMutex)
{
    ScratchFolder scratch;

    for (int round = 0; round < 8; ++round)
    {
        const auto first = writeVariant (scratch, 2 * round);
        const auto second = writeVariant (scratch, 2 * round + 1);
        std::shared_ptr<const KeyboardArt> loaded[4];
        // Each load's own cancel test, counting its calls twice: once
        // atomically, once plainly. The decoding threads of one load must
        // never call it two at a time, which ThreadSanitizer would see.
        struct CountingCancel
        {
            std::atomic<int> calls { 0 };
            int unguarded = 0;

            bool operator()()
            {
                ++calls;
                ++unguarded;
                return false;
            }
        } cancels[4];

        const auto loadInto = [&] (int slot, const WrittenKeyboard& written)
        {
            return std::thread ([&, slot]
                                { loaded[slot] = KeyboardArt::load (written.manifest, written.sha256, fullBudget,
                                                                    [&cancel = cancels[slot]] { return cancel(); }); });
        };

        std::thread threads[] = { loadInto (0, first), loadInto (1, second), loadInto (2, first), loadInto (3, second) };

        for (auto& thread : threads)
            thread.join();

        for (auto& cancel : cancels)
            EXPECT_EQ (cancel.unguarded, cancel.calls.load());

        ASSERT_NE (loaded[0], nullptr);
        ASSERT_NE (loaded[1], nullptr);
        EXPECT_EQ (loaded[0], loaded[2]); // decoded once
        EXPECT_EQ (loaded[1], loaded[3]);
        EXPECT_NE (loaded[0], loaded[1]);
        EXPECT_EQ (loaded[0]->manifestSha256, first.sha256);
        EXPECT_EQ (loaded[1]->manifestSha256, second.sha256);

        for (int mask = 0; mask < 32; ++mask)
            EXPECT_EQ (loaded[1]->frames[(size_t) mask].getPixelAt (0, 0), KeyboardWriter::frameColour (mask));
    }
}
} // namespace
