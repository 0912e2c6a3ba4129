#include "HostDefaults.h"

#include "ParameterTreeProcessor.h"

#include <juce_events/juce_events.h>

#include <charconv>

namespace quarmelo::factory
{
namespace
{
/** A host keeps a parameter's value as a place 0..1 in its range; this is the
    plain number with the fewest significant digits at that place. A number
    beyond the range's end would also convert to the end's place (130 for a
    default of 127), so only numbers inside the range count. */
float shortestPlainValueAt (const juce::RangedAudioParameter& parameter, float normalised)
{
    const auto& range = parameter.getNormalisableRange();
    const auto exact = parameter.convertFrom0to1 (normalised);

    for (int digits = 1; digits < 9; ++digits)
    {
        char text[32];
        const auto end = std::to_chars (text, text + sizeof (text), exact, std::chars_format::general, digits).ptr;
        auto shorter = exact;
        std::from_chars (text, end, shorter);

        if (shorter >= range.start && shorter <= range.end && parameter.convertTo0to1 (shorter) == normalised)
            return shorter;
    }

    return exact;
}
} // namespace

std::array<float, vornith::state::parameterCount> hostDefaults()
{
    // A parameter tree starts a timer, which needs JUCE's message system; a
    // command-line tool has none of its own, and a caller that has one keeps it.
    const juce::ScopedJuceInitialiser_GUI messageSystem;
    const quarmelo::tools::ParameterTreeProcessor layout;
    std::array<float, vornith::state::parameterCount> values {};

    for (int i = 0; i < vornith::state::parameterCount; ++i)
    {
        const auto& parameter = layout.parameter (i);
        values[(size_t) i] = shortestPlainValueAt (parameter, parameter.getDefaultValue());
    }

    return values;
}
} // namespace quarmelo::factory
