// Loading the effects skin behind the live pedal board: what a load asks
// for, which of several loads wins, proofs, loads that finish during a
// drag, and the snapshots a package that holds one order asks for when the
// order changes. In a window on an X server; the test makes every tick.

#include "EffectsSessionRig.h"

#include "UI/Pages/Effects/EffectsPage.h"

#include <gtest/gtest.h>

namespace
{
using quarmelo::test::EffectsPoolGate;
using quarmelo::test::EffectsSessionRig;
using quarmelo::test::EffectsSkinWriter;
using quarmelo::test::PedalDrag;
using Positions = EffectsSessionRig::Positions;
using vornith::skin::native::EffectsSkinPackage;
using Order = vornith::ui::r73::EffectsPage::Order;

// These are the positions of an untouched board. A session that has not loaded yet presents all
// zeros instead, which the first test tells apart.
constexpr Positions defaults = EffectsSkinPackage::defaultPositions;
/** Lo-fi first, saturation second: the first two default slots swapped. */
constexpr Order lofiFirst { 3, 2, 4, 0, 1 };

TEST (EffectsSessionWindow, StartsEmptyAndTransparentToClicks)
{
    EffectsSessionRig rig;
    const auto& session = *rig.session;
    EXPECT_EQ (session.getComponentID(), "quarmelo.native-effects-skin");
    // Both flags start as the opposite of what is expected, so the checks cannot pass unless the
    // call writes them.
    bool self = true, children = false;
    session.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_TRUE (children);
    EXPECT_FALSE (session.status.loading);
    EXPECT_FALSE (session.status.loaded);
    EXPECT_EQ (session.package, nullptr);
    EXPECT_EQ (session.presented(), Positions {});
    EXPECT_EQ (session.requested(), Positions {});
    EXPECT_EQ (session.currentMarkerSlot(), -1);
    EXPECT_EQ (session.modulePositions(), defaults) << "the live board at design size";
}

// While a pedal is held the live positions are no settled order, so the load asks for the default
// one instead.
TEST (EffectsSessionWindow, ALoadAsksForTheLiveOrderOrTheDefaultOneMidDrag)
{
    for (const bool dragging : { false, true })
    {
        EffectsSessionRig rig;
        // The order is changed first; with the default order on the board the two outcomes would
        // look the same.
        rig.pages.page->setOrder (lofiFirst);
        const auto live = rig.session->modulePositions();
        ASSERT_NE (live, defaults);

        std::optional<PedalDrag> drag;
        if (dragging)
        {
            drag.emplace (rig.pages, 4);
            drag->to (300.0f);
            ASSERT_TRUE (rig.pages.page->isDragging());
        }
        rig.load();

        EXPECT_TRUE (rig.session->status.loading);
        EXPECT_EQ (rig.session->requested(), dragging ? defaults : live) << dragging;
        EXPECT_EQ (rig.statusCalls, 1);
        const auto worker = rig.session->sharedWorker();
        // The status repeats the worker's counter, which is how a result is later matched to the
        // request that is still wanted.
        EXPECT_EQ (rig.session->status.requestGeneration, worker->loadGeneration.load());
        // Each round lets its load finish before its rig is destroyed.
        ASSERT_TRUE (rig.waitForLoads());
    }
}

// The second load has to win both when the first may still be running and when its result already
// lies in the worker, waiting for a tick.
TEST (EffectsSessionWindow, OfTwoLoadsOnlyTheSecondIsAdopted)
{
    for (const bool firstFinished : { false, true })
    {
        EffectsSessionRig rig;
        quarmelo::test::EffectsSkinOptions emberOptions = EffectsSessionRig::translated();
        // The family becomes part of the package id, which is how the two skins are told apart
        // after the adoption.
        emberOptions.family = "ember-walnut";
        EffectsSkinWriter ember (rig.scratch.child ("ember"), emberOptions);
        rig.fitViewsToBoard (ember);

        rig.load();
        const auto firstGeneration = rig.session->status.requestGeneration;
        if (firstFinished)
        {
            ASSERT_TRUE (rig.waitForLoads());
            // The result is still in the worker because no tick has taken it. The lock guards it
            // and is released at the end of this block, before the next load is requested.
            const std::lock_guard<std::mutex> lock (rig.session->sharedWorker()->mutex);
            ASSERT_TRUE (rig.session->sharedWorker()->loadedResult.has_value());
        }
        rig.session->loadAsync (ember.descriptorFile, ember.sha256, false, nullptr);
        ASSERT_TRUE (rig.waitForLoads());
        rig.tick();

        const auto& status = rig.session->status;
        EXPECT_GT (status.requestGeneration, firstGeneration);
        // Equal generations mean that the adopted package answers the latest request, not the
        // earlier one.
        EXPECT_EQ (status.loadedGeneration, status.requestGeneration) << firstFinished;
        EXPECT_EQ (status.packageId, "ember-walnut-effects") << firstFinished;
        EXPECT_FALSE (status.loading);

        // The first load's result, if it ever arrives, finds nothing to do.
        rig.tick();
        EXPECT_EQ (rig.session->status.packageId, "ember-walnut-effects");
    }
}

TEST (EffectsSessionWindow, AProofIsAdoptedOnlyWhenAllowed)
{
    for (const bool allowed : { false, true })
    {
        EffectsSessionRig rig;
        // The mark is set before the views are fitted and the load starts, so the package that is
        // read carries it.
        quarmelo::test::setKey (rig.skin.descriptor, "proofOnly", true);
        rig.fitViewsToBoard (rig.skin);

        rig.load (allowed);
        ASSERT_TRUE (rig.waitForLoads());
        rig.tick();

        const auto& status = rig.session->status;
        EXPECT_FALSE (status.loading);
        EXPECT_EQ (status.loaded, allowed);
        EXPECT_EQ (rig.session->package != nullptr, allowed);
        EXPECT_EQ (status.error, allowed ? juce::String() : juce::String ("FX artwork is still a proof"));
        if (allowed)
            continue;

        // The refusal comes at the tick, not at the request: one status call for posting the load
        // and one for turning its result down.
        EXPECT_EQ (rig.statusCalls, 2) << "posted, then refused";
        const auto picture = rig.snapshot();
        for (int y = 0; y < picture.getHeight(); ++y)
            for (int x = 0; x < picture.getWidth(); ++x)
                ASSERT_EQ (picture.getPixelAt (x, y).getAlpha(), 0) << "nothing painted at " << x << "," << y;
    }
}

TEST (EffectsSessionWindow, AdoptionRecordsThePackageInTheStatus)
{
    EffectsSessionRig rig;
    rig.adopt();
    const auto& status = rig.session->status;
    const auto& package = rig.package();
    EXPECT_EQ (status.packageId, "silver-console-effects");
    EXPECT_FALSE (status.proofOnly);
    EXPECT_EQ (status.decodedBytes, package.decodedBytes);
    EXPECT_FALSE (status.hasKeyboard);
    // The expected count is built from the skin writer's own numbers, four rail rotaries plus the
    // rotaries of each pedal, so it follows a change in rotaryCounts.
    std::uint64_t controls = 4; // the rail rotaries
    for (const auto rotaries : EffectsSkinWriter::rotaryCounts)
        controls += (std::uint64_t) rotaries;
    EXPECT_EQ (status.controlCount, controls);
    EXPECT_EQ (rig.session->presented(), defaults);
    EXPECT_TRUE (rig.session->usesOrderBackground());
}

// The drag begins before the load, so the load asks for the default order. Whether its result fits
// is decided by where the pedal is dropped.
TEST (EffectsSessionWindow, ALoadFinishedDuringADragWaitsForItsEnd)
{
    struct Case
    {
        const char* name;
        float dropAt;
        bool refetched;
    };
    // Dropped back where it came from, the load fits; dropped one slot on,
    // it was made for an order no longer shown and is asked for again.
    for (const auto& c : { Case { "dropped back", 0.0f, false }, Case { "dropped on the next slot", 260.0f, true } })
    {
        EffectsSessionRig rig;
        PedalDrag drag (rig.pages, 2);
        drag.to (260.0f);
        rig.load();
        const auto generation = rig.session->status.requestGeneration;
        ASSERT_TRUE (rig.waitForLoads());

        // Two ticks pass with the finished result at hand. Neither may adopt it, and loading stays
        // true although the worker is done.
        rig.tick();
        rig.tick();
        EXPECT_FALSE (rig.session->status.loaded) << c.name;
        EXPECT_TRUE (rig.session->status.loading) << c.name;
        {
            const std::lock_guard<std::mutex> lock (rig.session->sharedWorker()->mutex);
            EXPECT_TRUE (rig.session->sharedWorker()->loadedResult.has_value()) << "left in the worker";
        }

        // Offsets count from the press. 0 puts the pedal back and the live order equals the
        // requested one; 260 leaves it one slot on, so the finished load no longer matches.
        drag.to (c.dropAt);
        drag.release();
        const auto live = rig.session->modulePositions();
        rig.tick();

        if (! c.refetched)
        {
            EXPECT_TRUE (rig.session->status.loaded) << c.name;
            // The unchanged generation shows that the waiting result itself was adopted, without a
            // second request.
            EXPECT_EQ (rig.session->status.loadedGeneration, generation) << c.name;
            continue;
        }
        // The outdated result is dropped without being shown, and the same tick asks for the live
        // order under a new generation.
        EXPECT_FALSE (rig.session->status.loaded) << c.name;
        EXPECT_TRUE (rig.session->status.loading) << c.name;
        EXPECT_GT (rig.session->status.requestGeneration, generation) << c.name;
        EXPECT_EQ (rig.session->requested(), live) << c.name;

        ASSERT_TRUE (rig.waitForLoads());
        rig.tick();
        ASSERT_TRUE (rig.session->status.loaded) << c.name;
        EXPECT_TRUE (rig.package().hasDestinations (live)) << c.name;
        EXPECT_EQ (rig.session->presented(), live) << c.name;
    }
}

// Two drags that cancel out leave the board as the adopted package shows it, so the snapshot still
// under way has lost its purpose.
TEST (EffectsSessionWindow, DroppingAPedalBackCancelsThePendingSnapshot)
{
    EffectsSessionRig rig;
    rig.adopt();
    const auto adopted = rig.session->status.loadedGeneration;
    // Holding the package allows a check by pointer at the end: the same object must still be in
    // use, not an equal one loaded again.
    const auto package = rig.session->package;

    // The gate keeps the first snapshot pending until the second drag has undone the order change.
    EffectsPoolGate gate;
    {
        PedalDrag drag (rig.pages, 2);
        drag.to (260.0f);
        drag.release();
    }
    rig.tick();
    ASSERT_TRUE (rig.session->status.loading);
    const auto snapshot = rig.session->status.requestGeneration;
    ASSERT_NE (rig.session->requested(), defaults);

    {
        PedalDrag drag (rig.pages, 2);
        // The pedal now starts from slot 1, so -260 brings it back to slot 0.
        drag.to (-260.0f);
        drag.release();
    }
    ASSERT_EQ (rig.session->modulePositions(), defaults);
    const auto callsBefore = rig.statusCalls;
    rig.tick();

    EXPECT_FALSE (rig.session->status.loading);
    // Cancelling takes a new generation, which makes the queued job's result outdated when it
    // arrives.
    EXPECT_GT (rig.session->status.requestGeneration, snapshot);
    EXPECT_EQ (rig.session->requested(), defaults);
    EXPECT_TRUE (rig.session->status.error.isEmpty());
    EXPECT_EQ (rig.statusCalls, callsBefore + 1);

    // The cancelled job may run now, and its late result must leave both the package and the
    // status alone.
    gate.open();
    ASSERT_TRUE (rig.waitForLoads());
    rig.tick();
    EXPECT_EQ (rig.session->status.loadedGeneration, adopted) << "no adoption follows";
    EXPECT_EQ (rig.session->package, package);
    EXPECT_FALSE (rig.session->status.loading);
}

// A failed snapshot must not be requested again at each tick, yet the next change of order has to
// start a new one.
TEST (EffectsSessionWindow, AFailedSnapshotWaitsForTheNextOrderChange)
{
    EffectsSessionRig rig;
    rig.adopt();

    // Saturation's view for the second slot no longer matches its digest.
    for (const auto& view : rig.package().viewSources[2])
    {
        // The view for slot 1 is the one the drop below needs. The file changes after the
        // adoption, so the package in use is not affected.
        if (view.destinationSlot == 1)
        {
            ASSERT_TRUE (view.manifest.replaceWithText ("{}"));
        }
    }

    {
        PedalDrag drag (rig.pages, 2);
        drag.to (260.0f);
        drag.release();
    }
    rig.tick();
    const auto failing = rig.session->status.requestGeneration;
    ASSERT_TRUE (rig.waitForLoads());
    rig.tick();
    ASSERT_FALSE (rig.session->status.loading);
    ASSERT_FALSE (rig.session->status.error.isEmpty());
    const auto error = rig.session->status.error;

    // The order stays the same over these ticks, so an unchanged generation means that no retry
    // was started.
    for (int tick = 0; tick < 3; ++tick)
        rig.tick();
    EXPECT_EQ (rig.session->status.requestGeneration, failing);
    EXPECT_EQ (rig.session->status.error, error);
    EXPECT_TRUE (rig.session->status.loaded) << "the adopted package stays";

    {
        // Moving engine 4 makes a different order. Engine 2 still needs its damaged view, so the
        // test checks the new request and not its success.
        PedalDrag drag (rig.pages, 4);
        drag.to (260.0f);
        drag.release();
    }
    rig.tick();
    EXPECT_GT (rig.session->status.requestGeneration, failing);
    EXPECT_EQ (rig.session->requested(), rig.session->modulePositions());
}
TEST (EffectsSessionWindow, ADestroyedSessionsLoadEndsWithoutAResult)
{
    EffectsSessionRig rig;
    EffectsPoolGate gate;
    rig.load();
    // This shared pointer keeps the worker readable after the session is gone.
    const auto worker = rig.session->sharedWorker();
    rig.session.reset();

    EXPECT_TRUE (worker->stopping.load());
    {
        const std::lock_guard<std::mutex> lock (worker->mutex);
        // Destroying the session withdraws the waiting request but cannot recall the job in the
        // pool, so loadBusy stays true until that job has run.
        EXPECT_FALSE (worker->pendingLoad.has_value());
        EXPECT_TRUE (worker->loadBusy) << "the job is still queued";
    }
    EXPECT_GT (worker.use_count(), 1) << "the queued job shares the worker";

    // The job now runs, finds the stop flag set and has to clear loadBusy without leaving a result
    // that nobody would collect.
    gate.open();
    ASSERT_TRUE (rig.waitForLoads());
    const std::lock_guard<std::mutex> lock (worker->mutex);
    EXPECT_FALSE (worker->loadBusy);
    EXPECT_FALSE (worker->loadedResult.has_value());
}
} // namespace
