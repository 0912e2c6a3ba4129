#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vornith::ui
{
/** A busy indicator: a dim ring with a bright arc of 252 degrees that makes
    one turn every 1.2 seconds. The angle comes from the clock, not from
    counting repaints, so the speed is the same at any timer rate; the timer,
    which the owner starts, only asks for repaints. Hiding the spinner stops
    the timer. */
class LoadingSpinner : public juce::Component, public juce::Timer
{
public:
    /** Milliseconds from some fixed moment; `juce::Time::getMillisecondCounter`
        unless a test supplies its own. */
    using Clock = std::function<juce::uint32()>;

    explicit LoadingSpinner (Clock clock = {});

    void paint (juce::Graphics&) override;
    void timerCallback() override { repaint(); }
    void visibilityChanged() override;

    /** Where the arc starts at a clock reading, in radians clockwise from
        twelve o'clock. */
    static float angleAt (juce::uint32 milliseconds) noexcept;

    static constexpr juce::uint32 turnMilliseconds = 1200;
    /** The bright arc's length: 1.4 pi, so the ring never looks full. */
    static constexpr float arcRadians = 4.3982296f;

private:
    Clock clock;
};
} // namespace vornith::ui
