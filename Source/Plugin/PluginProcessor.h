#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "Plugin/Parameters/AtomicSinglePolivoksModes.h"
#include "Plugin/Model/Control.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

/** The plug-in instance a host creates: it owns, by value, everything that runs
    without the editor. Members are declared in construction order; the subsystems
    that are not built yet join this object as they arrive. */
class VornithAudioProcessor : public juce::AudioProcessor
{
public:
    static constexpr int numControls = 506;

    VornithAudioProcessor();
    ~VornithAudioProcessor() override;

    //==============================================================================
    // Host identity
    const juce::String getName() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    double getTailLengthSeconds() const override;

    bool hasEditor() const override;
    juce::AudioProcessorEditor* createEditor() override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    //==============================================================================
    // Preparation and the audio block
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    //==============================================================================
    // State
    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    //==============================================================================
    // Parameter model
    static juce::AudioProcessorValueTreeState::ParameterLayout
        createParameterLayout (vornith::model::AtomicSinglePolivoksModes& modes);

    /** Index 0..109 of the modulation destination a control drives, or -1. */
    int destinationIndexForControl (vornith::preview::Control control) const;

    /** The per-control destination table filled at construction. */
    std::int16_t cachedDestinationForControl (int control) const noexcept;

    struct FilterModes
    {
        int filter1 = 0;
        int filter2 = 0;
    };
    FilterModes resolvedFilterModes() const noexcept;

    juce::AudioProcessorValueTreeState& getParameterTree() noexcept { return parameters; }
    juce::RangedAudioParameter* parameterForControl (int control) const noexcept;
    juce::AudioParameterChoice* choiceForControl (int control) const noexcept;
    std::atomic<float>* rawValueForControl (int control) const noexcept;

private:
    void cacheParameters();
    void fillDestinationTable();

    //==============================================================================
    std::recursive_mutex stateLock;
    vornith::model::AtomicSinglePolivoksModes polivoksModes;
    juce::AudioProcessorValueTreeState parameters;

    std::array<juce::RangedAudioParameter*, numControls> parameterObjects {};
    std::array<juce::AudioParameterChoice*, numControls> choiceParameters {};
    std::array<std::atomic<float>*, numControls> rawValues {};

    std::array<juce::String, 4> macroNames { "MACRO 1", "MACRO 2", "MACRO 3", "MACRO 4" };
    std::atomic<double> tailSeconds { 0.0 };

    double sampleRate = 48000.0;
    int maxBlockSize = 1;
    bool prepared = false;

    std::uint32_t viewStateWord = 128;
    std::array<std::int16_t, numControls> destinationForControl {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornithAudioProcessor)
};
