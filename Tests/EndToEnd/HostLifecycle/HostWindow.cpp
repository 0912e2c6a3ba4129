/*
 * Opens the host's X connection and puts up the top-level window an editor is embedded in, then
 * reads that window's picture back from the screen. The window keeps a reference to its display,
 * so the display must outlive it. Apart from isOpen and handle, the display's methods need a
 * connection that did open.
 */
#include "HostWindow.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <set>

namespace quarmelo::lifecycle
{
namespace
{
    Display* asDisplay (void* d) { return static_cast<Display*> (d); }
} // namespace

HostDisplay::HostDisplay() : display (XOpenDisplay (nullptr)) {}

HostDisplay::~HostDisplay()
{
    if (display != nullptr)
        XCloseDisplay (asDisplay (display));
}

int HostDisplay::fd() const { return ConnectionNumber (asDisplay (display)); }

bool HostDisplay::hasAtom (const char* name) const { return XInternAtom (asDisplay (display), name, True) != None; }

void HostDisplay::makeAtoms (const std::vector<const char*>& names)
{
    for (const auto* name : names)
        XInternAtom (asDisplay (display), name, False);
    XSync (asDisplay (display), False);
}

void HostDisplay::stirTopLevelWindows()
{
    auto* d = asDisplay (display);
    const auto window = XCreateSimpleWindow (d, DefaultRootWindow (d), 0, 0, 8, 8, 0, 0, 0);
    XMapWindow (d, window);
    XMoveWindow (d, window, 16, 16);
    XDestroyWindow (d, window);
    // Nothing here waits for a reply, so without the flush the requests could sit in Xlib's buffer
    // and no other client would hear of the window.
    XFlush (d);
}

void HostDisplay::drainEvents()
{
    auto* d = asDisplay (display);
    // XPending keeps this from blocking, as XNextEvent waits when the queue is empty.
    while (XPending (d) > 0)
    {
        XEvent event;
        XNextEvent (d, &event);
    }
}

// On a 1920 pixel wide screen, an 800 wide window asked for at 1500 is placed at 1120. One wider
// than the screen starts at 0.
HostWindow::HostWindow (HostDisplay& displayIn, int w, int h, int left) : display (displayIn), width (w), height (h)
{
    auto* d = asDisplay (display.handle());
    const int screen = DefaultScreen (d);
    // Wholly on the screen, or its picture could not be read.
    const auto x = std::max (0, std::min (left, DisplayWidth (d, screen) - width));
    // A plain black window: a picture of one colour is an editor that did
    // not paint.
    window = XCreateSimpleWindow (d, RootWindow (d, screen), x, 0, (unsigned) width, (unsigned) height, 0,
                                  BlackPixel (d, screen), BlackPixel (d, screen));
    XSelectInput (d, window, StructureNotifyMask | ExposureMask);
    XMapWindow (d, window);
    // The server must know the window before its id is used from another connection, such as the
    // plug-in's.
    XSync (d, False);
}

HostWindow::~HostWindow() { destroy(); }

// Clearing the id makes a second call, or the destructor after an explicit call, do nothing.
// Destroying the same id twice would raise an X error, which ends the process.
void HostWindow::destroy()
{
    if (window == 0)
        return;
    auto* d = asDisplay (display.handle());
    XDestroyWindow (d, window);
    XSync (d, False);
    window = 0;
}

int HostWindow::distinctColours() const
{
    auto* d = asDisplay (display.handle());
    // Taken from the root window where the host's window lies, so the
    // embedded window's pixels are read as the screen shows them.
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates (d, window, DefaultRootWindow (d), 0, 0, &x, &y, &child);
    auto* image = XGetImage (d, DefaultRootWindow (d), x, y, (unsigned) width, (unsigned) height, AllPlanes, ZPixmap);
    if (image == nullptr)
        return 0;
    // Every third pixel each way is sampled: 267 by 200 points for an 800 by 600 window. A window
    // left black gives 1, while 0 means the picture could not be read.
    std::set<unsigned long> colours;
    for (int py = 0; py < height; py += 3)
        for (int px = 0; px < width; px += 3)
            colours.insert (XGetPixel (image, px, py));
    XDestroyImage (image);
    return static_cast<int> (colours.size());
}
} // namespace quarmelo::lifecycle
