#pragma once

// A host as the source of a file drop, as a file manager is one: the XDND
// messages to the window under a point of the screen, and the file's URI
// handed over through the XdndSelection when the target asks for it. Plain
// Xlib, so the project's hosts share it whether they are built on JUCE or on
// nothing of it.

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <functional>
#include <initializer_list>
#include <string>

namespace quarmelo::xdnd
{
/** One drop from an unmapped window of its own, which owns the XdndSelection
    while the source lives. */
class FileSource
{
public:
    /** `uriList` is what the target receives: "file://..." lines, each
        ending in CR LF. */
    FileSource (Display* displayToUse, std::string uriList) : display (displayToUse), data (std::move (uriList))
    {
        root = DefaultRootWindow (display);
        source = XCreateSimpleWindow (display, root, 0, 0, 1, 1, 0, 0, 0);
        XSetSelectionOwner (display, atom ("XdndSelection"), source, CurrentTime);
        XSync (display, False);
    }

    ~FileSource()
    {
        XSetSelectionOwner (display, atom ("XdndSelection"), None, CurrentTime);
        XDestroyWindow (display, source);
        XSync (display, False);
    }

    FileSource (const FileSource&) = delete;
    FileSource& operator= (const FileSource&) = delete;

    /** The innermost window at the screen point that takes drops, or None. */
    Window targetAt (int rootX, int rootY) const
    {
        Window found = None, current = root;
        for (int depth = 0; depth < 16 && current != None; ++depth)
        {
            if (current != root && takesDrops (current))
                found = current;
            int x = 0, y = 0;
            Window child = None;
            if (! XTranslateCoordinates (display, root, current, rootX, rootY, &x, &y, &child))
                break;
            current = child;
        }
        return found;
    }

    /** Drops on the target at the screen point. `runFor (ms)` lets the
        target's event loop run that long; the target has `acceptMs` to
        accept the drop and `finishMs` more to finish it. Returns a failure,
        or an empty string. */
    std::string drop (Window target, int rootX, int rootY, const std::function<void (int)>& runFor, int acceptMs,
                      int finishMs)
    {
        const auto copy = static_cast<long> (atom ("XdndActionCopy"));
        const auto point = static_cast<long> ((rootX << 16) | (rootY & 0xffff));
        send (target, "XdndEnter", { static_cast<long> (source), version << 24, static_cast<long> (uriListType()) });
        send (target, "XdndPosition", { static_cast<long> (source), 0, point, CurrentTime, copy });
        // The target fetches the URI list and then answers the position.
        if (! serveUntil (accepted, runFor, acceptMs))
            return "The window under the point did not accept the drop";
        send (target, "XdndDrop", { static_cast<long> (source), 0, CurrentTime });
        if (! serveUntil (finished, runFor, finishMs))
            return "The window never finished the drop";
        return {};
    }

private:
    /** The version JUCE's drop target speaks; it refuses newer ones. */
    static constexpr long version = 3;

    Atom atom (const char* name) const { return XInternAtom (display, name, False); }
    Atom uriListType() const { return atom ("text/uri-list"); }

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

    /** Runs the target's loop and answers it until `reached` or the time is up. */
    bool serveUntil (const bool& reached, const std::function<void (int)>& runFor, int timeoutMs)
    {
        for (int waited = 0; waited < timeoutMs; waited += 20)
        {
            handlePending();
            if (reached)
                return true;
            runFor (20);
        }
        handlePending();
        return reached;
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

    /** Writes the URI list where the target asked for it and tells it so. */
    void answer (const XSelectionRequestEvent& request)
    {
        const auto property = request.property != None ? request.property : request.target;
        XChangeProperty (display, request.requestor, property, uriListType(), 8, PropModeReplace,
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

    Display* display;
    Window root = None;
    Window source = None;
    std::string data;
    bool accepted = false;
    bool finished = false;
};
} // namespace quarmelo::xdnd
