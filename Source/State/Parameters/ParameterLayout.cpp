/*
 * Turns the parameter table into the layout handed to the host: one pass over the rows, in table
 * order, with each row going to the LayoutBuilder call that fits its kind. Small helpers derive
 * what a floating row needs beyond its plain columns, namely its range and its text conversion.
 * The shared filter modes are only passed through to the filter-model rows.
 */
#include "State/Parameters/ParameterLayout.h"

#include "Parameters/ParameterTable.h"
#include "State/Parameters/LayoutBuilder.h"
#include "State/Parameters/ParameterChoices.h"
#include "State/Parameters/ParameterCurves.h"

// Every host parameter is built from its row of the parameter table, with the
// host's columns (default and step) where they part from the stored ones.

namespace vornith::state
{

namespace
{
    using parameters::Curve;
    using parameters::Kind;
    using parameters::Parameter;
    using parameters::Text;

    juce::String text (std::string_view s)
    {
        // The length is passed explicitly because a string_view need not end in a null character.
        return juce::String::fromUTF8 (s.data(), static_cast<int> (s.size()));
    }

    juce::NormalisableRange<float> rangeOf (const Parameter& p)
    {
        // The three special curves bring their own mapping, so for them the row's hostStep, centre
        // and skew have no effect; a linear row goes on to the code below.
        switch (p.curve)
        {
            case Curve::envelopeTime:   return makeEnvelopeTimeRange();
            case Curve::envelopeAmount: return makeEnvelopeAmountRange();
            case Curve::logHz:          return makeLogHzRange (p.minimum(), p.maximum());
            case Curve::linear:         break;
        }

        // A centre of 0 means that none is given, so such a row is shaped by its skew instead.
        // When a centre is given, the skew is ignored.
        if (p.centre != 0.0f)
            return makeCentredRange (p.minimum(), p.maximum(), p.hostStep, p.centre);

        return { p.minimum(), p.maximum(), p.hostStep, p.skew };
    }

    juce::AudioParameterFloatAttributes attributesOf (const Parameter& p)
    {
        const auto attributes = juce::AudioParameterFloatAttributes().withLabel (text (p.unit));

        switch (p.text)
        {
            case Text::signedPercent:
                return attributes.withStringFromValueFunction (signedPercentText).withValueFromStringFunction (signedPercentValue);
            case Text::degrees:
                return attributes.withStringFromValueFunction (degreeText).withValueFromStringFunction (degreeValue);
            case Text::standard:
                // Only the unit label is set here, which leaves the conversion between value and
                // text to the framework.
                break;
        }

        return attributes;
    }

    void addParameter (LayoutBuilder& builder, const Parameter& p, vornith::model::AtomicSinglePolivoksModes& modes)
    {
        const auto id = text (p.id);
        const auto name = text (p.shownName());
        // The cast drops any fraction, so 2.9 would become 2. Only the choice and integer kinds
        // use this; floating and toggle rows read the float itself.
        const auto hostDefault = static_cast<int> (p.hostDefault);

        switch (p.kind)
        {
            case Kind::floating:
                builder.addFloat (id, p.versionHint, name, rangeOf (p), p.hostDefault, attributesOf (p));
                break;
            case Kind::choice:
                builder.addChoice (id, p.versionHint, name, choices::labelsOf (p.labels), hostDefault);
                break;
            case Kind::toggle:
                builder.addSwitch (id, p.versionHint, name, p.hostDefault > 0.5f);
                break;
            case Kind::integer:
                builder.addInteger (id, p.versionHint, name, static_cast<int> (p.minimum()), static_cast<int> (p.maximum()), hostDefault);
                break;
            case Kind::filterModel:
                // Filter 2's row is recognised by its address, not by comparing ids. `p` must
                // therefore be the table's own row: a copy would never match and would be built as
                // filter 1's parameter.
                builder.addFilterModel (id, p.versionHint, name, modes, &p == &parameters::parameter ("filter2.mode"));
                break;
        }
    }
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout (vornith::model::AtomicSinglePolivoksModes& modes)
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    LayoutBuilder builder { layout };

    // Rows are taken by reference because addParameter compares their addresses. The table's order
    // becomes the host's parameter order.
    for (const auto& p : parameters::table)
        addParameter (builder, p, modes);

    // Checked in debug builds only: a row whose kind added no parameter would shift the index of
    // every row after it.
    jassert (builder.nextRow() == parameterCount);
    return layout;
}

} // namespace vornith::state
