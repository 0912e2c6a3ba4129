#include "WindowManagerAtoms.h"

#include <X11/Xlib.h>

namespace vornith::plugin::hostentry
{
struct WindowManagerAtoms::Connection
{
    Display* display = nullptr;
};

WindowManagerAtoms::WindowManagerAtoms()
{
    // XOpenDisplay reads DISPLAY itself and returns null without a server;
    // interning an atom reports no error the server could refuse.
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return;
    for (const char* name : windowManagerAtomNames)
        XInternAtom (display, name, False);
    connection = std::make_unique<Connection> (Connection { display });
}

WindowManagerAtoms::~WindowManagerAtoms()
{
    if (connection != nullptr)
        XCloseDisplay (connection->display);
}
} // namespace vornith::plugin::hostentry
