#pragma once

// What the content key and the skin painting both read from live widgets,
// read one way so the key changes exactly when the painting would.

#include "DSP/OutputScope.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vornith::ui044
{
class BinaryChoiceButton;
}

namespace vornith::skin::native
{
/** Samples per channel of a scope frame, never beyond what it holds. */
size_t scopeSampleCount (const dsp::OutputScopeSnapshot& frame) noexcept;

/** "F1", "F2" or "F3" for the button's filter target. */
juce::String filterTargetText (const ui044::BinaryChoiceButton& button);

/** The dice's roll progress ("one.note.roll.phase"); 0 when absent. */
float diceRollPhase (const juce::Component& dice);

/** Whether `ref` names one of the two performance wheels. */
bool isPerformanceWheel (const juce::String& ref);

/** A wheel's "performance.value": 0.5 for the pitch wheel and 0 for the
    modulation wheel when absent. */
float performanceWheelValue (const juce::Component& wheel, const juce::String& ref);

/** A numeric read-out without trailing zeros once it is six characters or
    longer ("12.500" reads "12.5", "10.000" reads "10"); shorter texts and
    texts with units stay as they are. */
juce::String trimmedValueText (const juce::String& value);
} // namespace vornith::skin::native
