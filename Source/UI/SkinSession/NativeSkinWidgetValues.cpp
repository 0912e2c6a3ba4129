// Widget readings shared by the content key and the skin painting.

#include "UI/SkinSession/NativeSkinWidgetValues.h"

#include "UI/Controls/BinaryChoiceButton.h"

#include <algorithm>

namespace vornith::skin::native
{
size_t scopeSampleCount (const dsp::OutputScopeSnapshot& frame) noexcept
{
    return static_cast<size_t> (std::min<std::uint64_t> (frame.count, dsp::OutputScopeSnapshot::capacity));
}

juce::String filterTargetText (const ui044::BinaryChoiceButton& button)
{
    return "F" + juce::String (juce::jlimit (0, 2, button.getState()) + 1);
}

float diceRollPhase (const juce::Component& dice)
{
    return static_cast<float> (dice.getProperties()["one.note.roll.phase"]);
}

bool isPerformanceWheel (const juce::String& ref)
{
    return ref == "SH-653" || ref == "SH-654";
}

float performanceWheelValue (const juce::Component& wheel, const juce::String& ref)
{
    // Made once: an identifier made from text takes the shared string
    // pool's lock, and this is asked on every tick of the skin session.
    static const juce::Identifier performanceValue ("performance.value");
    if (const auto* value = wheel.getProperties().getVarPointer (performanceValue))
        return static_cast<float> (*value);

    return ref == "SH-653" ? 0.5f : 0.0f;
}

juce::String trimmedValueText (const juce::String& value)
{
    const auto plainNumber = value.containsChar ('.') && value.containsOnly ("0123456789+-.") && value.length() >= 6;

    if (! plainNumber)
        return value;

    return value.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
}
} // namespace vornith::skin::native
