// Skin surface loads finishing on the loader's worker threads while the
// surface's own 30 Hz timer takes them on the message thread: requests in
// quick succession, patches offered in between, and surfaces destroyed with
// a load still running. Run under ThreadSanitizer by the test command.

#include "MessagePump.h"
#include "SurfaceRig.h"

#include <gtest/gtest.h>

namespace
{
using quarmelo::test::SurfaceRig;
using OverlayPatch = vornith::skin::native::NativeSkinSurface::OverlayPatch;

// Runs the message loop (the surface's timer among it) until the surface has
// taken its pending load, without calling refresh directly.
bool pumpUntilLoaded (const SurfaceRig& rig)
{
    const auto deadline = juce::Time::getMillisecondCounter() + 20000;

    while (rig.surface->status().loading)
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;

        quarmelo::test::dispatchPendingMessages();
        juce::Thread::sleep (1);
    }

    return true;
}

TEST (NativeSkinSurfaceConcurrency, TimerTakesLoadsFinishedOnTheWorkers)
{
    SurfaceRig rig;
    rig.fixture.write();
    const auto goodSha = rig.fixture.sha256;
    auto installs = 0;
    rig.surface->onLoadCompleted = [&] { installs += rig.surface->status().error.isEmpty() ? 1 : 0; };

    for (int round = 0; round < 12; ++round)
    {
        // Several requests back to back: only the latest may be installed.
        for (int burst = 0; burst <= round % 3; ++burst)
            rig.surface->loadAsync (rig.fixture.manifestFile, burst % 2 == 0 ? goodSha : juce::String ("bad"),
                                    round % 2 == 0 ? rig.surface->installedPackage() : nullptr);

        rig.surface->loadAsync (rig.fixture.manifestFile, goodSha, rig.surface->installedPackage());
        const auto requested = rig.surface->status().requestGeneration;
        EXPECT_FALSE (rig.surface->setOverlayPatches (rig.surface->status().loadedGeneration, {}));

        ASSERT_TRUE (pumpUntilLoaded (rig)) << "round " << round;
        EXPECT_EQ (rig.surface->status().loadedGeneration, requested);
        EXPECT_TRUE (rig.surface->status().error.isEmpty()) << rig.surface->status().error;

        juce::Image image (juce::Image::ARGB, 4, 4, true);
        EXPECT_TRUE (rig.surface->setOverlayPatches (requested, { OverlayPatch { "p", { 0, 0, 4, 4 }, image } }));
    }

    EXPECT_EQ (installs, 12);
}

TEST (NativeSkinSurfaceConcurrency, SurfacesDestroyedWhileTheirLoadRuns)
{
    SurfaceRig rig;
    rig.fixture.write();

    for (int round = 0; round < 16; ++round)
    {
        SurfaceRig::Surface doomed = SurfaceRig::makeSurface (rig);
        doomed->loadAsync (rig.fixture.manifestFile, rig.fixture.sha256, nullptr);
        quarmelo::test::dispatchPendingMessages();
        juce::Thread::sleep (round % 4);
        doomed.reset();
    }

    // The workers are still usable afterwards.
    rig.surface->loadAsync (rig.fixture.manifestFile, rig.fixture.sha256, nullptr);
    ASSERT_TRUE (pumpUntilLoaded (rig));
    EXPECT_TRUE (rig.surface->status().loaded);
}
} // namespace
