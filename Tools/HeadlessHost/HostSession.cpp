/*
 * Loads one VST3 plug-in and runs it offline: load creates the instance, the constructor enables
 * its buses and attaches the transport, and render feeds it silence and MIDI block by block while
 * moving that transport on. Plug-in and transport live as long as the session, so a second render
 * carries on where the first one stopped. State travels as the host's binary blob, XML around
 * base64 data; restoreCheckedState tests the wrapper and the instance's reaction, while
 * restoreState passes the blob on untested.
 */
#include "HostSession.h"

#include <array>
#include <cmath>

namespace quarmelo::host
{
namespace
{
juce::String layoutName (const juce::AudioChannelSet& set)
{
    return set.isDisabled() ? juce::String ("disabled") : set.getDescription();
}
} // namespace

std::unique_ptr<HostSession> HostSession::load (const juce::File& bundle, double rate, int block,
                                                juce::String& error)
{
    if (! bundle.exists())
    {
        error = "No plug-in bundle at " + bundle.getFullPathName();
        return nullptr;
    }

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundle.getFullPathName());

    if (found.isEmpty())
    {
        error = "The bundle holds no VST3 plug-in: " + bundle.getFullPathName();
        return nullptr;
    }

    // Copied, because `found` owns the descriptions and deletes them when this function returns.
    auto description = *found.getFirst();
    auto instance = format.createInstanceFromDescription (description, rate, block, error);
    if (instance == nullptr)
    {
        // A message the format left in `error` is kept; the general sentence only fills an empty
        // one.
        if (error.isEmpty())
            error = "The plug-in could not be created";
        return nullptr;
    }

    return std::unique_ptr<HostSession> (new HostSession (std::move (instance), description, rate, block));
}

HostSession::HostSession (std::unique_ptr<juce::AudioPluginInstance> instance, juce::PluginDescription desc,
                          double rate, int block)
    : plugin (std::move (instance)), pluginDescription (std::move (desc)), sampleRate (rate), blockSize (block),
      transport (std::make_unique<HostPlayHead> (rate, 120.0, true))
{
    // The bus layout has to be settled before prepareToPlay, since it decides how many channels
    // the plug-in prepares for.
    plugin->enableAllBuses();
    plugin->setPlayHead (transport.get());
    plugin->setRateAndBufferSizeDetails (sampleRate, blockSize);
    plugin->prepareToPlay (sampleRate, blockSize);
}

HostSession::~HostSession()
{
    plugin->releaseResources();
    // Members are destroyed in reverse order of declaration, so the transport goes before the
    // plug-in; detaching it here keeps the plug-in from holding a dangling pointer.
    plugin->setPlayHead (nullptr);
}

PluginIdentity HostSession::identity() const
{
    PluginIdentity id;
    id.name = pluginDescription.name;
    id.vendor = pluginDescription.manufacturerName;
    id.category = pluginDescription.category;
    id.version = pluginDescription.version;
    id.format = pluginDescription.pluginFormatName;
    id.isInstrument = pluginDescription.isInstrument;
    id.numInputBuses = plugin->getBusCount (true);
    id.numOutputBuses = plugin->getBusCount (false);

    for (int i = 0; i < id.numOutputBuses; ++i)
    {
        const auto* bus = plugin->getBus (false, i);
        id.outputBusNames.add (bus->getName());
        id.outputBusLayouts.add (layoutName (bus->getCurrentLayout()));
    }

    id.acceptsMidi = plugin->acceptsMidi();
    id.producesMidi = plugin->producesMidi();
    id.numPrograms = plugin->getNumPrograms();
    id.firstProgramName = id.numPrograms > 0 ? plugin->getProgramName (0) : juce::String();
    return id;
}

std::vector<HostParameter> HostSession::automatableParameters() const
{
    std::vector<HostParameter> result;
    // The VST3 wrapper adds its own bypass switch; hosts show it apart from
    // the instrument's parameters, and so does this list.
    const auto* bypass = plugin->getBypassParameter();

    for (auto* parameter : plugin->getParameters())
    {
        if (! parameter->isAutomatable() || parameter == bypass)
            continue;

        HostParameter p;
        // Counts the parameters kept in this list, not the plug-in's own: if its first parameter
        // is skipped, its second gets index 0.
        p.index = (int) result.size();
        // A parameter without a hosted identifier keeps an empty id.
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
            p.id = hosted->getParameterID();
        p.name = parameter->getName (1024);
        p.label = parameter->getLabel();
        p.defaultValue = parameter->getDefaultValue();
        p.numSteps = parameter->getNumSteps();
        p.automatable = true;
        p.discrete = parameter->isDiscrete();
        p.boolean = parameter->isBoolean();
        p.defaultText = parameter->getText (p.defaultValue, 1024);
        result.push_back (p);
    }
    return result;
}

bool HostSession::setParameterByName (const juce::String& name, float normalisedValue)
{
    // Searches all parameters, including the bypass and non-automatable ones that
    // automatableParameters leaves out. The name must match exactly, case included, and the first
    // match wins.
    for (auto* parameter : plugin->getParameters())
    {
        if (parameter->getName (1024) == name)
        {
            parameter->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, normalisedValue));
            return true;
        }
    }
    return false;
}

juce::AudioBuffer<float> HostSession::render (const juce::MidiBuffer& events, int totalSamples, int block)
{
    const int channels = juce::jmax (2, plugin->getTotalNumOutputChannels());
    juce::AudioBuffer<float> output (channels, juce::jmax (0, totalSamples));
    output.clear();

    juce::AudioBuffer<float> scratch (channels, juce::jmax (1, block));
    juce::MidiBuffer blockEvents;

    // With 1000 samples and a block of 512 the passes are 512 and 488 long. An event at 600
    // reaches the second pass at offset 88, and one at exactly 512 belongs to that pass alone, at
    // offset 0. Events at or after totalSamples are not sent.
    for (int start = 0; start < totalSamples; start += block)
    {
        const int length = juce::jmin (block, totalSamples - start);
        blockEvents.clear();
        for (const auto metadata : events)
            if (metadata.samplePosition >= start && metadata.samplePosition < start + length)
                blockEvents.addEvent (metadata.getMessage(), metadata.samplePosition - start);

        // The view shares the scratch memory and only shortens it to this pass. Clearing it gives
        // the plug-in silent input instead of the previous block's output.
        juce::AudioBuffer<float> view (scratch.getArrayOfWritePointers(), channels, length);
        view.clear();
        plugin->processBlock (view, blockEvents);

        for (int c = 0; c < channels; ++c)
            output.copyFrom (c, start, view, c, 0, length);

        // Moved on after processing, so that during processBlock the transport reports the
        // position of the block's first sample.
        transport->advance (length);
    }

    return output;
}

juce::MemoryBlock HostSession::saveState()
{
    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    return state;
}

namespace
{
/** True when the data is what a VST3 host saves for an instance: the
    hosting layer's "VST3PluginState" XML carrying the component's state. */
bool isWrappedPluginState (const juce::MemoryBlock& state)
{
    const auto wrapper = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    const auto* component = wrapper != nullptr && wrapper->hasTagName ("VST3PluginState")
                                ? wrapper->getChildByName ("IComponent")
                                : nullptr;
    juce::MemoryBlock inner;
    // A component entry that decodes to no bytes counts as no state.
    return component != nullptr && inner.fromBase64Encoding (component->getAllSubText()) && inner.getSize() > 0;
}

/** A parameter that can hold two clearly different values. */
juce::AudioProcessorParameter* probeParameter (juce::AudioPluginInstance& plugin)
{
    // Takes the first continuous parameter; a stepped one could round the two test values of
    // restoreCheckedState to steps of its own.
    for (auto* parameter : plugin.getParameters())
        if (parameter->isAutomatable() && ! parameter->isDiscrete() && ! parameter->isBoolean())
            return parameter;

    return nullptr;
}
} // namespace

// The caller gets the parsed XML even when the tree is invalid, and null when the blob is not XML
// in JUCE's binary form. A valid tree therefore means that both `wrapper` and its IComponent child
// exist.
juce::ValueTree readInstrumentState (const juce::MemoryBlock& hostBlob, std::unique_ptr<juce::XmlElement>& wrapper)
{
    wrapper = juce::AudioProcessor::getXmlFromBinary (hostBlob.getData(), (int) hostBlob.getSize());
    auto* component = wrapper != nullptr ? wrapper->getChildByName ("IComponent") : nullptr;
    juce::MemoryBlock inner;
    if (component == nullptr || ! inner.fromBase64Encoding (component->getAllSubText()))
        return {};
    return juce::ValueTree::readFromData (inner.getData(), inner.getSize());
}

void HostSession::restoreState (const juce::MemoryBlock& state)
{
    plugin->setStateInformation (state.getData(), (int) state.getSize());
}

bool HostSession::restoreCheckedState (const juce::MemoryBlock& state, juce::String& error)
{
    if (! isWrappedPluginState (state))
    {
        error = "The data is not a plug-in state saved by a VST3 host.";
        return false;
    }

    // The instrument ignores a state it cannot read and keeps its sound, so
    // whether it took one shows only in its parameters: restore the state
    // over two different settings of one parameter. A state that was taken
    // sets that parameter to its own value both times; one that was ignored
    // leaves the two settings apart.
    auto* probe = probeParameter (*plugin);

    // With nothing to compare, true says only that the wrapper looked right.
    if (probe == nullptr)
    {
        restoreState (state);
        return true;
    }

    const auto before = probe->getValue();
    std::array<float, 2> afterRestore {};

    for (size_t attempt = 0; attempt < afterRestore.size(); ++attempt)
    {
        probe->setValueNotifyingHost (attempt == 0 ? 0.25f : 0.75f);
        restoreState (state);
        afterRestore[attempt] = probe->getValue();
    }

    // A state holding 0.6 reads back as 0.6 twice, a difference of 0. An ignored one leaves 0.25
    // and 0.75, a difference of 0.5, far above the tolerance for rounding.
    if (std::abs (afterRestore[0] - afterRestore[1]) > 1.0e-4f)
    {
        // The ignored state left the probe at its second test value, so the value from before the
        // test goes back.
        probe->setValueNotifyingHost (before);
        error = "The instrument did not accept the saved state.";
        return false;
    }

    return true;
}

// An explicit path wins over the environment variable, which wins over the user's .vst3 folder.
// Only the explicit path is resolved against the working directory. Existence is not tested here;
// HostSession::load reports a missing bundle.
juce::File findBundle (const juce::String& explicitPath)
{
    if (explicitPath.isNotEmpty())
        return juce::File::getCurrentWorkingDirectory().getChildFile (explicitPath);

    const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable ("QUARMELO_VST3_BUNDLE", {});
    if (fromEnvironment.isNotEmpty())
        return juce::File (fromEnvironment);

    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".vst3/QUARMELO.vst3");
}
} // namespace quarmelo::host
