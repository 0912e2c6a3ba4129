#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vornith::ui::r73
{
/** The One Note engine's roll button: a die that spins once, easing out,
    each time a roll starts. The spin's progress 0..1 is kept in the
    property "one.note.roll.phase", where a skin painter reads it. */
class OneNoteDice : public juce::TextButton, private juce::Timer
{
public:
    static constexpr double rollMilliseconds = 360.0;
    static constexpr int framesPerSecond = 30;

    /** `clock` gives milliseconds; the high-resolution counter when unset. */
    explicit OneNoteDice (std::function<double()> clock = {});

    /** Starts the spin from angle 0, also while one is running. */
    void animateRoll();

    bool isRolling() const noexcept { return isTimerRunning(); }
    float rollPhase() const;

    /** One animation frame; the timer calls it while rolling. */
    void advanceRoll();

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

private:
    void timerCallback() override { advanceRoll(); }

    std::function<double()> clock;
    double rollStart = 0.0;
};
} // namespace vornith::ui::r73
