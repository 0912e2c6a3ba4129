#pragma once

#include <juce_core/juce_core.h>

namespace vornith::state
{
/** A category or bank label that can name a folder of the library: trimmed,
    1 to 64 characters, no leading ".", none of / \ : and no line breaks or
    tabs, and already a legal file name. */
bool validLibraryLabel (const juce::String& label);
} // namespace vornith::state
