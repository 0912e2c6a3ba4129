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

#include "UI/Controls/WindowVisibility.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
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

    /** A window of the host's own inside its window, shown. */
    Window addChild()
    {
        const auto child = XCreateSimpleWindow (display, host, 0, 0, 50, 50, 0, 0, 0);
        XMapWindow (display, child);
        XSync (display, False);
        return child;
    }

    void destroy (Window window)
    {
        XDestroyWindow (display, window);
        XSync (display, False);
    }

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

namespace
{
using vornith::ui::WindowVisibility;

void* handleOf (Window window) { return (void*) window; }

bool settlesTo (WindowVisibility& visibility, void* window, bool expected)
{
    return quarmelo::test::dispatchMessagesUntil ([&] { return visibility.canBeSeen (window) == expected; },
                                                  quarmelo::test::backgroundWorkBoundMs);
}

/** The sockets this process holds open: each X connection is one. */
std::size_t openSockets()
{
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator ("/proc/self/fd"))
    {
        std::error_code error;
        const auto target = std::filesystem::read_symlink (entry.path(), error);
        if (! error && target.string().rfind ("socket:", 0) == 0)
            ++count;
    }
    return count;
}

TEST (RealWindowVisibility, OneConnectionOpensAtTheFirstQuestionAndClosesWithItsLastUser)
{
    EmbeddingHost host;
    ASSERT_TRUE (host.connected()) << "no X server: run under xvfb-run";
    const auto before = openSockets();

    // Twice, as a host opens and closes editors: nothing is left from the first.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round);
        {
            juce::SharedResourcePointer<WindowVisibility> first;
            EXPECT_EQ (openSockets(), before) << "an editor that never asked opened a connection";
            EXPECT_TRUE (first->canBeSeen (host.window()));
            EXPECT_EQ (openSockets(), before + 1);

            juce::SharedResourcePointer<WindowVisibility> second;
            EXPECT_TRUE (second->canBeSeen (host.window()));
            EXPECT_EQ (openSockets(), before + 1) << "a second editor opened a second connection";
        }
        EXPECT_EQ (openSockets(), before) << "the connection outlived its last user";
    }
}

/** The process's Xlib error handler, as a host installs it: counts what
    reaches it. */
std::atomic<int> errorsTheHostSaw { 0 };

int hostsErrorHandler (Display*, XErrorEvent*)
{
    ++errorsTheHostSaw;
    return 0;
}

/** A host's thread that keeps installing its error handler, as a host that
    traps errors around its own calls does, and counts the times it finds
    another handler in its place. */
class HandlerInstallingThread
{
public:
    HandlerInstallingThread() : previous (XSetErrorHandler (hostsErrorHandler)), thread ([this] { run(); }) {}

    ~HandlerInstallingThread()
    {
        stop = true;
        thread.join();
        XSetErrorHandler (previous);
    }

    int foreignHandlersFound() const { return foreign; }

private:
    void run()
    {
        while (! stop)
            if (XSetErrorHandler (hostsErrorHandler) != hostsErrorHandler)
                ++foreign;
    }

    XErrorHandler previous;
    std::atomic<bool> stop { false };
    std::atomic<int> foreign { 0 };
    std::thread thread;
};

/** Runs without DISPLAY, as in a process no X server is given to. */
class WithoutDisplay
{
public:
    WithoutDisplay()
    {
        if (const char* value = std::getenv ("DISPLAY"))
            saved = value;
        unsetenv ("DISPLAY");
    }

    ~WithoutDisplay()
    {
        if (saved)
            setenv ("DISPLAY", saved->c_str(), 1);
    }

private:
    std::optional<std::string> saved;
};

TEST (RealWindowVisibility, WhatCannotBeLearnedCountsAsSeenAndNoErrorReachesTheHost)
{
    struct Case
    {
        const char* name;
        // Asks about a window that would not be seen if the server answered.
        std::function<bool (EmbeddingHost&, WindowVisibility&)> answersSeen;
    };
    const std::vector<Case> cases {
        { "no X server",
          [] (EmbeddingHost& host, WindowVisibility& visibility) {
              host.minimise (true);
              const WithoutDisplay noServer;
              return visibility.canBeSeen (host.window()) && visibility.canBeSeen (host.window());
          } },
        { "a window gone before the first question",
          [] (EmbeddingHost& host, WindowVisibility& visibility) {
              const auto gone = host.addChild();
              host.destroy (gone);
              return visibility.canBeSeen (handleOf (gone)) && visibility.canBeSeen (handleOf (gone));
          } },
        { "a watched window gone while its host is minimised",
          [] (EmbeddingHost& host, WindowVisibility& visibility) {
              const auto child = host.addChild();
              if (! settlesTo (visibility, handleOf (child), true))
                  return false;
              host.minimise (true);
              if (! settlesTo (visibility, handleOf (child), false))
                  return false;
              host.destroy (child);
              return settlesTo (visibility, handleOf (child), true);
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EmbeddingHost host;
        ASSERT_TRUE (host.connected()) << "no X server: run under xvfb-run";
        errorsTheHostSaw = 0;
        HandlerInstallingThread hostsThread;
        WindowVisibility visibility;

        EXPECT_TRUE (c.answersSeen (host, visibility));
        // The requests about windows that are gone failed on the editor's
        // own connection: the host neither heard of them nor found its
        // handler replaced while they ran.
        EXPECT_EQ (errorsTheHostSaw.load(), 0);
        EXPECT_EQ (hostsThread.foreignHandlersFound(), 0);
    }
}
} // namespace
