// Effects skins under several threads: shared loads of the same and of
// different orders, re-selections from packages other threads still show,
// and packages released all the while, which the destruction thread frees.

#include "EffectsSkinWriter.h"
#include "TestFolders.h"

#include "UI/Skin/EffectsPools.h"
#include "UI/Skin/EffectsSkinPackage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <random>
#include <thread>

namespace
{
using quarmelo::test::EffectsBaselines;
using quarmelo::test::EffectsSkinOptions;
using quarmelo::test::EffectsSkinWriter;
using quarmelo::test::ScratchFolder;
using vornith::skin::native::EffectsPositions;
using vornith::skin::native::EffectsSkinPackage;
using PackagePtr = std::shared_ptr<const EffectsSkinPackage>;

/** Picture data that notes the thread it is freed on. */
class ReleaseRecordingPixels : public juce::ImagePixelData
{
public:
    // Keeps references to both flags and writes to them on destruction, possibly from another
    // thread, so they must outlive the last image that holds these pixels.
    ReleaseRecordingPixels (std::atomic<std::thread::id>& releasedOnToUse, std::atomic<bool>& releasedToUse)
        : juce::ImagePixelData (juce::Image::ARGB, 1, 1), releasedOn (releasedOnToUse), released (releasedToUse)
    {
    }

    ~ReleaseRecordingPixels() override
    {
        // The thread is stored before the flag is raised, so whoever sees `released` as true also
        // reads the final thread id.
        releasedOn = std::this_thread::get_id();
        released = true;
    }

    std::unique_ptr<juce::LowLevelGraphicsContext> createLowLevelContext() override { return {}; }
    // Hands back the same counted object rather than a second recorder, so one picture reports one
    // release.
    juce::ImagePixelData::Ptr clone() override { return this; }
    std::unique_ptr<juce::ImageType> createType() const override { return std::make_unique<juce::SoftwareImageType>(); }

    // Describes the single ARGB pixel: four bytes, which are both a whole pixel and a whole line.
    void initialiseBitmapData (juce::Image::BitmapData& bitmap, int, int, juce::Image::BitmapData::ReadWriteMode) override
    {
        bitmap.data = pixel;
        bitmap.size = sizeof (pixel);
        bitmap.pixelFormat = juce::Image::ARGB;
        bitmap.lineStride = 4;
        bitmap.pixelStride = 4;
    }

private:
    std::atomic<std::thread::id>& releasedOn;
    std::atomic<bool>& released;
    juce::uint8 pixel[4] {};
};

// Turns a list of engines by slot into x positions by engine. {1, 0, 2, 3, 4} gives {388, 128,
// 648, 908, 1168}: engine 1 is at slot 0, and engine 0 at slot 1.
EffectsPositions positionsOf (std::array<int, 5> engineAtSlot)
{
    EffectsPositions positions {};

    for (int slot = 0; slot < 5; ++slot)
        positions[(size_t) engineAtSlot[(size_t) slot]] = 128 + 260 * slot;

    return positions;
}
} // namespace

TEST (EffectsLoadingConcurrency, APackageLetGoOfIsFreedOnTheDestructionThread)
{
    std::atomic<std::thread::id> releasedOn {};
    std::atomic<bool> released { false };

    {
        // The package is the sole owner of the recording picture, and leaving this block drops the
        // last reference to the package.
        auto package = vornith::skin::native::effects::makeSnapshot (nullptr);
        package->orderBaseline = juce::Image (new ReleaseRecordingPixels (releasedOn, released));
    }

    // The release happens some time later on another thread, so the flag is polled for up to 500 x
    // 10 ms, about five seconds.
    for (int i = 0; i < 500 && ! released; ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (10));

    ASSERT_TRUE (released);
    EXPECT_NE (releasedOn.load(), std::this_thread::get_id());
}

TEST (EffectsLoadingConcurrency, SharedLoadsAndReselectionsWhileReplacedViewsAreFreed)
{
    ScratchFolder scratch;
    EffectsSkinOptions options;
    options.version = 3;
    options.baselines = EffectsBaselines::tileArchive;
    options.correctRailControls = true;
    EffectsSkinWriter skin (scratch.child ("effects"), options);

    // A few orders, so threads meet on the same keys and on different ones.
    std::vector<EffectsPositions> orders;
    std::array<int, 5> engines { 0, 1, 2, 3, 4 };

    // Starting from sorted engines, the first six permutations rearrange only the last three, as
    // 3! = 6. Engines 0 and 1 therefore keep slots 0 and 1 in every order, which leaves pedals
    // that a re-selection can carry over.
    for (int i = 0; i < 6; ++i)
    {
        orders.push_back (positionsOf (engines));
        std::next_permutation (engines.begin(), engines.end());
    }

    std::mutex showingMutex;
    PackagePtr showing; // the package a window would show, replaced by every thread
    std::atomic<int> failures { 0 };
    std::vector<std::thread> threads;

    for (int t = 0; t < 4; ++t)
    {
        // `t` is captured by value because the loop changes it while the threads start; everything
        // else is shared by reference and lives until the joins.
        threads.emplace_back ([&, t]
        {
            // A fixed seed per thread makes the orders drawn repeatable, though not how the
            // threads interleave.
            std::mt19937 random ((unsigned) t + 11u);
            PackagePtr mine;

            for (int round = 0; round < 12; ++round)
            {
                const auto& positions = orders[(size_t) random() % orders.size()];

                try
                {
                    // Copying the pointer under the lock keeps that package alive even if another
                    // thread replaces it at once. The load itself runs outside the lock, so that
                    // loads can overlap.
                    PackagePtr previous;
                    {
                        const std::lock_guard<std::mutex> lock (showingMutex);
                        previous = showing;
                    }

                    // Rounds 2, 5, 8 and 11 re-select from this thread's own last package; the
                    // others ask the shared cache and offer the package now showing. `mine` is
                    // null only as long as no earlier round has succeeded.
                    auto result = (round % 3 == 2 && mine != nullptr)
                                      ? mine->selectDestinations (positions, {})
                                      : EffectsSkinPackage::loadShared (skin.descriptorFile, skin.sha256, positions,
                                                                        {}, previous);

                    if (! result->hasDestinations (positions)
                        || result->projectionFor (positions)["controls"].getArray() == nullptr)
                        ++failures;

                    mine = result;
                    const std::lock_guard<std::mutex> lock (showingMutex);
                    // Replacing the pointer may drop the last reference to a package whose views
                    // other packages still use.
                    showing = std::move (result);
                }
                catch (const std::exception&)
                {
                    // An exception that left the thread function would end the whole process, so
                    // it is counted and checked after the joins.
                    ++failures;
                }
            }
        });
    }

    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ (failures.load(), 0);
}
