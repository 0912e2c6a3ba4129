#pragma once

namespace quarmelo::test
{
/** Makes X protocol errors non-fatal for the rest of the process, as JUCE
    does in a standalone application but not in a plug-in. A virtual X server
    without a window manager lacks the window-manager atoms JUCE sets on a
    new window; the default Xlib handler would end the test program there.
    Errors are written to stderr. Call before the first window opens. */
void tolerateX11Errors();
} // namespace quarmelo::test
