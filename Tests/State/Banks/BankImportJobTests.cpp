// The background import: one job at a time on the process's import worker,
// results handed back on the message thread, cancellation on destruction.

#include "BankArchiveBuilder.h"
#include "BankTestSupport.h"
#include "HelperProcess.h"
#include "JobFaults.h"

#include <gtest/gtest.h>

namespace quarmelo::test
{
namespace
{
// Each test drives the manager by calling its timer callback itself, so completions run on the
// test's own thread and may write to captured locals without a lock.
class BankImportJob : public testing::Test
{
protected:
    void SetUp() override { rig.exports().createDirectory(); }

    // The preset inside takes its name from the bank, so two banks from here never clash on a
    // preset name. Asking for the same name again writes the same file again.
    juce::File bankFile (const juce::String& name) const
    {
        return BankArchiveBuilder (name, { PresetLibraryRig::presetText (name + " Preset", "BASS") })
            .writeTo (rig.exports().getChildFile (name + ".quarmelobank"));
    }

    /** Ticks the manager's timer until the import finished. */
    void untilIdle()
    {
        // The wait is bounded at 10,000 sleeps of 2 ms. An import that hangs leaves the flag set
        // and returns to the test, whose expectations then fail.
        for (int waited = 0; waited < 20000 && rig.manager->importing; waited += 2)
        {
            juce::Thread::sleep (2);
            rig.manager->timerCallback();
        }
    }

    BankRig rig;
};

TEST_F (BankImportJob, NewPresetsAreListedBeforeTheCompletionRuns)
{
    auto& manager = rig.start();
    int calls = 0;
    bool listedFirst = false;

    // The row lookup runs inside the completion, not after it, because the order is what counts:
    // had the completion run before the list was refreshed, the lookup would find no row.
    manager.importBankAsync (bankFile ("Async"), [&] (bool ok, const juce::String& message)
    {
        ++calls;
        listedFirst = ok && message.isEmpty() && rig.rowNamed ("Async Preset") >= 0;
    });

    // The flag is set within the call itself; untilIdle() relies on that, as it would otherwise
    // return at once.
    EXPECT_TRUE (manager.importing);
    untilIdle();
    EXPECT_EQ (calls, 1);
    EXPECT_TRUE (listedFirst);
    EXPECT_TRUE (rig.bankFolder ("Async").isDirectory());
}

TEST_F (BankImportJob, ASecondDropIsRefusedAndTheFirstGoesOn)
{
    auto& manager = rig.start();
    std::vector<std::pair<bool, juce::String>> outcomes;
    const auto record = [&outcomes] (bool ok, const juce::String& m) { outcomes.emplace_back (ok, m); };

    manager.importBankAsync (bankFile ("First"), record);
    // This refusal arrives inside the call, before any timer tick, so the first recorded outcome
    // belongs to the second drop.
    manager.importBankAsync (bankFile ("Second"), record);
    ASSERT_EQ (outcomes.size(), 1u);
    EXPECT_EQ (outcomes[0], std::make_pair (false, juce::String ("Another bank is still importing.")));

    untilIdle();
    ASSERT_EQ (outcomes.size(), 2u);
    EXPECT_TRUE (outcomes[1].first) << outcomes[1].second;
    EXPECT_FALSE (rig.bankFolder ("Second").exists());
}

TEST_F (BankImportJob, FailuresReachTheCompletionAndLastError)
{
    auto& manager = rig.start();
    const auto broken = rig.exports().getChildFile ("broken.quarmelobank");
    // The text is 35 bytes, longer than the 22 bytes of a ZIP end record, but holds no such
    // record.
    broken.replaceWithText ("no archive here, only a little text");
    juce::String reported;

    manager.importBankAsync (broken, [&reported] (bool, const juce::String& m) { reported = m; });
    untilIdle();
    EXPECT_EQ (reported, "The bank has no valid ZIP directory.");
    EXPECT_EQ (manager.lastError, reported);
}

TEST_F (BankImportJob, AnythingTheJobThrowsReachesTheCompletionAndTheFlagClears)
{
    auto& manager = rig.start();

    for (const auto& kind : jobFaultKinds())
    {
        std::vector<std::pair<bool, juce::String>> outcomes;

        {
            // The fault has to stay armed through the ticks, because the job runs on the worker
            // after the call returns. The hit count proves the job reached the fault instead of
            // failing for another reason.
            const ScopedJobFault fault ("bank import", kind);
            manager.importBankAsync (bankFile ("Faulty"), [&outcomes] (bool ok, const juce::String& m)
                                     { outcomes.emplace_back (ok, m); });
            untilIdle();
            EXPECT_EQ (ScopedJobFault::hits(), 1) << kind.name;
        }

        EXPECT_FALSE (manager.importing) << kind.name;
        ASSERT_EQ (outcomes.size(), 1u) << kind.name;
        EXPECT_EQ (outcomes[0], std::make_pair (false, kind.sentence)) << kind.name;
        EXPECT_EQ (manager.lastError, kind.sentence) << kind.name;
        // Each round imports the same bank name, so a folder left by one round would also disturb
        // the next.
        EXPECT_FALSE (rig.bankFolder ("Faulty").exists()) << kind.name;
    }

    // The worker lives on and the library is not held: the next drop imports.
    bool imported = false;
    manager.importBankAsync (bankFile ("Afterwards"), [&imported] (bool ok, const juce::String&) { imported = ok; });
    untilIdle();
    EXPECT_TRUE (imported);
    EXPECT_TRUE (leftovers (rig.userFolder(), ".bank-import-").isEmpty());
}

TEST_F (BankImportJob, ADropBeforeTheFirstScanIsRefused)
{
    rig.manager = std::make_unique<vornith::state::PresetManager> (rig.host);
    rig.manager->cancelScan(); // the first scan is never published
    juce::String reported;

    rig.manager->importBankAsync (bankFile ("Early"), [&reported] (bool, const juce::String& m) { reported = m; });
    EXPECT_EQ (reported, "The preset library is still loading. Please try again when scanning finishes.");
    juce::String error;
    // The blocking import has to refuse with the same sentence as the background one.
    EXPECT_FALSE (rig.manager->importBank (bankFile ("Early"), error));
    EXPECT_EQ (error, reported);
}

TEST_F (BankImportJob, ADestroyedManagerNeverCallsItsCompletion)
{
    auto& manager = rig.start();
    // The counter is shared because the completion may be held by a job that outlives the manager,
    // and atomic because a stray call could come from the worker.
    auto called = std::make_shared<std::atomic<int>> (0);

    manager.importBankAsync (bankFile ("Orphan"), [called] (bool, const juce::String&) { ++*called; });
    // Destroying the manager right after queueing may catch the job waiting, running or already
    // finished; the completion must stay silent in each case.
    rig.manager.reset();

    // Let the worker finish whatever it still does.
    vornith::state::PresetManager::ImportState::pool().waitForJobToFinish (nullptr, 0);
    // The pool belongs to the process and survives the manager, so the test polls its job count,
    // for at most 1,000 sleeps of 5 ms, before looking for leftovers.
    for (int waited = 0; waited < 5000 && vornith::state::PresetManager::ImportState::pool().getNumJobs() > 0; waited += 5)
        juce::Thread::sleep (5);

    EXPECT_EQ (called->load(), 0);
    EXPECT_TRUE (leftovers (rig.userFolder(), ".bank-import-").isEmpty());
}
TEST_F (BankImportJob, TwoInstancesQueueOnTheOneWorker)
{
    auto& first = rig.start();
    // The second manager scans for itself and has to finish first, or its import would be refused
    // as still loading.
    vornith::state::PresetManager second (rig.host);
    for (int waited = 0; waited < 20000 && ! second.catalogReady; waited += 2)
    {
        juce::Thread::sleep (2);
        second.pollScan();
    }

    juce::StringArray outcomes;
    first.importBankAsync (bankFile ("FromFirst"), [&outcomes] (bool ok, const juce::String& m) { outcomes.add (ok ? "ok" : m); });
    // Unlike a second drop on the same manager, this one is accepted: the busy flag belongs to one
    // manager, and the shared worker puts the jobs in a queue.
    second.importBankAsync (bankFile ("FromSecond"), [&outcomes] (bool ok, const juce::String& m) { outcomes.add (ok ? "ok" : m); });

    // Both timers are ticked because each manager hands back only its own result.
    for (int waited = 0; waited < 20000 && (first.importing || second.importing); waited += 2)
    {
        juce::Thread::sleep (2);
        first.timerCallback();
        second.timerCallback();
    }

    EXPECT_EQ (outcomes, juce::StringArray ({ "ok", "ok" }));
    EXPECT_TRUE (rig.bankFolder ("FromFirst").isDirectory());
    EXPECT_TRUE (rig.bankFolder ("FromSecond").isDirectory());
}

TEST_F (BankImportJob, AnotherProcessHoldingTheLibraryFailsTheJob)
{
    auto& manager = rig.start();
    const ScratchFolder handshake;
    HelperProcess holder (HelperProcess::holdArguments ("hold-library", rig.userFolder(), handshake.folder()));
    // The other process must hold the library before the import is queued, or the job could win
    // the lock and succeed.
    ASSERT_TRUE (holder.isHolding());
    juce::String reported;

    manager.importBankAsync (bankFile ("Blocked"), [&reported] (bool, const juce::String& m) { reported = m; });
    untilIdle();
    EXPECT_EQ (reported, "Another QUARMELO instance is changing this library. Please try again.");
    EXPECT_FALSE (rig.bankFolder ("Blocked").exists());
}
} // namespace
} // namespace quarmelo::test
