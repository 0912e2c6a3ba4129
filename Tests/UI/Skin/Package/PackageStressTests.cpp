// Thread hand-overs of package loading, run under ThreadSanitizer by the
// test script: requests and cancels in quick succession, many threads
// loading one key, and deleters racing the destruction pool's teardown.

#include "SkinPackageFixture.h"

#include "UI/Skin/DeferredDestruction.h"
#include "UI/Skin/PackageLoader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
using quarmelo::test::SkinPackageFixture;
using vornith::skin::native::Package;
using vornith::skin::native::PackageLoader;

using namespace std::chrono_literals;

// Checks that superseded and cancelled requests never surface, and that the loader still answers
// the last request after 200 quick ones.
TEST (PackageConcurrencyStress, RapidRequestsAndCancelsEndWithTheLastRequest)
{
    SkinPackageFixture fixture;
    fixture.write();
    PackageLoader loader;

    for (int i = 0; i < 200; ++i)
    {
        loader.loadAsync (fixture.manifestFile, fixture.sha256, {});

        // Cancels on i = 0, 3, 6 up to 198 and leaves the other requests to be replaced by their
        // successors. The empty result must hold at once, even if the load had finished just
        // before the cancel.
        if (i % 3 == 0)
        {
            loader.cancel();
            EXPECT_EQ (loader.takeLatest(), nullptr);
        }
    }

    const auto last = loader.loadAsync (fixture.manifestFile, fixture.sha256, {});
    std::shared_ptr<PackageLoader::Completion> completion;

    for (int i = 0; i < 2000 && completion == nullptr; ++i)
    {
        completion = loader.takeLatest();
        std::this_thread::sleep_for (5ms);
    }

    ASSERT_NE (completion, nullptr);
    EXPECT_EQ (completion->generation, last);
    EXPECT_NE (completion->package, nullptr) << completion->error;
}

TEST (PackageConcurrencyStress, EightThreadsLoadingOneKeyShareOnePackage)
{
    SkinPackageFixture fixture;
    fixture.write();

    // The slots exist before any thread starts and each thread writes only its own, so no lock is
    // needed; the joins make the results visible to the checks.
    std::vector<std::shared_ptr<const Package>> results (8);
    std::vector<std::thread> threads;
    std::atomic<bool> go { false };

    for (size_t t = 0; t < results.size(); ++t)
        threads.emplace_back ([&, t]
        {
            // Holds every thread back until all eight exist, so that the loads start as close
            // together as possible.
            while (! go)
                std::this_thread::yield();

            results[t] = Package::loadShared (fixture.manifestFile, fixture.sha256, {});
        });

    go = true;

    for (auto& thread : threads)
        thread.join();

    for (const auto& result : results)
        EXPECT_EQ (result, results.front());
}

TEST (PackageConcurrencyStress, LoadersDestroyedWhileTheirJobsRun)
{
    SkinPackageFixture fixture;
    fixture.write();

    for (int i = 0; i < 50; ++i)
    {
        // The loader goes out of scope right after its request, so its destructor meets a job that
        // may be waiting, running or done. The fixture outlives the loop, so the files stay in
        // place.
        PackageLoader loader;
        loader.loadAsync (fixture.manifestFile, fixture.sha256, {});
    }
}

TEST (PackageConcurrencyStress, DeletersRacingPoolTeardown)
{
    // Being static, the gate outlives every pool and every releaser thread, which go on calling it
    // after their pool is gone.
    static vornith::skin::native::DestructionGate gate;
    std::atomic<int> freed { 0 };

    // Counts its own destruction in a counter it holds by reference, so the counter must outlive
    // every object.
    struct Counted
    {
        explicit Counted (std::atomic<int>& c) : count (c) {}
        ~Counted() { ++count; }
        std::atomic<int>& count;
    };

    for (int round = 0; round < 20; ++round)
    {
        auto pool = std::make_unique<vornith::skin::native::DeferredDestructionPool> (gate);
        std::vector<std::thread> releasers;

        for (int t = 0; t < 4; ++t)
            releasers.emplace_back ([&]
            {
                for (int i = 0; i < 50; ++i)
                    gate.destroy (new Counted (freed));
            });

        // The pool is torn down before the joins on purpose: releasers may still be handing over
        // objects, and those that come too late for the pool must be freed as well.
        pool.reset();

        for (auto& releaser : releasers)
            releaser.join();
    }

    // 20 rounds of 4 threads with 50 objects make 4000. A leaked object would lower the count and
    // a double deletion would raise it. It is read without further waiting, so every deletion must
    // be finished once the pools are gone and the threads joined.
    EXPECT_EQ (freed.load(), 20 * 4 * 50);
}
} // namespace
