#pragma once

#include <juce_events/juce_events.h>

#include <cstdint>

namespace vornith::ui
{
/** A message-thread timer, used like juce::Timer, whose ticks fall on one
    grid shared by every such timer in the process.

    Each juce::Timer expiry wakes the framework's timer thread and then the
    message thread, and an open editor's refreshes (the page at 30 Hz, a
    skin's surface at 30 Hz and its session at 20 Hz) would each wake them
    on a phase of their own. Here a tick of rate r comes at the multiples of
    1/r s from one origin, so every 30 Hz and 20 Hz tick lies on the 60 Hz
    grid: one editor's three refreshes share four wake-ups in each tenth of
    a second, and further editors add none.

    Ticks arrive on the message thread; a timer may start, restart or stop
    itself or another inside its tick. */
class SharedClockTimer
{
public:
    SharedClockTimer();
    virtual ~SharedClockTimer();

    SharedClockTimer (const SharedClockTimer&) = delete;
    SharedClockTimer& operator= (const SharedClockTimer&) = delete;

    /** Called on the message thread at every tick. */
    virtual void timerCallback() = 0;

    /** Ticks `ticksPerSecond` times a second (clamped to 1..1000), the first
        at the rate's next point of the shared grid. A running timer takes
        the new rate. */
    void startTimerHz (int ticksPerSecond);

    void stopTimer();

    bool isTimerRunning() const noexcept { return runningRate > 0; }

    class Clock;

private:
    juce::SharedResourcePointer<Clock> clock;
    int runningRate = 0;
};
} // namespace vornith::ui
