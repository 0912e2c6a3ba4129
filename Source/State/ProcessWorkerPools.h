#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <mutex>

namespace vornith::state
{
/** Call just before constructing a worker pool that lives in a static.

    JUCE records which Thread object runs on each native thread in a registry
    made the first time any thread asks for it. Statics are destroyed in the
    reverse order of their creation: if a pool's workers made the registry
    after the pool existed, it would be destroyed first at process exit, and a
    worker that was only scheduled while the pool was being stopped would read
    a destroyed registry. Creating the registry here makes it outlive the pool.
*/
inline void createThreadRegistryBeforePool()
{
    juce::ignoreUnused (juce::Thread::getCurrentThread());
}

/** `threads`, after creating the registry: for a pool that is a member of a
    static, as in `juce::ThreadPool workers { threadsAfterRegistry (2) };`. */
inline int threadsAfterRegistry (int threads)
{
    createThreadRegistryBeforePool();
    return threads;
}

/** A worker pool shared by every plug-in instance of the process. Its
    threads start on first use and end when the last instance goes
    (ProcessWorkers), not when the module is unloaded: JUCE's pool kills a
    thread that is still busy when it is destroyed, and code must not run
    after its module is gone. Keep one in a static. */
class ProcessWorkerPool
{
public:
    explicit ProcessWorkerPool (int threads);
    /** At process exit, for a pool no instance stopped: stops it the same
        cooperative way. */
    ~ProcessWorkerPool();

    /** The running threads, started again if a stop ended them. Use the
        reference at once (`threads().addJob (...)`); do not keep it. */
    juce::ThreadPool& threads();
    bool isRunning() const;

    /** Hands the running threads over to be stopped (ProcessWorkers);
        the next `threads()` starts new ones. */
    std::unique_ptr<juce::ThreadPool> takeThreads();

    ProcessWorkerPool (const ProcessWorkerPool&) = delete;
    ProcessWorkerPool& operator= (const ProcessWorkerPool&) = delete;

private:

    const int threadCount;
    mutable std::mutex mutex;
    std::unique_ptr<juce::ThreadPool> pool;
};

/** Counts the live plug-in instances and stops every ProcessWorkerPool,
    cooperatively, when the last one goes. */
struct ProcessWorkers
{
    /** A processor member, declared first so it goes last: one live instance
        for the processor's whole life. A new instance waits for a stop that
        is still running. */
    class InstanceToken
    {
    public:
        InstanceToken();
        ~InstanceToken();

        InstanceToken (const InstanceToken&) = delete;
        InstanceToken& operator= (const InstanceToken&) = delete;
    };

    /** True while the pools are being stopped. Long jobs check it beside
        their own cancel flags and end early, leaving nothing half-written. */
    static bool stopping() noexcept;

    /** Tells every job to stop and waits for each to end (queued jobs still
        run, see `stopping()` and return at once), then ends every pool's
        threads. A pool used afterwards starts again. Never call it from a
        pool's job: it waits for every job to end. */
    static void stopAll();

    /** The pools whose threads are running now. */
    static int runningPools();
    static int liveInstances();
};
} // namespace vornith::state
