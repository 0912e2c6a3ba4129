// Timers on the shared clock: related rates share the framework's wake-ups,
// and a tick may stop or destroy timers without a dangling call.

#include "UI/Controls/SharedClockTimer.h"

#include "MessagePump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <thread>
#include <vector>

namespace quarmelo::test
{
namespace
{
/** Dispatches the messages of this thread one at a time for `ms`, counting
    them: every tick of one framework wake-up runs inside one message. */
class CountingPump
{
public:
    void run (int ms)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (ms);

        while (std::chrono::steady_clock::now() < end)
        {
            if (juce::dispatchNextMessageOnSystemQueue (true))
                ++message;
            else
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    }

    int message = 0;
};

class Probe final : public vornith::ui::SharedClockTimer
{
public:
    Probe (const CountingPump& pumpToRead) : pump (pumpToRead) {}

    void timerCallback() override
    {
        messages.push_back (pump.message);
        if (onTick)
            onTick();
    }

    std::set<int> messagesFrom (int first) const { return { std::lower_bound (messages.begin(), messages.end(), first), messages.end() }; }

    const CountingPump& pump;
    std::vector<int> messages;
    std::function<void()> onTick;
};

TEST (SharedClockTimer, TimersOfRelatedRatesTickInSharedWakeUps)
{
    CountingPump pump;
    Probe page (pump), surface (pump), session (pump);

    page.startTimerHz (30);
    pump.run (7);
    surface.startTimerHz (30);
    pump.run (11);
    session.startTimerHz (20);
    pump.run (1000);

    ASSERT_FALSE (surface.messages.empty());
    ASSERT_FALSE (session.messages.empty());

    // Once both run, the two 30 Hz timers tick in the very same wake-ups.
    const auto bothRunning = surface.messages.front();
    EXPECT_EQ (page.messagesFrom (bothRunning), surface.messagesFrom (bothRunning));

    // Every 100 ms the 20 Hz grid meets the 30 Hz one.
    std::vector<int> shared;
    const auto pageMessages = page.messagesFrom (0);
    for (const auto message : session.messagesFrom (0))
        if (pageMessages.count (message) != 0)
            shared.push_back (message);
    EXPECT_GE (shared.size(), 3u);

    // A timer never ticks faster than its rate, and keeps ticking.
    EXPECT_LE (page.messages.size(), 32u);
    EXPECT_GE (page.messages.size(), 10u);
    EXPECT_LE (session.messages.size(), 21u);
    EXPECT_GE (session.messages.size(), 6u);
}

TEST (SharedClockTimer, ATickMayStopRestartOrDestroyTimersDueInTheSameWakeUp)
{
    CountingPump pump;
    Probe first (pump);
    auto destroyed = std::make_unique<Probe> (pump);
    Probe stopped (pump);

    // Started in this order at one rate, all three are due in one wake-up
    // and the first one's tick comes before the others'.
    first.onTick = [&] {
        destroyed.reset();
        stopped.stopTimer();
        first.startTimerHz (20);
    };
    destroyed->onTick = [] { ADD_FAILURE() << "a timer destroyed by an earlier tick of its wake-up was called"; };
    first.startTimerHz (30);
    destroyed->startTimerHz (30);
    stopped.startTimerHz (30);
    pump.run (400);

    EXPECT_EQ (destroyed, nullptr);
    EXPECT_FALSE (stopped.isTimerRunning());
    EXPECT_TRUE (stopped.messages.empty());
    EXPECT_TRUE (first.isTimerRunning());
    EXPECT_GE (first.messages.size(), 3u);
    EXPECT_LE (first.messages.size(), 9u) << "restarted at 20 Hz, it ticks at most 9 times in 400 ms";
}
} // namespace
} // namespace quarmelo::test
