/*
 * Loads effects packages one at a time on a pool thread for a session that collects the results
 * later. Posting puts the request in the single waiting slot and queues a job only when loadBusy
 * was clear; that job keeps taking requests until the slot is empty. Each load runs with the mutex
 * released, and its outcome is stored only while its generation is still current. loadGeneration
 * must already equal the request's generation when it is posted, or the job drops the request.
 */
#include "UI/SkinSession/Effects/NativeEffectsSkinWorker.h"

#include "State/JobFailure.h"
#include "State/ProcessWorkerPools.h"
#include "UI/Skin/EffectsPools.h"

namespace vornith::skin::native
{
namespace
{
    /** Takes the waiting request, or ends the job: nothing waits, or the
        session is gone and nobody will collect a result. */
    std::optional<NativeEffectsSkinWorker::LoadRequest> takeLoadRequest (NativeEffectsSkinWorker& worker)
    {
        const std::lock_guard<std::mutex> lock (worker.mutex);
        const bool stopping = worker.stopping.load();
        if (stopping || ! worker.pendingLoad.has_value())
        {
            worker.pendingLoad.reset();
            if (stopping)
                worker.loadedResult.reset();
            // Cleared under the same lock that found the slot empty, so a request posted right
            // afterwards starts a new job instead of waiting on a loop that has ended.
            worker.loadBusy = false;
            return std::nullopt;
        }

        auto request = std::move (worker.pendingLoad);
        // Moving out of an optional leaves it engaged; without the reset the loop would take the
        // emptied request again.
        worker.pendingLoad.reset();
        return request;
    }

    bool isCurrent (const NativeEffectsSkinWorker& worker, std::uint64_t generation)
    {
        return ! worker.stopping.load() && worker.loadGeneration.load() == generation
            && ! vornith::state::ProcessWorkers::stopping();
    }

    NativeEffectsSkinWorker::Loaded load (const NativeEffectsSkinWorker& worker,
                                          const NativeEffectsSkinWorker::LoadRequest& request)
    {
        NativeEffectsSkinWorker::Loaded loaded;
        loaded.generation = request.generation;
        // Reads the shared state at every call, so a newer generation or a shutdown turns it true
        // while the load is still under way.
        const CancelTest cancelled = [&worker, generation = request.generation] { return ! isCurrent (worker, generation); };
        if (const auto failure = vornith::state::failureOf ("effects skin load", [&]
            {
                loaded.package = EffectsSkinPackage::loadShared (request.manifest, request.sha256,
                                                                 request.positions, cancelled, request.previous);
            }))
        {
            loaded.package.reset();
            loaded.error = *failure;
        }
        return loaded;
    }
} // namespace

void postEffectsSkinLoad (const std::shared_ptr<NativeEffectsSkinWorker>& worker,
                          NativeEffectsSkinWorker::LoadRequest request)
{
    bool startJob = false;
    {
        const std::lock_guard<std::mutex> lock (worker->mutex);
        worker->loadedResult.reset();
        worker->pendingLoad = std::move (request);
        if (! worker->loadBusy)
            startJob = worker->loadBusy = true;
    }

    if (startJob)
        effectsWorkerPool().addJob ([worker]
        {
            // A run that could not even report lets the next request start a job.
            if (vornith::state::failureOf ("effects skin loads", [&worker] { runEffectsSkinLoads (*worker); }))
            {
                const std::lock_guard<std::mutex> lock (worker->mutex);
                worker->loadBusy = false;
            }
        });
}

void runEffectsSkinLoads (NativeEffectsSkinWorker& worker)
{
    while (auto request = takeLoadRequest (worker))
    {
        // A request replaced or cancelled before its turn is skipped unloaded.
        if (! isCurrent (worker, request->generation))
            continue;

        auto loaded = load (worker, *request);

        const std::lock_guard<std::mutex> lock (worker.mutex);
        // Checked again under the lock: if generation 4 finishes loading after loadGeneration
        // became 5, its result is dropped and the loop goes on to whatever waits.
        if (isCurrent (worker, request->generation))
            worker.loadedResult = std::move (loaded);
    }
}
} // namespace vornith::skin::native
