/*
 * Checks how the preset manager scans its library: when a background scan is published, and how
 * often files are read and parsed. The first tests count listener calls while scans are requested,
 * superseded or cancelled. The middle ones call metadataForFile directly and read the statistics,
 * which tell a hit by path from a hit by content. The last destroys a manager in the middle of a
 * scan and watches the shared state it leaves behind.
 */
#include "PresetRig.h"

#include "State/Files/FileStatus.h"

#include <gtest/gtest.h>

namespace
{
using vornith::state::PresetManager;
using quarmelo::test::PresetLibraryRig;

struct ScanCounter final : PresetManager::Listener
{
    void presetCatalogChanged() override { ++catalogChanges; }
    void presetScanStateChanged() override { ++scanStateChanges; }
    int catalogChanges = 0;
    int scanStateChanges = 0;
};

class PresetScan : public ::testing::Test
{
protected:
    void fillUserFolder (int count)
    {
        // A count of 150 gives Pad 0 to Pad 149 with cutoffs from 200 to 349, so no two files
        // share a text.
        for (int i = 0; i < count; ++i)
            rig.writePreset ("Presets/User/PAD/p" + juce::String (i) + ".quarmelopreset", "Pad " + juce::String (i),
                             "PAD", {}, 200.0f + (float) i);
    }

    PresetLibraryRig rig;
};

TEST_F (PresetScan, TenRapidRequestsLeadToOneMoreScanAndOnePublication)
{
    fillUserFolder (150);
    auto& manager = rig.start();
    ScanCounter counter;
    // Added after start() has returned, so the first scan's notifications are not counted.
    manager.listeners.add (&counter);

    const auto finishedBefore = manager.scanState->scansFinished.load();

    for (int i = 0; i < 10; ++i)
        manager.rescanAsync (false);

    rig.settle();
    // Let a job that was already past its last cancellation check end too.
    juce::Thread::sleep (200);
    manager.pollScan();

    // Ten requests report one state change apiece, and the scan that is finally published adds the
    // eleventh.
    EXPECT_EQ (counter.scanStateChanges, 10 + 1);
    EXPECT_EQ (counter.catalogChanges, 1);
    // Two are allowed because one superseded job may have been past its last cancellation check
    // and still run to its end; its result must not be published.
    EXPECT_LE (manager.scanState->scansFinished.load() - finishedBefore, 2);
    EXPECT_GE (rig.rowNamed ("Pad 149"), 0);
    // The counter is a local while the manager lives on in the fixture, so it has to be removed
    // before the test returns.
    manager.listeners.remove (&counter);
}

TEST_F (PresetScan, CancelledOrSupersededScansAreNeverPublished)
{
    fillUserFolder (40);
    auto& manager = rig.start();
    ScanCounter counter;
    manager.listeners.add (&counter);

    // Written after the first scan, so the row Late could enter the catalogue only through the
    // scan that is cancelled next.
    rig.writePreset ("Presets/User/PAD/late.quarmelopreset", "Late", "PAD");
    manager.rescanAsync (false);
    manager.cancelScan();
    EXPECT_FALSE (manager.scanning);

    juce::Thread::sleep (300);
    // The pause gives the worker time to finish, and this poll is the moment at which a leftover
    // result would be published.
    manager.pollScan();
    EXPECT_EQ (counter.catalogChanges, 0);
    EXPECT_LT (rig.rowNamed ("Late"), 0);
    manager.listeners.remove (&counter);
}

TEST_F (PresetScan, OneTextUnderTwoPathsIsParsedOnce)
{
    // The content cache outlasts a single call, so a random name ensures that the first read is a
    // miss, even when the test is repeated in one process.
    const auto text = PresetLibraryRig::presetText ("Twice " + juce::Uuid().toString(), "PAD");
    const auto first = rig.scratch.write ("copies/a.quarmelopreset", text);
    const auto second = rig.scratch.write ("copies/b.quarmelopreset", text);

    PresetManager::ScanStatistics statistics;
    // Passing false bypasses the path cache. Both files are therefore read, and the second is
    // recognised by its text alone: two reads, one parse, one hit.
    const auto a = PresetManager::metadataForFile (first, statistics, false);
    const auto b = PresetManager::metadataForFile (second, statistics, false);

    ASSERT_TRUE (a && b);
    EXPECT_EQ (a->name, b->name);
    EXPECT_EQ (statistics.filesRead, 2);
    EXPECT_EQ (statistics.filesParsed, 1);
    EXPECT_EQ (statistics.contentCacheHits, 1);
}

TEST_F (PresetScan, InvalidTextIsRememberedAndUnreadableFilesAreNot)
{
    const auto invalid = rig.scratch.write ("bad/" + juce::Uuid().toString() + ".quarmelopreset",
                                            "<VORNITH_ANALOG_M1 name=\"" + juce::Uuid().toString() + "\"/>");
    PresetManager::ScanStatistics statistics;
    EXPECT_FALSE (PresetManager::metadataForFile (invalid, statistics, false));
    // The failure itself is cached by content: the second call returns nothing again, but counts
    // as a hit and not as another parse.
    EXPECT_FALSE (PresetManager::metadataForFile (invalid, statistics, false));
    EXPECT_EQ (statistics.filesParsed, 1);
    EXPECT_EQ (statistics.contentCacheHits, 1);

    PresetManager::ScanStatistics missing;
    EXPECT_FALSE (PresetManager::metadataForFile (rig.scratch.child ("none.quarmelopreset"), missing, true));
    EXPECT_EQ (missing.filesRead, 0);
}

TEST_F (PresetScan, UnchangedFilesAreTakenFromThePathCacheAndEditedOnesReadAgain)
{
    const auto file = rig.writePreset ("cached/p.quarmelopreset", "Cached " + juce::Uuid().toString(), "PAD");

    if (! vornith::state::FileStatus::take (file, false).valid)
        GTEST_SKIP() << "the scratch folder's file system does not keep trustworthy file status";

    PresetManager::ScanStatistics first, second, third;
    ASSERT_TRUE (PresetManager::metadataForFile (file, first, true));
    ASSERT_TRUE (PresetManager::metadataForFile (file, second, true));
    EXPECT_EQ (second.pathCacheHits, 1);
    EXPECT_EQ (second.filesRead, 0);

    // Leaves a gap so that the rewrite gets a later modification time and the cached entry for
    // this path no longer matches.
    juce::Thread::sleep (10);
    file.replaceWithText (PresetLibraryRig::presetText ("Edited " + juce::Uuid().toString(), "PAD"));
    const auto edited = PresetManager::metadataForFile (file, third, true);
    ASSERT_TRUE (edited);
    EXPECT_TRUE (edited->name.startsWith ("Edited "));
    EXPECT_EQ (third.pathCacheHits, 0);
    EXPECT_EQ (third.filesRead, 1);
}

TEST_F (PresetScan, WithoutReuseEveryFileIsReadAgain)
{
    const auto file = rig.writePreset ("fresh/p.quarmelopreset", "Fresh " + juce::Uuid().toString(), "PAD");
    PresetManager::ScanStatistics first, second;
    PresetManager::metadataForFile (file, first, false);
    PresetManager::metadataForFile (file, second, false);
    EXPECT_EQ (second.pathCacheHits, 0);
    EXPECT_EQ (second.filesRead, 1);
    // Reading again does not mean parsing again: the unchanged text is still found in the content
    // cache.
    EXPECT_EQ (second.contentCacheHits, 1);
}

TEST_F (PresetScan, AManagerDestroyedDuringAScanPublishesNothingAndEndsItsJob)
{
    fillUserFolder (120);
    // Holding a share of the state keeps it alive after the manager is gone, so the worker's end
    // can still be observed.
    auto state = std::shared_ptr<PresetManager::ScanState>();

    {
        PresetManager manager (rig.host);
        state = manager.scanState;
        manager.rescanAsync (false);
    }

    for (int waited = 0; waited < 20000; waited += 5)
    {
        {
            // The lock is held just for this look and released before the sleep, because the
            // worker needs the same mutex to finish.
            const std::lock_guard<std::mutex> lock (state->mutex);

            if (! state->workerActive)
                break;
        }

        juce::Thread::sleep (5);
    }

    // Both fields are read under one lock, so they belong to the same moment. If the wait ran out,
    // workerActive is still set and the first check fails.
    const std::lock_guard<std::mutex> lock (state->mutex);
    EXPECT_FALSE (state->workerActive);
    EXPECT_FALSE (state->completed.has_value());
}
} // namespace
