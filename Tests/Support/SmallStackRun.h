#pragma once

// Runs a job on a thread with a small stack, as the plug-in's worker threads
// and some hosts' threads have: a reader that recurses once per level of its
// input crashes the test here instead of passing on the main thread's
// megabytes.

#include <juce_core/juce_core.h>

#include <functional>

namespace quarmelo::test
{
/** True when the job ran to its end on the small stack within a minute. */
inline bool runOnSmallStack (std::function<void()> job, size_t stackBytes = 128 * 1024)
{
    struct SmallStackThread final : juce::Thread
    {
        SmallStackThread (std::function<void()> j, size_t bytes) : juce::Thread ("small stack", bytes), job (std::move (j)) {}
        void run() override { job(); }
        std::function<void()> job;
    };

    SmallStackThread thread (std::move (job), stackBytes);
    return thread.startThread() && thread.waitForThreadToExit (60000);
}
} // namespace quarmelo::test
