/*
 * Walks sets of decoded audio through their life: published, adopted by the audio side at a block,
 * replaced, retired and at last freed on a sample worker. The test thread plays both publisher and
 * audio thread, so each handover happens at a known point. The audio side has to release its
 * previous set before it can adopt another. Collection is handed to workers, so it must be waited
 * for before live sets are counted. A retired set is freed only once neither the audio side nor an
 * undo step holds it.
 */
#include "PublicationTestSupport.h"

#include <gtest/gtest.h>

#include <future>

using namespace quarmelo::test::samples;
using vornith::state::OneShotBundle;
using vornith::state::OneShotState;
using vornith::state::OneShotStateInspector;

namespace
{
using Retired = std::vector<const OneShotBundle*>;

// Returns plain pointers on purpose: shared ones would count as owners and could keep a set from
// being collected. They are for comparing only, since a later collection may free what they point
// to.
Retired retiredOf (OneShotState& state)
{
    auto& s = OneShotStateInspector::shared (state);
    const std::lock_guard<std::mutex> lock (s.mutex);
    Retired result;
    for (const auto& b : s.retired)
        result.push_back (b.get());
    return result;
}

/** One block of a simulated audio thread: release, then adopt. */
const OneShotBundle* audioBlock (OneShotState& state)
{
    // Release comes first because beginAudioAdoption returns null while a previous set is held. In
    // the other order a new set would arrive one block late.
    if (state.previousAudioBundle() != nullptr)
        state.releasePreviousAudioBundle();
    const auto* adopted = state.beginAudioAdoption();
    // The commit makes the offered set current and the old current one previous, so it may only
    // follow an adoption that returned a set.
    if (adopted != nullptr)
        state.commitAudioAdoption();
    return adopted;
}

// Draining the workers makes the counts final when this returns. A failed assertion leaves only
// this helper; the calling test goes on with the failure recorded.
void collectAndWait (OneShotState& state)
{
    state.collectRetiredAsync();
    ASSERT_TRUE (drainSampleWorkers());
}
} // namespace

TEST (OneShotPublication, StartsWithTheEmptySetPublished)
{
    OneShotState state;
    auto& s = OneShotStateInspector::shared (state);
    EXPECT_EQ (s.current, OneShotBundle::sharedEmpty());
    EXPECT_EQ (s.published.load(), s.current.get());
    for (std::size_t lane = 0; lane < 3; ++lane)
        EXPECT_EQ (s.previews[lane], s.current->assets[lane].preview);
    // The empty set is published but not yet adopted: the audio side's three pointers stay null
    // until its first block.
    EXPECT_EQ (s.audioOffered.load(), nullptr);
    EXPECT_EQ (s.audioCurrent.load(), nullptr);
    EXPECT_EQ (s.audioPrevious.load(), nullptr);
    EXPECT_FALSE (s.reapRequested.load());
    EXPECT_EQ (state.previousAudioBundle(), nullptr);
}

TEST (OneShotPublication, PublishingRetiresAndUndoRestores)
{
    FreeTracker tracker;
    OneShotState state;
    auto& s = OneShotStateInspector::shared (state);
    const auto empty = s.current;
    const auto a = tracker.bundle (1.0f);
    const auto b = tracker.bundle (2.0f);

    OneShotStateInspector::publish (state, a);
    // Cleared by hand because the first publish had set it. Only then does a flag that stays false
    // show that publishing the same set again asks for nothing.
    s.reapRequested = false;
    OneShotStateInspector::publish (state, a);
    EXPECT_FALSE (s.reapRequested.load()) << "publishing the current set changes nothing";
    EXPECT_EQ (retiredOf (state), (Retired { empty.get() }));

    OneShotStateInspector::publish (state, b);
    EXPECT_EQ (retiredOf (state), (Retired { empty.get(), a.get() }));
    EXPECT_EQ (s.published.load(), b.get());
    EXPECT_TRUE (s.reapRequested.load());

    // The current set must not be in the retired list as well, or a collection could take it while
    // it is in use.
    OneShotStateInspector::publish (state, a);
    EXPECT_EQ (retiredOf (state), (Retired { empty.get(), b.get() })) << "an undo takes its set out of the retired list";
    EXPECT_EQ (s.current, a);
    EXPECT_EQ (s.previews[0], a->assets[0].preview);
}

TEST (OneShotPublication, BusyPreviewsAreKept)
{
    FreeTracker tracker;
    OneShotState state;
    auto& s = OneShotStateInspector::shared (state);
    // The preview is copied and the copy swapped in under the lock, so the object shared with the
    // empty set's asset is not altered.
    auto busy = std::make_shared<vornith::preview::OneShotPreview> (*s.previews[0]);
    busy->busy = true;
    {
        const std::lock_guard<std::mutex> lock (s.mutex);
        s.previews[0] = busy;
    }
    const auto a = tracker.bundle (1.0f);
    OneShotStateInspector::publish (state, a);
    // Publishing decides lane by lane: lane 0 keeps its busy preview while lane 1 takes the one
    // from the new set.
    EXPECT_EQ (s.previews[0], busy);
    EXPECT_EQ (s.previews[1], a->assets[1].preview);
}

TEST (OneShotPublication, NothingIsAdoptedWhileThePreviousSetIsHeld)
{
    FreeTracker tracker;
    OneShotState state;
    const auto a = tracker.bundle (1.0f);
    const auto b = tracker.bundle (2.0f);
    const auto c = tracker.bundle (3.0f);

    EXPECT_EQ (state.beginAudioAdoption(), OneShotBundle::sharedEmpty().get());
    state.commitAudioAdoption();
    EXPECT_EQ (state.previousAudioBundle(), nullptr) << "nothing was adopted before";
    EXPECT_EQ (state.beginAudioAdoption(), nullptr) << "nothing new";

    OneShotStateInspector::publish (state, a);
    EXPECT_EQ (state.beginAudioAdoption(), a.get());
    state.commitAudioAdoption();
    EXPECT_EQ (state.previousAudioBundle(), OneShotBundle::sharedEmpty().get());

    // Both arrive while the empty set is still held as previous. Only the latest published pointer
    // is looked at once it is released, so b is passed over without having been adopted.
    OneShotStateInspector::publish (state, b);
    OneShotStateInspector::publish (state, c);
    for (int block = 0; block < 3; ++block)
        EXPECT_EQ (state.beginAudioAdoption(), nullptr) << "previous still held";

    state.releasePreviousAudioBundle();
    EXPECT_EQ (state.beginAudioAdoption(), c.get()) << "the newest set, skipping b";
    state.commitAudioAdoption();
    EXPECT_EQ (state.previousAudioBundle(), a.get());

    auto& s = OneShotStateInspector::shared (state);
    EXPECT_EQ (s.audioOffered.load(), nullptr);
    EXPECT_EQ (s.audioCurrent.load(), c.get());
}

TEST (OneShotPublication, SetsTheAudioThreadNamesSurviveCollection)
{
    FreeTracker tracker;
    OneShotState state;
    auto b = tracker.bundle (2.0f);
    {
        // The scope drops the test's own reference, so from here only the state keeps this set
        // alive. The plain pointer taken below adds no owner.
        auto a = tracker.bundle (1.0f);
        OneShotStateInspector::publish (state, a);
    }
    audioBlock (state); // adopts a
    const auto* a = OneShotStateInspector::shared (state).current.get();

    OneShotStateInspector::publish (state, b);
    b.reset();
    for (int tick = 0; tick < 3; ++tick)
        collectAndWait (state);
    EXPECT_NE (std::find (retiredOf (state).begin(), retiredOf (state).end(), a), retiredOf (state).end())
        << "still the audio thread's current set";
    EXPECT_EQ (tracker.alive.load(), 2);

    audioBlock (state); // adopts b, a becomes previous
    collectAndWait (state);
    EXPECT_EQ (tracker.alive.load(), 2) << "still the previous set";

    audioBlock (state); // releases a
    collectAndWait (state);
    EXPECT_EQ (tracker.alive.load(), 1) << "reaped at the first collection after the audio thread moved on";
    // The shared empty set has an owner outside the state, so it stays in the list after the
    // replaced audio is gone.
    EXPECT_EQ (retiredOf (state), (Retired { OneShotBundle::sharedEmpty().get() }));
    EXPECT_EQ (tracker.freedOnPoolWorker.load(), 1) << "decoded audio is freed on a sample worker";
    EXPECT_EQ (tracker.freedElsewhere.load(), 0);
}

TEST (OneShotPublication, SetsHeldByAnUndoStepWaitForIt)
{
    FreeTracker tracker;
    OneShotState state;
    auto undoStep = tracker.bundle (1.0f);
    OneShotStateInspector::publish (state, undoStep);
    // Passed as a temporary, so the state is its only owner. The first set is retired by this but
    // still held by undoStep.
    OneShotStateInspector::publish (state, tracker.bundle (2.0f));

    for (int tick = 0; tick < 3; ++tick)
        collectAndWait (state);
    EXPECT_EQ (tracker.alive.load(), 2);
    EXPECT_TRUE (OneShotStateInspector::shared (state).reapRequested.load()) << "the next tick looks again";

    undoStep.reset();
    // The retired list still owns the set, so this reset is not the last release. That is what
    // moves the freeing to a worker in the next collection.
    EXPECT_EQ (tracker.alive.load(), 2) << "dropping the step frees nothing on its own thread";
    collectAndWait (state);
    EXPECT_EQ (tracker.alive.load(), 1);
    EXPECT_EQ (tracker.freedOnPoolWorker.load(), 1);
}

TEST (OneShotPublication, TheEmptySetStaysRetiredAndCollectionKeepsLooking)
{
    FreeTracker tracker;
    OneShotState state;
    auto& s = OneShotStateInspector::shared (state);
    OneShotStateInspector::publish (state, tracker.bundle (1.0f));
    for (int tick = 0; tick < 3; ++tick)
    {
        collectAndWait (state);
        EXPECT_EQ (retiredOf (state), (Retired { OneShotBundle::sharedEmpty().get() }));
        // The request stays set as long as something is left in the list, even when that is only
        // the empty set.
        EXPECT_TRUE (s.reapRequested.load());
    }

    OneShotStateInspector::publish (state, OneShotBundle::sharedEmpty());
    EXPECT_EQ (retiredOf (state).size(), 1u) << "the replaced set";
}

TEST (OneShotPublication, CollectionTakesNoLockWhenNothingWasRequested)
{
    OneShotState state;
    auto& s = OneShotStateInspector::shared (state);
    s.reapRequested = false;

    // With the mutex held here, a collection that tried to lock it would hang. It runs on another
    // thread so that this shows as a timeout.
    std::unique_lock<std::mutex> held (s.mutex);
    auto collected = std::async (std::launch::async, [&state] { state.collectRetiredAsync(); });
    const bool returned = collected.wait_for (std::chrono::seconds (2)) == std::future_status::ready;
    // Unlocked before the wait and the check, so a collection that did block can finish and the
    // test fails instead of hanging.
    held.unlock();
    collected.wait();
    EXPECT_TRUE (returned);

    s.reapRequested = true;
    state.collectRetiredAsync();
    EXPECT_FALSE (s.reapRequested.load()) << "an empty retired list is simply done";
}

TEST (OneShotPublication, DestructionReleasesOnTheRightThread)
{
    FreeTracker tracker;
    // A weak pointer watches the shared part without keeping it alive past its state.
    std::weak_ptr<OneShotState::Shared> emptyShared;
    {
        OneShotState state;
        emptyShared = OneShotStateInspector::weakShared (state);
    }
    EXPECT_TRUE (emptyShared.expired()) << "nothing held: freed at once";

    std::weak_ptr<OneShotState::Shared> fullShared;
    {
        OneShotState state;
        fullShared = OneShotStateInspector::weakShared (state);
        OneShotStateInspector::publish (state, tracker.bundle (1.0f));
        OneShotStateInspector::publish (state, tracker.bundle (2.0f));
        // Leaves one set retired and the other adopted as the audio side's current one, so
        // destruction has to free both kinds.
        audioBlock (state);
    }
    // The state is gone at once but its sets are freed on a worker, so the count is waited for and
    // not read straight away.
    ASSERT_TRUE (waitUntil ([&] { return tracker.alive.load() == 0; }));
    EXPECT_TRUE (fullShared.expired());
    EXPECT_EQ (tracker.freedOnPoolWorker.load(), 2) << "the last release ran on a sample worker";
    EXPECT_EQ (tracker.freedElsewhere.load(), 0);
}
