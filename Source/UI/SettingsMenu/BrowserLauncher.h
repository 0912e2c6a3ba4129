#pragma once

#include <juce_core/juce_core.h>

namespace vornith::ui
{
/** Opens web addresses in the user's browser. The framework's own launcher
    hands the address to a shell on this system; this one starts xdg-open
    with the address as a single argument, so no part of it is ever read as
    a command. */
struct BrowserLauncher
{
    /** Starts the browser for an http or https address and returns whether
        it could be started; other schemes are refused. Message thread only. */
    static bool open (const juce::URL& url);
};
} // namespace vornith::ui
