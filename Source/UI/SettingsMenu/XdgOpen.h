#pragma once

#include <juce_core/juce_core.h>

namespace vornith::ui
{
/** Starts the desktop's opener (`xdg-open`) for one address or path. The
    framework's own launchers hand a quoted string to `/bin/sh -c`, where a
    name holding `$(...)` would run as a command; here the target is a single
    argument of an argument vector and never passes through a shell. Openers
    that have ended are reaped at the next start. Message thread only. */
bool startXdgOpen (const juce::String& target);

/** Shows a folder in the desktop's file browser through `startXdgOpen`; the
    result says why when the opener could not be started. */
juce::Result revealFolderWithXdgOpen (const juce::File& folder);

/** The argument vector `startXdgOpen` starts. */
juce::StringArray xdgOpenArguments (const juce::String& target);
} // namespace vornith::ui
