/*
 * Installs a process-wide Xlib error handler that prints the protocol error to stderr and returns,
 * so the program carries on after it.
 */
#include "X11ErrorTolerance.h"

#include <X11/Xlib.h>

#include <cstdio>

namespace quarmelo::test
{
namespace
{
int reportError (Display* display, XErrorEvent* event)
{
    char text[128] = {};
    XGetErrorText (display, event->error_code, text, (int) sizeof (text));
    std::fprintf (stderr, "X error (not fatal in tests): %s, request %d\n", text, (int) event->request_code);
    return 0;
}
} // namespace

void tolerateX11Errors()
{
    XSetErrorHandler (reportError);
}
} // namespace quarmelo::test
