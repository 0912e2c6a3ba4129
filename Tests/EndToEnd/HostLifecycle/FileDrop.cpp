#include "FileDrop.h"

#include "XdndFileSource.h"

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
        const auto centre = centreOf (display, window);
        const auto target = source.targetAt (centre.x, centre.y);
        failure = target == None ? "no window in the editor takes file drops"
                                 : source.drop (target, centre.x, centre.y, runHostLoop, answerBoundMs, answerBoundMs);
    }
    XCloseDisplay (display);
    return failure;
}
} // namespace quarmelo::lifecycle
