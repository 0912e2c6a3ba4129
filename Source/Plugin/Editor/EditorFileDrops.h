#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vornith::plugin::filedrops
{
/** The extensions of the content the editor takes, without the dot. */
inline constexpr const char* contentExtensions[] = { "quarmelopreset", "quarmelobank", "quarmelolibrary",
                                                     "quarmeloskin", "zip", "wav", "aif", "aiff" };

/** Whether a drop of `paths` is one the editor takes: exactly one item, an
    existing folder or a file with one of the content extensions in any
    case. */
bool isAcceptedDrop (const juce::StringArray& paths);
} // namespace vornith::plugin::filedrops
