#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "DSP/Modulation/ModDestinations.h"
#include "DSP/Modulation/ShapeExchange.h"
#include "Engine/MatrixPublication.h"
#include "Engine/SoundEngine.h"
#include "Midi/Arpeggiator.h"
#include "Model/AtomicSinglePolivoksModes.h"
#include "OneNote/Controller.h"
#include "Plugin/ParameterChangeCounter.h"
#include "Preview/Control.h"
#include "Preview/ModMatrixModel.h"
#include "State/Samples/OneShotState.h"
#include "Preview/UiModel.h"
#include "State/EditHistory.h"
#include "State/HistoryTarget.h"
#include "State/Presets/PresetManager.h"
#include "State/ProcessWorkerPools.h"
#include "State/MacroNameCodec.h"
#include "UI/Skin/RetainedSkinArt.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

/** The plug-in instance a host creates: it owns, by value, everything that runs
    without the editor. Members are declared in construction order.

    The processor is the host's face of the instrument: parameters, state,
    presets, samples, edit history and the editor's model. The sound itself is
    the sound engine's (Engine/SoundEngine.h), which receives every block.
    The implementation is split by concern: PluginProcessor.cpp (object, host
    face, parameter caches, the block handed over), PluginProcessorHandOvers.cpp
    (timer) and the files named after each editor or state concern. */
class VornithAudioProcessor : public juce::AudioProcessor,
                              public vornith::preview::UiModel,
                              public vornith::preview::ModMatrixModel,
                              private vornith::state::HistoryTarget,
                              private juce::Timer
{
public:
    static constexpr int numControls = 506;
    static constexpr int numVoices = vornith::engine::SoundEngine::numVoices;
    static constexpr int maximumBlockSamples = vornith::engine::SoundEngine::maximumBlockSamples;
    static constexpr std::uint64_t defaultRuntimeSeed = vornith::engine::SoundEngine::defaultRuntimeSeed;

    using VoiceMode = vornith::engine::SoundEngine::VoiceMode;
    using PendingUiMidiEvent = vornith::engine::PendingUiMidiEvent;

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

    /** The sound engine every block goes to. */
    vornith::engine::SoundEngine& getEngine() noexcept { return engine; }
    const vornith::engine::SoundEngine& getEngine() const noexcept { return engine; }

    //==============================================================================
    // State (PluginProcessorState.cpp): the host's blob, the sound alone (the
    // default sound, presets), and the edit form the history compares.
    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    void getSoundStateInformation (juce::MemoryBlock& destination);
    void getEditStateInformation (juce::MemoryBlock& destination);
    void writeStateInformation (juce::MemoryBlock& destination, bool edit, bool trailer);
    /** The three user LFO shapes as "editableShapes" text. */
    juce::String getEditableShapesState() const;
    /** Checks a sound tree as a whole (host state, or a preset tree when `preset`)
        and gives its 506 values after migration and its rack order. */
    static bool validateStateTree (const juce::ValueTree& tree, std::array<float, 506>& values,
                                   std::array<std::uint8_t, 5>& rackOrder, bool preset,
                                   std::shared_ptr<const vornith::state::OneShotBundle>* oneShots = nullptr,
                                   std::shared_ptr<const vornith::state::OneShotBundle>* wavetables = nullptr);
    /** Saves the current sound as the default of every new instance. */
    juce::Result saveDefaultSound();
    /** The editor's packed view word (page, banks, randomize targets, width). */
    std::uint32_t getViewStateWord() const noexcept { return viewStateWord.load (std::memory_order_acquire); }
    void setViewStateWord (std::uint32_t word) noexcept { viewStateWord.store (word, std::memory_order_release); }

    //==============================================================================
    // Editor model: control values and gestures (PluginProcessorUiModel.cpp,
    // PluginProcessorGestures.cpp), message thread.
    float getNormalizedValue (vornith::preview::Control control) const override;
    /** What a knob draws: a macro knob its modulated position, a control only
        macros modulate the position they move it to (message thread). */
    float getDisplayNormalizedValue (vornith::preview::Control control) const override;
    bool macroMappedDisplayValue (vornith::preview::Control control, float current, float& out) const;
    void beginControlGesture (vornith::preview::Control control) override;
    void setNormalizedValue (vornith::preview::Control control, float normalisedValue) override;
    void endControlGesture (vornith::preview::Control control) override;
    std::string getChoiceDisplayName (vornith::preview::Control control) const override;
    std::string macroName (std::size_t index) const override;
    void setMacroName (std::size_t index, const std::string& name) override;
    /** LFO 0..2 whose destination control this is, or -1. */
    static int lfoBankForControl (vornith::preview::Control control) noexcept;
    juce::RangedAudioParameter* parameterFor (vornith::preview::Control control) const noexcept;
    /** Writes destination 0..109 of LFO 0..2 into its six layered parameters. */
    void writeLfoDestinationSelection (std::size_t lfo, int destination);

    //==============================================================================
    // Edit history (PluginProcessorHistory.cpp), message thread.
    void beginEditTransaction();
    void endEditTransaction();
    bool undoEdit();
    bool redoEdit();
    bool canUndoEdit() const noexcept { return editHistory.canUndo(); }
    bool canRedoEdit() const noexcept { return editHistory.canRedo(); }
    void invalidateEditHistory();
    vornith::state::EditHistory& getEditHistory();
    /** Moves finished sample and wavetable edits into the history. */
    void syncOneShotHistory (bool fromTimer);

    /** Draws a new sound for a fixed set of parameters, as one undo step; the
        same seed always gives the same sound (PluginProcessorRandomiser.cpp). */
    void randomizeSynthSound (std::int64_t seed);

    //==============================================================================
    // One-shot and wavetable lanes for the editor (PluginProcessorSamples.cpp),
    // message thread. Requests only queue work; results show in the previews.
    std::shared_ptr<const vornith::preview::OneShotPreview> oneShotPreview (std::size_t lane) const override;
    double oneShotPlaybackPosition (std::size_t lane) const override;
    unsigned int oneShotPlaybackSlot (std::size_t lane) const override;
    std::shared_ptr<const vornith::preview::OneShotPreview> oneShotVariationPreview (std::size_t lane,
                                                                                     std::size_t variation) const override;
    void requestOneShotFiles (std::size_t lane, const std::vector<std::string>& paths,
                              const vornith::dsp::oneshot::PlaybackSettings& settings) override;
    void requestOneShotFile (std::size_t lane, const std::string& path,
                             const vornith::dsp::oneshot::PlaybackSettings& settings) override;
    void setOneShotRootNote (std::size_t lane, int note) override;
    void setOneShotPlayback (std::size_t lane, const vornith::dsp::oneshot::PlaybackSettings& settings) override;
    void clearOneShot (std::size_t lane) override;
    std::vector<vornith::preview::OneShotLibraryEntry> oneShotLibrary() const override;
    void requestOneShotFactory (std::size_t lane, const std::string& key,
                                const vornith::dsp::oneshot::PlaybackSettings& settings) override;
    std::shared_ptr<const vornith::preview::OneShotPreview> wavetablePreview (std::size_t lane) const override;
    void requestWavetableFile (std::size_t lane, const std::string& path) override;
    void clearCustomWavetable (std::size_t lane) override;
    void requestFactoryWavetable (std::size_t lane, int table) override;
    std::vector<vornith::preview::OneShotLibraryEntry> wavetableLibrary() const override;
    void requestWavetableLibrary (std::size_t lane, const std::string& key) override;
    std::shared_ptr<const vornith::dsp::CustomWavetable> customWavetable (std::size_t lane) const override;

    /** The two sample states, for the host state and preset code. */
    vornith::state::OneShotState& getOneShotState() noexcept { return oneShotState; }
    vornith::state::OneShotState& getWavetableState() noexcept { return wavetableState; }

    //==============================================================================
    // Presets (PluginProcessorPresets.cpp): the loaded preset's selection, kept
    // under the state lock with a revision the preset manager follows.
    void setPresetSelection (const vornith::state::PresetSessionSelection& selection);
    vornith::state::PresetSessionSelection getPresetSelection() const;
    std::uint64_t getPresetSelectionRevision() const;
    vornith::state::PresetManager& getPresetManager() noexcept { return *presetManager; }

    //==============================================================================
    // Parameter model
    static juce::AudioProcessorValueTreeState::ParameterLayout
        createParameterLayout (vornith::model::AtomicSinglePolivoksModes& modes);

    /** Index 0..109 of the modulation destination a control drives, or -1. */
    int destinationIndexForControl (vornith::preview::Control control) const override;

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
    std::atomic<float>* rawValueForId (std::string_view id) const noexcept;
    /** The audio thread reads the parameters' cells again only after a parameter
        changed. A writer that stores straight into a cell, past its parameter (a
        test rig setting exact plain values), says so here once it is done. */
    void noteParameterCellsWritten() noexcept { parameterChanges.noteChange(); }

    //==============================================================================
    // Editor performance input and publications (message thread)
    void noteOn (std::uint8_t note, float velocity) noexcept override { engine.enqueueNoteOn (note, velocity); }
    void noteOff (std::uint8_t note) noexcept override { engine.enqueueNoteOff (note); }
    void enqueuePreviewNoteOn (std::uint8_t note, float velocity) noexcept { engine.enqueueNoteOn (note, velocity); }
    void enqueuePreviewNoteOff (std::uint8_t note) noexcept { engine.enqueueNoteOff (note); }
    bool pushUiMidiEvent (PendingUiMidiEvent event) noexcept { return engine.pushUiMidiEvent (event); }
    void setUiPitchWheel (float position) noexcept { engine.setUiPitchWheel (position); }
    void setUiModWheel (float position) noexcept { engine.setUiModWheel (position); }
    bool isNoteHeld (std::uint8_t note) const noexcept override { return engine.isNoteHeld (note); }
    float getOutputMeterLevel (std::size_t channel) const noexcept override { return engine.getOutputMeterLevel (channel); }
    std::array<float, 2> getOutputMeterSnapshot() const noexcept { return engine.getOutputMeterSnapshot(); }
    /** Both channels' held peaks at once, each left at 0 as a single-channel read leaves it. */
    std::array<float, 2> consumeOutputMeterSnapshot() const noexcept { return engine.consumeOutputMeterSnapshot(); }
    vornith::dsp::OutputScope& getOutputScope() noexcept { return engine.getOutputScope(); }

    float getPitchWheelPosition() const noexcept { return engine.getPitchWheelPosition(); }
    float getPerformanceModWheel() const noexcept { return engine.getPerformanceModWheel(); }

    //==============================================================================
    // Words the message thread leaves for the audio thread
    std::array<std::uint8_t, 5> getRackOrder() const noexcept { return engine.getRackOrder(); }
    void requestRackOrder (const std::array<std::uint8_t, 5>& order) noexcept { engine.requestRackOrder (order); }
    static juce::String rackOrderToString (const std::array<std::uint8_t, 5>& order);
    /** The editor's reorder (message thread): a new permutation becomes one
        undo step, which puts the old order back. An order equal to the current
        one, or one that is not a permutation of 0..4, changes nothing and
        records nothing. True when the order changed. */
    bool changeRackOrder (const std::array<std::uint8_t, 5>& order);
    /** A state or preset load asks the next block for a runtime reset with this
        mod-wheel position 0..127 (the last request before the block wins). */
    void requestRuntimeReset (int modWheelValue) noexcept { engine.requestRuntimeReset (modWheelValue); }
    void setLightCpuRequested (bool light) noexcept { engine.setLightCpuRequested (light); }
    bool isLightCpuRequested() const noexcept { return engine.isLightCpuRequested(); }
    /** Macro MIDI learn: the next controller received is assigned to macro 0..3 (else cancels). */
    void requestMacroLearn (int macro) noexcept { engine.getMacroMidi().requestMacroLearn (macro); }
    /** The macro 0..3 waiting for the next MIDI controller, -1 for none. */
    int getMacroLearnRequest() const noexcept { return engine.getMacroMidi().getMacroLearnRequest(); }
    void flushMacroMidiUpdates();
    void clearMacroMidiPending() noexcept { engine.clearMacroMidiPending(); }

    //==============================================================================
    // User LFO shapes (modulation; message thread). Index 0..2, others ignored.
    /** Unconditional writer for state and preset loading (takes the state lock). */
    void setEditableLfoShape (std::size_t lfo, const vornith::dsp::mod::EditableShape& shape);
    /** The editor's writer: publishes only when the slot is still at
        `expectedGeneration` and the state lock is free at once. */
    bool trySetEditableLfoShape (std::size_t lfo, const vornith::dsp::mod::EditableShape& shape,
                                 std::uint32_t expectedGeneration);
    /** The generation an editor's view of LFO `lfo`'s shape is based on (0 for other indices). */
    std::uint32_t getEditableShapeGeneration (std::size_t lfo) const noexcept;
    /** A copy of LFO `lfo`'s stored shape, taken under its slot's mutex only
        (never the state lock); the default shape for other indices. */
    vornith::dsp::mod::EditableShape getEditableLfoShape (std::size_t lfo) const;
    /** The editor's hold on the state lock: taken only when free at once, so
        the message thread never waits behind a state write. Every true is
        matched by `unlockStateForEditor`. */
    bool tryLockStateForEditor();
    void unlockStateForEditor();
    /** The three shapes as last published, for state and preset writing. */
    std::array<vornith::dsp::mod::EditableShape, 3> getEditableShapes() const;
    /** Publishes all three shapes, as a state or preset load does. */
    void setEditableShapes (const std::array<vornith::dsp::mod::EditableShape, 3>& shapes);

    //==============================================================================
    // The modulation matrix for the editor (PluginProcessorMatrix.cpp), message thread.
    vornith::preview::ModMatrixSnapshot getModMatrixSnapshot() const override;
    void setRouting (int slot, const vornith::preview::ModRouting& routing) override;
    void clearSlot (int slot) override;
    void beginDepthGesture (int slot) override;
    void setDepthPercent (int slot, float percent) override;
    void endDepthGesture (int slot) override;
    int firstFreeSlot() const override;
    float livePositionForControl (vornith::preview::Control control) const override;
    /** Field 0 source, 1 dest, 2 depth, 3 mode of slot 0..23, else null. */
    juce::RangedAudioParameter* matrixParameter (int slot, int field) const noexcept;
    /** The audio thread's last publication; false when none can be read. */
    bool readMatrixPublication (vornith::engine::MatrixPublication& out) const;
    void fillMatrixSnapshotFromParameters (vornith::preview::ModMatrixSnapshot& snapshot) const;
    /** The current values of every parameter a route of the slot writes. */
    vornith::state::history::ParameterValues routeParameterValues (int slot) const;
    /** Writes a route into the slot's parameters, outside any transaction. */
    void writeRouting (int slot, const vornith::preview::ModRouting& routing);
    /** Engine value of destination row 0..109 in the unit of its host parameter. */
    static float hostUnitsForDestination (int row, float value) noexcept;

    // Macros (PluginProcessorMacros.cpp), message thread.
    /** The controller driving macro 0..3 (-1 none, also for other macros). */
    int macroMidiController (int macro) const;
    /** Assigns controller -1..119 to macro 0..3 as one edit; cancels learning. */
    void setMacroMidiController (int macro, int controller);

    //==============================================================================
    // One Note phrase engine (PluginProcessorPhrase.cpp)
    /** The controller the editor's One Note panel, the state code and the export card use
        on the message thread. */
    vornith::onenote::Controller& getOneNote() noexcept { return *oneNote; }
    const vornith::onenote::Controller& getOneNote() const noexcept { return *oneNote; }
    /** The session text kept under "oneNoteV13": with the root last played, or for the edit
        history with the session's own root. */
    juce::String getOneNoteStateText (bool forHistory = false) const;
    /** All or nothing: a refused text leaves the session as it was and returns false. */
    bool restoreOneNoteState (const juce::String& text, bool forHistory = false);
    /** "oneNoteRoleRouting": MIDI-only phrase parts each keep one oscillator row. */
    bool getOneNoteRoleRouting() const noexcept { return engine.getOneNoteRoleRouting(); }
    void setOneNoteRoleRouting (bool shouldRoute) noexcept { engine.setOneNoteRoleRouting (shouldRoute); }
    /** An artist preset's stored values turned into a voice record by the same reader the
        host parameters go through. */
    static void convertArtistPreset (const std::array<float, vornith::onenote::ulvo::presetParameterCount>& values,
                                     vornith::dsp::ZedudeZ1Parameters& params);

    //==============================================================================
    // Arpeggiator settings (PluginProcessorArpeggiator.cpp), any thread: the
    // audio thread reads the settings word once per block.
    /** The settings text kept under "arpeggiator" in host states and presets. */
    juce::String getArpeggiatorStateText() const;
    /** Host state: a text that decodes replaces the settings and gives true;
        any other text leaves them and gives false. */
    bool restoreArpeggiatorState (const juce::String& text);
    /** Host state without an "arpeggiator" property: the default settings. */
    void resetArpeggiatorSettings() noexcept;
    /** Preset load: a preset is a whole patch, so an empty text or one that
        does not decode gives the default settings, never the previous patch's. */
    void applyPresetArpeggiatorText (const juce::String& text);
    std::uint32_t getArpeggiatorSettingsWord() const noexcept;
    void setArpeggiatorSettingsWord (std::uint32_t word) noexcept;
    /** The editor's menu changes one field by compare-and-swap on this word. */
    std::atomic<std::uint32_t>& arpeggiatorSettingsWord() noexcept { return arpeggiator.packedSettings; }

private:
    /** Counts this processor among the live instances. The first member, so
        it goes last: when the last instance goes, the shared worker pools'
        jobs, including those its other members left behind, are told to stop
        and waited for, and their threads end before the host can unload. */
    vornith::state::ProcessWorkers::InstanceToken workerPoolsInstance;

    //==============================================================================
    // Object (PluginProcessor.cpp)
    void cacheParameters();
    void fillDestinationTable();
    void timerCallback() override;
    /** The raw cell of a parameter id straight from the tree, for the sound
        engine, which is built before the caches are filled. */
    std::atomic<float>* treeCellForId (std::string_view id) const noexcept;
    vornith::engine::SoundEngine::Context engineContext();
    /** What the host's play head says at this block's start. */
    vornith::engine::SoundEngine::HostTransport readHostTransport() const;

    //==============================================================================
    // One Note phrase engine (PluginProcessorPhrase.cpp); built first, on the heap (it is large).
    std::unique_ptr<vornith::onenote::Controller> oneNote {
        std::make_unique<vornith::onenote::Controller> (0, &VornithAudioProcessor::convertArtistPreset)
    };

    // The arpeggiator's settings live here (PluginProcessorArpeggiator.cpp);
    // the sound engine runs it on the audio road.
    vornith::midi::Arpeggiator arpeggiator;

    //==============================================================================
    mutable std::recursive_mutex stateLock;

    // Modulation: one user-shape slot per LFO, written on the message thread,
    // read lock-free by the sound engine (which keeps the sequence it applied).
    std::array<vornith::state::ShapeExchange, 3> shapeExchange;

    // The editor's cached view of which destinations only macros modulate,
    // refreshed at most every 12 ms by display queries (message thread).
    struct MacroRoutingView
    {
        std::uint32_t refreshedAt = 0; // 0: never filled
        std::uint32_t lastSequence = 0;
        std::uint32_t sequenceChangedAt = 0;
        bool valid = false;
        vornith::engine::MatrixPublication publication;
        std::array<bool, vornith::dsp::mod::destinationCount> macroTargeted {}, otherTargeted {};
    };
    mutable MacroRoutingView macroRoutingView;
    void refreshMacroRoutingView() const;
    std::array<const std::atomic<float>*, 3> lfoDepthCells {};

    vornith::model::AtomicSinglePolivoksModes polivoksModes;
    juce::AudioProcessorValueTreeState parameters;

    // Samples: the one-shot lanes and the custom-wavetable lanes, built right
    // after the parameters (PluginProcessorSamples.cpp).
    vornith::state::OneShotState oneShotState { false };
    vornith::state::OneShotState wavetableState { true };

    class OneShotImportAction;
    /** Moves the edits both sample states finished into the edit history;
        from the timer only when the state lock is free at once. */
    void takeSampleEditsIntoHistory (bool fromTimer);
    void takeSampleEdits (vornith::state::OneShotState& state, bool wavetables);
    bool wrapFactoryTableChange (std::shared_ptr<vornith::state::EditHistory::Action>& action);
    void switchOscillatorToLane (std::size_t lane, bool wavetables,
                                 std::shared_ptr<vornith::state::EditHistory::Action>* action);
    /** Frees, off the audio thread, the sets the audio thread has let go of. */
    void collectRetiredSamples();

    std::array<bool, 2> sampleWorkBusy {};

    std::array<juce::RangedAudioParameter*, numControls> parameterObjects {};
    std::array<juce::AudioParameterChoice*, numControls> choiceParameters {};
    std::array<std::atomic<float>*, numControls> rawValues {};
    // Declared after the tree, so it stops listening while the tree still exists.
    vornith::plugin::ParameterChangeCounter parameterChanges;
    std::array<const std::atomic<float>*, 4> macroControllerCells {};
    std::array<juce::RangedAudioParameter*, 4> macroControllerParameters {};
    std::array<juce::RangedAudioParameter*, 4> macroValueParameters {};

    std::array<juce::String, 4> macroNames { "MACRO 1", "MACRO 2", "MACRO 3", "MACRO 4" };

    // The sound: declared after everything it reads (the cells, the change
    // count, the phrase engine, the arpeggiator, the shape slots and the
    // sample states), so it goes before any of them.
    vornith::engine::SoundEngine engine;

    std::atomic<std::uint32_t> viewStateWord { 128 };
    std::array<std::int16_t, numControls> destinationForControl {};

    // State and edit history: the history, the tickets of the open
    // transactions (innermost last), and the history's view of the processor.
    void writeEditState (juce::MemoryBlock& destination) override;
    std::recursive_mutex& historyLock() override { return stateLock; }
    vornith::state::MacroNames currentMacroNames() override;
    void storeMacroNames (const vornith::state::MacroNames& names) override;
    juce::String oneNoteHistoryText() override;
    bool acceptsOneNoteText (const juce::String& text) override;
    juce::String arpeggiatorHistoryText() override { return getArpeggiatorStateText(); }
    bool restoreArpeggiatorForHistory (const juce::String& text) override { return restoreArpeggiatorState (text); }
    std::optional<bool> lightCpuForHistory() override { return isLightCpuRequested(); }
    void restoreLightCpuForHistory (bool light) override { setLightCpuRequested (light); }
    std::optional<std::array<std::uint8_t, 5>> rackOrderForHistory() override { return getRackOrder(); }
    void restoreRackOrderForHistory (const std::array<std::uint8_t, 5>& order) override { storeRackOrder (order); }
    /** Hands the order to the audio thread and mirrors it in the state tree. */
    void storeRackOrder (const std::array<std::uint8_t, 5>& order);
    juce::String editableShapesHistoryText() override;
    bool restoreEditableShapesForHistory (const juce::String& text) override;
    bool restoreOneNoteForHistory (const juce::String& text) override;
    juce::RangedAudioParameter* parameterForHistory (const juce::String& id) override;
    const std::atomic<float>* rawParameterValue (const juce::String& id) override;
    vornith::state::history::ParameterValues undoGroupMembers (int control) const;
    void applyDefaultSound();
    float storedParameterValue (int row) const;
    bool appendStoredParameters (juce::ValueTree& root) const;
    void applyStateBlob (const void* data, std::size_t size);
    static void resolveStoredFilterModes (std::array<float, 506>& values) noexcept;
    void applyStoredParameters (const std::array<float, 506>& values);
    // The preset selection's and the sample lanes' share of the host state
    // (PluginProcessorStateSamplesAndPresets.cpp).
    using SampleBundles = std::array<std::shared_ptr<const vornith::state::OneShotBundle>, 2>;
    void writePresetSelectionProperty (juce::ValueTree& root) const;
    bool decodeStoredPresetSelection (const juce::ValueTree& tree,
                                      const std::shared_ptr<const vornith::state::OneShotBundle>& oneShots);
    void applyStoredPresetSelection();
    SampleBundles snapshotSamplePayloads() const;
    void writeSamplePayloads (juce::ValueTree& root, const SampleBundles& bundles) const;
    void restoreSampleBundles (const std::shared_ptr<const vornith::state::OneShotBundle>& oneShots,
                               const std::shared_ptr<const vornith::state::OneShotBundle>& wavetables);
    vornith::state::EditHistory editHistory { static_cast<vornith::state::HistoryTarget&> (*this) };
    std::vector<vornith::state::EditHistory::Transaction> openTransactions;

    // Presets (PluginProcessorPresets.cpp). The bridge outlives the manager,
    // which unregisters from the parameters when it goes.
    struct PresetBridge;
    void createPresetManager();
    void loadStartPreset();
    vornith::state::PresetSessionSelection presetSelection;
    /** A selection read from a host state, between its check and its apply. */
    vornith::state::PresetSessionSelection storedPresetSelection;
    std::uint64_t presetSelectionRevision = 0;
    std::unique_ptr<vornith::state::PresetHost> presetBridge;
    std::unique_ptr<vornith::state::PresetManager> presetManager;
    /** Counts this processor among the live instances: skin art kept for the
        next editor window goes when the last instance does. */
    vornith::skin::RetainedSkinArtLifetime::InstanceToken skinArtInstance;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornithAudioProcessor)
};
