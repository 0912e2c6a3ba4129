#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "DSP/Effects/EffectsRack.h"
#include "DSP/Effects/Master/WearColour.h"
#include "DSP/MasterGain.h"
#include "DSP/MasterOutputGuard.h"
#include "DSP/Modulation/LfoEngine.h"
#include "DSP/Modulation/ShapeExchange.h"
#include "DSP/StereoPeakLimiter.h"
#include "DSP/ZedudeZ1Voice.h"
#include "Model/MidiVoiceScheduler.h"
#include "Model/MonoVoiceScheduler.h"
#include "OneNote/Controller.h"
#include "Midi/Arpeggiator.h"
#include "Preview/Control.h"
#include "Preview/ModMatrixModel.h"
#include "DSP/Modulation/ModDestinations.h"
#include "Engine/MatrixPublication.h"
#include "DSP/Modulation/ModSourceBank.h"
#include "DSP/Modulation/SlowTargetInterpolator.h"
#include "Model/AtomicSinglePolivoksModes.h"
#include "Engine/EffectRouting.h"
#include "Engine/ModeFadeTables.h"
#include "Engine/OutputMeters.h"
#include "DSP/OutputScope.h"
#include "Plugin/ParameterChangeCounter.h"
#include "Engine/RuntimeParameterReader.h"
#include "Engine/UiNoteRing.h"
#include "State/Samples/OneShotState.h"
#include "Preview/UiModel.h"
#include "State/EditHistory.h"
#include "State/HistoryTarget.h"
#include "State/Presets/PresetManager.h"
#include "State/MacroNameCodec.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

/** The plug-in instance a host creates: it owns, by value, everything that runs
    without the editor. Members are declared in construction order.

    The implementation is split by concern: PluginProcessor.cpp (object, host
    face, parameter caches), PluginProcessorPrepare.cpp (preparation, runtime
    reset, release), PluginProcessorBlock.cpp (the audio road of one block),
    PluginProcessorMidi.cpp (the block's combined MIDI and the editor's notes),
    PluginProcessorRuntime.cpp (parameters to voices, racks and master),
    PluginProcessorVoices.cpp (segment rendering and scheduler events),
    PluginProcessorModes.cpp (POLY/MONO transitions), PluginProcessorRouting.cpp
    (effect groups) and PluginProcessorHandOvers.cpp (thread hand-overs, timer). */
class VornithAudioProcessor : public juce::AudioProcessor,
                              public vornith::preview::UiModel,
                              public vornith::preview::ModMatrixModel,
                              private vornith::state::HistoryTarget,
                              private juce::Timer
{
public:
    static constexpr int numControls = 506;
    static constexpr int numVoices = 8;
    static constexpr int maximumBlockSamples = 65536;
    static constexpr int maximumHostEvents = 4096;
    static constexpr std::uint64_t defaultRuntimeSeed = 0x4D31414E414C4F47ull;

    enum class VoiceMode : std::uint8_t { mono = 0, poly = 1 };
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

    /** Returns every piece of runtime state to a clean start; seed 0 selects
        the default seed, the mod-wheel position 0..1 survives the reset. */
    void resetRuntime (std::uint64_t seed, float modWheel) noexcept;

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
    void noteOn (std::uint8_t note, float velocity) noexcept override { uiNotes.enqueueNoteOn (note, velocity); }
    void noteOff (std::uint8_t note) noexcept override { uiNotes.enqueueNoteOff (note); }
    void enqueuePreviewNoteOn (std::uint8_t note, float velocity) noexcept { uiNotes.enqueueNoteOn (note, velocity); }
    void enqueuePreviewNoteOff (std::uint8_t note) noexcept { uiNotes.enqueueNoteOff (note); }
    bool pushUiMidiEvent (PendingUiMidiEvent event) noexcept { return uiNotes.push (event); }
    void setUiPitchWheel (float position) noexcept;
    void setUiModWheel (float position) noexcept;
    bool isNoteHeld (std::uint8_t note) const noexcept override;
    float getOutputMeterLevel (std::size_t channel) const noexcept override { return meters.take (channel); }
    std::array<float, 2> getOutputMeterSnapshot() const noexcept { return meters.lastBlockPeaks(); }
    /** Both channels' held peaks at once, each left at 0 as a single-channel read leaves it. */
    std::array<float, 2> consumeOutputMeterSnapshot() const noexcept { return { meters.take (0), meters.take (1) }; }
    vornith::dsp::OutputScope& getOutputScope() noexcept { return outputScope; }

    float getPitchWheelPosition() const noexcept { return pitchWheelPosition.load (std::memory_order_relaxed); }
    float getPerformanceModWheel() const noexcept { return performanceModWheel.load (std::memory_order_relaxed); }

    //==============================================================================
    // Words the message thread leaves for the audio thread
    std::array<std::uint8_t, 5> getRackOrder() const noexcept;
    void requestRackOrder (const std::array<std::uint8_t, 5>& order) noexcept;
    static juce::String rackOrderToString (const std::array<std::uint8_t, 5>& order);
    /** A state or preset load asks the next block for a runtime reset with this
        mod-wheel position 0..127 (the last request before the block wins). */
    void requestRuntimeReset (int modWheelValue) noexcept;
    void setLightCpuRequested (bool light) noexcept { lightCpuRequested.store (light, std::memory_order_release); }
    bool isLightCpuRequested() const noexcept { return lightCpuRequested.load (std::memory_order_acquire); }
    /** The light-CPU mode every voice confirmed, or -1 while a switch is under way. */
    int getLightCpuApplied() const noexcept { return lightCpuApplied.load (std::memory_order_acquire); }
    /** Macro MIDI learn: the next controller received is assigned to macro 0..3 (else cancels). */
    void requestMacroLearn (int macro) noexcept;
    int getMacroLearnRequest() const noexcept { return macroLearnRequest.load (std::memory_order_acquire); }
    void flushMacroMidiUpdates();
    void clearMacroMidiPending() noexcept;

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
    /** Engine value of destination row 0..109 in the unit of its host parameter. */
    static float hostUnitsForDestination (int row, float value) noexcept;

    // Macros (PluginProcessorMacros.cpp), message thread.
    /** The controller driving macro 0..3 (-1 none, also for other macros). */
    int macroMidiController (int macro) const;
    /** Assigns controller -1..119 to macro 0..3 as one edit; cancels learning. */
    void setMacroMidiController (int macro, int controller);

    // Read-only views of the modulation state, for tests and the editor.
    std::uint32_t getMatrixGeneration() const noexcept { return matrixGeneration.load (std::memory_order_acquire); }
    float getLfoEffectiveRateHz (std::size_t lfo) const noexcept { return lfoEffectiveRateHz[lfo % 3].load (std::memory_order_relaxed); }
    float getMacroDisplayValue (std::size_t macro) const noexcept { return macroDisplayValue[macro & 3].load (std::memory_order_relaxed); }
    bool isLfoSmooth (std::size_t lfo) const noexcept { return lfoSmooth[lfo % 3]; }
    float getAftertouchScale() const noexcept { return aftertouchScale; }
    float getModulatedArpFreeRate() const noexcept { return arpFreeRateHz; }
    const vornith::dsp::ZedudeZ1Parameters& getVoiceParameters (int voice) const noexcept { return voiceParameters[(std::size_t) (voice & 7)]; }
    const vornith::dsp::mod::ModSourceBank& getVoiceSourceBank (int voice) const noexcept { return sourceBanks[(std::size_t) (voice & 7)]; }
    const vornith::dsp::mod::ModSourceBank& getGlobalSourceBank() const noexcept { return globalBank; }
    const vornith::dsp::mod::SlowTargetInterpolator& getSlowTargets (int voice) const noexcept { return slowTargets[(std::size_t) (voice & 7)]; }
    bool isVoiceModulationActive() const noexcept { return voiceModulationActive; }
    /** True when a note starting on `channel` now would have its voice's
        parameters evaluated for its own sample (glide or envelope times
        modulated, oscillator key ranges, a phrase part's own sound). */
    bool wouldEvaluateNoteStart (int channel) const noexcept { return noteStartNeedsEvaluation (channel); }
    float getSlewedPitchBend() const noexcept { return pitchBendCurrent; }

    //==============================================================================
    // Read-only views for tests, tools and the editor
    bool isPrepared() const noexcept { return prepared; }
    double getPreparedSampleRate() const noexcept { return sampleRate; }
    int getMaxBlockSize() const noexcept { return maxBlockSize; }
    std::uint64_t getRuntimeSeed() const noexcept { return runtimeSeed; }
    double getHostTempoBpm() const noexcept { return hostTempoBpm; }
    const vornith::engine::ModeFadeTables& getModeFadeTables() const noexcept { return fadeTables; }
    float getRouteFadeStep() const noexcept { return routeFade.getStep(); }
    int getVoiceCountRampLength() const noexcept { return voiceCountGain.rampLength; }
    int getPendingRuntimeReset() const noexcept { return pendingRuntimeReset.load (std::memory_order_acquire); }
    VoiceMode getCurrentVoiceMode() const noexcept { return currentVoiceMode; }
    int getModeTransitionPhase() const noexcept { return modeTransition.phase; }
    const vornith::engine::EffectRouting& getEffectRouting() const noexcept { return effectRouting; }
    int getRouteFadeState() const noexcept { return (int) routeFade.getState(); }
    const juce::MidiBuffer& getCombinedMidi() const noexcept { return combinedMidi; }
    const vornith::dsp::ZedudeZ1Voice& getVoice (int index) const noexcept { return voices[(std::size_t) (index & 7)]; }
    const vornith::dsp::fx::EffectsRack& getRack (int index) const noexcept { return racks[(std::size_t) (index % 3)]; }
    const vornith::dsp::mod::LfoEngine& getLfoEngine() const noexcept { return lfoEngine; }
    float getModWheel() const noexcept { return modWheel; }
    float getPitchBend() const noexcept { return pitchBend; }
    float getPitchBendSemitones() const noexcept { return pitchBendSemitones; }
    bool wasPitchBendSeen() const noexcept { return pitchBendSeen; }
    std::uint8_t getChannelPressure (int channel) const noexcept { return channelPressure[(std::size_t) ((channel - 1) & 15)]; }
    int getMacroLearnedController (int macro) const noexcept { return macroLearnedController[(std::size_t) (macro & 3)].load(); }
    int getMacroReceivedValue (int macro) const noexcept { return macroReceivedValue[(std::size_t) (macro & 3)].load(); }
    bool isUiAllSoundOffRequested() const noexcept { return uiNotes.allSoundOffRequested(); }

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
    bool getOneNoteRoleRouting() const noexcept { return oneNoteRoleRouting.load (std::memory_order_acquire); }
    void setOneNoteRoleRouting (bool shouldRoute) noexcept { oneNoteRoleRouting.store (shouldRoute, std::memory_order_release); }
    /** Audio thread: One Note plays this block (set by the phrase step, before the
        arpeggiator runs), so the arpeggiator stands aside. */
    bool isOneNoteActive() const noexcept { return oneNote->active; }
    /** Read-only view: the bend target (semitones) the phrase last set for part channel 1..3. */
    float getPhrasePartBend (int channel) const noexcept { return phrasePartBendSemitones (channel); }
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
    struct VoiceCountGain
    {
        float current = 1.0f;
        float target = 1.0f;
        int remaining = 0;
        float step = 0.0f;
        int rampLength = 0;
    };

    struct ModeTransition
    {
        std::uint8_t phase = 0; // 0 none, 1 fading out, 2 fading in
        VoiceMode target = VoiceMode::poly;
        VoiceMode pending = VoiceMode::poly;
        std::uint32_t position = 0;
        bool pendingRequest = false;
    };

    struct ReleaseTailCache
    {
        float release = -1.0f;
        float curve = 0.0f;
        std::uint32_t samples = 0;
        // Per MIDI channel 1..16: the pair last handed to the schedulers (phrase parts may differ).
        std::array<float, 16> channelRelease { -1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f,
                                               -1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f };
        std::array<float, 16> channelCurve {};
    };

    //==============================================================================
    // Object (PluginProcessor.cpp)
    void cacheParameters();
    void fillDestinationTable();
    void timerCallback() override;

    // Preparation (PluginProcessorPrepare.cpp)
    bool prepareStages();
    void resetVoiceBookkeeping (int voice) noexcept;
    void resetWearColour() noexcept;
    std::uint64_t voiceSeed (int voice) const noexcept;

    // The block (PluginProcessorBlock.cpp)
    void consumeRuntimeResetOrRackOrder() noexcept;
    void handOverLightCpuRequest() noexcept;
    void adoptSampleBundles() noexcept;
    void observeHostTempo() noexcept;
    void runPhraseEngine (int numSamples) noexcept;
    void updateMatrixAndLfoParameters() noexcept;
    void runArpeggiator (int numSamples) noexcept;
    void renderVoicesByMode (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;
    /** What the master chain leaves for the meters: when it passed the block
        as the limiter found it, that block's channel peaks. */
    struct MasterOutput
    {
        bool passedAsItIs = false;
        std::array<float, 2> peaks {};
    };
    MasterOutput runMasterChain (float* left, float* right, int numSamples) noexcept;
    void publishHeldNoteState() noexcept;
    void publishTailLength() noexcept;
    void publishOutputMeters (const juce::AudioBuffer<float>& buffer) noexcept;

    // MIDI (PluginProcessorMidi.cpp)
    void consumeMacroMidi (const juce::MidiBuffer& hostMidi) noexcept;
    void prepareCombinedMidi (juce::MidiBuffer& hostMidi) noexcept;
    void scheduleLfoNoteOns (int numSamples) noexcept;
    void consumeModulationMidi (int upToSample) noexcept;
    void applyPerformanceMessage (const juce::MidiMessageMetadata& event) noexcept;

    // Runtime parameters (PluginProcessorRuntime.cpp)
    void updateRuntimeParameters (bool forceRefresh) noexcept;
    void updateReleaseTails (bool forceRefresh) noexcept;
    void ensureVoiceParameters (int voice) noexcept;

    // Segments and scheduler events (PluginProcessorVoices.cpp)
    void prepareSegmentMidi (int start, int end, bool includeEnd) noexcept;
    void processPolySegment (juce::AudioBuffer<float>& buffer, int start, int length, const float* gate) noexcept;
    void processMonoSegment (juce::AudioBuffer<float>& buffer, int start, int length, const float* gate) noexcept;
    void renderSegment (juce::AudioBuffer<float>& buffer, int start, int length) noexcept;
    void renderGatedSegment (juce::AudioBuffer<float>& buffer, int start, int length, const float* gate) noexcept;
    void applySteadyVoiceCountGain (float* left, float* right, int position, int chunk) noexcept;
    void updateVoiceCountTarget() noexcept;
    void renderVoicesIntoGroups (juce::AudioBuffer<float>& buffer, int position, int chunk) noexcept;
    void processBoundaryEvents (int blockLength) noexcept;
    void applyTraceEvent (const vornith::model::TraceEvent& event, unsigned long blockSample) noexcept;
    void applyMonoTraceEvent (const vornith::model::MonoTraceEvent& event, unsigned long blockSample) noexcept;
    void startPolyNote (const vornith::model::TraceEvent& event, unsigned long blockSample) noexcept;
    void stopVoice (int voice) noexcept;
    void resetSynthVoicesOnly() noexcept;
    bool prepareVoiceGlideForNote (int voice, int note, int channel, std::uint64_t serial, float velocity,
                                   unsigned long blockSample) noexcept;
    void startNoteWithoutPolyGlide (int voice) noexcept;
    void selectOneShotForNote (int voice) noexcept;
    void beginVoiceModulationNote (int voice, int note, int channel, std::uint64_t serial) noexcept;

    // Voice modes (PluginProcessorModes.cpp)
    VoiceMode requestedVoiceMode() const noexcept;
    void startModeTransition (VoiceMode mode) noexcept;
    void processModeTransitionBlock (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;
    void processStablePolyBlock (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;
    void processStableMonoBlock (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;
    void performModeHandoffAtZero (unsigned long blockSample) noexcept;
    void finishModeFadeIn() noexcept;

    // Effect routing (PluginProcessorRouting.cpp)
    std::array<std::uint8_t, 3> readEffectRouteMasks() const noexcept;
    void configureEffectRouting (const std::array<std::uint8_t, 3>& masks) noexcept;
    void updateEffectRouting (int numSamples) noexcept;
    void processRoutedEffects (float* left, float* right, int numSamples) noexcept;
    void adoptRackOrder() noexcept;

    //==============================================================================
    // One Note phrase engine (PluginProcessorPhrase.cpp); built first, on the heap (it is large).
    // Voice parameter building calls the sound hooks with the MIDI channel of the voice's note:
    // a part's artist preset forms the record before modulation, role routing follows
    // modulation, a part's generated sound replaces the patch at hand-over; applyOneNoteSounds
    // does all three for a record that is not modulated.
    bool oneNotePartUsesPreset (int channel) const noexcept;
    bool applyOneNotePresetSound (int channel, vornith::dsp::ZedudeZ1Parameters& params) const noexcept;
    void applyOneNoteRoleRouting (int channel, vornith::dsp::ZedudeZ1Parameters& params) const noexcept;
    void applyOneNoteGeneratedSound (int channel, vornith::dsp::ZedudeZ1Parameters& params) const noexcept;
    void applyOneNoteSounds (int channel, vornith::dsp::ZedudeZ1Parameters& params) const noexcept;
    void keepOneShotRowsAndEnvelopeUse (vornith::dsp::ZedudeZ1Parameters& params) const noexcept;
    void applyOneNoteAmpRelease (int channel, float& release, float& releaseCurve) const noexcept;
    void noteOneNoteVoiceChannel (int voice, int channel) noexcept;
    /** Takes the phrase's bends up to this sample into the three part bend targets. */
    void consumePhraseBends (int upToSample) noexcept;
    /** The phrase bend target (semitones) of a voice playing on this channel; 0 off channels 1..3. */
    float phrasePartBendSemitones (int channel) const noexcept;
    void resetPhraseBends() noexcept;

    std::unique_ptr<vornith::onenote::Controller> oneNote {
        std::make_unique<vornith::onenote::Controller> (0, &VornithAudioProcessor::convertArtistPreset)
    };
    std::atomic<bool> oneNoteRoleRouting { false };
    int phraseBendCursor = 0;
    std::array<float, 3> partBendSemitones {};

    //==============================================================================
    // Arpeggiator on the road (PluginProcessorArpeggiator.cpp) and poly glide
    // (PluginProcessorGlide.cpp), audio thread.
    struct PolyGlideNote
    {
        std::array<double, 3> frequency {};   // Hz per oscillator row
        std::uint32_t serial = 0;
        std::uint8_t voice = 255;              // 255: empty entry
        std::uint8_t channel = 0;
        std::uint8_t note = 0;
        bool valid = false;
    };

    struct PolyGlideOrigin
    {
        std::array<double, 3> frequency {};
        std::uint32_t serial = 0;
        bool valid = false;
    };

    struct PolyGlideState
    {
        std::array<PolyGlideNote, numVoices> previousChord {};
        std::uint64_t previousCount = 0;
        std::array<PolyGlideNote, numVoices> origins {};
        std::uint64_t originCount = 0;
        std::array<bool, numVoices> originUsed {};
        std::array<PolyGlideNote, numVoices> destinations {};
        std::uint64_t destinationCount = 0;
        std::array<PolyGlideOrigin, numVoices> voiceOrigins {};
        std::uint64_t groupTime = 0;
        bool groupTimeValid = false;
        std::uint64_t lastPreparedTime = ~std::uint64_t {};
        std::uint32_t window = 1440;           // samples in 30 ms
        bool latched = false;
    };

    /** Preparation: caches the parameter cells read here, sizes the
        arpeggiator's output and sets the chord window for the rate. */
    void prepareArpeggiatorAndGlide();
    /** Runtime reset and release: no key, step or chord is remembered. */
    void resetArpeggiatorAndGlide() noexcept;
    bool arpeggiatorSyncFlag() const noexcept;
    float arpeggiatorFreeRate() const noexcept;

    void updatePolyGlideLatch() noexcept;
    void clearPolyGlideState() noexcept;
    void preparePolyGlideEventGroup (const vornith::model::TraceEvent* events, std::size_t count,
                                     unsigned long index) noexcept;
    void recordPolyGlideDestination (const vornith::model::TraceEvent& event) noexcept;
    void seedPolyGlideDestination (unsigned long voice, int note, int channel, std::uint32_t serial,
                                   std::uint64_t time) noexcept;
    void beginPolyGlideChord (std::uint64_t time) noexcept;
    void assignPolyGlideOrigins (std::array<PolyGlideNote, numVoices>& fresh, std::size_t count) noexcept;
    bool hasActiveGlideModulation() const noexcept;
    bool noteStartNeedsEvaluation (int channel) const noexcept;

    // Oscillator key ranges: each row plays only the notes inside its range.
    void updateOscillatorKeyRanges() noexcept;
    bool hasOscillatorKeyRanges() const noexcept { return keyRangesActive; }
    /** Silences the rows whose range excludes the note `voice` plays. */
    void applyOscillatorKeyRanges (std::size_t voice, vornith::dsp::ZedudeZ1Parameters& params) const noexcept;
    std::array<float, 3> keyRangeLow { 0.0f, 0.0f, 0.0f };
    std::array<float, 3> keyRangeHigh { 127.0f, 127.0f, 127.0f };
    bool keyRangesActive = false;
    void setPolyGlideWindow (double rate) noexcept;
    /** The prepared origin of a POLY note start on `voice`, or null. */
    const PolyGlideOrigin* polyGlideOriginFor (int voice, std::uint32_t serial) const noexcept;

    vornith::midi::Arpeggiator arpeggiator;
    PolyGlideState polyGlide;
    const std::atomic<float>* arpSyncCell = nullptr;
    const std::atomic<float>* polyGlideCell = nullptr;

    //==============================================================================
    double hostTempoBpm = 120.0;
    mutable std::recursive_mutex stateLock;

    // Modulation: one user-shape slot per LFO, written on the message thread,
    // read lock-free by the audio thread (which keeps the sequence it applied).
    std::array<vornith::state::ShapeExchange, 3> shapeExchange;
    std::array<std::uint32_t, 3> appliedShapeSequence {};

    //==============================================================================
    // Modulation on the audio thread: matrix slots and LFO parameters
    // (PluginProcessorMatrix.cpp, PluginProcessorLfos.cpp), per-voice
    // evaluation (PluginProcessorModulation.cpp).
    struct MatrixCells
    {
        const std::atomic<float>* source = nullptr;
        const std::atomic<float>* filterB = nullptr;
        const std::atomic<float>* extended046 = nullptr;
        std::array<const std::atomic<float>*, 6> destination {};
        const std::atomic<float>* depth = nullptr;
        const std::atomic<float>* mode = nullptr;
    };
    struct LfoCells
    {
        const std::atomic<float>* rate = nullptr;
        const std::atomic<float>* depth = nullptr;
        const std::atomic<float>* shape = nullptr;
        const std::atomic<float>* sync = nullptr;
        const std::atomic<float>* division = nullptr;
        const std::atomic<float>* phaseMode = nullptr;
        const std::atomic<float>* phasePosition = nullptr;
        std::array<const std::atomic<float>*, 6> destination {};
        const std::atomic<float>* editable = nullptr;
        const std::atomic<float>* pitchSnap = nullptr;
    };
    using LfoRoutes = std::array<vornith::dsp::mod::ModulationSource, 3>;

    void cacheModulationCells();
    void prepareModulation() noexcept;
    void resetModulation() noexcept;
    /** One matrix row's host values as read, before decoding: the source and
        its two layers, the six destination layers, depth and mode. */
    struct MatrixRowValues
    {
        std::array<float, 11> values {};
        bool sameBitsAs (const MatrixRowValues& other) const noexcept;
    };
    MatrixRowValues loadMatrixRow (int slot) const noexcept;
    static vornith::dsp::mod::MatrixSlot decodeMatrixRow (const MatrixRowValues& row) noexcept;
    vornith::dsp::mod::MatrixSlot readMatrixSlot (int slot) const noexcept;
    void updateMatrixSlots() noexcept;
    int getLfoDestination (int lfo) const noexcept;
    /** What the LFOs and the block-level controls take from the parameters. */
    struct LfoControls
    {
        vornith::dsp::mod::LfoParameterSet records {};
        std::array<std::int32_t, 3> pitchSnap {};
        std::array<float, 4> macroValues {};
        float arpFreeRate = 8.0f, aftertouchAmount = 100.0f;
    };
    LfoControls readLfoControls() const noexcept;
    void updateLfoParameters (bool resetEngine) noexcept;
    void takeEditableShapes() noexcept;
    bool runControlModulationPass (const vornith::dsp::mod::LfoParameterSet& records,
                                   vornith::dsp::mod::ModulationTargets& controls) noexcept;
    void updateUserShapeMasks (const vornith::dsp::mod::LfoParameterSet& records) noexcept;
    std::array<float, 3> lfoValuesAtBlockSample (std::size_t offset) const noexcept;
    LfoRoutes directLfoRoutes (const std::array<float, 3>& values) const noexcept;
    void publishMatrixSnapshot (const vornith::dsp::mod::ModulationTargets& targets) noexcept;
    bool routesTouch (int first, int last, bool voiceRowsOnly) const noexcept;

    void beginBlockModulation() noexcept;
    void applyGlobalModulation (vornith::dsp::fx::RackParameters& rack, float& master) noexcept;
    void updateModulationSourceInputs() noexcept;
    void applyVoiceModulation (std::size_t offset) noexcept;
    int beginModulatedChunk (int start, int length) noexcept;
    void refreshVoiceSources (std::size_t voice, const std::array<float, 3>& lfoValues, std::size_t ticks) noexcept;
    void updateReducedSources() noexcept;
    float pressureForVoice (std::size_t voice) const noexcept;
    std::size_t pendingSourceTicks (std::size_t offset) noexcept;
    void evaluateVoiceParameters (std::size_t voice, const LfoRoutes& lfoRoutes, bool withLfoRoutes) noexcept;
    void pushVoiceParameters() noexcept;
    void handOverVoiceParameters (std::size_t voice) noexcept;
    bool slowVoiceTargetsEligible (const LfoRoutes& lfoRoutes) const noexcept;
    void clearVoiceModulationNote (int voice) noexcept;
    bool hasActiveEnvelopeModulation (bool releaseOnly) const noexcept;

    std::array<MatrixCells, 24> matrixCells {};
    std::array<LfoCells, 3> lfoCells {};
    std::array<const std::atomic<float>*, 4> macroValueCells {};
    const std::atomic<float>* arpRateCell = nullptr;
    const std::atomic<float>* aftertouchAmountCell = nullptr;
    const std::atomic<float>* keytrackCentreCell = nullptr;

    std::array<vornith::dsp::mod::MatrixSlot, 24> matrixSlots {};
    // The values each row was last decoded from (audio thread): a row whose
    // values kept their bits keeps its slot record without decoding again.
    std::array<MatrixRowValues, 24> decodedMatrixRows {};
    bool decodedMatrixRowsValid = false;
    std::array<std::uint8_t, 24> activeSlots {}, voiceSlots {};
    std::size_t activeSlotCount = 0, voiceSlotCount = 0;
    bool hasGlobalRoute = false;
    bool matrixUsesEnv1 = false, matrixUsesEnv2 = false, matrixUsesFilterEnv3 = false;
    std::atomic<std::uint32_t> matrixGeneration { 0 };
    vornith::engine::MatrixPublicationExchange matrixPublication;

    std::array<std::int32_t, 3> lfoPitchSnap {};
    vornith::dsp::mod::LfoParameterSet lfoParametersApplied {};
    std::array<bool, 3> lfoSmooth {};
    std::array<std::atomic<float>, 3> lfoEffectiveRateHz {};
    std::array<float, 4> macroSourceValue {}, macroParameterValue {};
    std::array<std::atomic<float>, 4> macroDisplayValue {};
    std::array<std::atomic<float>, 4> macroDisplayBase {}; // the macro parameter the display value was made from, 0..1
    std::atomic<bool> macroValuesCurrent { false }; // cleared from the message thread too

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
    float arpFreeRateHz = 8.0f;
    float aftertouchScale = 1.0f;

    vornith::dsp::mod::ModulationTargets baseTargets;
    std::array<vornith::dsp::ZedudeZ1Parameters, numVoices> voiceParameters {};
    std::array<bool, numVoices> voiceParametersPending {};
    std::array<vornith::dsp::mod::ModSourceBank, numVoices> sourceBanks {};
    vornith::dsp::mod::ModSourceBank globalBank;
    int followedVoice = -1;
    std::array<std::int32_t, numVoices> voiceNote {};
    std::array<std::uint64_t, numVoices> voiceRandomState {};
    std::uint64_t noteSerialCounter = 0;
    std::int64_t modulationClock = -1;
    std::uint64_t modulationSerial = 0;
    std::uint64_t sourceTicksConsumed = 0;
    float pitchBendCurrent = 0.0f;
    std::array<float, 3> partBendCurrent {};
    bool partBendActive = false;
    int keytrackCentreApplied = 60;
    bool voiceModulationActive = false, envelopeTimesModulated = false, octavesModulated = false;
    std::array<vornith::dsp::mod::SlowTargetInterpolator, numVoices> slowTargets {};
    std::array<vornith::dsp::mod::ModulationSource, vornith::dsp::mod::maximumRoutes> routeScratch {};
    vornith::dsp::OutputScope outputScope;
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

    // Audio thread: adoption, retirement, round-robin choice and playheads.
    void retireOneShotAudioSources() noexcept;
    void retireWavetableAudioSources() noexcept;
    std::uint64_t oneShotChoiceCount (std::size_t lane) const noexcept;
    const vornith::dsp::oneshot::Sample* oneShotChoice (std::size_t lane, std::uint64_t slot) const noexcept;
    bool adoptedSetHoldsSample (const vornith::dsp::oneshot::Sample* sample) const noexcept;
    void publishOneShotPlayheads() noexcept;
    void resetOneShotSelection() noexcept;

    std::array<bool, 2> sampleWorkBusy {};
    std::array<const vornith::dsp::CustomWavetable*, 3> adoptedWavetables {};
    std::array<const vornith::dsp::oneshot::Sample*, 3> adoptedOneShotSamples {};
    const vornith::state::OneShotBundle* adoptedOneShotBundle = nullptr;
    std::array<std::uint64_t, 3> oneShotRoundRobin {};
    std::array<std::array<std::uint64_t, 3>, 8> voiceOneShotSlot {};
    std::array<std::uint64_t, 8> voiceStartStamp {};
    std::uint64_t voiceStartCounter = 0;
    std::array<std::atomic<double>, 3> oneShotPlayheadPosition { -1.0, -1.0, -1.0 };
    std::array<std::atomic<std::int32_t>, 3> oneShotPlayheadSlot {};

    std::array<juce::RangedAudioParameter*, numControls> parameterObjects {};
    std::array<juce::AudioParameterChoice*, numControls> choiceParameters {};
    std::array<std::atomic<float>*, numControls> rawValues {};
    // Declared after the tree, so it stops listening while the tree still exists.
    vornith::plugin::ParameterChangeCounter parameterChanges;
    // What the block reads from the parameters, read again only once some
    // parameter changed (PluginProcessorRuntime.cpp, PluginProcessorMatrix.cpp).
    struct MasterControls
    {
        float gain = 1.0f;
        double wear = 0.0;
    };
    vornith::plugin::CachedParameterRead<vornith::dsp::ZedudeZ1Parameters> voiceRecordRead;
    std::uint32_t voiceRecordFilterModes = 0;
    vornith::plugin::CachedParameterRead<vornith::dsp::fx::RackParameters> rackRecordRead;
    vornith::plugin::CachedParameterRead<MasterControls> masterControlsRead;
    vornith::plugin::CachedParameterRead<std::array<std::uint8_t, 3>> routeMasksRead;
    vornith::plugin::CachedParameterRead<vornith::engine::RuntimeParameterReader::KeyRanges> keyRangesRead;
    vornith::plugin::ParameterReadStamp matrixRowsRead;
    vornith::plugin::CachedParameterRead<LfoControls> lfoControlsRead;
    std::unique_ptr<vornith::engine::RuntimeParameterReader> parameterReader;
    std::array<const std::atomic<float>*, 4> macroControllerCells {};
    std::array<juce::RangedAudioParameter*, 4> macroControllerParameters {};
    std::array<juce::RangedAudioParameter*, 4> macroValueParameters {};
    const std::atomic<float>* pitchBendUpCell = nullptr;
    const std::atomic<float>* pitchBendDownCell = nullptr;

    std::array<juce::String, 4> macroNames { "MACRO 1", "MACRO 2", "MACRO 3", "MACRO 4" };

    std::array<vornith::dsp::ZedudeZ1Voice, numVoices> voices;
    vornith::model::MidiVoiceScheduler polyScheduler;
    vornith::model::MonoVoiceScheduler monoScheduler;
    std::atomic<std::uint32_t> requestedRackOrder;
    std::array<vornith::dsp::fx::EffectsRack, 3> racks;
    std::atomic<double> tailSeconds { 0.0 };
    std::array<juce::AudioBuffer<float>, 2> groupScratch;
    vornith::engine::EffectRouting effectRouting;
    vornith::engine::RouteFade routeFade;
    vornith::dsp::mod::LfoEngine lfoEngine;
    vornith::dsp::ZedudeZ1Parameters baseParameters;
    vornith::dsp::fx::RackParameters baseRackParameters;
    ReleaseTailCache releaseTailCache;

    // Editor performance input and what the block's MIDI says about it.
    vornith::engine::UiNoteRing uiNotes;
    std::atomic<float> pitchWheelPosition { 0.5f };
    std::atomic<float> performanceModWheel { 0.0f };
    std::array<std::atomic<std::int32_t>, 4> macroReceivedValue { -1, -1, -1, -1 };
    std::array<std::atomic<std::int32_t>, 4> macroLearnedController { -2, -2, -2, -2 };
    std::atomic<std::int32_t> macroLearnRequest { -1 };
    float modWheel = 0.0f;
    float pitchBend = 0.0f;
    float pitchBendSemitones = 0.0f;
    bool pitchBendSeen = false;
    std::array<std::uint8_t, 16> channelPressure {};
    std::array<bool, 16> polyPressureSeen {};
    std::array<std::array<std::uint8_t, 128>, 16> polyPressure {};
    juce::MidiBufferIterator modulationMidiCursor;

    std::atomic<bool> lightCpuRequested { false };
    std::atomic<int> lightCpuApplied { 0 };
    std::uint64_t sampleClock = 0, blockStartSample = 0;

    vornith::dsp::MasterGain masterGain;
    vornith::dsp::fx::WearColour wearColour;
    zarni::dsp::StereoPeakLimiter limiter;
    vornith::dsp::MasterOutputGuard outputGuard;
    vornith::dsp::MasterOutputGuardTelemetry guardTelemetry;
    VoiceCountGain voiceCountGain;
    juce::MidiBuffer combinedMidi, segmentMidi;
    vornith::engine::ModeFadeTables fadeTables;
    VoiceMode currentVoiceMode = VoiceMode::poly;
    ModeTransition modeTransition;

    // Per-voice bookkeeping of the notes the schedulers started.
    std::array<bool, numVoices> voiceNoteActive {};
    std::array<std::uint32_t, numVoices> voiceTraceSerial {};
    std::array<std::int32_t, numVoices> voiceChannel {};
    std::array<std::uint64_t, numVoices> voiceNoteSerial {};

    double sampleRate = 48000.0;
    int maxBlockSize = 1;
    int currentBlockSize = 0;
    std::uint64_t runtimeSeed = defaultRuntimeSeed;
    mutable vornith::engine::OutputMeters meters; // taking a peak resets it, also from a const reader
    std::array<std::atomic<std::uint32_t>, 4> heldNoteBits {};
    std::atomic<std::uint32_t> viewStateWord { 128 };
    std::array<std::int16_t, numControls> destinationForControl {};
    std::atomic<int> pendingRuntimeReset { -1 };
    bool prepared = false;

    // State and edit history: the history, the tickets of the open
    // transactions (innermost last), and the history's view of the processor.
    void writeEditState (juce::MemoryBlock& destination) override;
    std::recursive_mutex& historyLock() override { return stateLock; }
    vornith::state::MacroNames currentMacroNames() override;
    void storeMacroNames (const vornith::state::MacroNames& names) override;
    juce::String oneNoteHistoryText() override;
    bool acceptsOneNoteText (const juce::String& text) override;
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

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornithAudioProcessor)
};
