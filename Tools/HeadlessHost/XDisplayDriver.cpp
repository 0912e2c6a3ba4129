/*
 * Drives an X server from the outside: it injects pointer and key events, changes windows by their
 * id and reads pixels back from the root window. open checks everything the other methods rely on
 * before a driver exists, and the driver then owns that one connection until it is destroyed.
 * Points given relative to a window go through windowOrigin to become screen points. Pointer
 * position, held buttons and held keys live in the server, so the order of calls matters: moveTo,
 * then press, then release.
 */
#include "XDisplayDriver.h"

#include "Plugin/HostEntry/WindowManagerAtoms.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstdint>
#include <initializer_list>

namespace quarmelo::host
{
namespace
{
    // The header keeps the connection as void*, so it needs no Xlib include; this cast brings the
    // type back.
    Display* asDisplay (void* d) { return static_cast<Display*> (d); }
} // namespace

std::unique_ptr<XDisplayDriver> XDisplayDriver::open (juce::String& error)
{
    const auto name = juce::SystemStats::getEnvironmentVariable ("DISPLAY", {});
    if (name.isEmpty())
    {
        error = "No X display: run under Xvfb, e.g. xvfb-run -a -s \"-screen 0 2400x1400x24\"";
        return nullptr;
    }
    auto* display = XOpenDisplay (name.toRawUTF8());
    if (display == nullptr)
    {
        error = "Cannot open the X display " + name;
        return nullptr;
    }
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    // No driver owns the connection yet, so each failure from here on has to close it before
    // returning.
    if (! XTestQueryExtension (display, &eventBase, &errorBase, &major, &minor))
    {
        XCloseDisplay (display);
        error = "The X server " + name + " has no XTest extension";
        return nullptr;
    }
    // capture takes 8 bits per channel from bits 16, 8 and 0. On a 16-bit screen with a red mask
    // of 0xf800, red shifted right by 16 would come out as 0.
    if (DefaultDepth (display, DefaultScreen (display)) < 24)
    {
        XCloseDisplay (display);
        error = "The X screen " + name + " is not 24-bit colour: start Xvfb with -screen 0 2400x1400x24";
        return nullptr;
    }
    // The constructor is private, which std::make_unique cannot reach.
    return std::unique_ptr<XDisplayDriver> (new XDisplayDriver (display));
}

XDisplayDriver::XDisplayDriver (void* d) : display (d) {}

XDisplayDriver::~XDisplayDriver()
{
    if (cover != 0)
        XDestroyWindow (asDisplay (display), (Window) cover);
    XCloseDisplay (asDisplay (display));
}

void XDisplayDriver::makeWindowManagerAtoms()
{
    // False means "create it if it does not exist"; True would only look the name up.
    for (const char* name : vornith::plugin::hostentry::windowManagerAtomNames)
        XInternAtom (asDisplay (display), name, False);
    flush();
}

juce::Rectangle<int> XDisplayDriver::screenBounds() const
{
    auto* d = asDisplay (display);
    const int screen = DefaultScreen (d);
    return { 0, 0, DisplayWidth (d, screen), DisplayHeight (d, screen) };
}

juce::Point<int> XDisplayDriver::windowOrigin (unsigned long window) const
{
    auto* d = asDisplay (display);
    int x = 0, y = 0;
    ::Window child = 0;
    // Translating the window's own (0, 0) to the root adds up the offsets of all its parents,
    // however deeply it is embedded.
    XTranslateCoordinates (d, (::Window) window, DefaultRootWindow (d), 0, 0, &x, &y, &child);
    return { x, y };
}

void XDisplayDriver::moveTo (unsigned long window, juce::Point<int> at)
{
    // With the window at (100, 50), the point (20, 30) becomes (120, 80) on the screen. The -1
    // below means the screen the pointer is on, and CurrentTime is 0, which XTest reads as no
    // delay.
    const auto screenPoint = windowOrigin (window) + at;
    XTestFakeMotionEvent (asDisplay (display), -1, screenPoint.x, screenPoint.y, CurrentTime);
    flush();
}

// Presses button 1 wherever the last moveTo left the pointer. The button stays down until
// release(), so calls to moveTo in between make a drag.
void XDisplayDriver::press()
{
    XTestFakeButtonEvent (asDisplay (display), 1, True, CurrentTime);
    flush();
}

void XDisplayDriver::release()
{
    XTestFakeButtonEvent (asDisplay (display), 1, False, CurrentTime);
    flush();
}

void XDisplayDriver::typeKey (unsigned long keysym)
{
    auto* d = asDisplay (display);
    // XTest sends physical keys, so the keysym is first looked up in the server's keyboard
    // mapping. No modifier is added here; one held through holdAlt applies to the key.
    const auto code = XKeysymToKeycode (d, (KeySym) keysym);
    XTestFakeKeyEvent (d, code, True, CurrentTime);
    XTestFakeKeyEvent (d, code, False, CurrentTime);
    // Sent now, not with the next pointer event.
    flush();
}

void XDisplayDriver::holdAlt (bool down)
{
    auto* d = asDisplay (display);
    // The key stays down in the server after this returns, so each call with true needs a later
    // one with false.
    XTestFakeKeyEvent (d, XKeysymToKeycode (d, XK_Alt_L), down ? True : False, CurrentTime);
    flush();
}

namespace
{
    // Resizes the children of `window`, not `window` itself, then goes one level deeper with one
    // level fewer. Starting at 3, it reaches children, grandchildren and great-grandchildren. A
    // child away from its parent's corner is skipped with everything inside it.
    void fitChildren (Display* d, Window window, int width, int height, int levels)
    {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (levels == 0 || XQueryTree (d, window, &root, &parent, &children, &count) == 0)
            return;
        for (unsigned int i = 0; i < count; ++i)
        {
            XWindowAttributes attributes {};
            // The attributes' x and y are relative to the parent, so (0, 0) means the parent's top
            // left corner at every depth.
            if (XGetWindowAttributes (d, children[i], &attributes) != 0 && attributes.x == 0 && attributes.y == 0)
            {
                XResizeWindow (d, children[i], (unsigned) width, (unsigned) height);
                fitChildren (d, children[i], width, height, levels - 1);
            }
        }
        if (children != nullptr)
            XFree (children);
    }
} // namespace

void XDisplayDriver::fitEmbeddedWindows (unsigned long window, int width, int height)
{
    auto* d = asDisplay (display);
    fitChildren (d, (Window) window, width, height, 3);
    XSync (d, False);
}

void XDisplayDriver::setMinimised (unsigned long window, bool minimised)
{
    auto* d = asDisplay (display);
    const auto state = XInternAtom (d, "WM_STATE", False);
    // For format 32 Xlib reads an array of long, even where long has 64 bits. The second value is
    // the icon window, 0 for none.
    const long value[2] = { minimised ? IconicState : NormalState, 0 };
    // The property changes before the window is unmapped or mapped, so whoever reacts to that
    // event already reads the new state.
    XChangeProperty (d, (Window) window, state, state, 32, PropModeReplace, (const unsigned char*) value, 2);
    if (minimised)
        XUnmapWindow (d, (Window) window);
    else
        XMapWindow (d, (Window) window);
    flush();
}

void XDisplayDriver::setCovered (unsigned long window, bool covered)
{
    auto* d = asDisplay (display);
    // An old cover goes first, whatever is asked. Covering twice therefore replaces the cover at
    // the window's current place and size, and uncovering twice does nothing.
    if (cover != 0)
    {
        XDestroyWindow (d, (Window) cover);
        cover = 0;
    }
    if (covered)
    {
        XWindowAttributes attributes {};
        XGetWindowAttributes (d, (Window) window, &attributes);
        const auto origin = windowOrigin (window);
        XSetWindowAttributes plain {};
        // Keeps a window manager, if one runs, from moving or framing the cover. The server paints
        // the black background itself, so the cover needs no drawing code.
        plain.override_redirect = True;
        plain.background_pixel = BlackPixel (d, DefaultScreen (d));
        cover = XCreateWindow (d, DefaultRootWindow (d), origin.x, origin.y, (unsigned) attributes.width,
                               (unsigned) attributes.height, 0, CopyFromParent, InputOutput, nullptr /* the parent's visual */,
                               CWOverrideRedirect | CWBackPixel, &plain);
        XMapRaised (d, (Window) cover);
    }
    flush();
}

namespace
{
/** Whether each pixel of the shot is one 32-bit word, red in bits 16-23,
    green in 8-15 and blue in 0-7, in this machine's byte order: the usual
    24-bit screen, whose rows can be read directly. */
bool holdsPlainWords (const XImage& shot)
{
    const auto machineOrder = juce::ByteOrder::isBigEndian() ? MSBFirst : LSBFirst;
    return shot.bits_per_pixel == 32 && shot.byte_order == machineOrder && shot.red_mask == 0xff0000
           && shot.green_mask == 0xff00 && shot.blue_mask == 0xff;
}

/** Copies a shot of plain words into `pixels` at (left, top). Timing an
    open captures the window again and again on the plug-in's own message
    thread; going through XGetPixel for every pixel held up the open it timed. */
void copyWords (const XImage& shot, juce::Image::BitmapData& pixels, int left, int top)
{
    for (int y = 0; y < shot.height; ++y)
    {
        // Rows are stepped by bytes_per_line, as they may be padded beyond width * 4 bytes.
        const auto* source = reinterpret_cast<const std::uint32_t*> (shot.data + (std::ptrdiff_t) y * shot.bytes_per_line);
        auto* target = reinterpret_cast<juce::PixelRGB*> (pixels.getPixelPointer (left, y + top));

        for (int x = 0; x < shot.width; ++x)
        {
            // A word of 0x00112233 gives red 0x11, green 0x22 and blue 0x33; the top byte is
            // dropped.
            const auto word = source[x];
            target[x].setARGB (255, (juce::uint8) (word >> 16), (juce::uint8) (word >> 8), (juce::uint8) word);
        }
    }
}
} // namespace

juce::Image XDisplayDriver::capture (unsigned long window, int width, int height) const
{
    auto* d = asDisplay (display);
    const auto origin = windowOrigin (window);
    // XGetImage fails for an area reaching off the screen, so only the visible part is read. A 100
    // x 50 window at (-10, 20) gives an area 90 wide at x = 0, and `left` below becomes 10.
    const auto area = juce::Rectangle<int> (origin.x, origin.y, width, height).getIntersection (screenBounds());
    if (area.isEmpty())
        return {};

    XSync (d, False);
    auto* shot = XGetImage (d, DefaultRootWindow (d), area.getX(), area.getY(), (unsigned) area.getWidth(),
                            (unsigned) area.getHeight(), AllPlanes, ZPixmap);
    if (shot == nullptr)
        return {};

    // The image keeps the full size asked for and starts cleared, so off-screen parts stay black.
    juce::Image image (juce::Image::RGB, width, height, true);
    {
        juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
        const auto left = area.getX() - origin.x, top = area.getY() - origin.y;

        // copyWords steps through the target as an array of PixelRGB, which is right only when the
        // image's pixel stride is that size.
        if (holdsPlainWords (*shot) && pixels.pixelStride == (int) sizeof (juce::PixelRGB))
            copyWords (*shot, pixels, left, top);
        else
            for (int y = 0; y < area.getHeight(); ++y)
                for (int x = 0; x < area.getWidth(); ++x)
                {
                    const auto p = XGetPixel (shot, x, y);
                    pixels.setPixelColour (x + left, y + top,
                                           juce::Colour ((juce::uint8) ((p & shot->red_mask) >> 16),
                                                         (juce::uint8) ((p & shot->green_mask) >> 8),
                                                         (juce::uint8) (p & shot->blue_mask)));
                }
    }
    XDestroyImage (shot);
    return image;
}

void XDisplayDriver::flush()
{
    // XSync waits until the server has handled the requests, where XFlush would only send them.
    // False keeps queued events.
    XSync (asDisplay (display), False);
}
} // namespace quarmelo::host
