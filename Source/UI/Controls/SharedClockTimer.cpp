#include "UI/Controls/SharedClockTimer.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace vornith::ui
{
namespace
{
/** The framework's timer may fire a millisecond or two before the moment
    asked for; a tick due within this reach is taken as due. */
constexpr double earlyReachMs = 2.0;

/** The first point after `ms` of the grid of `rate` ticks a second. */
double gridPointAfter (double ms, int rate)
{
    const auto period = 1000.0 / rate;
    return (std::floor (ms / period) + 1.0) * period;
}
} // namespace

/** The one framework timer behind every SharedClockTimer of the process,
    re-armed after each wake-up for the earliest tick still to come. */
class SharedClockTimer::Clock final : private juce::Timer
{
public:
    ~Clock() override { stopTimer(); }

    void add (SharedClockTimer& timer, int rate)
    {
        remove (timer);
        // Past the early reach, so a timer restarted inside its own tick is not
        // due again at once.
        entries.push_back ({ &timer, rate, gridPointAfter (nowMs() + earlyReachMs, rate), ++lastSerial });
        armForNextTick();
    }

    void remove (SharedClockTimer& timer)
    {
        entries.erase (std::remove_if (entries.begin(), entries.end(),
                                       [&timer] (const Entry& entry) { return entry.timer == &timer; }),
                       entries.end());

        if (entries.empty())
            stopTimer();
    }

private:
    struct Entry
    {
        SharedClockTimer* timer;
        int rate;
        double dueMs;
        std::uint64_t serial;
    };

    static double nowMs() { return juce::Time::getMillisecondCounterHiRes(); }

    void timerCallback() override
    {
        const auto reach = nowMs() + earlyReachMs;
        std::vector<std::pair<SharedClockTimer*, std::uint64_t>> due;

        for (auto& entry : entries)
        {
            if (entry.dueMs > reach)
                continue;

            entry.dueMs = gridPointAfter (reach, entry.rate);
            due.push_back ({ entry.timer, entry.serial });
        }

        // A tick may stop, restart or destroy other timers: each is called
        // only while the entry it was due under is still there.
        for (const auto& [timer, serial] : due)
            if (stillRegistered (timer, serial))
                timer->timerCallback();

        armForNextTick();
    }

    bool stillRegistered (const SharedClockTimer* timer, std::uint64_t serial) const
    {
        return std::any_of (entries.begin(), entries.end(), [&] (const Entry& entry) {
            return entry.timer == timer && entry.serial == serial;
        });
    }

    void armForNextTick()
    {
        if (entries.empty())
        {
            stopTimer();
            return;
        }

        const auto next = std::min_element (entries.begin(), entries.end(), [] (const Entry& a, const Entry& b) {
            return a.dueMs < b.dueMs;
        });
        startTimer (std::max (1, static_cast<int> (std::ceil (next->dueMs - nowMs()))));
    }

    std::vector<Entry> entries;
    std::uint64_t lastSerial = 0;
};

SharedClockTimer::SharedClockTimer() = default;

SharedClockTimer::~SharedClockTimer()
{
    stopTimer();
}

void SharedClockTimer::startTimerHz (int ticksPerSecond)
{
    runningRate = std::clamp (ticksPerSecond, 1, 1000);
    clock->add (*this, runningRate);
}

void SharedClockTimer::stopTimer()
{
    if (runningRate == 0)
        return;

    runningRate = 0;
    clock->remove (*this);
}
} // namespace vornith::ui
