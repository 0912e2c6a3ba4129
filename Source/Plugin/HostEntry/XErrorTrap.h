#pragma once

// Keeps an X error the plug-in's own window teardown causes from ending the
// host. A host may destroy its window, and with it the editor's window inside,
// before it tells the view it was removed; JUCE then destroys a window that is
// already gone, and with no JUCE application in the process the error goes to
// Xlib's default handler, which exits. While a trap lives, errors about
// windows and drawables that no longer exist are dropped and every other
// error goes on to the handler that was installed before; the host's handler
// is put back when the trap ends. Traps are made on the host's UI thread, the
// only thread that closes views.

namespace vornith::plugin::hostentry
{
class XErrorTrap
{
public:
    XErrorTrap();
    ~XErrorTrap();

    XErrorTrap (const XErrorTrap&) = delete;
    XErrorTrap& operator= (const XErrorTrap&) = delete;
};
} // namespace vornith::plugin::hostentry
