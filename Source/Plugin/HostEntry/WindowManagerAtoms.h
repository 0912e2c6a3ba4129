#pragma once

// The atoms a window manager makes on an X server. JUCE's window code looks
// several of them up without making them, and sets window properties through
// them unchecked; on a server without a window manager they do not exist, the
// server refuses the request, and Xlib's default error handler ends the host's
// process. The plug-in makes them on a connection of its own before JUCE
// connects, and keeps that connection open while its factory lives: a server
// with no client left resets and forgets its atoms.

#include <array>
#include <memory>

namespace vornith::plugin::hostentry
{
inline constexpr std::array<const char*, 12> windowManagerAtomNames {
    "WM_PROTOCOLS",        "WM_TAKE_FOCUS",          "WM_DELETE_WINDOW",
    "WM_CHANGE_STATE",     "WM_STATE",               "_NET_WM_PING",
    "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_COMBO",
    "_NET_WM_STATE",       "_NET_WM_STATE_HIDDEN",   "_NET_WM_ALLOWED_ACTIONS"
};

class WindowManagerAtoms
{
public:
    // Makes the atoms on the display DISPLAY names; does nothing without one.
    WindowManagerAtoms();
    ~WindowManagerAtoms();

    WindowManagerAtoms (const WindowManagerAtoms&) = delete;
    WindowManagerAtoms& operator= (const WindowManagerAtoms&) = delete;

private:
    struct Connection;
    std::unique_ptr<Connection> connection;
};
} // namespace vornith::plugin::hostentry
