// A four-worker decode while another thread keeps turning the cancel test
// over: every decode either gives back every picture intact or stops with
// the superseded sentence, and no thread outlives it. Run under
// ThreadSanitizer by the test command.

#include "SkinFormatFiles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
using namespace quarmelo::test;
using kembrot::ui::runtime::ArtPackage;

TEST (OpaqueArtDecodeStress, FourWorkersAgainstACancelTestFlippedFromAnotherThread)
{
    constexpr int pictures = 40;
    ArtPackageWriter writer;

    for (int i = 0; i < pictures; ++i)
        writer.addPicture ({ 24 + i % 5, 30, (std::uint32_t) i + 1 });

    writer.addAssetPerChunk();
    const WrittenArtPackage written (writer.layout());
    const auto package = written.open();
    ASSERT_EQ (ArtPackage::decodeWorkerCount (package->getChunks(), 4, nullptr), 4);

    std::atomic<bool> superseded { false };
    std::atomic<bool> stopFlipping { false };
    std::thread flipper ([&]
    {
        while (! stopFlipping)
        {
            superseded = ! superseded;
            std::this_thread::sleep_for (std::chrono::microseconds (150));
        }
    });

    const std::function<bool()> cancel = [&superseded] { return superseded.load(); };
    const auto before = runningThreads();
    int finished = 0, stopped = 0;

    for (int round = 0; round < 40; ++round)
    {
        try
        {
            const auto decoded = package->decodeOpaque (cancel);
            ++finished;

            for (int i = 0; i < pictures; ++i)
                ASSERT_EQ (picturePixels (decoded.images[(size_t) i]).bytes, RgbaPicture (24 + i % 5, 30, (std::uint32_t) i + 1).bytes);
        }
        catch (const std::runtime_error& refusal)
        {
            ++stopped;
            ASSERT_STREQ (refusal.what(), "Art ready-set request superseded");
        }

        ASSERT_EQ (runningThreadsSettlingTo (before), before);
    }

    stopFlipping = true;
    flipper.join();
    EXPECT_EQ (finished + stopped, 40);
    EXPECT_GT (stopped, 0);

    // With the test left false, the same package decodes whole.
    superseded = false;
    EXPECT_EQ (package->decodeOpaque (cancel).images.size(), (size_t) pictures);
}
} // namespace
