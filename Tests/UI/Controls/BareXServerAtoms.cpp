// A virtual X server without a window manager has none of the atoms a window
// manager would have made, and JUCE 7 sets some window properties through
// such atoms without checking them, which the server refuses. Making the
// atoms before JUCE connects (at static initialisation, before the test
// environment starts the message system) gives every window test the server
// a desktop would give it. Nothing happens without a display.

#include "Plugin/HostEntry/WindowManagerAtoms.h"

#include <X11/Xlib.h>

#include <cstdlib>

namespace
{
bool makeWindowManagerAtoms()
{
    const char* display = std::getenv ("DISPLAY");
    if (display == nullptr || *display == 0)
        return false;

    auto* connection = XOpenDisplay (display);
    if (connection == nullptr)
        return false;

    for (const char* name : vornith::plugin::hostentry::windowManagerAtomNames)
        XInternAtom (connection, name, False);

    // Kept open: a virtual server resets, atoms and all, when its last
    // client leaves, which could happen before JUCE connects.
    return true;
}

[[maybe_unused]] const bool atomsMade = makeWindowManagerAtoms();
} // namespace
