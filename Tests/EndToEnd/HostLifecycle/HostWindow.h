#pragma once

// The host's own X connection and the top-level window an editor is embedded
// in. The host installs no X error handler: an X error the plug-in causes ends
// this process, as it would end any host not built on JUCE.

#include <string>
#include <vector>

namespace quarmelo::lifecycle
{
class HostDisplay
{
public:
    HostDisplay();
    ~HostDisplay();

    HostDisplay (const HostDisplay&) = delete;
    HostDisplay& operator= (const HostDisplay&) = delete;

    bool isOpen() const { return display != nullptr; }
    int fd() const;
    void* handle() const { return display; }

    // Whether an atom exists on the server, without making it.
    bool hasAtom (const char* name) const;

    // Makes the atoms, as a window manager would have made them.
    void makeAtoms (const std::vector<const char*>& names);

    // Reads and drops every event waiting on the host's connection.
    void drainEvents();

    // Maps, moves and destroys a small top-level window, which every client
    // that watches the root window's children (JUCE's connection does) hears
    // of.
    void stirTopLevelWindows();

private:
    void* display = nullptr;
};

class HostWindow
{
public:
    // At `left` on the screen as far as the screen allows, so that windows
    // open together cover as little of each other's picture as they can.
    HostWindow (HostDisplay& display, int width, int height, int left = 0);
    ~HostWindow();

    HostWindow (const HostWindow&) = delete;
    HostWindow& operator= (const HostWindow&) = delete;

    unsigned long id() const { return window; }
    int getWidth() const { return width; }
    int getHeight() const { return height; }

    // The number of different colours on a grid over the window's picture as
    // the screen shows it, children included.
    int distinctColours() const;

    // Destroys the window now, as a host that quits tears its windows down.
    void destroy();

private:
    HostDisplay& display;
    unsigned long window = 0;
    int width = 0;
    int height = 0;
};
} // namespace quarmelo::lifecycle
