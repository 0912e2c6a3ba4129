#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "Model/AtomicSinglePolivoksModes.h"

#include <functional>

namespace quarmelo::tools
{
/** A processor that plays nothing and keeps no state of its own: it owns a
    parameter tree and nothing else, so a test or a tool sees the parameters
    exactly as a host would (index order, ids, ranges, texts and the plain to
    normalised conversion) without the instrument's engine behind them. */
class ParameterTreeProcessor : public juce::AudioProcessor
{
public:
    using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;
    using LayoutFactory = std::function<Layout (vornith::model::AtomicSinglePolivoksModes&)>;

    /** The instrument's whole parameter layout. */
    ParameterTreeProcessor();
    /** A layout of the caller's own, built against this processor's filter-model modes. */
    explicit ParameterTreeProcessor (const LayoutFactory& makeLayout);

    /** The parameter at this host index. */
    juce::RangedAudioParameter& parameter (int index) const;

    vornith::model::AtomicSinglePolivoksModes modes;
    juce::AudioProcessorValueTreeState tree;

    //==============================================================================
    const juce::String getName() const override { return "Parameters"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    using juce::AudioProcessor::processBlock;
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
} // namespace quarmelo::tools
