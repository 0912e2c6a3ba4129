/*
 * Connects the host to the sound engine: the parameter tree holds the values, the engine gets a
 * lookup for their atomic cells, and processBlock hands it audio, MIDI and the host's transport.
 * Controls share one index across parameterIds and the cached arrays, and the accessors answer
 * null or -1 outside its range. The constructor's order matters, because the macro and LFO lookups
 * read arrays that cacheParameters fills first.
 */
#include "Plugin/PluginProcessor.h"
#include "Plugin/Editor/PluginEditor.h"

#include "State/Parameters/ParameterLayout.h"
#include "State/Parameters/ParameterTables.h"
#include "Preview/ControlDestinations.h"
#include "State/StateIdentifiers.h"
#include "UI/Skin/ExpansionBankSkinChecks.h"

//==============================================================================
VornithAudioProcessor::VornithAudioProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, vornith::state::rootType, createParameterLayout (polivoksModes)),
      engine (engineContext())
{
    auto& tree = parameters.state;
    // The null undo manager keeps these writes out of any undo history.
    tree.setProperty (vornith::state::schemaVersionProperty, vornith::state::currentSchemaVersion, nullptr);
    tree.setProperty (vornith::state::productVersionProperty, vornith::state::currentProductVersion, nullptr);

    // Has to precede the macro and LFO loops: rawValueForId finds its cells in rawValues, which is
    // filled here.
    cacheParameters();
    for (int m = 0; m < 4; ++m)
    {
        // Macro ids count from 1 while the arrays count from 0, so m = 0 looks up macro1.midi.cc
        // and macro1.value. The controller is kept both as an atomic cell, for reading the plain
        // value, and as a parameter object.
        const auto prefix = "macro" + std::to_string (m + 1);
        macroControllerCells[(size_t) m] = rawValueForId (prefix + ".midi.cc");
        macroControllerParameters[(size_t) m] = parameters.getParameter (prefix + ".midi.cc");
        macroValueParameters[(size_t) m] = parameters.getParameter (prefix + ".value");
    }

    // Puts the rack order into the state as text before any preset is loaded, so the property
    // exists from the start.
    tree.setProperty (vornith::state::rackOrderProperty, rackOrderToString (getRackOrder()), nullptr);
    fillDestinationTable();
    for (int lfo = 0; lfo < 3; ++lfo)
        lfoDepthCells[(size_t) lfo] = rawValueForId ("lfo" + std::to_string (lfo + 1) + ".depth");

    // The preset library, and the first factory preset "INIT - POLY" as the
    // start sound.
    createPresetManager();
    loadStartPreset();

    // The user's default sound, when there is one, replaces the start sound.
    applyDefaultSound();

    // Comes last in the constructor, so the timer is not running while the tables above are still
    // being filled.
    startTimerHz (60);
}

// Called while engine is being initialised, before the constructor body has run cacheParameters.
// The lookup therefore goes through treeCellForId, which asks the tree, and not through
// rawValueForId, whose array is not filled yet. The lambda captures this, so it must not be called
// after the processor is gone. oneNote is dereferenced here and must already point to an object.
vornith::engine::SoundEngine::Context VornithAudioProcessor::engineContext()
{
    return { [this] (std::string_view id) -> const std::atomic<float>* { return treeCellForId (id); },
             parameterChanges,
             polivoksModes,
             *oneNote,
             arpeggiator,
             shapeExchange,
             oneShotState,
             wavetableState };
}

VornithAudioProcessor::~VornithAudioProcessor()
{
    // The timer touches the members: it stops before any of them goes.
    stopTimer();
}

//==============================================================================
const juce::String VornithAudioProcessor::getName() const { return "QUARMELO"; }
bool VornithAudioProcessor::acceptsMidi() const { return true; }
bool VornithAudioProcessor::producesMidi() const { return false; }
bool VornithAudioProcessor::isMidiEffect() const { return false; }
double VornithAudioProcessor::getTailLengthSeconds() const { return engine.getTailSeconds(); }

bool VornithAudioProcessor::hasEditor() const { return true; }

// Ownership of the new editor passes to the caller, as JUCE expects of createEditor.
juce::AudioProcessorEditor* VornithAudioProcessor::createEditor()
{
    auto* editor = new VornithAudioProcessorEditor (*this, VornithAudioProcessorEditor::Layout::standard);
    editor->setPreviewUiModel (this);
    editor->openStoredView();
    return editor;
}

int VornithAudioProcessor::getNumPrograms() { return 1; }
int VornithAudioProcessor::getCurrentProgram() { return 0; }
void VornithAudioProcessor::setCurrentProgram (int) {}

// VST3 validators reject an empty program name, so the single program has one.
const juce::String VornithAudioProcessor::getProgramName (int) { return "Default"; }
void VornithAudioProcessor::changeProgramName (int, const juce::String&) {}

//==============================================================================
juce::AudioProcessorValueTreeState::ParameterLayout
    VornithAudioProcessor::createParameterLayout (vornith::model::AtomicSinglePolivoksModes& modes)
{
    return vornith::state::createParameterLayout (modes);
}

// Resolves each control's id once, so the accessors by index need only an array read. An id the
// tree does not know leaves null in all three arrays and gets no listener.
void VornithAudioProcessor::cacheParameters()
{
    for (int control = 0; control < numControls; ++control)
    {
        // The ids are string views, which need not end in a zero, so the length is passed along.
        const auto id = juce::String (vornith::state::parameterIds[(size_t) control].data(),
                                      vornith::state::parameterIds[(size_t) control].size());
        auto* parameter = parameters.getParameter (id);
        parameterObjects[(size_t) control] = parameter;
        // Null for a parameter that is not a choice, so choiceForControl can answer null for a
        // valid index too.
        choiceParameters[(size_t) control] = dynamic_cast<juce::AudioParameterChoice*> (parameter);
        rawValues[(size_t) control] = parameters.getRawParameterValue (id);
        if (parameter != nullptr)
            parameterChanges.listenTo (parameters, vornith::state::parameterIds[(size_t) control]);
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

// Reads the table fillDestinationTable made, avoiding the search by id that
// destinationIndexForControl starts. Out of range gives the same -1 in both.
std::int16_t VornithAudioProcessor::cachedDestinationForControl (int control) const noexcept
{
    return (control >= 0 && control < numControls) ? destinationForControl[(size_t) control] : (std::int16_t) -1;
}

VornithAudioProcessor::FilterModes VornithAudioProcessor::resolvedFilterModes() const noexcept
{
    // One load serves both fields, so the two modes belong to the same moment. Each takes two
    // bits: a word of 6, binary 0110, gives 2 for the first filter and 1 for the second.
    const auto word = polivoksModes.load();
    return { (int) (word & 3u), (int) ((word >> 2) & 3u) };
}

juce::RangedAudioParameter* VornithAudioProcessor::parameterForControl (int control) const noexcept
{
    // Null also comes back for a valid index whose id the tree did not know, so callers have to
    // check it.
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

// Searches the ids in order and answers from the cache, so it is useful only after
// cacheParameters. An id missing from parameterIds gives null.
std::atomic<float>* VornithAudioProcessor::rawValueForId (std::string_view id) const noexcept
{
    for (int control = 0; control < numControls; ++control)
        if (vornith::state::parameterIds[(size_t) control] == id)
            return rawValues[(size_t) control];
    return nullptr;
}

// The same search as rawValueForId, but the cell comes from the tree itself, which makes it usable
// before the cache is filled.
std::atomic<float>* VornithAudioProcessor::treeCellForId (std::string_view id) const noexcept
{
    for (int control = 0; control < numControls; ++control)
        if (vornith::state::parameterIds[(size_t) control] == id)
            return parameters.getRawParameterValue (juce::String (id.data(), id.size()));
    return nullptr;
}

//==============================================================================
void VornithAudioProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    engine.prepareToPlay (sampleRate, maximumBlockSize);
}

void VornithAudioProcessor::releaseResources()
{
    engine.releaseResources();
}

bool VornithAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // Accepts no main input and exactly a stereo main output; a mono output or an input of any
    // width is refused.
    return layouts.getMainInputChannelSet().size() == 0
        && layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

void VornithAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // JUCE's play head is valid only during this callback, so the transport is read afresh for
    // each block.
    engine.processBlock (buffer, midi, readHostTransport());
}

// Each part of the transport is optional. A host that reports 120 bpm but no position sets hasBpm
// and bpm, and leaves the position fields and playing at their defaults; without a play head
// everything stays at its default.
vornith::engine::SoundEngine::HostTransport VornithAudioProcessor::readHostTransport() const
{
    vornith::engine::SoundEngine::HostTransport transport;
    if (auto* head = getPlayHead())
    {
        if (const auto info = head->getPosition())
        {
            if (const auto bpm = info->getBpm())
            {
                transport.hasBpm = true;
                transport.bpm = *bpm;
            }
            if (const auto ppq = info->getPpqPosition())
            {
                transport.hasPosition = true;
                transport.ppqPosition = *ppq;
                // Taken only along with a position, so a host that says it is playing but gives no
                // ppq position does not set this.
                transport.playing = info->getIsPlaying();
            }
        }
    }
    return transport;
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // The preset library checks the skins that banks carry with the editor
    // layer's skin code, which it cannot reach by itself.
    vornith::skin::native::ExpansionBankSkinChecks::installForProcess();
    // The caller takes ownership of the processor.
    return new VornithAudioProcessor();
}
