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
    what arrived.

    It lives in the host's process, shared by every editor the library has
    open (`juce::SharedResourcePointer`): the connection opens at the first
    question, so an editor that never shows opens none, and closes with the
    last user. It speaks XCB, whose errors come back on the connection that
    caused them, so the process's Xlib error handler is never swapped.
    Whatever cannot be learned (no X server, a window not on the server yet
    or gone, a refused request, a connection the server dropped) counts as
    seen, so the editor refreshes as it would without this. Message thread
    only. */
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

    /** The connection, opened at the first call; null when the server
        refused it, and then not asked again. */
    Connection* connectOnce();

    std::unique_ptr<Connection> connection;
    bool refused = false;
};
} // namespace vornith::ui
