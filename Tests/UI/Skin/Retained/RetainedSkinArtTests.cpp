// Skin art retained between editor windows: what the store keeps, hands out
// and drops while real plug-in instances come and go; the disposal thread
// that frees art an editor lets go of; and a process that exits with art
// still retained.

#include "GeneratedSkinRoot.h"
#include "SkinPictures.h"
#include "TestFolders.h"

#include "Plugin/PluginProcessor.h"
#include "UI/Skin/EffectsSkinPackage.h"
#include "UI/Skin/Package.h"
#include "UI/Skin/RetainedSkinArt.h"
#include "UI/Skin/SkinArtDisposal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace quarmelo::test
{
namespace
{
using vornith::skin::RetainedSkinArt;
using vornith::skin::RetainedSkinArtLifetime;
using vornith::skin::SkinArtDisposal;
using vornith::skin::native::EffectsSkinPackage;
using vornith::skin::native::Package;

// Builds main-page art without reading a file: a default-constructed package is enough, because
// the store tests look at load keys, identity and lifetime. The projection is a real object, since
// one case changes a property of an adopted projection and checks that the store's own is
// untouched.
RetainedSkinArt::Main mainArt (const juce::String& loadKey)
{
    RetainedSkinArt::Main main;
    main.loadKey = loadKey;
    main.package = std::make_shared<const Package>();
    main.projection = juce::JSON::parse (R"({"framing": {"crop": [0, 0, 64, 48]}, "controls": []})");
    return main;
}

// The effects counterpart of mainArt. Effects art carries no projection here, so the load key and
// the package are all a case can tell it by.
RetainedSkinArt::Effects effectsArt (const juce::String& loadKey)
{
    RetainedSkinArt::Effects effects;
    effects.loadKey = loadKey;
    effects.package = std::make_shared<const EffectsSkinPackage>();
    return effects;
}

/** Two real plug-in instances and the art the test handed to the store,
    watched through weak pointers so the test sees when it is freed. */
struct Instances
{
    // The store is static and outlives a test case, so it is emptied before the processors are
    // made; art left by an earlier case could otherwise be adopted here. Both processors must
    // exist before a case keeps anything, because the store refuses art while no instance lives.
    Instances()
    {
        RetainedSkinArt::clear();
        first = std::make_unique<VornithAudioProcessor>();
        second = std::make_unique<VornithAudioProcessor>();
    }

    // The body runs before the members are destroyed, so the store is emptied while any processors
    // the case left alive still exist.
    ~Instances() { RetainedSkinArt::clear(); }

    // Makes art, watches its package and hands it to the store. No strong pointer stays in the
    // rig, so after this returns the package lives just as long as the store, or an adopted copy
    // in the test, holds it.
    void keepMain (const juce::String& family, const juce::String& preference, const juce::String& key)
    {
        auto main = mainArt (key);
        // The weak pointer is taken before the move below; afterwards main.package would be null
        // and the watch would read as expired from the start. Using the same key twice replaces
        // the earlier watch.
        mainPackages[key] = main.package;
        RetainedSkinArt::keepMain (family, preference, std::move (main));
    }

    void keepEffects (const juce::String& family, const juce::String& preference, const juce::String& key)
    {
        auto effects = effectsArt (key);
        effectsPackages[key] = effects.package;
        RetainedSkinArt::keepEffects (family, preference, std::move (effects));
    }

    // A key that was never kept makes at() throw, so a mistyped key fails the case instead of
    // passing as freed art. An adopted copy still in scope counts as alive too.
    bool mainAlive (const juce::String& key) const { return ! mainPackages.at (key).expired(); }
    bool effectsAlive (const juce::String& key) const { return ! effectsPackages.at (key).expired(); }

    std::unique_ptr<VornithAudioProcessor> first, second;
    std::map<juce::String, std::weak_ptr<const Package>> mainPackages;
    std::map<juce::String, std::weak_ptr<const EffectsSkinPackage>> effectsPackages;
};

TEST (RetainedSkinArtStore, EdgesWithTwoRealInstances)
{
    struct Case
    {
        const char* what;
        std::function<void (Instances&)> run;
    };

    const std::vector<Case> cases {
        { "an empty family is not kept", [] (Instances& rig)
          {
              // The refused art dies with the local in keepMain, which is why its watch has
              // already expired two lines below.
              rig.keepMain ("", "p", "m");
              EXPECT_TRUE (RetainedSkinArt::adopt ("p").family.isEmpty());
              EXPECT_FALSE (rig.mainAlive ("m"));
          } },
        { "nothing is kept while no instance lives", [] (Instances& rig)
          {
              rig.first.reset();
              rig.second.reset();
              rig.keepMain ("silver-console", "p", "m");
              EXPECT_TRUE (RetainedSkinArt::adopt ("p").family.isEmpty());
              EXPECT_FALSE (rig.mainAlive ("m"));
          } },
        { "effects of another family drop the main art of the first", [] (Instances& rig)
          {
              rig.keepMain ("expansion.a", "p", "a-main");
              rig.keepEffects ("expansion.b", "p", "b-effects");
              const auto adopted = RetainedSkinArt::adopt ("p");
              EXPECT_EQ (adopted.family, "expansion.b");
              // The null main package also matters for the last check: adopted is still in scope
              // there, and a package in it would keep "a-main" alive.
              EXPECT_EQ (adopted.main.package, nullptr);
              EXPECT_EQ (adopted.effects.loadKey, "b-effects");
              EXPECT_FALSE (rig.mainAlive ("a-main"));
          } },
        { "both pages of one family stay together", [] (Instances& rig)
          {
              rig.keepMain ("silver-console", "p", "main");
              rig.keepEffects ("silver-console", "p", "effects");
              const auto adopted = RetainedSkinArt::adopt ("p");
              EXPECT_EQ (adopted.main.loadKey, "main");
              EXPECT_EQ (adopted.effects.loadKey, "effects");
          } },
        { "keeping again frees the art it replaces", [] (Instances& rig)
          {
              rig.keepMain ("silver-console", "p", "old");
              rig.keepMain ("silver-console", "p", "new");
              // There is no wait for the disposal thread before this check, so the replaced
              // package must be gone by the time the second keep returns.
              EXPECT_FALSE (rig.mainAlive ("old"));
              EXPECT_TRUE (rig.mainAlive ("new"));
          } },
        { "adopting under the kept preference returns the art and keeps it", [] (Instances& rig)
          {
              rig.keepMain ("silver-console", "p", "m");
              EXPECT_EQ (RetainedSkinArt::adopt ("p").main.loadKey, "m");
              // The second adoption shows that the first handed out a shared reference and did not
              // take the art out of the store.
              EXPECT_EQ (RetainedSkinArt::adopt ("p").main.loadKey, "m");
              EXPECT_TRUE (rig.mainAlive ("m"));
          } },
        { "adopting under another preference drops the art", [] (Instances& rig)
          {
              rig.keepMain ("silver-console", "p", "m");
              EXPECT_TRUE (RetainedSkinArt::adopt ("q").family.isEmpty());
              // Asking again under the original preference tells dropping from hiding: had "q"
              // merely been refused, "p" would still find the art here.
              EXPECT_TRUE (RetainedSkinArt::adopt ("p").family.isEmpty());
              EXPECT_FALSE (rig.mainAlive ("m"));
          } },
        { "an adopted projection is a copy of its own", [] (Instances& rig)
          {
              rig.keepMain ("silver-console", "p", "m");
              auto adopted = RetainedSkinArt::adopt ("p");
              // A juce::var holds its object by reference, so a plain copy of the var would share
              // it. Replacing "framing" with a string here would then make isObject() false in the
              // next adoption.
              adopted.main.projection.getDynamicObject()->setProperty ("framing", "changed");
              EXPECT_TRUE (RetainedSkinArt::adopt ("p").main.projection["framing"].isObject());
          } },
        { "the art lives while any instance does, and can be kept again after", [] (Instances& rig)
          {
              rig.keepMain ("silver-console", "p", "m");
              rig.first.reset();
              // One of two instances is gone, so the count is one and nothing may be freed yet.
              // The art must go when the second is reset, with no call to clear() in between.
              EXPECT_TRUE (rig.mainAlive ("m"));
              EXPECT_EQ (RetainedSkinArt::adopt ("p").main.loadKey, "m");
              rig.second.reset();
              EXPECT_FALSE (rig.mainAlive ("m"));
              EXPECT_TRUE (RetainedSkinArt::adopt ("p").family.isEmpty());

              // A count that has been at zero must not shut the store for good: one new processor
              // is enough for keeping to work again.
              rig.first = std::make_unique<VornithAudioProcessor>();
              rig.keepMain ("silver-console", "p", "again");
              EXPECT_EQ (RetainedSkinArt::adopt ("p").main.loadKey, "again");
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Declared inside the loop, so the store and both processors start afresh for each case,
        // whatever the previous one reset or left behind.
        Instances rig;
        c.run (rig);
    }
}

TEST (RetainedSkinArtStore, WithNothingEverKeptTheLastInstanceFindsNoReleaser)
{
    // A fresh process: the store was never made, so nothing registered.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    // The threadsafe style runs the test program again for the child, so stores made by other
    // tests in the parent do not count. The inner braces take the instance count from one back to
    // zero with no releaser to call. Exit code 0 needs all three: no releaser before, none after,
    // and a count of zero.
    EXPECT_EXIT (
        {
            const bool emptyBefore = ! RetainedSkinArtLifetime::releaser();
            { const RetainedSkinArtLifetime::InstanceToken only; }
            std::exit (emptyBefore && ! RetainedSkinArtLifetime::releaser()
                               && RetainedSkinArtLifetime::instances().load() == 0 ? 0 : 1);
        },
        testing::ExitedWithCode (0), "");
}

TEST (RetainedSkinArtStore, AProcessEndingWithArtStillRetainedExitsCleanly)
{
    // The store is made before any artwork cache (a warm mount adopting
    // first), real decoded art is kept by an instance the host never ends,
    // and an editor's batch is still on its way out: static teardown must
    // free all of it without touching a pool that is gone.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    // std::exit runs static destructors but does not unwind the stack, so the locals main and
    // effects are emptied by hand; their references would otherwise never be dropped. The exit
    // code reports whether the effects art was still retained at that moment, so an empty store
    // cannot pass as a clean exit.
    EXPECT_EXIT (
        {
            juce::ignoreUnused (RetainedSkinArt::adopt ("p"));
            ScratchFolder scratch;
            const GeneratedSkinRoot root (scratch.child ("skins"));
            const auto mainFile = root.silverConsole().getChildFile ("skin.json");
            const auto effectsFile = root.silverConsole().getChildFile ("effects/effects.json");

            // Never destroyed, as by a leaking host. A static holds it, so a
            // leak checker sees it reachable as the host's own would be.
            static const auto* const neverEnded = new RetainedSkinArtLifetime::InstanceToken();
            juce::ignoreUnused (neverEnded);
            RetainedSkinArt::Main main;
            juce::MemoryBlock mainBytes;
            mainFile.loadFileAsData (mainBytes);
            main.package = Package::load (mainFile, sha256Hex (mainBytes), {});
            RetainedSkinArt::keepMain ("silver-console", "p", main);
            RetainedSkinArt::Effects effects;
            juce::MemoryBlock effectsBytes;
            effectsFile.loadFileAsData (effectsBytes);
            effects.package = EffectsSkinPackage::load (effectsFile, sha256Hex (effectsBytes),
                                                        EffectsSkinPackage::defaultPositions, {});
            RetainedSkinArt::keepEffects ("silver-console", "p", effects);
            SkinArtDisposal::release ({ main.package, effects.package });
            main = {};
            effects = {};
            std::exit (RetainedSkinArt::adopt ("p").effects.package != nullptr ? 0 : 1);
        },
        testing::ExitedWithCode (0), "");
}

//==============================================================================
/** Records which thread let go of it, and in what order. */
struct Witness
{
    // Returns a pointer whose deleter frees nothing and instead notes the index and the releasing
    // thread. The deleter writes through this, so the Witness must outlive each pointer it gave
    // out; tests wait for the disposal thread before it leaves scope.
    std::shared_ptr<const void> pointer (int index)
    {
        return { &order, [this, index] (const void*)
        {
            // Deleters can run on the disposal thread while the test owns the vectors, so both
            // entries are added under one lock and stay in step.
            const std::lock_guard<std::mutex> lock (mutex);
            threads.push_back (std::this_thread::get_id());
            releasedOrder.push_back (index);
        } };
    }

    // Lends its address so that the pointers are not null; its value is never read.
    int order = 0;
    std::mutex mutex;
    std::vector<std::thread::id> threads;
    std::vector<int> releasedOrder;
};

TEST (SkinArtDisposal, ReleasesBatchesOnItsOwnThreadLastFirst)
{
    Witness witness;
    SkinArtDisposal::release ({ witness.pointer (0), witness.pointer (1), witness.pointer (2) });
    SkinArtDisposal::release ({ witness.pointer (3) });
    SkinArtDisposal::release ({});
    SkinArtDisposal::waitUntilIdle();

    const std::lock_guard<std::mutex> lock (witness.mutex);
    // Within a batch the last pointer goes first, while batches keep the order they were released
    // in: 0, 1, 2 come out as 2, 1, 0, and then 3 from the second batch. The empty batch leaves no
    // trace.
    EXPECT_EQ (witness.releasedOrder, (std::vector<int> { 2, 1, 0, 3 }));
    ASSERT_EQ (witness.threads.size(), 4u);

    for (const auto& thread : witness.threads)
    {
        EXPECT_NE (thread, std::this_thread::get_id());
        EXPECT_EQ (thread, witness.threads.front()) << "one disposal thread";
    }
}

TEST (SkinArtDisposal, APackageHeldElsewhereOutlivesItsRelease)
{
    Witness witness;
    auto held = witness.pointer (7);
    // The list copies held, so two references exist. Disposal drops one, which must not run the
    // deleter.
    SkinArtDisposal::release ({ held });
    SkinArtDisposal::waitUntilIdle();
    EXPECT_TRUE (witness.releasedOrder.empty());

    // This drops the last reference on the test's own thread, so the deleter has run when reset()
    // returns and no further wait is needed.
    held.reset();
    EXPECT_EQ (witness.releasedOrder, (std::vector<int> { 7 }));
}

//==============================================================================
TEST (RetainedSkinArtThreads, KeepAndAdoptRaceDisposalAndInstancesOnOtherThreads)
{
    // Counts packages in existence. The deleters refer to it, so it is declared before the threads
    // and must outlast the last package.
    std::atomic<int> live { 0 };
    const auto counted = [&live]
    {
        live.fetch_add (1);
        return std::shared_ptr<const Package> (new Package(), [&live] (const Package* p)
        {
            // The count falls after the deletion, so a zero means that the packages are really
            // gone and not just about to go.
            delete p;
            live.fetch_sub (1);
        });
    };

    std::atomic<bool> stop { false };

    // Instances come and go on the host's threads: whenever the count falls
    // to zero the store is cleared there, while the editor keeps and adopts.
    std::thread host ([&]
    {
        // Both tokens die at the end of each pass, taking the count up to two and back to zero
        // over and over until stop is set.
        while (! stop.load())
        {
            const RetainedSkinArtLifetime::InstanceToken a;
            const RetainedSkinArtLifetime::InstanceToken b;
        }
    });

    std::thread editor ([&]
    {
        for (int i = 0; i < 2000; ++i)
        {
            RetainedSkinArt::Main main;
            main.package = counted();
            main.projection = juce::JSON::parse (R"({"a": [1, 2]})");
            // Rounds 0, 3, 6 and so on use the other family, so keeping often has to replace art
            // of a different family and not just newer art of the same one.
            const auto family = i % 3 == 0 ? "expansion.a" : "silver-console";
            RetainedSkinArt::keepMain (family, "p", std::move (main));
            // Rounds 0, 7, 14 and so on ask under a preference nothing is kept for, which drops
            // the art. The adopted package can then be null, as it can when another thread has
            // just cleared the store, so the batch below may hold a null pointer.
            auto adopted = RetainedSkinArt::adopt (i % 7 == 0 ? "q" : "p");
            SkinArtDisposal::release ({ adopted.main.package });
        }
    });

    std::thread clearing ([&]
    {
        for (int i = 0; i < 200; ++i)
        {
            RetainedSkinArt::clear();
            SkinArtDisposal::release ({ counted() });
        }
    });

    // The two bounded threads are joined first, so instances keep coming and going for as long as
    // those work. The host loop has no end of its own, and stop must be set before it is joined.
    editor.join();
    clearing.join();
    stop = true;
    host.join();

    // Frees what the last keep may have left, then lets queued batches drain. Without both steps
    // packages could still be alive when the count is read.
    RetainedSkinArt::clear();
    SkinArtDisposal::waitUntilIdle();
    EXPECT_EQ (live.load(), 0) << "every package was freed";
}
} // namespace
} // namespace quarmelo::test
