#pragma once

// A left click where the user would make it: the server's pointer moved to a
// point of the window and the button pressed and released there (XTest), on
// an X connection of the caller's choosing.

namespace quarmelo::lifecycle
{
// Clicks at (x, y) of the window, in the window's own pixels.
void clickWindowAt (unsigned long window, int x, int y);
} // namespace quarmelo::lifecycle
