#pragma once

#include "UI/SkinReload/SkinReloadRequest.h"

#include <functional>

namespace vornith::skin
{
/** Resolves in the background which skin an editor page shows - the
    selected built-in, a validated expansion, or the fallback - checks its
    installed artwork and reads its manifest, digest, projection and palette.
    Every failure becomes one sentence in the result's errorText. */
class SkinReloadJob
{
public:
    /** Receives the result on the message thread. */
    using Completion = std::function<void (SkinReloadResult&)>;

    /** Queues the job on the metadata pool. Message thread. */
    static void start (SkinReloadRequest request, Completion completion);

    /** The job's body on the calling thread: nothing when the request is
        stale already, else resolves and posts the result to the message
        thread, where the completion receives it. */
    static void run (const SkinReloadRequest& request, Completion completion);

    /** Everything the job works out, without posting it. Never throws. */
    static SkinReloadResult resolve (const SkinReloadRequest& request);

    /** The process-wide pool of one thread every editor's reload jobs run
        on, one after another in the order they were queued. */
    static juce::ThreadPool& metadataPool();

private:
    static bool stale (const SkinReloadRequest& request);
    static void resolveArtwork (const SkinReloadRequest& request, SkinReloadResult& result);
    static bool tryExpansion (const SkinReloadRequest& request, SkinReloadResult& result);
};
} // namespace vornith::skin
