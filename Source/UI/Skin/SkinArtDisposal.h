#pragma once

#include <memory>
#include <vector>

namespace vornith::skin
{
/** Where an editor lets go of the decoded art of skin families it no longer
    shows: several hundred megabytes of pixels may go with the last pointer,
    so they are let go of on one background thread, one batch at a time in
    the order given, never on the message thread.

    The thread sits behind a gate that outlives it: a batch released while
    the process is being torn down, once the thread is gone, is let go of on
    the releasing thread instead of being posted to a pool that no longer
    exists. */
struct SkinArtDisposal
{
    /** Decoded packages of either page, as shared pointers. */
    using Batch = std::vector<std::shared_ptr<const void>>;

    /** Queues the batch; its pointers are let go of last to first. An
        empty batch queues nothing. */
    static void release (Batch batch);

    /** Waits until every batch queued so far has been let go of. */
    static void waitUntilIdle();
};
} // namespace vornith::skin
