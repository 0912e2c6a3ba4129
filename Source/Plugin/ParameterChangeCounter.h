#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "Engine/ParameterReads.h"

#include <string_view>

namespace vornith::plugin
{
/** Counts every change of the instrument's host parameters. The tree's raw
    value of a parameter only ever changes right before the tree tells its
    listeners, on whatever thread made the change; this listener then raises
    the count the sound engine reads. */
class ParameterChangeCounter : public engine::ParameterChangeCount,
                               private juce::AudioProcessorValueTreeState::Listener
{
public:
    ParameterChangeCounter() = default;
    ~ParameterChangeCounter() override;

    /** Message thread, at construction: listens to the parameter `id`. */
    void listenTo (juce::AudioProcessorValueTreeState& tree, std::string_view id);

private:
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    juce::AudioProcessorValueTreeState* listenedTree = nullptr;
    juce::StringArray listenedIds;

    JUCE_DECLARE_NON_COPYABLE (ParameterChangeCounter)
};
} // namespace vornith::plugin
