#pragma once

// A bare processor that owns nothing but the parameter tree, so the tests see
// the parameters exactly as a host would (index order, ids, ranges, texts).

#include <juce_audio_processors/juce_audio_processors.h>

#include "Plugin/Parameters/AtomicSinglePolivoksModes.h"
#include "Plugin/Parameters/ParameterLayout.h"

namespace quarmelo::test
{

class ParameterHost final : public juce::AudioProcessor
{
public:
    ParameterHost()
        : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
          tree (*this, nullptr, "PARAMETERS", vornith::state::createParameterLayout (modes))
    {
    }

    vornith::model::AtomicSinglePolivoksModes modes;
    juce::AudioProcessorValueTreeState tree;

    juce::RangedAudioParameter& parameter (int row) const
    {
        return *dynamic_cast<juce::RangedAudioParameter*> (getParameters()[row]);
    }

    const juce::String getName() const override { return "ParameterHost"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return "Default"; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};

} // namespace quarmelo::test
