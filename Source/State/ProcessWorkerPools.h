#pragma once

#include <juce_core/juce_core.h>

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
} // namespace vornith::state
