#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vornith::ui
{
class WindowVisibility;

/** Whether a component shows in its window, as `Component::isShowing`
    answers, for timers that ask many times a second; and whether that
    window can be seen at all.

    `isShowing` asks the window system whether the window is minimised on
    every call, and on X11 that is a round trip to the server: three timers
    asking it 20 to 30 times a second cost an idle editor more than all the
    work they guard. The visibility of the component and its parents is
    read on every call; whether its window can be seen (not minimised, not
    hidden by the host that embeds it, not fully covered) comes from the
    window system's events, which all the editor's timers share. */
class ShownInWindow
{
public:
    // Made and ended where WindowVisibility is known, so that the many
    // classes holding one need not include it.
    ShownInWindow();
    ~ShownInWindow();

    bool operator() (const juce::Component& component);

private:
    juce::SharedResourcePointer<WindowVisibility> windows;
};
} // namespace vornith::ui
