/*
 * Builds the one-line readout of a control: name, colon, value and unit. The parameter's own text
 * comes first; a float parameter's text is then shortened by parsing it and printing it again, and
 * a unit is added from the parameter's label or, failing that, from the fallback table.
 */
#include "UI/Controls/ReadoutText.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vornith::ui
{
namespace
{
bool isPlainNumber (const juce::String& text)
{
    // Filters by character, so "1.5 kHz" or "-inf" fails and keeps its own text.
    return text.containsOnly ("+-0123456789.eE") && text.containsAnyOf ("0123456789");
}

int decimalsFor (double x)
{
    // Keeps two significant digits, up to six decimals: 0.00123 has exponent -3, giving 4 decimals
    // and "0.0012".
    if (x != 0.0 && std::abs (x) < 0.01)
        return std::min (1 - (int) std::floor (std::log10 (std::abs (x))), 6);
    return 2;
}

juce::String unitFor (const juce::RangedAudioParameter& parameter, preview::Control control)
{
    const auto label = parameter.getLabel().trim();
    return label.isNotEmpty() ? label : fallbackUnitForControl (control);
}
} // namespace

juce::String withoutTrailingZeros (juce::String text)
{
    // Without this test "100" would shrink to "1"; "10.00" becomes "10." and then "10".
    if (text.containsChar ('.'))
        text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
    return text == "-0" ? juce::String ("0") : text;
}

juce::String tidiedNumberText (const juce::String& valueText)
{
    if (! isPlainNumber (valueText))
        return valueText;
    const auto x = std::strtod (valueText.toRawUTF8(), nullptr);
    // Text such as "1e999" overflows to infinity and stays as it was.
    if (! std::isfinite (x))
        return valueText;
    const auto tidied = withoutTrailingZeros (juce::String (x, decimalsFor (x)));
    // A tiny value must not read as 0: it keeps the parameter's own text.
    if (x == 0.0 || tidied.getDoubleValue() != 0.0)
        return tidied;
    return valueText;
}

juce::String fallbackUnitForControl (preview::Control control)
{
    switch (preview::indexOf (control))
    {
        case 3: case 12: case 21:
            return "cent";
        case 28: case 58: case 74: case 78: case 84: case 92: case 210:
            return "Hz";
        case 31: case 32: case 34: case 35: case 36: case 38: case 55:
            return "s";
        case 39: case 56:
            return "ms";
        default:
            return {};
    }
}

juce::String readoutTextFor (const ControlEnvironment& environment, preview::Control control, float value)
{
    const auto id = controlIdText (control);
    const auto* parameter = parameterFor (environment, control);
    if (parameter == nullptr)
        return id.toUpperCase() + ": --";

    const auto clamped = juce::jlimit (0.0f, 1.0f, value);
    auto valueText = parameter->getText (clamped, 64).trim();
    // Choice names and other non-float texts may look like numbers, so they are left alone.
    if (dynamic_cast<const juce::AudioParameterFloat*> (parameter) != nullptr)
        valueText = tidiedNumberText (valueText);

    if (valueText.isEmpty())
        valueText = juce::String (clamped, 3);

    const auto unit = unitFor (*parameter, control);
    // Text that already ends in its unit, in either case, does not get it twice.
    if (unit.isNotEmpty() && ! valueText.endsWithIgnoreCase (unit))
        valueText << " " << unit;

    auto name = parameter->getName (64).trim();
    if (name.isEmpty())
        name = id;
    return name.toUpperCase() + ": " + valueText;
}
} // namespace vornith::ui
