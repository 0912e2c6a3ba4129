#include "State/ProcessWorkerPools.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace vornith::state
{
namespace
{
/** Cooperative jobs end within moments of `stopping()`; this bound only
    keeps a job that never returns from holding the host's close for ever.
    Past it, JUCE's own teardown of the pool takes over. */
constexpr juce::uint32 longestCooperativeStopMs = 30000;

struct Registry
{
    std::mutex mutex;
    std::vector<ProcessWorkerPool*> pools;
    std::mutex lifetime;
    int instances = 0;
    std::atomic<bool> stopping { false };
};

Registry& registry()
{
    static Registry shared;
    return shared;
}

/** Waits until every job of `pools` has ended, or the bound has passed. */
void waitForJobsToEnd (const std::vector<std::unique_ptr<juce::ThreadPool>>& pools)
{
    const auto deadline = juce::Time::getMillisecondCounter() + longestCooperativeStopMs;

    const auto busy = [&pools]
    {
        return std::any_of (pools.begin(), pools.end(), [] (const auto& pool)
        {
            return pool->getNumJobs() > 0;
        });
    };

    while (busy() && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep (1);
}

/** JUCE counts a job as ended before its thread has destroyed it (and what
    it holds), and gives a thread only half a second to end before killing
    it. A job on every thread at once, each waiting for the others, proves
    that every thread is between jobs: none is still freeing an earlier one. */
void waitUntilEveryThreadIsBetweenJobs (juce::ThreadPool& pool)
{
    const auto threads = pool.getNumThreads();
    auto arrived = std::make_shared<std::atomic<int>> (0);

    for (int i = 0; i < threads; ++i)
        pool.addJob ([arrived, threads]
        {
            ++*arrived;

            for (int waited = 0; arrived->load() < threads && waited < 5000; ++waited)
                juce::Thread::sleep (1);
        });
}

std::vector<std::unique_ptr<juce::ThreadPool>> takeEveryPool()
{
    auto& shared = registry();
    std::vector<std::unique_ptr<juce::ThreadPool>> taken;
    const std::lock_guard<std::mutex> lock (shared.mutex);

    for (auto* pool : shared.pools)
        if (auto threads = pool->takeThreads())
            taken.push_back (std::move (threads));

    return taken;
}

/** Drains and ends the taken pools; jobs they queue on a pool that was
    already taken start it again, so the caller repeats until none runs. */
void stopTaken (std::vector<std::unique_ptr<juce::ThreadPool>> taken)
{
    waitForJobsToEnd (taken);

    for (const auto& pool : taken)
        waitUntilEveryThreadIsBetweenJobs (*pool);

    waitForJobsToEnd (taken);
    taken.clear();
}
} // namespace

//==============================================================================
ProcessWorkerPool::ProcessWorkerPool (int threads) : threadCount (threads)
{
    createThreadRegistryBeforePool();
    auto& shared = registry();
    const std::lock_guard<std::mutex> lock (shared.mutex);
    shared.pools.push_back (this);
}

ProcessWorkerPool::~ProcessWorkerPool()
{
    auto& shared = registry();

    {
        const std::lock_guard<std::mutex> lock (shared.mutex);
        shared.pools.erase (std::remove (shared.pools.begin(), shared.pools.end(), this), shared.pools.end());
    }

    // Only this pool goes (at process exit, or a pool an object owns): its
    // jobs end as they would anyway, while other pools' jobs go on.
    if (auto threads = takeThreads())
    {
        std::vector<std::unique_ptr<juce::ThreadPool>> last;
        last.push_back (std::move (threads));
        stopTaken (std::move (last));
    }
}

juce::ThreadPool& ProcessWorkerPool::threads()
{
    const std::lock_guard<std::mutex> lock (mutex);

    if (pool == nullptr)
        pool = std::make_unique<juce::ThreadPool> (threadCount);

    return *pool;
}

bool ProcessWorkerPool::isRunning() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return pool != nullptr;
}

std::unique_ptr<juce::ThreadPool> ProcessWorkerPool::takeThreads()
{
    const std::lock_guard<std::mutex> lock (mutex);
    return std::move (pool);
}

//==============================================================================
ProcessWorkers::InstanceToken::InstanceToken()
{
    auto& shared = registry();
    const std::lock_guard<std::mutex> lock (shared.lifetime);
    ++shared.instances;
}

ProcessWorkers::InstanceToken::~InstanceToken()
{
    auto& shared = registry();
    const std::lock_guard<std::mutex> lock (shared.lifetime);

    if (--shared.instances == 0)
        stopAll();
}

bool ProcessWorkers::stopping() noexcept
{
    return registry().stopping.load();
}

void ProcessWorkers::stopAll()
{
    auto& shared = registry();
    shared.stopping.store (true);

    for (auto taken = takeEveryPool(); ! taken.empty(); taken = takeEveryPool())
        stopTaken (std::move (taken));

    shared.stopping.store (false);
}

int ProcessWorkers::runningPools()
{
    auto& shared = registry();
    const std::lock_guard<std::mutex> lock (shared.mutex);
    return (int) std::count_if (shared.pools.begin(), shared.pools.end(),
                                [] (const ProcessWorkerPool* pool) { return pool->isRunning(); });
}

int ProcessWorkers::liveInstances()
{
    auto& shared = registry();
    const std::lock_guard<std::mutex> lock (shared.lifetime);
    return shared.instances;
}
} // namespace vornith::state
