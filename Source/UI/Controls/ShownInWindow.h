#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vornith::ui
{
/** Whether a component shows in its window, as `Component::isShowing`
    answers, for timers that ask many times a second.

    `isShowing` asks the window system whether the window is minimised on
    every call, and on X11 that is a round trip to the server: three timers
    asking it 20 to 30 times a second cost an idle editor more than all the
    work they guard. The visibility of the component and its parents is
    read on every call; the window's minimised state at most once a second,
    so a window restored from the task bar is noticed within a second. */
class ShownInWindow
{
public:
    bool operator() (const juce::Component& component);

private:
    juce::uint32 askedAt = 0;
    bool asked = false;
    bool minimised = false;
};
} // namespace vornith::ui
