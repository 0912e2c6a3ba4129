// One change of the library at a time, in this process and across
// processes: whoever holds the library finishes; an installation, removal or
// bank import that comes meanwhile is refused at once with its sentence and
// nothing of it is written.

#include "RemovalHelper.h"
#include "RemovalRig.h"

#include "State/Content/ContentRetirement.h"
#include "State/Presets/PresetManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

namespace
{
using namespace quarmelo::test;
using vornith::state::ContentLibrary;
using vornith::state::content::LibraryRenames;

// Installations and skin removals are refused with the first sentence, bank imports with the
// second. The tests compare the exact text, so the two must not be mixed up.
const juce::String libraryBusy = "Another QUARMELO instance is changing the library. Try again after it finishes.";
const juce::String bankLibraryBusy = "Another QUARMELO instance is changing this library. Please try again.";
const juce::String imported = "Content imported. Presets are in the preset browser; skins in Settings; samples and "
                              "wavetables in their oscillator libraries. Your current sound is unchanged.";
const juce::String skinRemoved = "Skin removed. Presets and sounds were not changed.";

/** A library of a preset and the one-shot it plays. */
juce::File soundLibrary (const RemovalRig& rig, const juce::String& id, const juce::String& presetName, int seed)
{
    // The same bytes give the digest in the preset's dependency and the content of the one-shot,
    // so the two agree. Another seed gives each library its own sound.
    const auto wav = wavBytes (4800, seed);
    return LibraryWriter (id, "1", "Library " + id)
        .preset (id + "-preset", presetName, "Presets/" + presetName + ".quarmelopreset",
                 PresetLibraryRig::presetText (presetName, "PAD"),
                 juce::Array<juce::var> { dependency ("oneShots", id + "-shot", sha256Of (wav), 0) })
        .oneShot (id + "-shot", "Audio/Shot.wav", wav)
        .writeTo (rig.source (id));
}

/** Stops whoever calls `hold` until `release`; tells when someone holds. */
class Gate
{
public:
    // The flag is set before the wait, so the test thread can see that someone has arrived. The
    // wait ends after 30 seconds even without a release, which keeps a failed test from hanging.
    void hold()
    {
        holding = true;
        released.wait (30000);
    }

    // Polls every 2 ms for roughly 30 seconds and returns false if nobody came.
    bool waitUntilHeld() const
    {
        for (int waited = 0; waited < 30000 && ! holding; waited += 2)
            juce::Thread::sleep (2);

        return holding;
    }

    void release() { released.signal(); }

private:
    // Written by the worker and polled by the test thread, hence atomic. It is never cleared, so
    // each held section needs a new Gate.
    std::atomic<bool> holding { false };
    // Manual reset: once signalled it stays signalled, so later calls of hold() pass straight
    // through. Progress functions and renames can reach the gate more than once.
    juce::WaitableEvent released { true };
};

/** A progress function that holds the gate once the copying starts, that
    is, with the library lock taken and every check passed. */
ContentLibrary::Progress holdingWhileInstalling (Gate& gate)
{
    // The gate is captured by reference and has to outlive the publish that uses this function.
    return [&gate] (const juce::String& phase, juce::int64, juce::int64)
    {
        if (phase == "Installing")
            gate.hold();
    };
}

// Turns a success and a refusal alike into the sentence the user would see, so a test can compare
// either with one expectation. It also keeps the exception from leaving the thread it was thrown
// on.
juce::String outcome (const std::function<ContentLibrary::Result()>& work)
{
    try
    {
        return work().message;
    }
    catch (const std::exception& failure)
    {
        return juce::String::fromUTF8 (failure.what());
    }
}

/** Publishes on a thread of its own with the gate in the progress. */
std::future<juce::String> publishHeld (const RemovalRig& rig, const std::shared_ptr<ContentLibrary::Plan>& plan,
                                       Gate& gate)
{
    // The async policy matters: a deferred call would not start until get(), and nobody would ever
    // reach the gate. The plan is shared with the thread, but rig and gate are references and must
    // outlive the future. Callers declare them first, since destroying the future waits for the
    // thread.
    return std::async (std::launch::async, [&rig, plan, &gate]
    {
        return outcome ([&] { return ContentLibrary::publish (*plan, 15, rig.userFolder(), {}, holdingWhileInstalling (gate)); });
    });
}

TEST (LibraryRace, OfTwoInstallsOnTwoThreadsOneInstallsAndTheOtherIsRefused)
{
    RemovalRig rig;
    const auto first = rig.review (soundLibrary (rig, "pack.a", "Air", 1));
    const auto second = rig.review (soundLibrary (rig, "pack.b", "Bright", 2));
    Gate gate;

    // Which thread gets the library first is left open. The test works out the roles afterwards
    // and expects the same result either way.
    auto a = publishHeld (rig, first, gate);
    auto b = publishHeld (rig, second, gate);
    ASSERT_TRUE (gate.waitUntilHeld());

    // The one that does not hold the library is refused without waiting.
    const bool aHolds = b.wait_for (std::chrono::seconds (30)) == std::future_status::ready;
    auto& refusedOne = aHolds ? b : a;
    auto& holder = aHolds ? a : b;
    EXPECT_EQ (refusedOne.get(), libraryBusy);

    gate.release();
    EXPECT_EQ (holder.get(), imported);
    ASSERT_EQ (rig.receipts().size(), 1u);

    // Once the library is free the refused one installs as usual.
    const auto& refusedPlan = aHolds ? second : first;
    // Publishes the plan reviewed before the other package existed. The refusal did not use it up,
    // and no new review is needed.
    EXPECT_EQ (outcome ([&] { return ContentLibrary::publish (*refusedPlan, 15, rig.userFolder(), {}, {}); }), imported);
    EXPECT_EQ (rig.receipts().size(), 2u);
    EXPECT_EQ (verifyEveryPackage (rig), "");
}

TEST (LibraryRace, OfTwoInstallsInTwoProcessesOneInstallsAndTheOtherIsRefused)
{
    RemovalRig rig;
    const auto first = soundLibrary (rig, "pack.a", "Air", 1);
    const auto second = soundLibrary (rig, "pack.b", "Bright", 2);

    // Each process has a handshake folder of its own, so one cannot take the other's signal for
    // its own.
    HeldInstallProcess a (first, rig.userFolder(), 15, rig.scratch.child ("HandshakeA"));
    HeldInstallProcess b (second, rig.userFolder(), 15, rig.scratch.child ("HandshakeB"));

    const bool aHolds = a.waitUntilHoldingOrEnded();
    auto& holder = aHolds ? a : b;
    auto& other = aHolds ? b : a;

    if (! aHolds)
    {
        // If the first process ended without holding the library, it was the one refused, so the
        // second must be holding it.
        ASSERT_TRUE (b.waitUntilHoldingOrEnded());
    }

    // The refused process is finished first, while the other still holds the library. The other
    // way round, a process that was slow to start could find the library free and install.
    EXPECT_EQ (other.finish(), libraryBusy);
    EXPECT_EQ (holder.finish(), imported);

    const auto packages = rig.receipts();
    ASSERT_EQ (packages.size(), 1u);
    EXPECT_EQ (packages.front().second["id"].toString(), aHolds ? "pack.a" : "pack.b");
    EXPECT_EQ (verifyEveryPackage (rig), "");
    EXPECT_TRUE (rig.hiddenEntries (".publish-").isEmpty());
}

TEST (LibraryRace, AnInstallAndABankImportNeverInterleave)
{
    RemovalRig rig;
    const auto bank = BankArchiveBuilder ("Race Bank", { PresetLibraryRig::presetText ("Banked", "PAD") })
                          .writeTo (rig.source ("Race.quarmelobank"));
    std::vector<vornith::state::PresetManager::Source> importedRows;
    juce::String error;

    // The bank import comes while an installation holds the library.
    {
        Gate gate;
        auto install = publishHeld (rig, rig.review (soundLibrary (rig, "pack.a", "Air", 1)), gate);
        ASSERT_TRUE (gate.waitUntilHeld());

        // Runs on the test thread, so it has to return by itself while the gate is still closed;
        // the release comes only afterwards.
        EXPECT_FALSE (vornith::state::PresetManager::importBankFiles (bank, rig.userFolder(), {}, {}, importedRows, error));
        EXPECT_EQ (error, bankLibraryBusy);
        EXPECT_FALSE (rig.userFolder().getChildFile ("Race Bank").exists());

        gate.release();
        EXPECT_EQ (install.get(), imported);
    }

    // The installation comes while the bank import holds the library: its
    // cancel test is asked again only once the lock is taken.
    {
        Gate gate;
        const auto plan = rig.review (soundLibrary (rig, "pack.b", "Bright", 2));
        std::atomic<int> polls { 0 };
        auto import = std::async (std::launch::async, [&]
        {
            return vornith::state::PresetManager::importBankFiles (bank, rig.userFolder(), {}, [&]
            {
                // The first poll makes the count 1 and passes, the second makes it 2 and stops at
                // the gate with the lock taken. Later polls pass. The false returned each time
                // means that the import is not cancelled.
                if (++polls == 2)
                    gate.hold();

                return false;
            }, importedRows, error);
        });
        ASSERT_TRUE (gate.waitUntilHeld());

        EXPECT_EQ (outcome ([&] { return ContentLibrary::publish (*plan, 15, rig.userFolder(), {}, {}); }), libraryBusy);
        // The one receipt is that of "pack.a" from the first half; "pack.b" has added nothing.
        EXPECT_EQ (rig.receipts().size(), 1u);

        gate.release();
        // The import thread writes the rows and the error text, so the text may be read only after
        // get() has returned.
        EXPECT_TRUE (import.get()) << error;
    }

    EXPECT_TRUE (rig.userFolder().getChildFile ("Race Bank").isDirectory());
    EXPECT_EQ (verifyEveryPackage (rig), "");
}

TEST (LibraryRace, AnInstallAndASkinRemovalNeverInterleave)
{
    RemovalRig rig;
    rig.install (rig.skinLibrary ("pack.a", "Air"));

    // The removal comes while an installation holds the library.
    {
        Gate gate;
        auto install = publishHeld (rig, rig.review (soundLibrary (rig, "pack.b", "Bright", 2)), gate);
        ASSERT_TRUE (gate.waitUntilHeld());

        EXPECT_EQ (rig.remove (RemovalRig::skinId), libraryBusy);
        EXPECT_EQ (rig.installedIds (2), juce::StringArray (RemovalRig::skinId));

        gate.release();
        EXPECT_EQ (install.get(), imported);
    }

    // The installation comes while the removal holds the library, stopped
    // at its first rename.
    {
        Gate gate;
        const auto plan = rig.review (soundLibrary (rig, "pack.c", "Calm", 3));
        auto renames = LibraryRenames::system();
        // The capture copies the system function before the member is overwritten, so the wrapper
        // calls the real rename and not itself. The gate comes before that rename.
        renames.replacing = [&gate, system = renames.replacing] (const juce::File& from, const juce::File& to)
        {
            gate.hold();
            return system (from, to);
        };
        // Has to be in place before the removal thread starts, since the removal picks its renames
        // up from here.
        LibraryRenames::current() = renames;

        auto removal = std::async (std::launch::async, [&] { return rig.remove (RemovalRig::skinId); });
        ASSERT_TRUE (gate.waitUntilHeld());

        EXPECT_EQ (outcome ([&] { return ContentLibrary::publish (*plan, 15, rig.userFolder(), {}, {}); }), libraryBusy);

        gate.release();
        EXPECT_EQ (removal.get(), skinRemoved);
        // Put back only after the removal has ended, and before the block ends: the wrapper refers
        // to this block's gate.
        LibraryRenames::current() = LibraryRenames::system();
    }

    // "pack.a" stays without its skin and "pack.b" was installed; "pack.c" was refused, so 2
    // receipts remain.
    EXPECT_EQ (rig.receipts().size(), 2u);
    EXPECT_TRUE (rig.installedIds (2).isEmpty());
    EXPECT_EQ (verifyEveryPackage (rig), "");
}

TEST (LibraryRace, InstallsRemovalsAndCatalogueReadsRunFreelyTogether)
{
    RemovalRig rig;
    const auto library = rig.skinLibrary ("pack.a", "Air");
    // Which of these comes up in a round depends on how the threads meet. Each is a correct end;
    // any other text is collected as unexpected.
    const juce::StringArray installOutcomes { imported, libraryBusy,
                                              "This selection is already installed and verified. No files changed." };
    const juce::StringArray removalOutcomes { skinRemoved, libraryBusy, "That skin is not installed." };
    std::atomic<bool> stop { false };
    juce::StringArray unexpected;
    std::mutex unexpectedLock;

    const auto note = [&] (const juce::String& text, const juce::StringArray& allowed)
    {
        if (! allowed.contains (text))
        {
            // The installer and the remover both add to the list, and a StringArray does not lock
            // by itself. The list is read without the lock later, once all threads are joined.
            const std::lock_guard<std::mutex> lock (unexpectedLock);
            unexpected.add (text);
        }
    };

    std::thread installer ([&]
    {
        // An installation reports its refusal by an exception and needs outcome() around it; the
        // removal below already returns its text.
        for (int round = 0; round < 8; ++round)
            note (outcome ([&] { return rig.install (library); }), installOutcomes);
    });

    std::thread remover ([&]
    {
        for (int round = 0; round < 8; ++round)
            note (rig.remove (RemovalRig::skinId), removalOutcomes);
    });

    std::thread reader ([&]
    {
        while (! stop)
        {
            ContentLibrary::catalog (rig.userFolder());
            ContentLibrary::refreshCatalog (rig.userFolder());
            juce::Thread::sleep (1);
        }
    });

    // The two writers are joined before the reader is told to stop, so catalogue reads go on for
    // as long as the library is changing.
    installer.join();
    remover.join();
    stop = true;
    reader.join();
    // Work still queued in the pool is finished before the library is examined, so the checks see
    // its final state.
    RemovalRig::drainContentPool();

    EXPECT_TRUE (unexpected.isEmpty()) << unexpected.joinIntoString ("\n");
    EXPECT_EQ (verifyEveryPackage (rig), "");
    EXPECT_TRUE (vornith::state::content::readInstalledContent (rig.userFolder()).notices.isEmpty());
    EXPECT_TRUE (rig.hiddenEntries (".receipt-").isEmpty());
}
} // namespace
