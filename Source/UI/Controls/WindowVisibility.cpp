#include "UI/Controls/WindowVisibility.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

namespace vornith::ui
{
namespace
{
// A host may destroy its windows, and the editor's inside them, at any time:
// an error this connection gets about a window that went away is expected
// and dropped, and every other error goes on to the handler installed
// before. Xlib's default handler would end the host's process.
Display* trappedDisplay = nullptr;
bool trappedError = false;
XErrorHandler handlerBefore = nullptr;

int dropOwnErrors (Display* display, XErrorEvent* error)
{
    if (display == trappedDisplay)
    {
        trappedError = true;
        return 0;
    }
    return handlerBefore != nullptr ? handlerBefore (display, error) : 0;
}

/** Holds the trap while requests that may name a vanished window run, and
    waits for their answers before it ends, so that no error comes later. */
class ErrorTrap
{
public:
    explicit ErrorTrap (Display* d) : display (d)
    {
        trappedDisplay = display;
        trappedError = false;
        handlerBefore = XSetErrorHandler (dropOwnErrors);
    }

    ~ErrorTrap()
    {
        XSync (display, False);
        XSetErrorHandler (handlerBefore);
        trappedDisplay = nullptr;
    }

    bool failed() const
    {
        XSync (display, False);
        return trappedError;
    }

    ErrorTrap (const ErrorTrap&) = delete;
    ErrorTrap& operator= (const ErrorTrap&) = delete;

private:
    Display* display;
};
} // namespace

struct WindowVisibility::Connection
{
    /** What the events said about one window. */
    struct Watched
    {
        std::vector<Window> ancestors; // parent first, the screen's root left out
        bool mapped = true;            // the window itself: its owner asked for it shown
        bool ancestorsShown = true;    // its parent is viewable
    };

    Display* display = nullptr;
    std::map<Window, Watched> windows;
    std::map<Window, long> selected;
    // Windows the server said lie fully under others. A window drawn with an
    // alpha channel (as JUCE's are) inside one without is composited apart
    // and never told it is covered, so its ancestors are asked as well: a
    // window lies inside its parent, and is covered when that is.
    std::set<Window> covered;

    Connection() : display (XOpenDisplay (nullptr)) {}

    ~Connection()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    void select (Window window, long mask)
    {
        auto& current = selected[window];
        if ((current | mask) == current)
            return;
        current |= mask;
        XSelectInput (display, window, current);
    }

    /** Records the window's ancestors and listens to their mapping; false
        when the server does not know the window (yet, or any more). */
    bool walkAncestors (Window window, Watched& watched)
    {
        ErrorTrap trap (display);
        watched.ancestors.clear();
        for (auto current = window;;)
        {
            Window root = 0, parent = 0;
            Window* children = nullptr;
            unsigned int count = 0;
            if (XQueryTree (display, current, &root, &parent, &children, &count) == 0)
                return false;
            if (children != nullptr)
                XFree (children);
            if (parent == 0 || parent == root)
                break;
            watched.ancestors.push_back (parent);
            select (parent, StructureNotifyMask | VisibilityChangeMask);
            current = parent;
        }
        watched.ancestorsShown = parentViewable (watched);
        return ! trap.failed();
    }

    bool parentViewable (const Watched& watched)
    {
        if (watched.ancestors.empty())
            return true;
        XWindowAttributes attributes {};
        return XGetWindowAttributes (display, watched.ancestors.front(), &attributes) == 0
               || attributes.map_state == IsViewable;
    }

    bool watch (Window window)
    {

        Watched watched;
        {
            ErrorTrap trap (display);
            select (window, StructureNotifyMask | VisibilityChangeMask);
            if (trap.failed())
            {
                selected.erase (window);
                return false;
            }
        }
        if (! walkAncestors (window, watched))
            return false;
        windows[window] = std::move (watched);
        return true;
    }

    void recheckAncestors()
    {
        ErrorTrap trap (display);
        for (auto& entry : windows)
            entry.second.ancestorsShown = parentViewable (entry.second);
    }

    bool isCovered (Window window, const Watched& watched) const
    {
        if (covered.empty())
            return false;
        if (covered.count (window) != 0)
            return true;
        for (auto ancestor : watched.ancestors)
            if (covered.count (ancestor) != 0)
                return true;
        return false;
    }

    bool isAncestorOfAny (Window window) const
    {
        for (const auto& entry : windows)
            if (std::find (entry.second.ancestors.begin(), entry.second.ancestors.end(), window) != entry.second.ancestors.end())
                return true;
        return false;
    }

    void handle (const XEvent& event)
    {
        switch (event.type)
        {
            case VisibilityNotify:
                if (event.xvisibility.state == VisibilityFullyObscured)
                    covered.insert (event.xvisibility.window);
                else
                    covered.erase (event.xvisibility.window);
                break;
            case MapNotify:
            case UnmapNotify:
            {
                const auto window = event.type == MapNotify ? event.xmap.window : event.xunmap.window;
                if (auto found = windows.find (window); found != windows.end())
                    found->second.mapped = event.type == MapNotify;
                if (isAncestorOfAny (window))
                    recheckAncestors();
                break;
            }
            case ReparentNotify:
                for (auto& [window, watched] : windows)
                    walkAncestors (window, watched);
                break;
            case DestroyNotify:
                windows.erase (event.xdestroywindow.window);
                selected.erase (event.xdestroywindow.window);
                covered.erase (event.xdestroywindow.window);
                break;
            default:
                break;
        }
    }

    /** Takes in what arrived without asking the server anything. */
    void takeEvents()
    {
        while (XEventsQueued (display, QueuedAfterReading) > 0)
        {
            XEvent event {};
            XNextEvent (display, &event);
            handle (event);
        }
    }

    bool canBeSeen (Window window)
    {
        takeEvents();
        auto found = windows.find (window);
        if (found == windows.end())
        {
            // Not on the server yet: its owner has not sent it. It counts
            // as seen, and is watched from the next question on.
            if (! watch (window))
                return true;
            found = windows.find (window);
        }
        const auto& watched = found->second;
        return watched.mapped && watched.ancestorsShown && ! isCovered (window, watched);
    }
};

WindowVisibility::WindowVisibility() : connection (std::make_unique<Connection>()) {}

WindowVisibility::~WindowVisibility() = default;

bool WindowVisibility::canBeSeen (void* nativeWindow)
{
    if (connection->display == nullptr || nativeWindow == nullptr)
        return true;
    return connection->canBeSeen ((Window) reinterpret_cast<juce::pointer_sized_uint> (nativeWindow));
}
} // namespace vornith::ui
