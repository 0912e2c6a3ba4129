#pragma once

#include <juce_core/juce_core.h>

namespace vornith::state::banks
{
/** The id rule of expansion skins, shared by the skin code and the library:
    "expansion." first, 11 to 96 characters of a-z, 0-9, ".", "_" and "-",
    never two dots in a row. The built-in skins' ids never pass it. */
inline bool validExpansionSkinId (const juce::String& text)
{
    return text.startsWith ("expansion.") && text.length() >= 11 && text.length() <= 96
        && text.containsOnly ("abcdefghijklmnopqrstuvwxyz0123456789._-") && ! text.contains ("..");
}
} // namespace vornith::state::banks
