#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "Model/AtomicSinglePolivoksModes.h"

namespace vornith::state
{

/** Appends host parameters to a layout one row at a time, in host order.

    Every parameter's id must be the id of its row in `parameterIds`: the row is
    the host index, the control number and the position in the stored state, so
    a parameter declared out of order would silently move every later one. */
class LayoutBuilder
{
public:
    explicit LayoutBuilder (juce::AudioProcessorValueTreeState::ParameterLayout& layoutToFill) noexcept;

    /** The row the next parameter will occupy. */
    int nextRow() const noexcept { return row; }

    void addFloat (const juce::String& id, int versionHint, const juce::String& name,
                   juce::NormalisableRange<float> range, float defaultValue,
                   const juce::AudioParameterFloatAttributes& attributes = {});
    void addChoice (const juce::String& id, int versionHint, const juce::String& name,
                    const juce::StringArray& labels, int defaultIndex);
    void addSwitch (const juce::String& id, int versionHint, const juce::String& name, bool defaultOn);
    void addInteger (const juce::String& id, int versionHint, const juce::String& name,
                     int minimum, int maximum, int defaultValue);
    void addFilterModel (const juce::String& id, int versionHint, const juce::String& name,
                         vornith::model::AtomicSinglePolivoksModes& modes, bool isFilter2);

private:
    juce::ParameterID parameterIdFor (const juce::String& id, int versionHint) const;
    void append (std::unique_ptr<juce::RangedAudioParameter> parameter);

    juce::AudioProcessorValueTreeState::ParameterLayout& layout;
    int row = 0;
};

} // namespace vornith::state
