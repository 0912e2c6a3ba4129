#include "Plugin/PluginProcessor.h"

#include "Plugin/Parameters/ParameterLayout.h"
#include "Plugin/Parameters/ParameterTables.h"
#include "Plugin/ControlDestinations.h"
#include "State/StateIdentifiers.h"

//==============================================================================
VornithAudioProcessor::VornithAudioProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, vornith::state::rootType, createParameterLayout (polivoksModes))
{
    auto& tree = parameters.state;
    tree.setProperty (vornith::state::schemaVersionProperty, vornith::state::currentSchemaVersion, nullptr);
    tree.setProperty (vornith::state::productVersionProperty, vornith::state::currentProductVersion, nullptr);

    cacheParameters();
    fillDestinationTable();
}

VornithAudioProcessor::~VornithAudioProcessor() = default;

//==============================================================================
const juce::String VornithAudioProcessor::getName() const { return "QUARMELO"; }
bool VornithAudioProcessor::acceptsMidi() const { return true; }
bool VornithAudioProcessor::producesMidi() const { return false; }
bool VornithAudioProcessor::isMidiEffect() const { return false; }
double VornithAudioProcessor::getTailLengthSeconds() const { return tailSeconds.load (std::memory_order_relaxed); }

bool VornithAudioProcessor::hasEditor() const { return true; }

juce::AudioProcessorEditor* VornithAudioProcessor::createEditor()
{
    // Until the instrument's own editor exists, hosts get the generic
    // parameter editor so every control is still reachable.
    return new juce::GenericAudioProcessorEditor (*this);
}

int VornithAudioProcessor::getNumPrograms() { return 1; }
int VornithAudioProcessor::getCurrentProgram() { return 0; }
void VornithAudioProcessor::setCurrentProgram (int) {}

// VST3 validators reject an empty program name, so the single program has one.
const juce::String VornithAudioProcessor::getProgramName (int) { return "Default"; }
void VornithAudioProcessor::changeProgramName (int, const juce::String&) {}

//==============================================================================
void VornithAudioProcessor::prepareToPlay (double newSampleRate, int maximumBlockSize)
{
    if (newSampleRate > 768000.0)
        return;

    sampleRate = (std::isfinite (newSampleRate) && newSampleRate >= 8000.0) ? newSampleRate : 48000.0;
    maxBlockSize = maximumBlockSize >= 2 ? maximumBlockSize : 1;

    if (maximumBlockSize > 65536)
    {
        prepared = false;
        return;
    }

    prepared = true;
}

void VornithAudioProcessor::releaseResources()
{
    prepared = false;
}

bool VornithAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return layouts.getMainInputChannelSet().isDisabled()
        && layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

void VornithAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    buffer.clear();
    midi.clear();
}

//==============================================================================
void VornithAudioProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    const std::lock_guard<std::recursive_mutex> lock (stateLock);
    const auto state = parameters.copyState();
    juce::MemoryOutputStream stream (destination, false);
    state.writeToStream (stream);
}

void VornithAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return;

    const std::lock_guard<std::recursive_mutex> lock (stateLock);
    const auto tree = juce::ValueTree::readFromData (data, (size_t) sizeInBytes);
    if (tree.hasType (vornith::state::rootType))
        parameters.replaceState (tree);
}

//==============================================================================
juce::AudioProcessorValueTreeState::ParameterLayout
    VornithAudioProcessor::createParameterLayout (vornith::model::AtomicSinglePolivoksModes& modes)
{
    return vornith::state::createParameterLayout (modes);
}

void VornithAudioProcessor::cacheParameters()
{
    for (int control = 0; control < numControls; ++control)
    {
        const auto id = juce::String (vornith::state::parameterIds[(size_t) control].data(),
                                      vornith::state::parameterIds[(size_t) control].size());
        auto* parameter = parameters.getParameter (id);
        parameterObjects[(size_t) control] = parameter;
        choiceParameters[(size_t) control] = dynamic_cast<juce::AudioParameterChoice*> (parameter);
        rawValues[(size_t) control] = parameters.getRawParameterValue (id);
    }
}

void VornithAudioProcessor::fillDestinationTable()
{
    for (int control = 0; control < numControls; ++control)
        destinationForControl[(size_t) control] =
            (std::int16_t) destinationIndexForControl ((vornith::preview::Control) control);
}

int VornithAudioProcessor::destinationIndexForControl (vornith::preview::Control control) const
{
    const auto index = (int) control;
    if (index < 0 || index >= numControls)
        return -1;

    return vornith::preview::destinationForParameterId (vornith::state::parameterIds[(size_t) index],
                                                        vornith::dsp::mod::destinations);
}

std::int16_t VornithAudioProcessor::cachedDestinationForControl (int control) const noexcept
{
    return (control >= 0 && control < numControls) ? destinationForControl[(size_t) control] : (std::int16_t) -1;
}

VornithAudioProcessor::FilterModes VornithAudioProcessor::resolvedFilterModes() const noexcept
{
    const auto word = polivoksModes.load();
    return { (int) (word & 3u), (int) ((word >> 2) & 3u) };
}

juce::RangedAudioParameter* VornithAudioProcessor::parameterForControl (int control) const noexcept
{
    return (control >= 0 && control < numControls) ? parameterObjects[(size_t) control] : nullptr;
}

juce::AudioParameterChoice* VornithAudioProcessor::choiceForControl (int control) const noexcept
{
    return (control >= 0 && control < numControls) ? choiceParameters[(size_t) control] : nullptr;
}

std::atomic<float>* VornithAudioProcessor::rawValueForControl (int control) const noexcept
{
    return (control >= 0 && control < numControls) ? rawValues[(size_t) control] : nullptr;
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VornithAudioProcessor();
}
