// Whether a control shows in its window, answered for timers without a
// round trip to the X server on every call. Run under Xvfb (ctest label gui).

#include "UI/Controls/ShownInWindow.h"

#include <gtest/gtest.h>

namespace
{
using vornith::ui::ShownInWindow;

TEST (RealWindowShownInWindow, AgreesWithIsShowingAsTheWindowAndItsParentsChange)
{
    juce::Component window, panel, control;
    window.setBounds (50, 50, 200, 100);
    panel.setBounds (0, 0, 200, 100);
    control.setBounds (10, 10, 40, 20);
    window.addAndMakeVisible (panel);
    panel.addAndMakeVisible (control);

    ShownInWindow shown;
    // Without a window nothing shows.
    EXPECT_FALSE (shown (control));
    EXPECT_EQ (shown (control), control.isShowing());

    window.addToDesktop (0);
    window.setVisible (true);
    ASSERT_NE (window.getPeer(), nullptr) << "no window: run under an X server (xvfb-run)";
    EXPECT_TRUE (shown (control));
    EXPECT_EQ (shown (control), control.isShowing());

    // A hidden parent hides the control at once, not a second later.
    panel.setVisible (false);
    EXPECT_FALSE (shown (control));
    panel.setVisible (true);
    EXPECT_TRUE (shown (control));
    control.setVisible (false);
    EXPECT_FALSE (shown (control));
    control.setVisible (true);

    window.removeFromDesktop();
    EXPECT_FALSE (shown (control));
}
} // namespace

#include "MessagePump.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <functional>
#include <vector>

namespace
{
/** A host's window on a connection of the test's own, with the control's
    window embedded in it, and the ways a host or a window manager stops it
    being seen. */
class EmbeddingHost
{
public:
    EmbeddingHost() : display (XOpenDisplay (nullptr))
    {
        if (display == nullptr)
            return;
        host = makeWindow (0, 0, 300, 200);
        XMapWindow (display, host);
        XSync (display, False);
    }

    ~EmbeddingHost()
    {
        if (display == nullptr)
            return;
        if (cover != 0)
            XDestroyWindow (display, cover);
        XDestroyWindow (display, host);
        XCloseDisplay (display);
    }

    bool connected() const noexcept { return display != nullptr; }

    /** Whether the server has made the window embedded in the host's. */
    bool holdsAWindow() const
    {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        XQueryTree (display, host, &root, &parent, &children, &count);
        if (children != nullptr)
            XFree (children);
        return count > 0;
    }
    void* window() const noexcept { return (void*) host; }

    /** As a window manager minimises: unmaps the window, marks it iconic. */
    void minimise (bool minimised)
    {
        const auto state = XInternAtom (display, "WM_STATE", False);
        const long value[2] = { minimised ? IconicState : NormalState, 0 };
        XChangeProperty (display, host, state, state, 32, PropModeReplace, (const unsigned char*) value, 2);
        if (minimised)
            XUnmapWindow (display, host);
        else
            XMapWindow (display, host);
        XSync (display, False);
    }

    /** Maps a window of its own over `area` of the host's, or takes it away. */
    void coverWith (juce::Rectangle<int> area)
    {
        if (cover != 0)
            XDestroyWindow (display, cover);
        cover = 0;
        if (! area.isEmpty())
        {
            cover = makeWindow (area.getX(), area.getY(), area.getWidth(), area.getHeight());
            XMapRaised (display, cover);
        }
        XSync (display, False);
    }

private:
    Window makeWindow (int x, int y, int w, int h)
    {
        XSetWindowAttributes attributes {};
        attributes.override_redirect = True;
        return XCreateWindow (display, DefaultRootWindow (display), x, y, (unsigned) w, (unsigned) h, 0,
                              CopyFromParent, InputOutput, nullptr, CWOverrideRedirect, &attributes);
    }

    Display* display;
    Window host = 0;
    Window cover = 0;
};

/** Asks until the answer is `expected`, running the message loop between
    questions while the window system's events travel. */
bool settlesTo (ShownInWindow& shown, const juce::Component& control, bool expected)
{
    return quarmelo::test::dispatchMessagesUntil ([&] { return shown (control) == expected; },
                                                  quarmelo::test::backgroundWorkBoundMs);
}

TEST (RealWindowShownInWindow, EmbeddedWindowIsNotSeenWhileItsHostIsMinimisedOrCovered)
{
    struct Case
    {
        const char* name;
        std::function<void (EmbeddingHost&)> hide;
        std::function<void (EmbeddingHost&)> show;
        bool seenWhileHidden;
    };
    const std::vector<Case> cases {
        { "host minimised", [] (EmbeddingHost& h) { h.minimise (true); }, [] (EmbeddingHost& h) { h.minimise (false); }, false },
        { "covered whole", [] (EmbeddingHost& h) { h.coverWith ({ 0, 0, 300, 200 }); }, [] (EmbeddingHost& h) { h.coverWith ({}); }, false },
        { "covered in part", [] (EmbeddingHost& h) { h.coverWith ({ 0, 0, 150, 200 }); }, [] (EmbeddingHost& h) { h.coverWith ({}); }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EmbeddingHost host;
        ASSERT_TRUE (host.connected()) << "no X server: run under xvfb-run";
        juce::Component editor, control;
        editor.setBounds (0, 0, 300, 200);
        control.setBounds (10, 10, 40, 20);
        editor.addAndMakeVisible (control);
        editor.setVisible (true);
        editor.addToDesktop (0, host.window());

        // Watched from its first question on, once the server has the window:
        // a window covered before that counts as seen.
        ASSERT_TRUE (quarmelo::test::dispatchMessagesUntil ([&] { return host.holdsAWindow(); },
                                                            quarmelo::test::backgroundWorkBoundMs));
        ShownInWindow shown;
        EXPECT_TRUE (settlesTo (shown, control, true));
        c.hide (host);
        EXPECT_TRUE (settlesTo (shown, control, c.seenWhileHidden));
        // The component itself never changed: only the window system knows.
        EXPECT_TRUE (control.isVisible() && editor.isVisible());
        c.show (host);
        EXPECT_TRUE (settlesTo (shown, control, true));
        editor.removeFromDesktop();
    }
}
} // namespace
