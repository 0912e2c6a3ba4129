#pragma once

#include <juce_core/juce_core.h>

namespace vornith::state::content
{
/** Longest path text and deepest path accepted inside a package. */
inline constexpr int maximumPathLength = 768;
inline constexpr int maximumPathSegments = 24;

/** Files that archives and folders carry along but that are never copied,
    listed or hashed: macOS resource forks and folder settings, and read-me
    and licence texts. */
bool ancillary (const juce::String& relativePath);

/** Refuses (throws with one sentence) any path from a package, archive or
    receipt that could leave its folder, mean different things on different
    systems, or name a device. Outside text must never decide where a file is
    written, so every such path passes here before it is joined to a folder. */
void safePath (const juce::String& path);

/** True when the file exists as a regular file strictly inside the folder
    and neither it nor any folder between them is a symbolic link. */
bool isContainedPlainFile (const juce::File& folder, const juce::File& file);
} // namespace vornith::state::content
