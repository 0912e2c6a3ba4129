#include "FileDrop.h"

#include "XdndFileSource.h"

#include <chrono>
#include <cstdio>

namespace quarmelo::lifecycle
{
namespace
{
    // Generous, for a plug-in slowed down by valgrind.
    constexpr int answerBoundMs = 60000;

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

    struct CentreOnScreen
    {
        int x = 0, y = 0;
    };

    CentreOnScreen centreOf (Display* display, Window window)
    {
        XWindowAttributes attributes {};
        XGetWindowAttributes (display, window, &attributes);
        CentreOnScreen centre;
        Window child = None;
        XTranslateCoordinates (display, window, DefaultRootWindow (display), attributes.width / 2,
                               attributes.height / 2, &centre.x, &centre.y, &child);
        return centre;
    }

    struct DropTarget
    {
        Window window = None;
        CentreOnScreen centre;
    };

    /** The window under the centre of the host's window that takes file
        drops. The editor may still be putting its window up (slowly under
        valgrind on a busy machine), so this asks again, running the host's
        loop between, until the bound. */
    DropTarget dropTargetIn (Display* display, Window hostWindow, const xdnd::FileSource& source,
                             const std::function<void (int)>& runHostLoop)
    {
        const auto bound = std::chrono::steady_clock::now() + std::chrono::milliseconds (answerBoundMs);
        for (;;)
        {
            DropTarget target;
            target.centre = centreOf (display, hostWindow);
            target.window = source.targetAt (target.centre.x, target.centre.y);
            if (target.window != None || std::chrono::steady_clock::now() > bound)
                return target;
            runHostLoop (20);
        }
    }
} // namespace

std::string dropFileOnWindow (unsigned long window, const std::string& path,
                              const std::function<void (int)>& runHostLoop)
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return "the drop source has no X display";
    std::string failure;
    {
        xdnd::FileSource source (display, fileUri (path) + "\r\n");
        const auto target = dropTargetIn (display, window, source, runHostLoop);
        failure = target.window == None
                      ? "no window in the editor took file drops within the bound"
                      : source.drop (target.window, target.centre.x, target.centre.y, runHostLoop, answerBoundMs,
                                     answerBoundMs);
    }
    XCloseDisplay (display);
    return failure;
}
} // namespace quarmelo::lifecycle
