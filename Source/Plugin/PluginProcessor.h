#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "DSP/Effects/EffectsRack.h"
#include "DSP/Effects/Master/WearColour.h"
#include "DSP/MasterGain.h"
#include "DSP/MasterOutputGuard.h"
#include "DSP/Modulation/LfoEngine.h"
#include "DSP/StereoPeakLimiter.h"
#include "DSP/ZedudeZ1Voice.h"
#include "Model/MidiVoiceScheduler.h"
#include "Model/MonoVoiceScheduler.h"
#include "OneNote/Controller.h"
#include "Plugin/Model/Control.h"
#include "Plugin/Parameters/AtomicSinglePolivoksModes.h"
#include "Plugin/Processor/EffectRouting.h"
#include "Plugin/Processor/ModeFadeTables.h"
#include "Plugin/Processor/OutputMeters.h"
#include "Plugin/Processor/OutputScope.h"
#include "Plugin/Processor/RuntimeParameterReader.h"
#include "Plugin/Processor/UiNoteRing.h"
#include "State/Samples/OneShotState.h"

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
                              private juce::Timer
{
public:
    static constexpr int numControls = 506;
    static constexpr int numVoices = 8;
    static constexpr int maximumBlockSamples = 65536;
    static constexpr int maximumHostEvents = 4096;
    static constexpr std::uint64_t defaultRuntimeSeed = 0x4D31414E414C4F47ull;

    enum class VoiceMode : std::uint8_t { mono = 0, poly = 1 };
    using PendingUiMidiEvent = vornith::plugin::PendingUiMidiEvent;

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
    std::atomic<float>* rawValueForId (std::string_view id) const noexcept;

    //==============================================================================
    // Editor performance input and publications (message thread)
    void noteOn (std::uint8_t note, float velocity) noexcept { uiNotes.enqueueNoteOn (note, velocity); }
    void noteOff (std::uint8_t note) noexcept { uiNotes.enqueueNoteOff (note); }
    void enqueuePreviewNoteOn (std::uint8_t note, float velocity) noexcept { uiNotes.enqueueNoteOn (note, velocity); }
    void enqueuePreviewNoteOff (std::uint8_t note) noexcept { uiNotes.enqueueNoteOff (note); }
    bool pushUiMidiEvent (PendingUiMidiEvent event) noexcept { return uiNotes.push (event); }
    void setUiPitchWheel (float position) noexcept;
    void setUiModWheel (float position) noexcept;
    bool isNoteHeld (std::uint8_t note) const noexcept;
    float getOutputMeterLevel (std::size_t channel) noexcept { return meters.take (channel); }
    std::array<float, 2> getOutputMeterSnapshot() const noexcept { return meters.lastBlockPeaks(); }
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
    // Read-only views for tests, tools and the editor
    bool isPrepared() const noexcept { return prepared; }
    double getPreparedSampleRate() const noexcept { return sampleRate; }
    int getMaxBlockSize() const noexcept { return maxBlockSize; }
    std::uint64_t getRuntimeSeed() const noexcept { return runtimeSeed; }
    double getHostTempoBpm() const noexcept { return hostTempoBpm; }
    const vornith::plugin::ModeFadeTables& getModeFadeTables() const noexcept { return fadeTables; }
    float getRouteFadeStep() const noexcept { return routeFade.getStep(); }
    int getVoiceCountRampLength() const noexcept { return voiceCountGain.rampLength; }
    int getPendingRuntimeReset() const noexcept { return pendingRuntimeReset.load (std::memory_order_acquire); }
    VoiceMode getCurrentVoiceMode() const noexcept { return currentVoiceMode; }
    int getModeTransitionPhase() const noexcept { return modeTransition.phase; }
    const vornith::plugin::EffectRouting& getEffectRouting() const noexcept { return effectRouting; }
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
    /** An artist preset's stored values turned into a voice record by the same reader the
        host parameters go through. */
    static void convertArtistPreset (const std::array<float, vornith::onenote::ulvo::presetParameterCount>& values,
                                     vornith::dsp::ZedudeZ1Parameters& params);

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
    void runMasterChain (float* left, float* right, int numSamples) noexcept;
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
    void applyPerformanceModulation() noexcept;

    // Segments and scheduler events (PluginProcessorVoices.cpp)
    void prepareSegmentMidi (int start, int end, bool includeEnd) noexcept;
    void processPolySegment (juce::AudioBuffer<float>& buffer, int start, int length, const float* gate) noexcept;
    void processMonoSegment (juce::AudioBuffer<float>& buffer, int start, int length, const float* gate) noexcept;
    void renderSegment (juce::AudioBuffer<float>& buffer, int start, int length) noexcept;
    void renderGatedSegment (juce::AudioBuffer<float>& buffer, int start, int length, const float* gate) noexcept;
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
    double hostTempoBpm = 120.0;
    std::recursive_mutex stateLock;
    vornith::dsp::OutputScope outputScope;
    vornith::model::AtomicSinglePolivoksModes polivoksModes;
    juce::AudioProcessorValueTreeState parameters;

    // Samples: the one-shot lanes and the custom-wavetable lanes, built right
    // after the parameters (PluginProcessorSamples.cpp).
    vornith::state::OneShotState oneShotState { false };
    vornith::state::OneShotState wavetableState { true };

    std::array<juce::RangedAudioParameter*, numControls> parameterObjects {};
    std::array<juce::AudioParameterChoice*, numControls> choiceParameters {};
    std::array<std::atomic<float>*, numControls> rawValues {};
    std::unique_ptr<vornith::plugin::RuntimeParameterReader> parameterReader;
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
    vornith::plugin::EffectRouting effectRouting;
    vornith::plugin::RouteFade routeFade;
    vornith::dsp::mod::LfoEngine lfoEngine;
    vornith::dsp::ZedudeZ1Parameters baseParameters;
    vornith::dsp::fx::RackParameters baseRackParameters;
    ReleaseTailCache releaseTailCache;

    // Editor performance input and what the block's MIDI says about it.
    vornith::plugin::UiNoteRing uiNotes;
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
    vornith::plugin::ModeFadeTables fadeTables;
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
    vornith::plugin::OutputMeters meters;
    std::array<std::atomic<std::uint32_t>, 4> heldNoteBits {};
    std::uint32_t viewStateWord = 128;
    std::array<std::int16_t, numControls> destinationForControl {};
    std::atomic<int> pendingRuntimeReset { -1 };
    bool prepared = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornithAudioProcessor)
};
