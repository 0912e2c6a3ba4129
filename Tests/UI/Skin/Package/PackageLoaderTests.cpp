// The background loader (latest request wins), the shared package cache and
// where packages are freed.

#include "JobFaults.h"
#include "SkinPackageFixture.h"

#include "UI/Skin/PackageLoader.h"
#include "UI/Skin/PaintImage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
using quarmelo::test::SkinPackageFixture;
using vornith::skin::native::Package;
using vornith::skin::native::PackageLoader;

using namespace std::chrono_literals;

// Lets the tests edit a fixture's manifest in memory; an edit reaches the disk and the digest only
// with the fixture's next write().
void set (const juce::var& object, const juce::String& key, const juce::var& value)
{
    SkinPackageFixture::set (object, key, value);
}

/** Polls like a surface's timer until a completion arrives. */
std::shared_ptr<PackageLoader::Completion> waitForCompletion (PackageLoader& loader)
{
    // 2000 polls 5 ms apart wait about ten seconds. After that the caller gets a null pointer,
    // which the tests turn into a failure with ASSERT_NE before they read the completion.
    for (int i = 0; i < 2000; ++i)
    {
        if (auto completion = loader.takeLatest())
            return completion;

        std::this_thread::sleep_for (5ms);
    }

    return {};
}

// Runs one load for each fault kind and expects a completion without a package whose error is that
// kind's sentence. One loader serves all the kinds, so a fault that left it stuck would also fail
// the requests after it.
TEST (PackageLoader, AnythingTheLoadThrowsComesBackAsItsSentence)
{
    SkinPackageFixture fixture;
    fixture.write();
    PackageLoader loader;

    for (const auto& kind : quarmelo::test::jobFaultKinds())
    {
        // The fault lives until the end of this iteration, so it covers both the request and the
        // wait. It is gone before the next kind is set and before the plain load after the loop.
        const quarmelo::test::ScopedJobFault fault ("skin load", kind);
        loader.loadAsync (fixture.manifestFile, fixture.sha256, {});
        const auto completion = waitForCompletion (loader);
        ASSERT_NE (completion, nullptr) << kind.name;
        EXPECT_EQ (completion->package, nullptr) << kind.name;
        EXPECT_EQ (juce::String (completion->error), kind.sentence) << kind.name;
    }

    // The loader is free again: the next request loads.
    loader.loadAsync (fixture.manifestFile, fixture.sha256, {});
    const auto completion = waitForCompletion (loader);
    ASSERT_NE (completion, nullptr);
    EXPECT_NE (completion->package, nullptr) << completion->error;
}

TEST (PackageLoader, LatestRequestWinsAndIsHandedOutOnce)
{
    // Two packages with different ids have different manifests and digests, so the id in the
    // completion tells which request was answered.
    SkinPackageFixture first, second;
    set (first.manifest, "id", "first");
    set (second.manifest, "id", "second");
    first.write();
    second.write();

    PackageLoader loader;
    loader.loadAsync (first.manifestFile, first.sha256, {});
    // Nothing is taken between the two requests, so the first must be dropped whether it is still
    // waiting, running or already finished.
    const auto generation = loader.loadAsync (second.manifestFile, second.sha256, {});

    const auto completion = waitForCompletion (loader);
    ASSERT_NE (completion, nullptr);
    EXPECT_EQ (completion->generation, generation);
    ASSERT_NE (completion->package, nullptr) << completion->error;
    EXPECT_EQ (completion->package->id, "second");

    // Leaves time for a late completion of the first request, or a second hand-out of the same
    // one, to show up.
    std::this_thread::sleep_for (50ms);
    EXPECT_EQ (loader.takeLatest(), nullptr);
}

TEST (PackageLoader, CancelStopsTheRunningLoadAndKeepsNothing)
{
    SkinPackageFixture fixture;
    fixture.write();

    // A parallel load of the same key holds the cache entry inside its
    // decode, so the loader's load is in flight, waiting, when it is
    // cancelled. Uncancelled, it would go on to a package.
    std::atomic<bool> holding { false }, release { false };
    // Counts the cancel tests of the holding load. The first two calls are asked even by a caller
    // served from the cache, so the third is the first one that proves decoding has begun.
    std::atomic<int> calls { 0 };
    std::thread holder ([&]
    {
        Package::loadShared (fixture.manifestFile, fixture.sha256, [&]
        {
            if (++calls == 3)
            {
                holding = true;

                // Blocking inside the cancel test keeps the decode unfinished until the main
                // thread sets release.
                while (! release)
                    std::this_thread::sleep_for (1ms);
            }

            return false;
        });
    });

    // The loader may start only once the holder is decoding; otherwise its own load could become
    // the one that decodes, and nothing would hold it in flight.
    while (! holding)
        std::this_thread::sleep_for (1ms);

    PackageLoader loader;
    loader.loadAsync (fixture.manifestFile, fixture.sha256, {});
    std::this_thread::sleep_for (50ms);
    // The cancel must come before the release, or the load could finish with a package first. The
    // release must come before the join, because the holder spins until it is set.
    loader.cancel();
    release = true;
    holder.join();

    // Watches for about 200 ms (40 polls of 5 ms) for a completion that slipped past the cancel.
    for (int i = 0; i < 40; ++i)
    {
        EXPECT_EQ (loader.takeLatest(), nullptr);
        std::this_thread::sleep_for (5ms);
    }

    // The loader still serves the next request.
    loader.loadAsync (fixture.manifestFile, fixture.sha256, {});
    const auto completion = waitForCompletion (loader);
    ASSERT_NE (completion, nullptr);
    EXPECT_NE (completion->package, nullptr) << completion->error;
}

TEST (PackageLoader, ReusesThePreviousPackageOfTheSameDigest)
{
    SkinPackageFixture fixture;
    fixture.write();
    // This package is handed to the loader as the third argument of loadAsync, the one the other
    // tests leave empty.
    const auto shown = fixture.load();

    PackageLoader loader;
    loader.loadAsync (fixture.manifestFile, fixture.sha256, shown);
    auto completion = waitForCompletion (loader);
    ASSERT_NE (completion, nullptr);
    // Compares pointers, so an equal package that was loaded again would fail.
    EXPECT_EQ (completion->package, shown);

    // The manifest changed under the package shown: its digest no longer holds.
    fixture.manifestFile.appendText (" ");
    // appendText goes past writeText, so fixture.sha256 is still the digest of the old text. The
    // request therefore matches the package shown but not the file, and must fail instead of
    // returning the old package.
    loader.loadAsync (fixture.manifestFile, fixture.sha256, shown);
    completion = waitForCompletion (loader);
    ASSERT_NE (completion, nullptr);
    EXPECT_EQ (completion->package, nullptr);
    EXPECT_EQ (completion->error, "Cached artwork manifest changed");
}

TEST (PackageLoader, ReusedManifestIsCappedAtFourMiB)
{
    SkinPackageFixture fixture;
    const auto text = juce::JSON::toString (fixture.manifest, true);
    // Pads the JSON with trailing spaces, which leave its meaning alone, to 4 * 1024 * 1024 + 1 =
    // 4194305 bytes, one over the cap. The direct load below still takes this size, so the limit
    // tested belongs to the reuse path.
    fixture.writeText (text + juce::String::repeatedString (" ", 4 * 1024 * 1024 + 1 - text.getNumBytesAsUTF8()));
    const auto shown = fixture.load();

    PackageLoader loader;
    loader.loadAsync (fixture.manifestFile, fixture.sha256, shown);
    const auto completion = waitForCompletion (loader);
    ASSERT_NE (completion, nullptr);
    EXPECT_EQ (completion->error, "Cached artwork manifest missing or oversized");
}

TEST (PackageCache, SameDigestGivesTheSameObjectAndBadDigestsAreRefused)
{
    SkinPackageFixture fixture;
    fixture.write();

    // Holding this pointer keeps the package alive while the second load asks for the same digest.
    const auto first = Package::loadShared (fixture.manifestFile, fixture.sha256, {});
    EXPECT_EQ (Package::loadShared (fixture.manifestFile, fixture.sha256, {}), first);

    const auto refusal = [&] (const juce::String& digest)
    { return quarmelo::test::refusalOf ([&] { Package::loadShared (fixture.manifestFile, digest, {}); }); };
    // The digest is compared with its letter case, so the same digits in upper case count as
    // another digest.
    EXPECT_EQ (refusal (fixture.sha256.toUpperCase()), "Artwork manifest changed");
    EXPECT_EQ (refusal (juce::String::repeatedString ("0", 64)), "Artwork manifest changed");

    // writeText also renews fixture.sha256, so the digest asked for next is that of the emptied
    // file, and the load is refused all the same.
    fixture.writeText ({});
    EXPECT_EQ (refusal (fixture.sha256), "Artwork manifest changed");
    fixture.manifestFile.deleteFile();
    EXPECT_EQ (refusal (fixture.sha256), "Artwork manifest missing or oversized");
    // The file is already deleted here, yet the refusal names the cancelled request, so the cancel
    // test is asked before the missing file is reported.
    EXPECT_EQ (quarmelo::test::refusalOf ([&] { Package::loadShared (fixture.manifestFile, fixture.sha256, [] { return true; }); }),
               "Obsolete skin load request");
}

TEST (PackageCache, SimultaneousLoadsOfOneKeyDecodeOnce)
{
    SkinPackageFixture fixture;
    fixture.write();

    // Every load asks its cancel test between the pictures it decodes; a
    // caller served from the cache asks it only twice.
    std::atomic<bool> secondArrived { false };
    std::atomic<int> firstCalls { 0 }, secondCalls { 0 };
    std::shared_ptr<const Package> a, b;

    std::thread first ([&]
    {
        a = Package::loadShared (fixture.manifestFile, fixture.sha256, [&]
        {
            // Holds the first load inside its decode until the second has asked its cancel test,
            // so that the two overlap.
            if (++firstCalls == 3)
                while (! secondArrived)
                    std::this_thread::sleep_for (1ms);
            return false;
        });
    });

    // Starts the second load only when the first is decoding; otherwise the second might do the
    // decoding and the counts below would swap.
    while (firstCalls < 3)
        std::this_thread::sleep_for (1ms);

    std::thread second ([&]
    {
        b = Package::loadShared (fixture.manifestFile, fixture.sha256, [&]
        {
            ++secondCalls;
            secondArrived = true;
            return false;
        });
    });

    first.join();
    second.join();
    ASSERT_NE (a, nullptr);
    EXPECT_EQ (a, b);
    // More than three calls show that the first load went on decoding after the hold. Exactly two
    // for the second show that it decoded no picture of its own.
    EXPECT_GT (firstCalls.load(), 3);
    EXPECT_EQ (secondCalls.load(), 2);
}

TEST (PaintImages, NativeImagesComeBackAsTheyAre)
{
    const juce::Image native (juce::Image::ARGB, 4, 4, true, juce::NativeImageType());
    // Compares the pixel data objects and not the pixels, so a copy with the same content would
    // fail. The null image in the next check must come back as null, without an error.
    EXPECT_EQ (vornith::skin::native::prepareImmutablePaintImage (native).getPixelData(), native.getPixelData());
    EXPECT_FALSE (vornith::skin::native::prepareImmutablePaintImage ({}).isValid());
}
} // namespace
