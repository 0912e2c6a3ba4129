#pragma once

// Runs the messages waiting on this thread's JUCE queue (async callbacks,
// command messages). The shared code is built without modal loops, so
// runDispatchLoopUntil is not there to do it.

#include <juce_events/juce_events.h>

#include <chrono>
#include <functional>
#include <thread>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace quarmelo::test
{
/** How long a test waits for work on other threads or in other processes
    (loads, reviews, installations, a job reaching its gate). Its length
    depends on the machine and its load (two busy cores, sanitizers), so
    the bound only stops a test that would otherwise hang; a test that
    passes never waits for it. */
inline constexpr int backgroundWorkBoundMs = 5 * 60 * 1000;

/** Dispatches every message already waiting, and those they post, up to a
    limit that stops a message that keeps posting itself. */
inline void dispatchPendingMessages (int limit = 1000)
{
    for (int i = 0; i < limit && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

/** Dispatches messages until `done` holds, sleeping a millisecond between
    rounds so timers and other threads get their turn; false when it still
    does not hold after `timeoutMs`. */
inline bool dispatchMessagesUntil (const std::function<bool()>& done, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    while (! done())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        dispatchPendingMessages();
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    return true;
}
} // namespace quarmelo::test
