#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace vornith::skin::native
{
/** The absolute path of an existing file or folder with every link, "." and
    ".." resolved; nothing when it does not exist or cannot be resolved.
    JUCE follows one link at a time, so this asks the system. */
std::optional<juce::String> canonicalPath (const juce::File& file);

/** True when `inner` lies strictly below `outer`; both canonical paths. */
bool canonicallyInside (const juce::String& inner, const juce::String& outer);
} // namespace vornith::skin::native
