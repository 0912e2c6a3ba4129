#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace vornith::plugin
{
/** Shows a folder in the desktop's file browser; the result carries a
    readable error when the browser could not be started. Injected, so tests
    never start one. */
using FolderReveal = std::function<juce::Result (const juce::File& folder)>;

/** Starts `xdg-open` with the folder's path as its own argument. JUCE's
    `File::revealToUser` and `Process::openDocument` hand a quoted path to
    `/bin/sh -c`, where a folder named with `$(...)` would run as a command;
    an argument vector never passes through a shell. Message thread. */
juce::Result revealWithXdgOpen (const juce::File& folder);

/** The arguments `revealWithXdgOpen` starts. */
juce::StringArray xdgOpenArguments (const juce::File& folder);
} // namespace vornith::plugin
