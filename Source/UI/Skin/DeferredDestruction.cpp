#include "UI/Skin/DeferredDestruction.h"

#include "State/ProcessWorkerPools.h"

namespace vornith::skin::native
{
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
    : gate (gateToUse)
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
    if (pool.isRunning())
        pool.threads().removeAllJobs (false, -1);
}

void DeferredDestructionPool::enqueue (std::function<void()> release)
{
    pool.threads().addJob (std::move (release));
}
} // namespace vornith::skin::native
