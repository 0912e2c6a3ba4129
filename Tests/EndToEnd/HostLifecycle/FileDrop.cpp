#include "FileDrop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <initializer_list>

namespace quarmelo::lifecycle
{
namespace
{
    // The version JUCE's drop target speaks; it refuses newer ones.
    constexpr long xdndVersion = 3;

    // Generous, for a plug-in slowed down by valgrind.
    constexpr std::chrono::seconds answerBound { 60 };

    // A file URI with every byte outside the unreserved set and "/" escaped.
    std::string fileUri (const std::string& path)
    {
        std::string uri = "file://";
        for (const unsigned char c : path)
        {
            const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                               || c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
            if (plain)
            {
                uri += static_cast<char> (c);
                continue;
            }
            char escaped[4];
            std::snprintf (escaped, sizeof (escaped), "%%%02X", c);
            uri += escaped;
        }
        return uri;
    }

    // One drop from an unmapped window of its own, which owns the
    // XdndSelection while the drop lasts and hands over the URI list when
    // the target asks for it.
    class XdndSource
    {
    public:
        explicit XdndSource (std::string uriList) : data (std::move (uriList))
        {
            display = XOpenDisplay (nullptr);
            if (display == nullptr)
                return;
            root = DefaultRootWindow (display);
            source = XCreateSimpleWindow (display, root, 0, 0, 1, 1, 0, 0, 0);
            XSetSelectionOwner (display, atom ("XdndSelection"), source, CurrentTime);
            XSync (display, False);
        }

        ~XdndSource()
        {
            if (display == nullptr)
                return;
            XSetSelectionOwner (display, atom ("XdndSelection"), None, CurrentTime);
            XDestroyWindow (display, source);
            XCloseDisplay (display);
        }

        XdndSource (const XdndSource&) = delete;
        XdndSource& operator= (const XdndSource&) = delete;

        std::string drop (Window hostWindow, const std::function<void()>& runHostLoop)
        {
            if (display == nullptr)
                return "the drop source has no X display";
            const auto point = centreOf (hostWindow);
            const auto target = innermostTakingDrops (point.x, point.y);
            if (target == None)
                return "no window in the editor takes file drops";

            const auto copy = static_cast<long> (atom ("XdndActionCopy"));
            const auto packedPoint = static_cast<long> ((point.x << 16) | (point.y & 0xffff));
            send (target, "XdndEnter", { static_cast<long> (source), xdndVersion << 24, static_cast<long> (uriList()) });
            send (target, "XdndPosition", { static_cast<long> (source), 0, packedPoint, CurrentTime, copy });
            // The target fetches the URI list and then answers the position.
            if (! serveUntil (accepted, runHostLoop))
                return "the editor did not accept the dropped file";
            send (target, "XdndDrop", { static_cast<long> (source), 0, CurrentTime });
            if (! serveUntil (finished, runHostLoop))
                return "the editor never finished the drop";
            return {};
        }

    private:
        struct Point
        {
            int x = 0, y = 0;
        };

        Atom atom (const char* name) const { return XInternAtom (display, name, False); }
        Atom uriList() const { return atom ("text/uri-list"); }

        Point centreOf (Window window) const
        {
            XWindowAttributes attributes {};
            XGetWindowAttributes (display, window, &attributes);
            Point point;
            Window child = None;
            XTranslateCoordinates (display, window, root, attributes.width / 2, attributes.height / 2, &point.x,
                                   &point.y, &child);
            return point;
        }

        bool takesDrops (Window window) const
        {
            Atom type = None;
            int format = 0;
            unsigned long count = 0, left = 0;
            unsigned char* value = nullptr;
            const bool aware = XGetWindowProperty (display, window, atom ("XdndAware"), 0, 1, False, AnyPropertyType,
                                                   &type, &format, &count, &left, &value)
                                   == Success
                               && type != None && count > 0;
            if (value != nullptr)
                XFree (value);
            return aware;
        }

        Window innermostTakingDrops (int x, int y) const
        {
            Window found = None, current = root;
            for (int depth = 0; depth < 16 && current != None; ++depth)
            {
                if (current != root && takesDrops (current))
                    found = current;
                int localX = 0, localY = 0;
                Window child = None;
                if (! XTranslateCoordinates (display, root, current, x, y, &localX, &localY, &child))
                    break;
                current = child;
            }
            return found;
        }

        void send (Window target, const char* type, std::initializer_list<long> words)
        {
            XEvent event {};
            event.xclient.type = ClientMessage;
            event.xclient.display = display;
            event.xclient.window = target;
            event.xclient.message_type = atom (type);
            event.xclient.format = 32;
            int i = 0;
            for (const auto word : words)
                event.xclient.data.l[i++] = word;
            XSendEvent (display, target, False, NoEventMask, &event);
            XSync (display, False);
        }

        bool serveUntil (const bool& reached, const std::function<void()>& runHostLoop)
        {
            const auto end = std::chrono::steady_clock::now() + answerBound;
            for (;;)
            {
                handlePending();
                if (reached || std::chrono::steady_clock::now() > end)
                    return reached;
                runHostLoop();
            }
        }

        void handlePending()
        {
            while (XPending (display) > 0)
            {
                XEvent event {};
                XNextEvent (display, &event);
                if (event.type == SelectionRequest && event.xselectionrequest.selection == atom ("XdndSelection"))
                    answer (event.xselectionrequest);
                else if (event.type == ClientMessage && event.xclient.message_type == atom ("XdndStatus"))
                    accepted = (event.xclient.data.l[1] & 1) != 0;
                else if (event.type == ClientMessage && event.xclient.message_type == atom ("XdndFinished"))
                    finished = true;
            }
        }

        // Writes the URI list where the target asked for it and tells it so.
        void answer (const XSelectionRequestEvent& request)
        {
            const auto property = request.property != None ? request.property : request.target;
            XChangeProperty (display, request.requestor, property, uriList(), 8, PropModeReplace,
                             reinterpret_cast<const unsigned char*> (data.data()), static_cast<int> (data.size()));
            XEvent reply {};
            reply.xselection.type = SelectionNotify;
            reply.xselection.display = display;
            reply.xselection.requestor = request.requestor;
            reply.xselection.selection = request.selection;
            reply.xselection.target = request.target;
            reply.xselection.property = property;
            reply.xselection.time = request.time;
            XSendEvent (display, request.requestor, False, NoEventMask, &reply);
            XSync (display, False);
        }

        Display* display = nullptr;
        Window root = None;
        Window source = None;
        std::string data;
        bool accepted = false;
        bool finished = false;
    };
} // namespace

std::string dropFileOnWindow (unsigned long window, const std::string& path, const std::function<void()>& runHostLoop)
{
    XdndSource source (fileUri (path) + "\r\n");
    return source.drop (window, runHostLoop);
}
} // namespace quarmelo::lifecycle
