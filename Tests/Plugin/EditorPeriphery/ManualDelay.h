#pragma once

// A clock for one-shot timers that moves only when the test moves it, so the
// timing of notices is checked exactly and without waiting.

#include <functional>
#include <map>
#include <utility>

namespace quarmelo::test
{
class ManualDelay
{
public:
    /** The delay function to hand to the code under test. */
    std::function<void (int, std::function<void()>)> function()
    {
        return [this] (int milliseconds, std::function<void()> callback)
        { pending.emplace (now + milliseconds, std::move (callback)); };
    }

    /** Moves the clock to `time` ms, running every callback due by then in
        the order they fall due. */
    void advanceTo (long long time)
    {
        while (! pending.empty() && pending.begin()->first <= time)
        {
            auto due = pending.extract (pending.begin());
            now = due.key();
            due.mapped()();
        }
        now = time;
    }

    long long now = 0;
    std::multimap<long long, std::function<void()>> pending;
};
} // namespace quarmelo::test
