#pragma once

#include "UI/Skin/Package.h"

#include <atomic>
#include <mutex>
#include <optional>

namespace vornith::skin::native
{
/** Loads main-page skin packages in the background for one skin surface;
    the latest request wins. The surface asks on the message thread and polls
    takeLatest() on its timer; a newer request or cancel() makes older work
    obsolete, stops it at its next cancel test and discards its result.
    Loaders of all surfaces share two worker threads. */
class PackageLoader
{
public:
    struct Completion
    {
        std::uint64_t generation = 0;
        /** Empty when the load failed. */
        std::shared_ptr<const Package> package;
        /** The failure sentence; empty on success. */
        juce::String error;
    };

    struct State
    {
        struct Request
        {
            std::uint64_t generation = 0;
            juce::File manifest;
            juce::String sha256;
            /** The package shown now; reused when loaded from the same digest. */
            std::shared_ptr<const Package> previous;
        };

        /** Guards completion, pending and busy. */
        std::mutex mutex;
        /** Every request and cancel takes the next value. */
        std::atomic<std::uint64_t> generation { 0 };
        std::shared_ptr<Completion> completion;
        std::optional<Request> pending;
        /** A drain job is queued or running. */
        bool busy = false;
    };

    /** Largest manifest re-hashed when a request may reuse its package. */
    static constexpr juce::int64 largestReusedManifestBytes = 4 * 1024 * 1024;

    PackageLoader();
    ~PackageLoader();

    PackageLoader (const PackageLoader&) = delete;
    PackageLoader& operator= (const PackageLoader&) = delete;

    /** Asks for a package and returns the request's generation; never waits
        for a load. */
    std::uint64_t loadAsync (const juce::File& manifest, const juce::String& sha256,
                             std::shared_ptr<const Package> previous);

    /** Makes every earlier request obsolete and drops what is waiting. */
    void cancel();

    /** The finished completion of the current request, handed out once. */
    std::shared_ptr<Completion> takeLatest();

private:
    std::shared_ptr<State> state;
};
} // namespace vornith::skin::native
