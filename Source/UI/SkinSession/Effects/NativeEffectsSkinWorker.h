#pragma once

#include "UI/Skin/DisplayPlane.h"
#include "UI/Skin/EffectsSkinPackage.h"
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
/** The state an effects skin session shares with its background jobs.

    One per session, owned jointly by the session and every queued or running
    load or composition job, so it outlives a destroyed session until the last
    job has noticed `stopping`. Results reach the session only through this
    object: the jobs never touch a component. */
struct NativeEffectsSkinWorker
{
    /** A package load waiting for the load job. */
    struct LoadRequest
    {
        std::uint64_t generation = 0;
        juce::File manifest;
        juce::String sha256;
        /** A package the loader may reuse; may be empty. */
        std::shared_ptr<const EffectsSkinPackage> previous;
        EffectsPositions positions {};
    };

    /** A finished load; `package` is empty and `error` says why when it failed. */
    struct Loaded
    {
        std::uint64_t generation = 0;
        std::shared_ptr<const EffectsSkinPackage> package;
        juce::String error;
    };

    /** One flat capture of a live display with the plane it is warped onto;
        the plane's id is the control's source id. */
    struct Input
    {
        DisplayPlane plane;
        juce::Image content;
    };

    /** A Package whose glass planes may light the displays lying on it, and
        where its canvas origin lies on the board. Weak, so a queued request
        never keeps a replaced package alive. */
    struct OpticalPart
    {
        std::weak_ptr<const Package> package;
        juce::Point<int> offset;
    };

    struct Request
    {
        std::uint64_t generation = 0;
        std::vector<Input> inputs;
        /** The presentation positions at capture time. */
        EffectsPositions positions {};
        std::vector<OpticalPart> parts;
    };

    struct Output
    {
        std::uint64_t generation = 0;
        std::vector<OverlayPatch> patches;
        juce::String error;
        EffectsPositions positions {};
    };

    /** A composed patch and the capture it was made from, so an unchanged
        capture is not projected again. */
    struct Cached
    {
        juce::Image source;
        OverlayPatch patch;
    };

    // Touched only by the one composition job of the session.
    std::map<juce::String, Cached> cache;
    std::uint64_t cacheGeneration = 0;

    /** Guards the four optional members below and the two busy flags. No
        other lock is taken, and no load, composition or callback runs, while
        it is held. */
    std::mutex mutex;
    std::optional<Loaded> loadedResult;
    std::optional<LoadRequest> pendingLoad;
    std::optional<Request> pendingCompose;
    std::optional<Output> output;

    /** Set by the session's destructor; every job checks it. */
    std::atomic<bool> stopping { false };
    /** Raised for every load request and every cancelled selection; a load is
        current only while this equals its generation. */
    std::atomic<std::uint64_t> loadGeneration { 0 };
    bool composeBusy = false;
    bool loadBusy = false;
    std::atomic<std::uint64_t> outputsPublished { 0 };
    /** The generation of the latest posted composition request. */
    std::atomic<std::uint64_t> latestCompose { 0 };
};

/** Hands a load request to the worker, replacing one still waiting, and
    starts a load job on the effects pool unless one is already queued or
    running (that job takes the new request when it finishes). */
void postEffectsSkinLoad (const std::shared_ptr<NativeEffectsSkinWorker>& worker,
                          NativeEffectsSkinWorker::LoadRequest request);

/** The load job's loop: loads the waiting request while it is current and
    leaves the result in `loadedResult`; ends when nothing waits or the
    session is stopping. Runs on a worker thread. */
void runEffectsSkinLoads (NativeEffectsSkinWorker& worker);
} // namespace vornith::skin::native
