#pragma once

#include "UI/Controls/ControlEnvironment.h"

namespace vornith::ui
{
/** The floating readout of a control at normalised value `value`: the
    parameter's name in upper case, a colon and the value with its unit
    ("FILTER FREQUENCY: 1000 Hz"); the id and "--" without a parameter. */
juce::String readoutTextFor (const ControlEnvironment& environment, preview::Control control, float value);

/** The unit shown for a control whose parameter has no label of its own. */
juce::String fallbackUnitForControl (preview::Control control);

/** A parameter's own value text shortened for reading: a plain number gets
    two decimals, or enough to show a small non-zero value, without trailing
    zeros; "-0" reads "0". Any other text, or a number that would read as 0
    though it is not, comes back unchanged. */
juce::String tidiedNumberText (const juce::String& valueText);

/** `text` without trailing zeros after its decimal point, without the point
    when nothing follows it, and "-0" as "0". */
juce::String withoutTrailingZeros (juce::String text);
} // namespace vornith::ui
