// The projection worker of the main-page skin session: warps the captured
// widgets into their picture planes off the message thread, lights them
// through the skin's glass, and skips captures whose pixels did not change.

#include "UI/SkinSession/NativeSkinWorker.h"

#include "State/ProcessWorkerPools.h"
#include "State/JobFailure.h"
#include "UI/Skin/DisplayContent.h"
#include "UI/Skin/SharedPackageCache.h"

#include <cstring>
#include <exception>

namespace vornith::skin::native
{
namespace
{
using WorkerState = NativeSkinWorkerState;

/** One request worked through: the new cache it builds and whether it
    differs from the last published state. */
class ProjectionRun
{
public:
    ProjectionRun (WorkerState& stateIn, WorkerState::Request requestIn)
        : state (stateIn), request (std::move (requestIn))
    {
        output.generation = request.generation;
    }

    void run()
    {
        startGeneration();

        for (const auto& input : request.inputs)
        {
            if (superseded())
                return;

            try
            {
                if (! reuseCached (input))
                    project (input);
            }
            catch (...)
            {
                output.error = vornith::state::jobFailureSentence (std::current_exception());
                changed = true;
                return;
            }
        }
    }

    void publish()
    {
        if (superseded())
            return;

        const auto publishes = changed || nextCache.size() != state.cache.size();

        if (output.error.isEmpty())
            state.cache = std::move (nextCache);

        const std::scoped_lock lock (state.mutex);

        if (state.stopping.load() || state.latestGeneration != request.generation)
            return;

        if (publishes || output.error.isNotEmpty())
        {
            state.output = std::move (output);
            ++state.outputsPublished;
        }
    }

private:
    void startGeneration()
    {
        if (request.generation == state.cacheGeneration)
            return;

        state.cache.clear();
        state.cacheGeneration = request.generation;
        changed = true;
    }

    bool superseded() const
    {
        if (state.stopping.load() || vornith::state::ProcessWorkers::stopping())
            return true;

        const std::scoped_lock lock (state.mutex);
        return state.latestGeneration != request.generation;
    }

    bool reuseCached (const WorkerState::Input& input)
    {
        const auto found = state.cache.find (input.plane.id);

        if (found == state.cache.end() || ! sameCapturePixels (found->second.source, input.content))
            return false;

        output.patches.push_back (found->second.patch);
        nextCache.emplace (found->first, found->second);
        ++state.patchesReused;
        return true;
    }

    /** The plane's last warp in this generation, if it went through the
        same plane. The cache is emptied when the generation, and with it
        the glass, changes. */
    const WorkerState::Cached* earlierWarp (const DisplayPlane& plane) const
    {
        const auto found = state.cache.find (plane.id);
        const auto samePlane = found != state.cache.end() && found->second.plane.bounds == plane.bounds
                               && found->second.plane.inverse == plane.inverse;
        return samePlane ? &found->second : nullptr;
    }

    void project (const WorkerState::Input& input)
    {
        ++state.patchesProjected;
        const CancelTest cancel = [this] { return superseded(); };
        const auto* earlier = earlierWarp (input.plane);

        const auto projected = earlier != nullptr
                                   ? projectContent (input.plane, input.content, cancel, { earlier->source, earlier->projected })
                                   : projectContent (input.plane, input.content, cancel);
        auto image = projected;
        auto bounds = input.plane.bounds;

        if (const auto* glass = glassPlaneFor (request.package.get(), input.plane.id))
        {
            const auto& optics = request.package->optics;
            image = earlier != nullptr ? applyGlassTransfer (optics, *glass, projected, input.plane.bounds, {}, cancel,
                                                             { earlier->projected, earlier->patch.image })
                                       : applyGlassTransfer (optics, *glass, projected, input.plane.bounds, {}, cancel);
            bounds = glass->bounds;
        }

        OverlayPatch patch { input.plane.id, bounds, image };
        output.patches.push_back (patch);
        nextCache.emplace (input.plane.id, WorkerState::Cached { input.content, std::move (patch), input.plane, projected });
        changed = true;
    }

    WorkerState& state;
    WorkerState::Request request;
    WorkerState::Output output;
    std::map<juce::String, WorkerState::Cached> nextCache;
    bool changed = false;
};

/** The pending request, taken under the lock; none (and the job ends, no
    longer busy) when there is none or the session is stopping. */
std::optional<WorkerState::Request> takePending (WorkerState& state)
{
    const std::scoped_lock lock (state.mutex);

    if (state.stopping.load() || ! state.pending.has_value())
    {
        state.busy = false;
        return std::nullopt;
    }

    auto request = std::move (state.pending);
    state.pending.reset();
    return request;
}

/** Its thread ends with the last plug-in instance, or at process exit:
    jobs are told to stop and waited for. */
struct ScreenPool
{
    state::ProcessWorkerPool workers { 1 };
};
} // namespace

bool sameCapturePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds() || a.getFormat() != b.getFormat())
        return false;

    if (a.getPixelData() == b.getPixelData())
        return true;

    if (! a.isValid())
        return false;

    const juce::Image::BitmapData left (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData right (b, juce::Image::BitmapData::readOnly);

    if (left.pixelStride != right.pixelStride)
        return false;

    const auto rowBytes = static_cast<size_t> (left.width) * static_cast<size_t> (left.pixelStride);

    for (int y = 0; y < left.height; ++y)
        if (std::memcmp (left.getLinePointer (y), right.getLinePointer (y), rowBytes) != 0)
            return false;

    return true;
}

const GlassTransfer* glassPlaneFor (const Package* package, const juce::String& planeId)
{
    if (package == nullptr)
        return nullptr;

    for (const auto& transfer : package->optics.planes)
        if (transfer.id == planeId)
            return &transfer;

    return nullptr;
}

NativeSkinProjectionJob::NativeSkinProjectionJob (std::shared_ptr<NativeSkinWorkerState> stateIn)
    : state (std::move (stateIn))
{
    jassert (state != nullptr);
}

void NativeSkinProjectionJob::operator()()
{
    const auto failure = vornith::state::failureOf ("skin projection", [this]
    {
        while (auto request = takePending (*state))
        {
            ProjectionRun run (*state, std::move (*request));
            run.run();
            run.publish();
        }
    });

    // A run that could not even report lets the next request start a job.
    if (failure)
    {
        const std::scoped_lock lock (state->mutex);
        state->busy = false;
    }
}

juce::ThreadPool& screenPool()
{
    // The artwork caches come first, so they are torn down after the pool
    // whose last jobs may still release Packages into them.
    static ScreenPool& created = []() -> ScreenPool&
    {
        initialiseArtworkCaches();
        static ScreenPool instance;
        return instance;
    }();
    return created.workers.threads();
}
} // namespace vornith::skin::native
