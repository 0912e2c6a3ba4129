#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace vornith::ui
{
/** Whether a native window can be seen: mapped with every window above it
    up to the screen (not minimised, not hidden by the host that embeds it)
    and not fully covered by another window.

    JUCE's `isMinimised` asks the server for the window's own WM_STATE on
    every call, and an editor embedded in a host's window never has one, so
    a minimised host went on refreshing. This keeps a connection of its own
    to the X server, listens there to the window's visibility and to the
    mapping of the window and of its ancestors, and answers from what those
    events said: asking costs no round trip to the server, only a look at
    what arrived. Message thread only. Without an X server every window
    counts as seen. */
class WindowVisibility
{
public:
    WindowVisibility();
    ~WindowVisibility();

    WindowVisibility (const WindowVisibility&) = delete;
    WindowVisibility& operator= (const WindowVisibility&) = delete;

    /** Whether the window with this native handle can be seen now. */
    bool canBeSeen (void* nativeWindow);

private:
    struct Connection;
    std::unique_ptr<Connection> connection;
};
} // namespace vornith::ui
