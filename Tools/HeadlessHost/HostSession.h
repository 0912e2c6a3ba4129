#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "HostPlayHead.h"

#include <memory>
#include <vector>

namespace quarmelo::host
{
/** What a host learns about a plug-in before it plays it. */
struct PluginIdentity
{
    juce::String name, vendor, category, version, format;
    bool isInstrument = false;
    int numInputBuses = 0;
    int numOutputBuses = 0;
    juce::StringArray outputBusNames;
    juce::StringArray outputBusLayouts;
    bool acceptsMidi = false;
    bool producesMidi = false;
    int numPrograms = 0;
    juce::String firstProgramName;
};

/** One parameter as the host sees it through the plug-in interface. */
struct HostParameter
{
    int index = 0;
    juce::String id;          // the host-side parameter identifier
    juce::String name;
    juce::String label;
    float defaultValue = 0.0f; // normalised
    int numSteps = 0;
    bool automatable = false;
    bool discrete = false;
    bool boolean = false;
    juce::String defaultText;
};

/** A loaded VST3 instance, prepared at one rate and block size. */
class HostSession
{
public:
    /** Loads the first plug-in of a .vst3 bundle; null with a message on failure. */
    static std::unique_ptr<HostSession> load (const juce::File& bundle, double sampleRate, int blockSize,
                                              juce::String& error);
    ~HostSession();

    juce::AudioPluginInstance& instance() noexcept { return *plugin; }
    const juce::PluginDescription& description() const noexcept { return pluginDescription; }

    PluginIdentity identity() const;

    /** The automatable parameters in host order (what a DAW offers for automation). */
    std::vector<HostParameter> automatableParameters() const;

    /** Sets a parameter, found by its display name, to a normalised value. */
    bool setParameterByName (const juce::String& name, float normalisedValue);

    /** Renders `totalSamples` frames in blocks of `blockSize`, feeding each block
        the events of `events` (sample positions from the start of the render). */
    juce::AudioBuffer<float> render (const juce::MidiBuffer& events, int totalSamples, int blockSize);

    juce::MemoryBlock saveState();
    /** Hands the data to the instance as a DAW does, whatever it holds. */
    void restoreState (const juce::MemoryBlock& state);
    /** Hands a saved state to the instance; false, with the reason, when the
        data is not a VST3 host's saved state or the instance did not take it. */
    bool restoreCheckedState (const juce::MemoryBlock& state, juce::String& error);

    double getSampleRate() const noexcept { return sampleRate; }
    int getBlockSize() const noexcept { return blockSize; }
    HostPlayHead& playHead() noexcept { return *transport; }

private:
    HostSession (std::unique_ptr<juce::AudioPluginInstance>, juce::PluginDescription, double, int);

    std::unique_ptr<juce::AudioPluginInstance> plugin;
    juce::PluginDescription pluginDescription;
    double sampleRate;
    int blockSize;
    std::unique_ptr<HostPlayHead> transport;
};

/** The instrument's own state tree inside a VST3 host's saved state (the
    hosting layer's XML keeps it base64-coded under "IComponent"); an
    invalid tree when there is none. `wrapper` receives the XML, to put a
    changed tree back. */
juce::ValueTree readInstrumentState (const juce::MemoryBlock& hostBlob, std::unique_ptr<juce::XmlElement>& wrapper);

/** The VST3 bundle a build produced, from the environment or next to the tool. */
juce::File findBundle (const juce::String& explicitPath);
} // namespace quarmelo::host
