#pragma once

#include "UI/Skin/DisplayPlane.h"
#include "UI/Skin/Package.h"
#include "UI/SkinSurface/SurfacePatches.h"

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace vornith::skin::native
{
/** What the main-page skin session and its projection jobs share: the
    newest request no job has taken, the newest result the session has not
    taken, and the cache of warped patches. `mutex` guards `pending`,
    `output`, `busy` and `latestGeneration`; `cache` and `cacheGeneration`
    belong to the one job that runs at a time. */
struct NativeSkinWorkerState
{
    /** One re-rendered widget: its picture plane (whose id is the widget's
        source id) and its flat capture. */
    struct Input
    {
        DisplayPlane plane;
        juce::Image content;
    };

    /** Everything one tick captured, for one load generation. */
    struct Request
    {
        std::uint64_t generation = 0;
        std::vector<Input> inputs;
        /** Kept alive for the job; immutable. */
        std::shared_ptr<const Package> package;
    };

    /** A finished run: the patches in input order, or the error that ended it. */
    struct Output
    {
        std::uint64_t generation = 0;
        std::vector<OverlayPatch> patches;
        juce::String error;
    };

    /** A patch and the capture it was made from, so an unchanged capture is
        not warped again; the plane and the warped capture before its glass,
        so a changed capture is warped and lit again only where it changed. */
    struct Cached
    {
        juce::Image source;
        OverlayPatch patch;
        DisplayPlane plane;
        juce::Image projected;
    };

    std::mutex mutex;
    std::optional<Request> pending;
    std::optional<Output> output;
    std::atomic<bool> stopping { false };
    std::uint64_t latestGeneration = 0;
    bool busy = false;
    std::map<juce::String, Cached> cache;
    std::uint64_t cacheGeneration = 0;

    std::atomic<std::uint64_t> patchesProjected { 0 };
    std::atomic<std::uint64_t> patchesReused { 0 };
    std::atomic<std::uint64_t> outputsPublished { 0 };
    std::atomic<std::uint64_t> requestsPosted { 0 };
    std::atomic<std::uint64_t> ticksSkipped { 0 };
};

/** Warps and lights the captures of the newest request on the screen pool,
    then takes the next request posted meanwhile, until none is left. A
    superseded request, or one running while the session is stopping,
    publishes nothing. */
class NativeSkinProjectionJob
{
public:
    explicit NativeSkinProjectionJob (std::shared_ptr<NativeSkinWorkerState> state);

    void operator()();

private:
    std::shared_ptr<NativeSkinWorkerState> state;
};

/** Same bounds, format and pixel stride, and the same pixel data or equal
    bytes in every row; row padding beyond the pixels does not count. A
    re-rendered capture that looks the same is not projected again. */
bool sameCapturePixels (const juce::Image& a, const juce::Image& b);

/** The first glass plane of `package`'s optics named `planeId`; null for
    none or without a package. */
const GlassTransfer* glassPlaneFor (const Package* package, const juce::String& planeId);

/** The process-wide pool projection jobs run on: one thread, made on first
    use and stopped at process exit. */
juce::ThreadPool& screenPool();
} // namespace vornith::skin::native
