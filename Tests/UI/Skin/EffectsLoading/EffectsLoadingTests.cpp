// Effects skins loaded for a pedal order: the shared cache and its key,
// reuse of the package a window shows, re-selection after a reorder, the
// projection for any positions, and every one of the 120 pedal orders; on
// small skins written at test time.

#include "EffectsSkinWriter.h"
#include "PngWriter.h"
#include "TestFolders.h"

#include "UI/Skin/EffectsPools.h"
#include "UI/Skin/EffectsSkinPackage.h"
#include "UI/Skin/LosslessOrderArchive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

namespace
{
using quarmelo::test::EffectsBaselines;
using quarmelo::test::EffectsSkinOptions;
using quarmelo::test::EffectsSkinWriter;
using quarmelo::test::refusalOf;
using quarmelo::test::ScratchFolder;
using vornith::skin::native::EffectsPositions;
using vornith::skin::native::EffectsSkinPackage;
using PackagePtr = std::shared_ptr<const EffectsSkinPackage>;

// Indexed by engine, not by slot. The values are {908, 1168, 128, 388, 648}, so engine 2 stands
// leftmost and engine 1 rightmost; the expected sets and swaps below depend on this.
constexpr EffectsPositions defaults = EffectsSkinPackage::defaultPositions;

// Rail correction is switched on exactly when the skin has order backgrounds, since a correction
// needs a background to match.
EffectsSkinOptions optionsFor (int version, EffectsBaselines baselines = EffectsBaselines::pngFiles)
{
    EffectsSkinOptions options;
    options.version = version;
    options.baselines = baselines;
    options.correctRailControls = baselines != EffectsBaselines::none;
    return options;
}

/** The positions with the slots of two engines exchanged. */
EffectsPositions swapped (EffectsPositions positions, size_t a, size_t b)
{
    std::swap (positions[a], positions[b]);
    return positions;
}

// Gives the loader no cancellation test. Without `previous` the request is answered by the cache
// or by a fresh load, not by reuse of a package passed in.
PackagePtr loadShared (const EffectsSkinWriter& skin, const EffectsPositions& positions, PackagePtr previous = {})
{
    return EffectsSkinPackage::loadShared (skin.descriptorFile, skin.sha256, positions, {}, std::move (previous));
}

// Loads outside the shared cache: the package is not marked as shared, and loadShared will not
// accept it as a previous one to reuse.
PackagePtr loadPrivately (const EffectsSkinWriter& skin, const EffectsPositions& positions)
{
    return EffectsSkinPackage::load (skin.descriptorFile, skin.sha256, positions, {});
}

/** Every pedal order as positions, each next one a single swap of two
    neighbouring slots away from the one before (plain changes), as a user
    dragging pedals one step at a time would produce. */
std::vector<EffectsPositions> everyOrderByAdjacentSwaps()
{
    std::array<int, 5> order { 0, 1, 2, 3, 4 }; // engine at each slot
    // Indexed by engine, not by slot: -1 means the engine is heading left, +1 right. It travels
    // with the engine when slots are swapped.
    std::array<int, 5> direction { -1, -1, -1, -1, -1 };
    std::vector<EffectsPositions> all;

    const auto positionsOf = [] (const std::array<int, 5>& engines)
    {
        EffectsPositions positions {};

        for (int slot = 0; slot < 5; ++slot)
            positions[(size_t) engines[(size_t) slot]] = 128 + 260 * slot;

        return positions;
    };

    for (;;)
    {
        all.push_back (positionsOf (order));
        int mobile = -1;

        // An engine can move if the neighbour it is heading for exists and has a smaller number.
        // Among those that can, the one with the largest number is chosen, which is what makes the
        // walk visit each order once.
        for (int i = 0; i < 5; ++i)
        {
            const auto next = i + direction[(size_t) order[(size_t) i]];

            if (next >= 0 && next < 5 && order[(size_t) next] < order[(size_t) i]
                && (mobile < 0 || order[(size_t) i] > order[(size_t) mobile]))
                mobile = i;
        }

        // No engine can move once all 120 orders have been recorded.
        if (mobile < 0)
            return all;

        // Read before the swap, because its direction is needed to find the neighbour and the slot
        // holds another engine afterwards. From 01234, engine 4 walks left in four steps to 40123;
        // then engine 3 takes one step, giving 40132.
        const auto engine = order[(size_t) mobile];
        std::swap (order[(size_t) mobile], order[(size_t) (mobile + direction[(size_t) engine])]);

        // Engines larger than the one just moved turn round, so after engine 3 has stepped, engine
        // 4 walks back to the right.
        for (int other = engine + 1; other < 5; ++other)
            direction[(size_t) other] = -direction[(size_t) other];
    }
}

// Counts a projection without a control list as having none, so the offsets added up from it stay
// right.
int controlCount (const juce::var& projection)
{
    const auto* controls = projection["controls"].getArray();
    return controls != nullptr ? controls->size() : 0;
}

/** The pedal's controls as projectionFor places them: after the chassis
    controls and those of the engines before it. */
juce::Array<juce::var> projectedPedalControls (const EffectsSkinPackage& package, const juce::var& projection,
                                               size_t engine)
{
    // The projection is one flat list, so a pedal is found by counting what stands before it. For
    // engine 2 that is the chassis controls plus those of engines 0 and 1.
    auto first = controlCount (package.chassisProjection);

    for (size_t e = 0; e < engine; ++e)
        first += controlCount (package.pedals[e].projection);

    juce::Array<juce::var> controls;

    for (int i = 0; i < controlCount (package.pedals[engine].projection); ++i)
        controls.add (projection["controls"][first + i]);

    return controls;
}

/** Whether every rotary's 0.25 frame shows exactly the background under it
    at `origin`, as a correction against that background makes it. */
bool showsBackgroundAtBaseline (const vornith::skin::native::Package& corrected, const juce::Image& background,
                                juce::Point<int> origin)
{
    for (const auto& control : corrected.controls)
    {
        const auto& frame = control.closestFrame (0.25f).image;
        // Control bounds are relative to the view's own picture; adding the origin gives the place
        // on the canvas. The chassis fills the canvas from its corner, so its callers pass a zero
        // origin.
        const auto at = control.bounds.getPosition() + origin;

        for (int y = 0; y < frame.getHeight(); ++y)
            for (int x = 0; x < frame.getWidth(); ++x)
                if (frame.getPixelAt (x, y) != background.getPixelAt (at.x + x, at.y + y))
                    return false;
    }

    return true;
}
} // namespace

// The key joins the path, the digest in lower case and the five positions in engine order,
// separated by bars. Lower-casing lets both spellings of a digest find the same entry. No file is
// needed to build it.
TEST (EffectsSkinLoading, TheCacheKeyIsPathDigestAndPositions)
{
    const juce::File descriptor ("/skins/silver-console/effects/effects.json");
    const juce::String digest ("ABCDEF0123456789abcdef0123456789ABCDEF0123456789abcdef0123456789");

    EXPECT_EQ (vornith::skin::native::effects::sharedEffectsKey (descriptor, digest, defaults),
               "/skins/silver-console/effects/effects.json|abcdef0123456789abcdef0123456789abcdef0123456789abcdef0123456789"
               "|908|1168|128|388|648");
}

TEST (EffectsSkinLoading, AChangedDescriptorIsRefusedBeforeTheCacheIsAsked)
{
    ScratchFolder scratch;
    EffectsSkinWriter skin (scratch.child ("effects"), optionsFor (2));
    // Held to the end so that the cache entry stays alive; otherwise a refusal could be due to
    // there being nothing to share.
    const auto living = loadShared (skin, defaults);
    ASSERT_NE (living, nullptr);

    const auto entries = vornith::skin::native::effects::sharedEffectsEntryCount();
    const auto shortDigest = skin.sha256.dropLastCharacters (1);
    EXPECT_EQ (refusalOf ([&] { EffectsSkinPackage::loadShared (skin.descriptorFile, shortDigest, defaults, {}, {}); }),
               "FX descriptor changed");

    // The package of this very key is alive, yet a changed file is refused.
    const auto verified = skin.sha256;
    // A trailing space leaves the JSON valid, so it is the digest and not the parser that refuses
    // the file.
    skin.descriptorFile.appendText (" ");
    EXPECT_EQ (refusalOf ([&] { EffectsSkinPackage::loadShared (skin.descriptorFile, verified, defaults, {}, {}); }),
               "FX descriptor changed");
    // Neither refused request has left an entry behind.
    EXPECT_EQ (vornith::skin::native::effects::sharedEffectsEntryCount(), entries);

    // The digest may be given in upper case.
    skin.write();
    EXPECT_NE (EffectsSkinPackage::loadShared (skin.descriptorFile, skin.sha256.toUpperCase(), defaults, {}, {}), nullptr);
}

TEST (EffectsSkinLoading, TheSameKeyGivesTheSameObjectWhileItLives)
{
    ScratchFolder scratch;
    EffectsSkinWriter skin (scratch.child ("effects"), optionsFor (3));

    const auto first = loadShared (skin, defaults);
    // Compares pointers: the second request gives the same object, not an equal one.
    EXPECT_EQ (loadShared (skin, defaults), first);
    EXPECT_TRUE (first->shared);

    // Requests racing for one key wait for the first load and share it.
    const auto order = swapped (defaults, 0, 1);
    // Sized before the threads start, so that each writes its own element and none moves the
    // others.
    std::vector<PackagePtr> results (4);
    std::vector<std::thread> threads;

    for (size_t i = 0; i < results.size(); ++i)
        threads.emplace_back ([&, i] { results[i] = loadShared (skin, order); });

    for (auto& thread : threads)
        thread.join();

    for (const auto& result : results)
        EXPECT_EQ (result, results.front());

    // `first` is still alive, yet another order gives another object, because the positions are
    // part of the key.
    EXPECT_NE (results.front(), first);
}

TEST (EffectsSkinLoading, OnlyASharedPackageOfTheSameDescriptorIsReused)
{
    ScratchFolder scratch;
    EffectsSkinWriter skin (scratch.child ("a/effects"), optionsFor (2));
    EffectsSkinWriter copy (scratch.child ("b/effects"), optionsFor (2));
    // The two skins have the same bytes and so the same digest; they differ in their folder alone.
    // A package from `copy` can then be told apart only by its path.
    ASSERT_EQ (skin.sha256, copy.sha256);

    const auto order = swapped (defaults, 2, 4);
    const auto privately = loadPrivately (skin, order);
    const auto fromElsewhere = loadShared (copy, order);

    // One candidate comes from the right descriptor but is not shared, the other is shared but
    // belongs to the other folder. Both already show the wanted order, so the order cannot be what
    // rules them out.
    for (const auto& previous : { privately, fromElsewhere })
    {
        const auto result = loadShared (skin, order, previous);
        EXPECT_NE (result, previous);
        EXPECT_TRUE (result->shared);
        // The result belongs to the skin that was asked for, not to its twin.
        EXPECT_EQ (result->folder, skin.folder);
    }

    // Another descriptor digest in the same folder: a fresh load, not reuse.
    const auto before = loadShared (skin, defaults);
    // Changes the descriptor's digest and leaves its path as it was; the flag also shows below
    // that the new descriptor was the one read.
    skin.descriptor.getDynamicObject()->setProperty ("proofOnly", true);
    skin.write();
    const auto changed = loadShared (skin, swapped (defaults, 0, 3), before);
    EXPECT_NE (changed, before);
    EXPECT_TRUE (changed->proofOnly);

    // A shared previous of this descriptor is itself the answer for its order.
    EXPECT_EQ (loadShared (skin, swapped (defaults, 0, 3), changed), changed);
}

TEST (EffectsSkinLoading, AVersion1PackageServesEveryPositionAsItIs)
{
    ScratchFolder scratch;
    EffectsSkinWriter skin (scratch.child ("effects"), optionsFor (1, EffectsBaselines::none));

    const auto v1 = loadShared (skin, defaults);
    EXPECT_FALSE (v1->selectsDestinations);

    // Besides a valid swap these include 128 used twice and five values that are no slot at all.
    // Version 1 has no views per destination, so the rule that refuses such orders for versions 2
    // and 3 is not applied.
    for (const EffectsPositions positions : { swapped (defaults, 0, 1), EffectsPositions { 128, 128, 388, 648, 908 },
                                              EffectsPositions { 1, 2, 3, 4, 5 } })
    {
        EXPECT_TRUE (v1->hasDestinations (positions));
        EXPECT_EQ (loadShared (skin, positions, v1), v1);

        // Selecting is a plain copy that ignores the positions.
        const auto copy = v1->selectDestinations (positions, {});
        // A new package object, although it shares its views with the old one, as the loop below
        // shows.
        EXPECT_NE (copy, v1);

        for (size_t e = 0; e < 5; ++e)
        {
            EXPECT_EQ (copy->pedals[e].view, v1->pedals[e].view);
            EXPECT_EQ (copy->pedals[e].nativeOriginX, v1->pedals[e].nativeOriginX);
        }
    }
}

// Engines 0 and 3 exchange 908 and 388 while the other three keep their places. Both kinds of
// background are tried, as they reach the package by different routes: a PNG file for each order,
// or an archive of tiles.
TEST (EffectsSkinLoading, SwappingTwoPedalsReplacesExactlyThoseTwo)
{
    ScratchFolder scratch;

    for (const auto baselines : { EffectsBaselines::pngFiles, EffectsBaselines::tileArchive })
    {
        EffectsSkinWriter skin (scratch.child (baselines == EffectsBaselines::pngFiles ? "png/effects" : "kwd/effects"),
                                optionsFor (2, baselines));
        const auto before = loadShared (skin, defaults);
        const auto order = swapped (defaults, 0, 3);
        const auto after = before->selectDestinations (order, {});

        EXPECT_TRUE (after->hasDestinations (order));
        // Selecting makes a new package and leaves the old one showing its own order, so others
        // may go on using it.
        EXPECT_FALSE (before->hasDestinations (order));
        EXPECT_EQ (after->residentPositions(), order);
        EXPECT_TRUE (after->orderBaseline.isValid());
        EXPECT_NE (after->orderChassis, nullptr);
        EXPECT_TRUE (showsBackgroundAtBaseline (*after->orderChassis, after->orderBaseline, {}));

        for (size_t e = 0; e < 5; ++e)
        {
            const auto& old = before->pedals[e];
            const auto& now = after->pedals[e];
            const bool moved = e == 0 || e == 3;

            // Checks both directions at once: a pedal that stayed must share its view with the old
            // package, and a moved one must not.
            EXPECT_EQ (now.view == old.view, ! moved) << e;
            ASSERT_EQ (now.shadows.size(), 1u) << e;
            // Compares the identity of the pixel data, so an equal copy of a shadow for a pedal
            // that stayed would fail.
            EXPECT_EQ (now.shadows[0].alpha.getPixelData() == old.shadows[0].alpha.getPixelData(), ! moved) << e;
            // A shadow is placed at the slot of its pedal, in native units.
            EXPECT_EQ (now.shadows[0].nativeX, order[e]);

            // Every pedal is matched again to the new background; a pedal
            // that stayed keeps its correction only where that background
            // under it is unchanged, and a moved one always gets a new one.
            ASSERT_NE (now.correctedView, nullptr) << e;
            EXPECT_TRUE (showsBackgroundAtBaseline (*now.correctedView, after->orderBaseline, now.rasterOrigin)) << e;

            if (moved)
                EXPECT_NE (now.correctedView, old.correctedView) << e;
        }

        // The budget counts the chassis, the background, the views and shadows.
        std::uint64_t expected = after->chassis->decodedBytes + (std::uint64_t) skin.canvasWidth * skin.canvasHeight * 4;

        // A skin with a tile archive also keeps the archive's index in memory; one with PNG files
        // has no archive to count.
        if (after->orderArchive != nullptr)
            expected += after->orderArchive->residentIndexBytes();

        // A shadow is charged by the area of its bounds at four bytes a pixel. Views kept from the
        // old package are charged in full as well.
        for (const auto& pedal : after->pedals)
            expected += pedal.view->decodedBytes + (std::uint64_t) pedal.shadows[0].bounds.getWidth()
                                                       * (std::uint64_t) pedal.shadows[0].bounds.getHeight() * 4;

        // Backgrounds that match every part add no corrected frames.
        EXPECT_EQ (after->decodedBytes, expected);
    }
}

// Tries a slot used twice, a value one unit off a slot, and 0, which is left of the first slot.
// Unlike version 1, both versions here validate the order before selecting.
TEST (EffectsSkinLoading, AnInvalidOrderIsRefusedForPackagesThatSelect)
{
    ScratchFolder scratch;

    for (const int version : { 2, 3 })
    {
        EffectsSkinWriter skin (scratch.child ("v" + juce::String (version) + "/effects"), optionsFor (version));
        const auto package = loadShared (skin, defaults);

        for (const EffectsPositions positions : { EffectsPositions { 128, 128, 388, 648, 908 },
                                                  EffectsPositions { 128, 388, 648, 908, 1167 },
                                                  EffectsPositions { 0, 388, 648, 908, 1168 } })
            EXPECT_EQ (refusalOf ([&] { package->selectDestinations (positions, {}); }), "FX destination order is invalid");
    }
}

TEST (EffectsSkinLoading, CancellationRefusesWithItsOwnSentence)
{
    ScratchFolder scratch;
    EffectsSkinWriter skin (scratch.child ("effects"), optionsFor (2));
    const auto package = loadShared (skin, defaults);

    EXPECT_EQ (refusalOf ([&] { package->selectDestinations (swapped (defaults, 1, 2), [] { return true; }); }),
               "Obsolete FX destination request");
    // Makes a cancellation test that answers false for the given number of checks and true from
    // then on. The count lives inside the closure, which is why the lambda is mutable.
    const auto cancelAfter = [] (int allowedChecks)
    {
        return [checks = 0, allowedChecks]() mutable { return checks++ >= allowedChecks; };
    };

    // At the start, and after taking the entry even when its package lives.
    for (const int allowed : { 0, 1 })
        EXPECT_EQ (refusalOf ([&] { EffectsSkinPackage::loadShared (skin.descriptorFile, skin.sha256, defaults,
                                                                     cancelAfter (allowed), {}); }),
                   "Obsolete shared FX load request")
            << allowed;
}

/** What an instrumented view load does for one engine before the real
    load: wait, fail, wait until it is told to stop, or charge more. */
struct ViewLoadScript
{
    // Time spent before the outcome, so that loads overlap; it is ignored when waitForStop is set.
    int delayMs = 0;
    // Waits until the cancellation test answers true, for at most five seconds.
    bool waitForStop = false;
    // If set, thrown after the wait in place of loading.
    const char* failure = nullptr;
    // If not zero, replaces the decoded size of the loaded view, so that a small picture can use
    // up the budget.
    std::uint64_t chargedBytes = 0;
};

/** Puts an instrumented view loader in place while it lives and notes how
    many views loaded at once, which engines started and which were told to
    stop. */
class InstrumentedViewLoads
{
public:
    explicit InstrumentedViewLoads (std::array<ViewLoadScript, 5> scriptToUse)
        : script (scriptToUse), real (EffectsSkinPackage::viewLoader())
    {
        EffectsSkinPackage::viewLoader() = [this] (int engine, const EffectsSkinPackage::ViewSource& view, bool shared,
                                                   const vornith::skin::native::CancelTest& cancel)
        { return load (engine, view, shared, cancel); };
    }

    ~InstrumentedViewLoads() { EffectsSkinPackage::viewLoader() = real; }

    // Guards the counters and sets below, which loads on different threads update. The tests read
    // them after the selection has returned.
    std::mutex mutex;
    int running = 0, mostRunning = 0;
    std::set<int> started, stopped;

private:
    std::shared_ptr<const vornith::skin::native::Package> load (int engine, const EffectsSkinPackage::ViewSource& view,
                                                                bool shared, const vornith::skin::native::CancelTest& cancel)
    {
        const auto& step = script[(size_t) engine];
        note (engine, +1);
        // The five-second limit keeps a stop that never comes from hanging the run: the load then
        // goes on and the engine is missing from `stopped`.
        const auto until = juce::Time::getMillisecondCounter() + (juce::uint32) (step.waitForStop ? 5000 : step.delayMs);

        while (juce::Time::getMillisecondCounter() < until)
        {
            // Cancellation is looked at only by a script that waits for it; a plain delay runs to
            // its end, so its engine is not entered as stopped.
            if (step.waitForStop && cancel())
            {
                note (engine, -1, true);
                // The failing selection must report the cause and not this sentence: the cases
                // below expect "Damaged view" or the budget refusal, even though a stopped view
                // threw this one.
                throw std::runtime_error ("Obsolete FX destination request");
            }

            juce::Thread::sleep (2);
        }

        // Noted before the real load begins, so `mostRunning` measures how many scripted waits
        // overlapped.
        note (engine, -1);

        if (step.failure != nullptr)
            throw std::runtime_error (step.failure);

        auto loaded = real (engine, view, shared, cancel);

        if (step.chargedBytes == 0)
            return loaded;

        // The loaded package is const and may be in use elsewhere, so the charge is changed on a
        // copy.
        auto charged = std::make_shared<vornith::skin::native::Package> (*loaded);
        charged->decodedBytes = step.chargedBytes;
        return charged;
    }

    // Called with +1 when a load starts and with -1 when its wait ends. The peak is taken under
    // the same lock as the count, so no overlap is missed between the two.
    void note (int engine, int change, bool stop = false)
    {
        const std::lock_guard<std::mutex> lock (mutex);

        if (change > 0)
            started.insert (engine);

        if (stop)
            stopped.insert (engine);

        running += change;
        mostRunning = std::max (mostRunning, running);
    }

    const std::array<ViewLoadScript, 5> script;
    const EffectsSkinPackage::ViewLoader real;
};

/** Every engine in another slot than in the default order. */
constexpr EffectsPositions everyPedalMoved { 128, 388, 648, 908, 1168 };

TEST (EffectsSkinLoading, ASelectionLoadsAtMostTwoViewsAtOnce)
{
    ScratchFolder scratch;
    EffectsSkinWriter skin (scratch.child ("effects"), optionsFor (2));
    // Loaded before the instrumented loader goes in, so the views of the default order are not
    // counted.
    const auto package = loadPrivately (skin, defaults);
    ViewLoadScript slow;
    // Long enough for the loads to overlap if more than two were allowed at once.
    slow.delayMs = 40;
    InstrumentedViewLoads loads ({ slow, slow, slow, slow, slow });

    const auto selected = package->selectDestinations (everyPedalMoved, {});

    EXPECT_TRUE (selected->hasDestinations (everyPedalMoved));
    // All five engines change slot, so no view can be carried over and each one has to be loaded.
    EXPECT_EQ (loads.started, (std::set<int> { 0, 1, 2, 3, 4 }));
    EXPECT_LE (loads.mostRunning, EffectsSkinPackage::concurrentViewLoads);
    // One view at a time would also pass: the rule is an upper limit, not a promise of parallel
    // work.
    EXPECT_GE (loads.mostRunning, 1);
}

// Engines 2 to 4 must not start in any case. A failure stops views above it, not those below: when
// engine 1 fails, engine 0 runs to its end and is not told to stop, but when engine 0 fails or
// takes the budget, engine 1 is stopped.
TEST (EffectsSkinLoading, NoViewAboveAFailedOneOrPastTheBudgetIsLoaded)
{
    ViewLoadScript fails;
    fails.failure = "Damaged view";
    ViewLoadScript failsLater = fails;
    failsLater.delayMs = 50;
    ViewLoadScript waits;
    waits.waitForStop = true;
    ViewLoadScript wholeBudget;
    wholeBudget.delayMs = 50;
    // The view alone is charged the whole budget, and since the package holds other pictures too,
    // the total goes over it.
    wholeBudget.chargedBytes = EffectsSkinPackage::selectionDecodedBudget;
    const ViewLoadScript plain;
    ViewLoadScript slow;
    slow.delayMs = 100;

    const struct
    {
        const char* name;
        std::array<ViewLoadScript, 5> script;
        // Engines expected to have begun loading, and those expected to have been told to stop
        // while waiting.
        std::set<int> started, stopped;
        const char* refusal;
    } cases[] = {
        { "the second view fails while the first loads", { slow, fails, plain, plain, plain }, { 0, 1 }, {}, "Damaged view" },
        { "the first view fails while the second loads", { failsLater, waits, plain, plain, plain }, { 0, 1 }, { 1 },
          "Damaged view" },
        { "the first view alone takes the budget", { wholeBudget, waits, plain, plain, plain }, { 0, 1 }, { 1 },
          "Selected FX destination views exceed memory budget" },
    };

    ScratchFolder scratch;
    EffectsSkinWriter skin (scratch.child ("effects"), optionsFor (2));
    const auto package = loadPrivately (skin, defaults);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Made anew for each case, so the sets start empty, and the real loader is back before the
        // next case begins.
        InstrumentedViewLoads loads (c.script);

        EXPECT_EQ (refusalOf ([&] { package->selectDestinations (everyPedalMoved, {}); }), c.refusal);
        EXPECT_EQ (loads.started, c.started);
        EXPECT_EQ (loads.stopped, c.stopped);
    }
}

TEST (EffectsSkinLoading, TheProjectionFollowsPedalsToAnyPosition)
{
    ScratchFolder scratch;
    EffectsSkinWriter skin (scratch.child ("effects"), optionsFor (2));
    // Both factors are exact in binary, so the shifts worked out below come out without rounding.
    skin.descriptor.getDynamicObject()->setProperty ("translationPerNativeX", juce::Array<juce::var> { 0.25, -0.125 });
    skin.write();
    const auto package = loadShared (skin, defaults);

    // Where the views put them, every control stays as it is.
    const auto resident = package->projectionFor (package->residentPositions());
    // The combined list holds the chassis controls and those of the five pedals, with none lost or
    // added.
    EXPECT_EQ (controlCount (resident), controlCount (package->chassisProjection)
                                            + [&] { int n = 0; for (const auto& p : package->pedals) n += controlCount (p.projection); return n; }());

    for (size_t e = 0; e < 5; ++e)
    {
        const auto placed = projectedPedalControls (*package, resident, e);
        const auto* authored = package->pedals[e].projection["controls"].getArray();
        ASSERT_NE (authored, nullptr);

        // Compared as JSON text, because two vars holding objects are equal only when they hold
        // the same object.
        for (int i = 0; i < authored->size(); ++i)
            EXPECT_EQ (juce::JSON::toString (placed[i]), juce::JSON::toString ((*authored)[i]));
    }

    // Saturation sits at 128; moved to 388 its controls shift by 260 native
    // units and 260 x (0.25, -0.125) canvas pixels.
    ASSERT_EQ (package->pedals[2].nativeOriginX, 128);
    auto positions = defaults;
    // Engine 3 is at 388 as well, so these positions are not a valid order. The projection takes
    // them all the same, which is what a pedal in the middle of a move needs.
    positions[2] = 388;
    const auto moved = package->projectionFor (positions);
    const auto placed = projectedPedalControls (*package, moved, 2);
    const auto* authored = package->pedals[2].projection["controls"].getArray();

    for (int i = 0; i < authored->size(); ++i)
    {
        const auto& before = (*authored)[i];
        const auto& after = placed[i];
        // Native x moves by the full distance, 388 - 128 = 260, and y stays.
        EXPECT_EQ ((int) after["frameNativeDocument"]["x"], (int) before["frameNativeDocument"]["x"] + 260);
        EXPECT_EQ (after["frameNativeDocument"]["y"], before["frameNativeDocument"]["y"]);

        // A control need not have this quad, so the corners are checked only where it is given.
        if (const auto* corners = before["sourcePlaneQuadFullPixels"].getArray())
        {
            for (int c = 0; c < 4; ++c)
            {
                // 260 x 0.25 = 65 pixels to the right for every corner; the line below has 260 x
                // -0.125 = -32.5, which is upwards.
                EXPECT_DOUBLE_EQ ((double) after["sourcePlaneQuadFullPixels"][c][0], (double) (*corners)[c][0] + 65.0);
                EXPECT_DOUBLE_EQ ((double) after["sourcePlaneQuadFullPixels"][c][1], (double) (*corners)[c][1] - 32.5);
            }
        }
    }

    // The package itself is not changed by asking.
    EXPECT_EQ (juce::JSON::toString (projectedPedalControls (*package, package->projectionFor (defaults), 2)[0]),
               juce::JSON::toString ((*authored)[0]));

    // The framing is the whole canvas, uncropped, wherever the pedals stand.
    for (const auto& projection : { resident, moved })
    {
        EXPECT_EQ (juce::JSON::toString (projection["framing"]["fullRenderSize"]),
                   juce::JSON::toString (juce::Array<juce::var> { skin.canvasWidth, skin.canvasHeight }));
        EXPECT_EQ (juce::JSON::toString (projection["framing"]["crop"]),
                   juce::JSON::toString (juce::Array<juce::var> { 0, 0, skin.canvasWidth, skin.canvasHeight }));
    }
}

TEST (EffectsSkinLoading, EveryOneOfThe120OrdersSelectsAndProjects)
{
    const auto orders = everyOrderByAdjacentSwaps();
    ASSERT_EQ (orders.size(), 120u);
    // 120 = 5!, so a set of the same size proves that the walk repeats no order and leaves none
    // out.
    ASSERT_EQ (std::set<EffectsPositions> (orders.begin(), orders.end()).size(), 120u);

    ScratchFolder scratch;
    EffectsSkinWriter v2 (scratch.child ("v2/effects"), optionsFor (2, EffectsBaselines::pngFiles));
    EffectsSkinWriter v3 (scratch.child ("v3/effects"), optionsFor (3, EffectsBaselines::tileArchive));

    for (const auto* skin : { &v2, &v3 })
    {
        // Loaded for the first order, so the first selection below asks for the order already
        // showing.
        auto package = loadShared (*skin, orders.front());

        // Every package is selected from the one before, not from a fresh load. Views carried over
        // are thus handed on through the whole chain, and an error in reuse would show in a later
        // order.
        for (const auto& positions : orders)
        {
            package = package->selectDestinations (positions, {});
            ASSERT_TRUE (package->hasDestinations (positions));
            ASSERT_EQ (package->residentPositions(), positions);
            ASSERT_TRUE (package->orderBaseline.isValid());

            const auto projection = package->projectionFor (positions);

            for (size_t e = 0; e < 5; ++e)
            {
                ASSERT_NE (package->pedals[e].correctedView, nullptr);
                const auto placed = projectedPedalControls (*package, projection, e);
                const auto* authored = package->pedals[e].projection["controls"].getArray();
                ASSERT_NE (authored, nullptr);
                // Equal counts show that the slice taken from the flat list is as long as the
                // pedal's own list, before its positions are checked.
                ASSERT_EQ (placed.size(), authored->size());

                // Each pedal's controls lie inside its own slot's frame.
                for (const auto& control : placed)
                    ASSERT_GE ((int) control["frameNativeDocument"]["x"], positions[e]) << juce::JSON::toString (control);
            }
        }
    }
}

TEST (EffectsSkinLoading, SkinsThatBorrowPedalsLoadTheViewsOfTheSilverSkin)
{
    ScratchFolder scratch;
    const auto skins = scratch.child ("skins");
    quarmelo::test::EmberLayoutWriter layout (skins);
    // Points the lookup of built-in skins at the scratch folder for as long as this object lives.
    const quarmelo::test::ScopedEnvironment root ("QUARMELO_SKIN_ROOT", skins.getFullPathName().toRawUTF8());

    // The Ember skin beside Silver: its own chassis, Silver's pedal views.
    const auto ember = loadShared (layout.ember, defaults);
    EXPECT_TRUE (ember->id.startsWith ("ember-walnut"));

    // Covers the view of every engine for every slot, not just the five selected.
    for (const auto& source : ember->viewSources)
        for (const auto& view : source)
            EXPECT_TRUE (view.manifest.isAChildOf (layout.silver.folder)) << view.manifest.getFullPathName();

    for (const auto& pedal : ember->pedals)
        ASSERT_NE (pedal.view, nullptr);

    // A Silver-family skin elsewhere that names the built-in pedals takes
    // them from the skin root, carrying no pedal art of its own.
    EffectsSkinOptions options = optionsFor (3);
    options.grounded = true;
    options.correctRailControls = true;
    // Without pedal art of its own, a view can be found only by following the source named below.
    options.ownPedalArt = false;
    // Lies outside the `skins` folder, so Silver is not beside it and has to be reached through
    // the skin root.
    EffectsSkinWriter night (scratch.child ("bank/silver-console-night/effects"), options);
    // Cloned, so that the two descriptors do not share one object and a change to one cannot reach
    // the other.
    night.descriptor.getDynamicObject()->setProperty ("pedals", layout.silver.descriptor["pedals"].clone());
    auto builtin = juce::var (new juce::DynamicObject());
    builtin.getDynamicObject()->setProperty ("location", "builtin");
    builtin.getDynamicObject()->setProperty ("skin", "silver-console");
    night.descriptor.getDynamicObject()->setProperty ("pedalAssetSource", builtin);
    // The edits above are in memory; writing puts them on disk and brings the digest up to date
    // before the load.
    night.write();

    const auto borrowed = loadPrivately (night, swapped (defaults, 1, 4));
    EXPECT_TRUE (borrowed->viewSources[0][0].manifest.isAChildOf (layout.silver.folder));
    EXPECT_TRUE (borrowed->hasDestinations (swapped (defaults, 1, 4)));
}

TEST (EffectsSkinLoading, ASelectedViewMustKeepItsContract)
{
    using Change = std::function<void (EffectsSkinWriter&)>;

    // Every change is made to all five views of the delay pedal, so the
    // descriptor still reads and the selection is what refuses.
    const auto eachDelayView = [] (std::function<void (const juce::var& view)> change)
    {
        // Captures the change by value, since the function returned is kept in the table and run
        // later.
        return Change ([change] (EffectsSkinWriter& skin)
        {
            for (int slot = 0; slot < 5; ++slot)
                change (skin.view (0, slot));
        });
    };
    // Returns a var that shares the control's object, so setting a property on it changes the
    // descriptor.
    const auto firstKnob = [] (const juce::var& view) { return view["projection"]["controls"][0]; };
    const auto set = [] (const juce::var& object, const juce::String& key, const juce::var& value)
    { object.getDynamicObject()->setProperty (key, value); };

    struct Case
    {
        const char* name;
        Change change;
        const char* expected;
    };

    const std::vector<Case> cases {
        { "the delay part claims another scene",
          [] (EffectsSkinWriter& skin)
          {
              // The constituent and the part are changed to the same new digest, so the composite
              // manifest still agrees with itself and is accepted. The mismatch appears only when
              // the view's own scene is compared with it.
              const auto other = EffectsSkinWriter::sceneSha256 ("elsewhere");

              for (const auto& constituent : *skin.compositeManifest["constituents"].getArray())
                  if (constituent["id"].toString() == "scene-pedal-delay")
                      constituent.getDynamicObject()->setProperty ("sha256", other);

              for (const auto& part : *skin.compositeManifest["parts"].getArray())
                  if (part["id"].toString() == "pedal-delay")
                      part.getDynamicObject()->setProperty ("sourceSceneSha256", other);

              skin.writeComposite();
          },
          "FX view source identity mismatch" },
        { "the pictures overhang the board",
          eachDelayView ([set] (const juce::var& view)
                         { set (view, "rasterOrigin", juce::Array<juce::var> { EffectsSkinWriter::canvasWidth - 10, 8 }); }),
          "FX pedal crop escapes canvas" },
        { "a knob bound to another parameter",
          eachDelayView ([=] (const juce::var& view) { set (firstKnob (view), "parameterIds", juce::Array<juce::var> { "delay.other" }); }),
          "FX rotary parameter binding differs from projection" },
        { "a knob the view does not have",
          eachDelayView ([=] (const juce::var& view) { set (firstKnob (view), "sourceId", "delay-knob-9"); }),
          "FX rotary parameter contract missing" },
        { "a knob left out of the projection",
          eachDelayView ([] (const juce::var& view) { view["projection"]["controls"].getArray()->remove (0); }),
          "FX view projection rotary coverage differs" },
        { "the shadow file is gone",
          eachDelayView ([set] (const juce::var& view) { set (view["shadow"], "path", "shadows/none.png"); }),
          "Missing or oversized FX shadow" },
        { "the shadow file has another digest",
          eachDelayView ([set] (const juce::var& view) { set (view["shadow"], "sha256", EffectsSkinWriter::sceneSha256 ("x")); }),
          "FX PNG hash mismatch" },
        { "the shadow has no alpha channel",
          [=] (EffectsSkinWriter& skin)
          {
              // A readable PNG of the right size, entered below with its true digest, so it passes
              // the file checks and is refused for its lack of alpha.
              const auto bytes = quarmelo::test::PngParts::of ({ EffectsSkinWriter::viewWidth, EffectsSkinWriter::shadowHeight, 5 })
                                     .bytes();
              skin.folder.getChildFile ("shadows/opaque.png").replaceWithData (bytes.getData(), bytes.getSize());

              for (int slot = 0; slot < 5; ++slot)
              {
                  set (skin.view (0, slot)["shadow"], "path", "shadows/opaque.png");
                  set (skin.view (0, slot)["shadow"], "sha256", quarmelo::test::sha256Hex (bytes));
              }
          },
          "Invalid FX shadow alpha image" },
    };

    for (const auto& c : cases)
    {
        ScratchFolder scratch;
        EffectsSkinWriter skin (scratch.child ("effects"), optionsFor (3));
        // Applied before writing, so the descriptor's digest covers the change and the load gets
        // as far as selecting views.
        c.change (skin);
        skin.write();
        // A private load selects the views of the default order itself, so the refusal appears
        // without a separate selection.
        EXPECT_EQ (refusalOf ([&] { loadPrivately (skin, defaults); }), c.expected) << c.name;
    }
}
