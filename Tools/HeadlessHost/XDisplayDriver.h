#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <memory>

namespace quarmelo::host
{
/** The host's own connection to the X server a plug-in's editor is shown
    on: it moves and presses the pointer through the XTest extension, as a
    user would, and reads what the screen shows with XGetImage. Windows are
    addressed by their X window id; points are in that window's pixels. */
class XDisplayDriver
{
public:
    /** Connects to $DISPLAY; null with the reason when there is no server or
        it lacks the XTest extension. */
    static std::unique_ptr<XDisplayDriver> open (juce::String& error);
    ~XDisplayDriver();

    XDisplayDriver (const XDisplayDriver&) = delete;
    XDisplayDriver& operator= (const XDisplayDriver&) = delete;

    /** Makes the atoms a window manager would have made: JUCE sets window
        properties through them, which a bare server refuses otherwise. */
    void makeWindowManagerAtoms();

    /** The size of the screen, which every captured window must fit in. */
    juce::Rectangle<int> screenBounds() const;

    /** Where the window's top left corner is on the screen. */
    juce::Point<int> windowOrigin (unsigned long window) const;

    void moveTo (unsigned long window, juce::Point<int> at);
    void press();
    void release();
    /** Presses and releases the key of an X keysym (XK_Down, XK_Return, ...)
        in the window that has the keyboard. */
    void typeKey (unsigned long keysym);
    /** Holds (down) or lets go of the left Alt key. */
    void holdAlt (bool down);

    /** Gives the windows embedded in `window` (those at its top left corner,
        a few levels down) the size w x h, as a host answers a plug-in that
        resized its own editor. */
    void fitEmbeddedWindows (unsigned long window, int width, int height);

    /** Drops a file on the window's point as a file manager does: the XDND
        protocol (version 3) with the file as a text/uri-list, answering the
        target's request for the data. `runFor` runs the program's event
        loops between steps, so a target in this process can answer. False
        with the reason when no window there takes drops or it never
        finished the drop. */
    bool dropFile (unsigned long window, juce::Point<int> at, const juce::File& file,
                   const std::function<void (int milliseconds)>& runFor, juce::String& error);

    /** Minimises the window as a window manager does (it unmaps it and marks
        it iconic in WM_STATE), or shows it again; a bare server has no
        window manager to ask. */
    void setMinimised (unsigned long window, bool minimised);

    /** Maps a plain window of the host's own over the whole window, as a
        host's panel that covers the editor, or takes it away again. */
    void setCovered (unsigned long window, bool covered);

    /** The window's w x h pixels as the screen shows them, children included. */
    juce::Image capture (unsigned long window, int width, int height) const;

private:
    explicit XDisplayDriver (void* display);
    void flush();

    void* display;
    unsigned long cover = 0;
};
} // namespace quarmelo::host
