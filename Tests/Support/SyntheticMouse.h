#pragma once

// Mouse input for component tests without a window: events built the way
// JUCE's mouse source builds them (position, press point, modifiers, click
// count) and handed straight to a component's handlers, in the order JUCE 7
// calls them.

#include <juce_gui_basics/juce_gui_basics.h>

namespace quarmelo::test
{
class SyntheticMouse
{
public:
    explicit SyntheticMouse (juce::Component& target) : component (target) {}

    /** Modifier keys held from now on (mouse buttons are added per event). */
    juce::ModifierKeys keys;
    juce::ModifierKeys::Flags button = juce::ModifierKeys::leftButtonModifier;

    void press (juce::Point<float> at, int clicks = 1)
    {
        pressPoint = at;
        pressTime = juce::Time::getCurrentTime();
        clickCount = clicks;
        component.mouseDown (event (at, true));
    }

    /** Drags to `dx`, `dy` from the press point. */
    void dragTo (float dx, float dy)
    {
        component.mouseDrag (event (pressPoint + juce::Point<float> (dx, dy), true));
    }

    void release()
    {
        component.mouseUp (event (lastPoint, false));
    }

    void click (juce::Point<float> at)
    {
        press (at);
        release();
    }

    /** A double-click as JUCE 7 reports it: press, release, press, release,
        then the double-click with a click count of 2. */
    void doubleClick (juce::Point<float> at)
    {
        press (at, 1);
        release();
        press (at, 2);
        release();
        component.mouseDoubleClick (event (at, false));
    }

    juce::MouseEvent event (juce::Point<float> at, bool buttonDown)
    {
        lastPoint = at;
        const auto mods = buttonDown ? keys.withFlags (button) : keys.withoutMouseButtons();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods,
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                 juce::MouseInputSource::defaultTiltY, &component, &component, juce::Time::getCurrentTime(),
                                 pressPoint, pressTime, clickCount, at != pressPoint);
    }

private:
    juce::Component& component;
    juce::Point<float> pressPoint, lastPoint;
    juce::Time pressTime;
    int clickCount = 1;
};
} // namespace quarmelo::test
