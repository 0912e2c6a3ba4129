/*
 * Turns a point of a window into root coordinates and plays a left click there, on a display
 * connection opened and closed within the call.
 */
#include "PointerClick.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace quarmelo::lifecycle
{
void clickWindowAt (unsigned long window, int x, int y)
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return;
    int rootX = 0, rootY = 0;
    Window child = None;
    XTranslateCoordinates (display, window, DefaultRootWindow (display), x, y, &rootX, &rootY, &child);
    XTestFakeMotionEvent (display, -1, rootX, rootY, CurrentTime);
    XTestFakeButtonEvent (display, Button1, True, CurrentTime);
    XTestFakeButtonEvent (display, Button1, False, CurrentTime);
    // Sends the queued requests and waits until the server has processed them.
    XSync (display, False);
    XCloseDisplay (display);
}
} // namespace quarmelo::lifecycle
