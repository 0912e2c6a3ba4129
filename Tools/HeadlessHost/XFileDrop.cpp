// The host as the source of a file drop, as a file manager is one: the XDND
// messages to the window under the point and the file's URI handed over
// through the XdndSelection when the target asks for it.

#include "XDisplayDriver.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace quarmelo::host
{
namespace
{
    /** The version JUCE's drop target speaks; it refuses newer ones. */
    constexpr long xdndVersion = 3;

    /** One drop from a window of its own that owns the XdndSelection while
        the drop lasts. */
    class XdndSource
    {
    public:
        XdndSource (Display* d, juce::String uriList)
            : display (d),
              root (DefaultRootWindow (d)),
              data (std::move (uriList)),
              aware (atom ("XdndAware")),
              enter (atom ("XdndEnter")),
              position (atom ("XdndPosition")),
              status (atom ("XdndStatus")),
              drop (atom ("XdndDrop")),
              finished (atom ("XdndFinished")),
              selection (atom ("XdndSelection")),
              copy (atom ("XdndActionCopy")),
              uriListType (atom ("text/uri-list"))
        {
            source = XCreateSimpleWindow (display, root, 0, 0, 1, 1, 0, 0, 0);
            XSetSelectionOwner (display, selection, source, CurrentTime);
            XSync (display, False);
        }

        ~XdndSource()
        {
            XSetSelectionOwner (display, selection, None, CurrentTime);
            XDestroyWindow (display, source);
            XSync (display, False);
        }

        /** The innermost window at the screen point that takes drops. */
        Window targetAt (juce::Point<int> screenPoint) const
        {
            Window found = None, current = root;
            for (int depth = 0; depth < 16 && current != None; ++depth)
            {
                if (current != root && takesDrops (current))
                    found = current;
                int x = 0, y = 0;
                Window child = None;
                if (! XTranslateCoordinates (display, root, current, screenPoint.x, screenPoint.y, &x, &y, &child))
                    break;
                current = child;
            }
            return found;
        }

        bool run (Window target, juce::Point<int> screenPoint, const std::function<void (int)>& runFor,
                  juce::String& error)
        {
            send (target, enter, { (long) source, xdndVersion << 24, (long) uriListType, None, None });
            send (target, position, { (long) source, 0, (long) ((screenPoint.x << 16) | (screenPoint.y & 0xffff)),
                                      CurrentTime, (long) copy });
            // The target answers the position and may fetch the data at once.
            if (! serveUntil ([this] { return accepted; }, runFor, 3000))
                return (error = "The window under the point did not accept the drop"), false;

            send (target, drop, { (long) source, 0, CurrentTime, 0, 0 });
            if (! serveUntil ([this] { return done; }, runFor, 5000))
                return (error = "The window never finished the drop"), false;
            return true;
        }

    private:
        Atom atom (const char* name) const { return XInternAtom (display, name, False); }

        bool takesDrops (Window window) const
        {
            Atom type = None;
            int format = 0;
            unsigned long count = 0, left = 0;
            unsigned char* value = nullptr;
            const bool has = XGetWindowProperty (display, window, aware, 0, 1, False, AnyPropertyType, &type, &format,
                                                 &count, &left, &value)
                                 == Success
                             && type != None && count > 0;
            if (value != nullptr)
                XFree (value);
            return has;
        }

        void send (Window target, Atom type, std::initializer_list<long> words)
        {
            XEvent event {};
            event.xclient.type = ClientMessage;
            event.xclient.display = display;
            event.xclient.window = target;
            event.xclient.message_type = type;
            event.xclient.format = 32;
            int i = 0;
            for (const auto word : words)
                event.xclient.data.l[i++] = word;
            XSendEvent (display, target, False, NoEventMask, &event);
            XSync (display, False);
        }

        /** Runs the loops and answers the target until `reached` or the time is up. */
        bool serveUntil (const std::function<bool()>& reached, const std::function<void (int)>& runFor, int timeoutMs)
        {
            for (int waited = 0; waited < timeoutMs; waited += 20)
            {
                handlePending();
                if (reached())
                    return true;
                runFor (20);
            }
            handlePending();
            return reached();
        }

        void handlePending()
        {
            while (XPending (display) > 0)
            {
                XEvent event {};
                XNextEvent (display, &event);
                if (event.type == SelectionRequest && event.xselectionrequest.selection == selection)
                    answer (event.xselectionrequest);
                else if (event.type == ClientMessage && event.xclient.message_type == status)
                    accepted = (event.xclient.data.l[1] & 1) != 0;
                else if (event.type == ClientMessage && event.xclient.message_type == finished)
                    done = true;
            }
        }

        /** Writes the URI list where the target asked for it and tells it so. */
        void answer (const XSelectionRequestEvent& request)
        {
            const auto property = request.property != None ? request.property : request.target;
            const auto bytes = data.toStdString();
            XChangeProperty (display, request.requestor, property, uriListType, 8, PropModeReplace,
                             reinterpret_cast<const unsigned char*> (bytes.data()), (int) bytes.size());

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

        Display* display;
        Window root;
        Window source = None;
        juce::String data;
        Atom aware, enter, position, status, drop, finished, selection, copy, uriListType;
        bool accepted = false;
        bool done = false;
    };
} // namespace

bool XDisplayDriver::dropFile (unsigned long window, juce::Point<int> at, const juce::File& file,
                               const std::function<void (int)>& runFor, juce::String& error)
{
    auto* d = static_cast<Display*> (display);
    const auto screenPoint = windowOrigin (window) + at;
    XdndSource source (d, juce::URL (file).toString (false) + "\r\n");
    const auto target = source.targetAt (screenPoint);
    if (target == None)
        return (error = "No window at " + screenPoint.toString() + " takes file drops"), false;
    return source.run (target, screenPoint, runFor, error);
}
} // namespace quarmelo::host
