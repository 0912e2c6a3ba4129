#pragma once

// Runs the messages waiting on this thread's JUCE queue (async callbacks,
// command messages). The shared code is built without modal loops, so
// runDispatchLoopUntil is not there to do it.

#include <juce_events/juce_events.h>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace quarmelo::test
{
/** Dispatches every message already waiting, and those they post, up to a
    limit that stops a message that keeps posting itself. */
inline void dispatchPendingMessages (int limit = 1000)
{
    for (int i = 0; i < limit && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}
} // namespace quarmelo::test
