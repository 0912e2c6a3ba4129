#pragma once

#include "State/ProcessWorkerPools.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <mutex>

namespace vornith::skin::native
{
class DeferredDestructionPool;

/** Where deleters send large objects to be freed. A gate is a static made
    at compile time and never destroyed, so a deleter that runs while statics
    are being torn down at unload still finds it: once its pool has closed,
    the gate frees objects on the releasing thread instead. */
class DestructionGate
{
public:
    constexpr DestructionGate() noexcept = default;

    /** Frees the object on the attached pool's thread, or right here when no
        pool is attached or the job cannot be queued for lack of memory. */
    template <typename Object>
    void destroy (Object* object)
    {
        std::unique_ptr<Object> owned (object);

        try
        {
            auto holder = std::make_shared<std::unique_ptr<Object>> (std::move (owned));
            post ([holder] { holder->reset(); });
        }
        catch (const std::bad_alloc&)
        {
            // Whichever of `owned` and the holder has the object frees it here.
        }
    }

private:
    friend class DeferredDestructionPool;

    /** Queues `release` while a pool is attached; otherwise runs it here. */
    void post (std::function<void()> release);

    std::mutex mutex;
    DeferredDestructionPool* pool = nullptr;
};

/** A one-thread pool behind a gate. Closing (or destroying) it detaches it
    from the gate first, then frees what is still queued and joins the
    thread, so teardown is deterministic and nothing is posted to a pool
    that is gone. */
class DeferredDestructionPool
{
public:
    explicit DeferredDestructionPool (DestructionGate& gate);
    ~DeferredDestructionPool();

    DeferredDestructionPool (const DeferredDestructionPool&) = delete;
    DeferredDestructionPool& operator= (const DeferredDestructionPool&) = delete;

    void close();

private:
    friend class DestructionGate;

    void enqueue (std::function<void()> release);

    DestructionGate& gate;
    state::ProcessWorkerPool pool { 1 };
};
} // namespace vornith::skin::native
