#pragma once

// A file dropped on the editor the way a file manager drops one (XDND): the
// only way a host's user hands the plug-in a package without its own file
// dialog. The source speaks on an X connection of its own, so the host's
// connection and its run loop stay as they are; while it waits for the
// plug-in's answers it lets the host's loop run.

#include <functional>
#include <string>

namespace quarmelo::lifecycle
{
// Drops the file on the middle of the window (the host's window, the editor
// embedded in it) and waits until the window under that point has taken it.
// `runHostLoop (ms)` runs the host's loop for that many milliseconds; it is
// called while waiting. Returns a failure, or an empty string.
std::string dropFileOnWindow (unsigned long window, const std::string& path,
                              const std::function<void (int)>& runHostLoop);
} // namespace quarmelo::lifecycle
