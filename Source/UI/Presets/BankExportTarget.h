#pragma once

#include <juce_core/juce_core.h>

namespace vornith::ui::bankexport
{
/** The extension every exported bank file carries, without the dot. */
inline constexpr const char* extension = "quarmelobank";

/** The file a bank export chosen as `chosen` writes: the chosen name with
    the bank extension in place of any other ("My Sounds.txt" becomes
    "My Sounds.quarmelobank" in the same folder). */
juce::File targetFor (const juce::File& chosen);

/** Why an export chosen as `chosen` must not go ahead, or empty when it may.
    A save dialog warns only about the name as typed, so an existing file
    that the forced extension lands on instead is never replaced unasked. */
juce::String refusalFor (const juce::File& chosen);
} // namespace vornith::ui::bankexport
