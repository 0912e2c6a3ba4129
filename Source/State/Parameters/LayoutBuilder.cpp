/*
 * Creates JUCE parameters of several kinds and hands them to a layout in row order. Each add
 * method first has its id checked against the table entry for the current row, then passes the
 * finished parameter to a shared append step that moves the row on. The order of the calls
 * therefore fixes the host order.
 */
#include "State/Parameters/LayoutBuilder.h"

#include "State/Parameters/ParameterTables.h"
#include "State/Parameters/SinglePolivoksParameter.h"

namespace vornith::state
{

// Keeps a reference, so the layout must outlive the builder. Counting starts at row 0 whatever the
// layout already holds.
LayoutBuilder::LayoutBuilder (juce::AudioProcessorValueTreeState::ParameterLayout& layoutToFill) noexcept
    : layout (layoutToFill)
{
}

juce::ParameterID LayoutBuilder::parameterIdFor (const juce::String& id, int versionHint) const
{
    // The bound is tested first so that the table is not read past its end. Both tests run in
    // debug builds only.
    jassert (row < parameterCount && id.toStdString() == parameterIds[static_cast<std::size_t> (row)]);
    return { id, versionHint };
}

// The layout takes ownership. Since the row changes nowhere else, nextRow() equals the number of
// parameters added through this builder.
void LayoutBuilder::append (std::unique_ptr<juce::RangedAudioParameter> parameter)
{
    layout.add (std::move (parameter));
    ++row;
}

void LayoutBuilder::addFloat (const juce::String& id, int versionHint, const juce::String& name,
                              juce::NormalisableRange<float> range, float defaultValue,
                              const juce::AudioParameterFloatAttributes& attributes)
{
    append (std::make_unique<juce::AudioParameterFloat> (parameterIdFor (id, versionHint), name,
                                                         std::move (range), defaultValue, attributes));
}

void LayoutBuilder::addChoice (const juce::String& id, int versionHint, const juce::String& name,
                               const juce::StringArray& labels, int defaultIndex)
{
    append (std::make_unique<juce::AudioParameterChoice> (parameterIdFor (id, versionHint), name, labels, defaultIndex));
}

void LayoutBuilder::addSwitch (const juce::String& id, int versionHint, const juce::String& name, bool defaultOn)
{
    append (std::make_unique<juce::AudioParameterBool> (parameterIdFor (id, versionHint), name, defaultOn));
}

void LayoutBuilder::addInteger (const juce::String& id, int versionHint, const juce::String& name,
                                int minimum, int maximum, int defaultValue)
{
    append (std::make_unique<juce::AudioParameterInt> (parameterIdFor (id, versionHint), name, minimum, maximum, defaultValue));
}

void LayoutBuilder::addFilterModel (const juce::String& id, int versionHint, const juce::String& name,
                                    vornith::model::AtomicSinglePolivoksModes& modes, bool isFilter2)
{
    append (std::make_unique<SinglePolivoksParameter> (parameterIdFor (id, versionHint), name, modes, isFilter2));
}

} // namespace vornith::state
