/*
 * These tests show that the library lock excludes on two levels. Inside one process a single
 * holder blocks every further attempt, whatever the folder, while between processes the lock goes
 * by folder. Holders are scoped objects whose locked flag tells whether they succeeded, so the
 * braces in each test decide when a lock is let go.
 */
#include "State/Presets/PresetLibraryMutationLock.h"

#include "HelperProcess.h"
#include "TestFolders.h"

#include "State/Files/Sha256Hex.h"

#include <gtest/gtest.h>

#include <future>

namespace
{
using vornith::state::PresetLibraryMutationLock;
using quarmelo::test::HelperProcess;

TEST (LibraryLock, NameIsTheDigestOfTheFolderPath)
{
    const juce::File folder ("/home/someone/Presets/Usér");
    EXPECT_EQ (PresetLibraryMutationLock::lockNameFor (folder),
               "QUARMELO-bank-" + vornith::state::sha256HexOfText (folder.getFullPathName()));
    // The prefix has 14 characters and a SHA-256 digest has 64 hex digits.
    EXPECT_EQ (PresetLibraryMutationLock::lockNameFor (folder).length(), 14 + 64);
}

TEST (LibraryLock, OneHolderAtATimeInThisProcessOverAllFolders)
{
    quarmelo::test::ScratchFolder scratch;
    const auto first = scratch.child ("A");
    const auto second = scratch.child ("B");

    {
        PresetLibraryMutationLock held (first);
        ASSERT_TRUE (held.locked);

        // The lock is not recursive: a second attempt on the same thread and folder fails as well.
        PresetLibraryMutationLock sameFolder (first);
        EXPECT_FALSE (sameFolder.locked);

        // Another thread asking for another folder gives up at once too.
        auto otherThread = std::async (std::launch::async, [&] { return PresetLibraryMutationLock (second).locked; });
        EXPECT_FALSE (otherThread.get());
    }

    PresetLibraryMutationLock afterRelease (second);
    EXPECT_TRUE (afterRelease.locked);
}

TEST (LibraryLock, AnotherProcessHoldingTheFolderStopsEveryHolderHere)
{
    quarmelo::test::ScratchFolder scratch;
    const auto library = scratch.child ("User");
    const auto other = scratch.child ("Other");

    {
        HelperProcess helper (HelperProcess::holdArguments ("hold-library", library, scratch.folder()));
        ASSERT_TRUE (helper.isHolding());

        {
            // This failed attempt must also give back what it took inside this process, or the
            // lock of the other folder below would fail.
            PresetLibraryMutationLock here (library);
            EXPECT_FALSE (here.locked);
        }

        // Once the failed holder is gone, a lock of another folder is free.
        PresetLibraryMutationLock otherFolder (other);
        EXPECT_TRUE (otherFolder.locked);
    }

    // The helper's destructor has released it and waited for its end, so the folder is free again.
    PresetLibraryMutationLock afterHelperEnded (library);
    EXPECT_TRUE (afterHelperEnded.locked);
}

TEST (LibraryLock, AHolderHereStopsAnotherProcess)
{
    quarmelo::test::ScratchFolder scratch;
    const auto library = scratch.child ("User");

    {
        PresetLibraryMutationLock here (library);
        ASSERT_TRUE (here.locked);
        // Here isHolding() is false because no ready file appears. The helper is destroyed before
        // the lock above it, so it cannot gain the folder on the way out.
        HelperProcess helper (HelperProcess::holdArguments ("hold-library", library, scratch.folder()));
        EXPECT_FALSE (helper.isHolding());
    }

    // A new helper is needed, since the first made its attempt while the lock was taken.
    HelperProcess helper (HelperProcess::holdArguments ("hold-library", library, scratch.folder()));
    EXPECT_TRUE (helper.isHolding());
}
} // namespace
