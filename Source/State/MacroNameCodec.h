#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace vornith::state
{
/** The four macro knobs' names as stored in the state, presets and undo steps. */
using MacroNames = std::array<juce::String, 4>;

inline constexpr int maximumMacroNameLength = 12;

/** Longest "macroNamesV1" text accepted, in UTF-8 bytes. */
inline constexpr int maximumMacroNamesTextBytes = 1024;

/** "MACRO 1" .. "MACRO 4", the names every new instance starts with. */
MacroNames defaultMacroNames();

/** The default name of macro `index` (0..3). */
juce::String defaultMacroName (int index);

/** The names as a one-line JSON array of four strings ("macroNamesV1"). */
juce::String encodeMacroNames (const MacroNames& names);

/** Reads "macroNamesV1". A void value (property absent) is fine and gives the
    defaults. On failure the output still holds four usable names (the
    defaults), so a caller that only wants names can ignore the result. */
bool decodeMacroNames (const juce::var& value, MacroNames& names);

/** 1..12 characters, no white space at either end, no control character. */
bool validMacroName (const juce::String& name);

/** Turns what the user typed into a valid name: control characters dropped,
    trimmed, cut to 12 characters; the fallback when nothing is left. */
juce::String normaliseMacroName (const juce::String& text, const juce::String& fallback);
} // namespace vornith::state
