#pragma once

#include "UI/SkinSession/NativeSkinWorker.h"

#include <array>
#include <memory>
#include <optional>

namespace vornith::skin::native
{
/** The session's side of the projection worker: it hands requests to the
    screen pool, at most one job at a time, and takes the results back
    when the session's timer polls. Message thread only; the shared state
    it holds is what the jobs see. */
class NativeSkinWorkerLink
{
public:
    using Request = NativeSkinWorkerState::Request;
    using Output = NativeSkinWorkerState::Output;

    NativeSkinWorkerLink();

    /** Stores `request` as the newest one (replacing one no job has taken)
        and starts a job unless one is queued or running, which then takes
        it itself. */
    void post (Request request);

    /** Takes the newest unread result. One made for another generation is
        dropped: it belongs to a package no longer installed. */
    std::optional<Output> take (std::uint64_t generation);

    void countSkippedTick() noexcept { ++state->ticksSkipped; }

    /** Tells a running job to drop its result and forgets everything
        queued; a job keeps the state alive through its own reference. */
    void stop();

    /** patchesProjected, patchesReused, outputsPublished, requestsPosted,
        ticksSkipped. */
    std::array<std::uint64_t, 5> metrics() const noexcept;

    const std::shared_ptr<NativeSkinWorkerState>& shared() const noexcept { return state; }

private:
    std::shared_ptr<NativeSkinWorkerState> state;
};
} // namespace vornith::skin::native
