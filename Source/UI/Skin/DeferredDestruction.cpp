#include "UI/Skin/DeferredDestruction.h"

#include "State/ProcessWorkerPools.h"

namespace vornith::skin::native
{
namespace
{
/** Makes the thread registry before the pool exists, so that it outlives
    the pool at exit; the pool is then built with it. */
int oneThreadAfterRegistry()
{
    state::createThreadRegistryBeforePool();
    return 1;
}
} // namespace

void DestructionGate::post (std::function<void()> release)
{
    {
        const std::lock_guard<std::mutex> lock (mutex);

        if (pool != nullptr)
        {
            pool->enqueue (std::move (release));
            return;
        }
    }

    release();
}

DeferredDestructionPool::DeferredDestructionPool (DestructionGate& gateToUse)
    : gate (gateToUse),
      pool (oneThreadAfterRegistry())
{
    const std::lock_guard<std::mutex> lock (gate.mutex);
    gate.pool = this;
}

DeferredDestructionPool::~DeferredDestructionPool()
{
    close();
}

void DeferredDestructionPool::close()
{
    {
        const std::lock_guard<std::mutex> lock (gate.mutex);

        if (gate.pool == this)
            gate.pool = nullptr;
    }

    // Jobs not yet started are deleted here, which frees their objects on
    // this thread; a running one is waited for without a time limit.
    pool.removeAllJobs (false, -1);
}

void DeferredDestructionPool::enqueue (std::function<void()> release)
{
    pool.addJob (std::move (release));
}
} // namespace vornith::skin::native
