#pragma once

// A processor for state and editing tests: on the heap (its schedulers are
// large), with no user default sound in the way.

#include "Plugin/PluginProcessor.h"

#include <memory>
#include <string_view>

namespace quarmelo::test
{
std::unique_ptr<VornithAudioProcessor> makeProcessor();

/** The plain value of a parameter. */
float plain (const VornithAudioProcessor& processor, std::string_view id);

/** Sets a parameter's plain value the way a host does. */
void setPlain (VornithAudioProcessor& processor, std::string_view id, float value);

/** One whole editor edit of a control: begin, set, end. */
void editControl (VornithAudioProcessor& processor, std::string_view id, float plainValue);

juce::MemoryBlock stateOf (VornithAudioProcessor& processor);
juce::MemoryBlock editStateOf (VornithAudioProcessor& processor);
void load (VornithAudioProcessor& processor, const juce::MemoryBlock& blob);
} // namespace quarmelo::test
