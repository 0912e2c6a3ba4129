// The effects board's composition job: warps the live display captures
// into the photograph's quads and lights them through the glass they lie
// behind, off the message thread.

#include "UI/SkinSession/Effects/EffectsCompositionJob.h"

#include "State/JobFailure.h"
#include "State/ProcessWorkerPools.h"
#include "UI/Skin/DisplayContent.h"
#include "UI/Skin/EffectsPools.h"
#include "UI/SkinSession/NativeSkinWorker.h"

#include <exception>

namespace vornith::skin::native
{
namespace
{
using Worker = NativeEffectsSkinWorker;

/** One request worked through: the patches, the cache it builds, and
    whether the result differs from what was last published. */
class CompositionRun
{
public:
    CompositionRun (Worker& workerIn, Worker::Request requestIn)
        : worker (workerIn), request (std::move (requestIn))
    {
        output.generation = request.generation;
        output.positions = request.positions;
    }

    void run()
    {
        startGeneration();

        for (const auto& input : request.inputs)
        {
            if (cancelled())
                return;

            try
            {
                if (! reuseCached (input))
                    compose (input);
            }
            catch (...)
            {
                output.error = vornith::state::jobFailureSentence (std::current_exception());
                return;
            }
        }
    }

    void publish()
    {
        if (cancelled())
            return;

        changed = changed || fresh.size() != worker.cache.size();

        if (output.error.isEmpty())
            worker.cache = std::move (fresh);

        // An unchanged result is not handed over: the session keeps its
        // patches and repaints nothing.
        const std::scoped_lock lock (worker.mutex);

        if (worker.stopping.load() || worker.latestCompose.load() != request.generation)
            return;

        if (changed || output.error.isNotEmpty())
        {
            worker.output = std::move (output);
            ++worker.outputsPublished;
        }
    }

private:
    /** The cache holds the patches of one generation only. */
    void startGeneration()
    {
        if (worker.cacheGeneration == request.generation)
            return;

        worker.cache.clear();
        worker.cacheGeneration = request.generation;
        changed = true;
    }

    /** A newer generation was posted or the session is going away. */
    bool cancelled() const
    {
        return worker.stopping.load() || worker.latestCompose.load() != request.generation
            || vornith::state::ProcessWorkers::stopping();
    }

    bool reuseCached (const Worker::Input& input)
    {
        const auto found = worker.cache.find (input.plane.id);

        if (found == worker.cache.end() || ! sameCapturePixels (found->second.source, input.content))
            return false;

        output.patches.push_back (found->second.patch);
        fresh.insert_or_assign (found->first, found->second);
        return true;
    }

    void compose (const Worker::Input& input)
    {
        const CancelTest cancel = [this] { return cancelled(); };

        auto image = projectContent (input.plane, input.content, cancel);
        auto bounds = input.plane.bounds;

        // The chassis is searched first, so a display both it and a pedal
        // have glass for is lit by the chassis' glass.
        for (const auto& part : request.parts)
        {
            const auto package = part.package.lock();
            const auto* glass = glassPlaneFor (package.get(), input.plane.id);

            if (glass == nullptr)
                continue;

            image = applyGlassTransfer (package->optics, *glass, image, input.plane.bounds, part.offset, cancel);
            bounds = glass->bounds.translated (part.offset.x, part.offset.y);
            break;
        }

        OverlayPatch patch { input.plane.id, bounds, image };
        output.patches.push_back (patch);
        fresh.insert_or_assign (input.plane.id, Worker::Cached { input.content, std::move (patch) });
        changed = true;
    }

    Worker& worker;
    Worker::Request request;
    Worker::Output output;
    std::map<juce::String, Worker::Cached> fresh;
    bool changed = false;
};

/** The waiting request, taken under the lock; none (and the job ends, no
    longer busy) when nothing waits or the session is stopping. */
std::optional<Worker::Request> takePending (Worker& worker)
{
    const std::scoped_lock lock (worker.mutex);

    if (worker.stopping.load() || ! worker.pendingCompose.has_value())
    {
        worker.composeBusy = false;
        return std::nullopt;
    }

    auto request = std::move (worker.pendingCompose);
    worker.pendingCompose.reset();
    return request;
}
} // namespace

EffectsCompositionJob::EffectsCompositionJob (std::shared_ptr<NativeEffectsSkinWorker> workerIn)
    : worker (std::move (workerIn))
{
    jassert (worker != nullptr);
}

void EffectsCompositionJob::operator()()
{
    const auto failure = vornith::state::failureOf ("effects composition", [this]
    {
        while (auto request = takePending (*worker))
        {
            CompositionRun run (*worker, std::move (*request));
            run.run();
            run.publish();
        }
    });

    // A run that could not even report lets the next request start a job.
    if (failure)
    {
        const std::scoped_lock lock (worker->mutex);
        worker->composeBusy = false;
    }
}

void EffectsCompositionJob::post (const std::shared_ptr<NativeEffectsSkinWorker>& worker,
                                  NativeEffectsSkinWorker::Request request)
{
    bool startJob = false;
    {
        const std::scoped_lock lock (worker->mutex);
        worker->latestCompose = request.generation;
        worker->pendingCompose = std::move (request);
        if (! worker->composeBusy)
            startJob = worker->composeBusy = true;
    }

    if (startJob)
        effectsWorkerPool().addJob (EffectsCompositionJob (worker));
}
} // namespace vornith::skin::native
