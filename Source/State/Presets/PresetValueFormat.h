#pragma once

#include <juce_core/juce_core.h>

namespace vornith::state
{
/** The text of parameter `index`'s value in a preset file: clamped into the
    parameter's range and, for a stepped parameter, put on its grid (1, 0.1
    or 0.01) and printed with as many decimals; a continuous value gets 9
    significant digits, or 17 when 9 would read back outside the range.
    Independent of the C locale, so a host's language never changes a file. */
juce::String formatParameterValue (int index, float value);

/** Reads a number as the C library's strtod in the "C" locale would,
    requiring the whole text to be used. */
bool parseWholeNumber (const juce::String& text, double& result);
} // namespace vornith::state
