#include "UI/Skin/PackageLoader.h"

#include "State/ProcessWorkerPools.h"
#include "State/JobFailure.h"
#include "UI/Skin/SharedPackageCache.h"
#include "UI/Skin/SkinRefusal.h"

namespace vornith::skin::native
{
namespace
{
/** The two threads every package loader of the process shares. Made by the
    first request, after the artwork caches, so it is torn down before them.
    The threads end with the last plug-in instance (or at process exit):
    running loads see `stopping()`, end and are waited for. */
class LoaderResources
{
public:
    state::ProcessWorkerPool pool { 2 };
};

LoaderResources& loaderResources()
{
    static LoaderResources resources;
    return resources;
}

using Request = PackageLoader::State::Request;

/** The package a request may keep without decoding: the one it shows, when
    that came from the same digest and the manifest still has it. */
std::shared_ptr<const Package> reusedPackage (const Request& request)
{
    const auto& manifest = request.manifest;

    if (! manifest.existsAsFile() || manifest.getSize() > PackageLoader::largestReusedManifestBytes)
        refuse ("Cached artwork manifest missing or oversized");

    if (manifestDigestWithin (manifest, PackageLoader::largestReusedManifestBytes) != request.sha256)
        refuse ("Cached artwork manifest changed");

    return request.previous;
}

std::shared_ptr<PackageLoader::Completion> complete (const std::shared_ptr<PackageLoader::State>& state,
                                                     const Request& request)
{
    auto completion = std::make_shared<PackageLoader::Completion>();
    completion->generation = request.generation;

    const CancelTest obsolete = [&state, &request]
    {
        return state->generation.load() != request.generation || vornith::state::ProcessWorkers::stopping();
    };

    if (const auto failure = vornith::state::failureOf ("skin load", [&]
        {
            if (request.previous != nullptr && request.previous->manifestSha256 == request.sha256)
                completion->package = reusedPackage (request);
            else
                completion->package = Package::loadShared (request.manifest, request.sha256, obsolete);
        }))
    {
        completion->package.reset();
        completion->error = *failure;
    }

    return completion;
}

/** Takes requests until none is left; one job per loader at a time. */
void drain (const std::shared_ptr<PackageLoader::State>& state)
{
    for (;;)
    {
        std::optional<Request> request;

        {
            const std::lock_guard<std::mutex> lock (state->mutex);

            if (! state->pending)
            {
                state->busy = false;
                return;
            }

            request = std::move (state->pending);
            state->pending.reset();
        }

        if (request->generation != state->generation.load())
            continue;

        auto completion = complete (state, *request);
        request.reset();

        const std::lock_guard<std::mutex> lock (state->mutex);

        if (completion->generation == state->generation.load())
            state->completion = std::move (completion);
    }
}
} // namespace

PackageLoader::PackageLoader() : state (std::make_shared<State>()) {}

PackageLoader::~PackageLoader()
{
    cancel();
}

std::uint64_t PackageLoader::loadAsync (const juce::File& manifest, const juce::String& sha256,
                                        std::shared_ptr<const Package> previous)
{
    auto jobState = state;
    const auto generation = ++state->generation;

    {
        const std::lock_guard<std::mutex> lock (state->mutex);
        state->completion.reset();
        state->pending = State::Request { generation, manifest, sha256, std::move (previous) };

        if (state->busy)
            return generation;

        state->busy = true;
    }

    initialiseArtworkCaches();
    loaderResources().pool.threads().addJob ([jobState]
    {
        // A drain that could not even report lets the next request start a job.
        if (vornith::state::failureOf ("skin loads", [&jobState] { drain (jobState); }))
        {
            const std::lock_guard<std::mutex> lock (jobState->mutex);
            jobState->busy = false;
        }
    });
    return generation;
}

void PackageLoader::cancel()
{
    ++state->generation;

    const std::lock_guard<std::mutex> lock (state->mutex);
    state->pending.reset();
    state->completion.reset();
}

std::shared_ptr<PackageLoader::Completion> PackageLoader::takeLatest()
{
    const std::lock_guard<std::mutex> lock (state->mutex);

    if (state->completion == nullptr || state->completion->generation != state->generation.load())
        return {};

    return std::move (state->completion);
}
} // namespace vornith::skin::native
