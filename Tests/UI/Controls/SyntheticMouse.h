#pragma once

// Mouse events made up by a test and handed straight to a component's
// handlers, with the modifiers and click counts a real pointer would give.

#include <juce_gui_basics/juce_gui_basics.h>

namespace quarmelo::test
{
struct SyntheticMouse
{
    juce::Component& target;
    juce::Point<float> downAt {};
    juce::ModifierKeys modifiers {};

    juce::MouseEvent event (juce::Point<float> at, int clicks, bool dragged, juce::ModifierKeys buttons) const
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at,
                                 modifiers.withFlags (buttons.getRawFlags()), 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &target,
                                 &target, now, downAt, now, clicks, dragged);
    }

    void press (juce::Point<float> at, int clicks = 1)
    {
        downAt = at;
        target.mouseDown (event (at, clicks, false, juce::ModifierKeys::leftButtonModifier));
    }

    void drag (juce::Point<float> to, int clicks = 1)
    {
        target.mouseDrag (event (to, clicks, true, juce::ModifierKeys::leftButtonModifier));
    }

    void release (juce::Point<float> at, int clicks = 1, bool dragged = false)
    {
        target.mouseUp (event (at, clicks, dragged, {}));
    }

    /** A press and release at one point. */
    void click (juce::Point<float> at, int clicks = 1)
    {
        press (at, clicks);
        release (at, clicks);
    }

    /** A double-click in the order the framework delivers it: press,
        release, press, release (click count 2), then the double-click. */
    void doubleClick (juce::Point<float> at)
    {
        click (at, 1);
        click (at, 2);
        target.mouseDoubleClick (event (at, 2, false, {}));
    }
};
} // namespace quarmelo::test
