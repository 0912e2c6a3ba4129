/*
 * Passes projection requests to pool jobs, and their results back, through one mutex-guarded
 * state. Posting overwrites the waiting request and adds a job only when none is marked busy.
 * Taking empties the result slot, then checks the generation.
 */
#include "UI/SkinSession/NativeSkinWorkerLink.h"

namespace vornith::skin::native
{
NativeSkinWorkerLink::NativeSkinWorkerLink()
    : state (std::make_shared<NativeSkinWorkerState>())
{
}

void NativeSkinWorkerLink::post (Request request)
{
    ++state->requestsPosted;

    bool startJob = false;
    {
        const std::lock_guard<std::mutex> lock (state->mutex);
        state->latestGeneration = request.generation;
        state->pending = std::move (request);
        // The flag is tested and set under the lock that stores the request, so two posts cannot
        // both start a job.
        if (! state->busy)
            startJob = state->busy = true;
    }

    if (startJob)
        screenPool().addJob (NativeSkinProjectionJob (state));
}

std::optional<NativeSkinWorkerLink::Output> NativeSkinWorkerLink::take (std::uint64_t generation)
{
    std::optional<Output> output;
    {
        const std::lock_guard<std::mutex> lock (state->mutex);
        // The slot is emptied whatever the generation, so a stale result is not met again at the
        // next poll.
        output.swap (state->output);
    }

    if (output && output->generation != generation)
        output.reset();
    return output;
}

void NativeSkinWorkerLink::stop()
{
    state->stopping = true;
    const std::lock_guard<std::mutex> lock (state->mutex);
    state->pending.reset();
    state->output.reset();
}

std::array<std::uint64_t, 5> NativeSkinWorkerLink::metrics() const noexcept
{
    return { state->patchesProjected.load(), state->patchesReused.load(), state->outputsPublished.load(),
             state->requestsPosted.load(), state->ticksSkipped.load() };
}
} // namespace vornith::skin::native
