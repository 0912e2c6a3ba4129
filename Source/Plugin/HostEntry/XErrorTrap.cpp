/*
 * Installs a process-wide Xlib error handler when the first trap is made and restores the earlier
 * one when the last trap ends, with depth counting the traps alive.
 */
#include "XErrorTrap.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>

namespace vornith::plugin::hostentry
{
namespace
{
    XErrorHandler previousHandler = nullptr;
    int depth = 0;

    int dropVanishedWindowErrors (Display* display, XErrorEvent* error)
    {
        if (error->error_code == BadWindow || error->error_code == BadDrawable)
            return 0;
        return previousHandler != nullptr ? previousHandler (display, error) : 0;
    }
} // namespace

XErrorTrap::XErrorTrap()
{
    // A nested trap must not install again: XSetErrorHandler would return dropVanishedWindowErrors
    // itself, which would then call itself without end through previousHandler.
    if (depth++ == 0)
        previousHandler = XSetErrorHandler (dropVanishedWindowErrors);
}

XErrorTrap::~XErrorTrap()
{
    if (--depth == 0)
    {
        XSetErrorHandler (previousHandler);
        previousHandler = nullptr;
    }
}
} // namespace vornith::plugin::hostentry
