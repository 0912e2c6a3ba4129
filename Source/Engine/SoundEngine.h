#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "DSP/Effects/EffectsRack.h"
#include "DSP/Modulation/LfoEngine.h"
#include "DSP/Modulation/ModDestinations.h"
#include "DSP/Modulation/ModSourceBank.h"
#include "DSP/Modulation/ShapeExchange.h"
#include "DSP/Modulation/SlowTargetInterpolator.h"
#include "DSP/OutputScope.h"
#include "DSP/ZedudeZ1Voice.h"
#include "Engine/EffectRouting.h"
#include "Engine/MacroMidi.h"
#include "Engine/MasterChain.h"
#include "Engine/ModulationMatrix.h"
#include "Engine/PerformanceInput.h"
#include "Engine/PolyGlide.h"
#include "Engine/MatrixPublication.h"
#include "Engine/ModeFadeTables.h"
#include "Engine/OutputMeters.h"
#include "Engine/ParameterReads.h"
#include "Engine/RuntimeParameterReader.h"
#include "Engine/UiNoteRing.h"
#include "Midi/Arpeggiator.h"
#include "Model/AtomicSinglePolivoksModes.h"
#include "Model/MidiVoiceScheduler.h"
#include "Model/MonoVoiceScheduler.h"
#include "OneNote/Controller.h"
#include "State/Samples/OneShotState.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

namespace vornith::engine
{
/** The instrument's sound: voices, schedulers, effect racks, master chain and
    modulation runtime, and the audio road that runs them block by block. It
    knows no host and no parameter objects: it reads the parameters through
    their raw cells and a change count, and takes the words the message
    thread leaves for it through atomic members. Members are declared in
    construction order.

    Stages with a job of their own are classes of their own: MasterChain,
    ModulationMatrix, MacroMidi, PolyGlide and PerformanceInput (pitch bend,
    mod wheel and pressure). The rest of the implementation
    is split by concern: SoundEngine.cpp (object), SoundEngineHandOvers.cpp
    (words from the message thread), SoundEnginePrepare.cpp (preparation,
    runtime reset, release), SoundEngineBlock.cpp (the audio road of one
    block), SoundEngineMidi.cpp (the block's combined MIDI),
    SoundEngineRuntime.cpp (parameters to voices, racks and master),
    SoundEngineVoices.cpp (segment rendering and scheduler events),
    SoundEngineModes.cpp (POLY/MONO transitions), SoundEngineRouting.cpp
    (effect groups), SoundEngineLfos.cpp, SoundEngineMatrix.cpp and
    SoundEngineModulation.cpp (modulation), SoundEngineNoteStart.cpp,
    SoundEngineKeyRanges.cpp, SoundEngineArpeggiator.cpp,
    SoundEnginePhrase.cpp and SoundEngineSamples.cpp. */
class SoundEngine
{
public:
    static constexpr int numVoices = 8;
    static constexpr int maximumBlockSamples = 65536;
    static constexpr int maximumHostEvents = 4096;
    static constexpr std::uint64_t defaultRuntimeSeed = 0x4D31414E414C4F47ull;

    enum class VoiceMode : std::uint8_t { mono = 0, poly = 1 };

    /** What the engine reads but does not own. Everything here outlives it. */
    struct Context
    {
        /** The raw cell of a parameter id, null for an unknown id. */
        RuntimeParameterReader::CellLookup cells;
        const ParameterChangeCount& parameterChanges;
        const model::AtomicSinglePolivoksModes& polivoksModes;
        onenote::Controller& oneNote;
        midi::Arpeggiator& arpeggiator;
        /** User LFO shapes, written on the message thread. */
        std::array<state::ShapeExchange, 3>& shapeExchange;
        state::OneShotState& oneShotState;
        state::OneShotState& wavetableState;
    };

    /** The host's transport at a block start, as far as the host told it. */
    struct HostTransport
    {
        bool hasBpm = false;
        double bpm = 0.0;
        bool hasPosition = false;
        double ppqPosition = 0.0;
        bool playing = false;
    };

    explicit SoundEngine (const Context& context);

    //==============================================================================
    // Preparation and the audio block
    /** Sizes everything the road needs; refused arguments change nothing at
        all, and a failed preparation leaves the engine unprepared. */
    void prepareToPlay (double sampleRate, int maximumBlockSize);
    void releaseResources();
    /** Returns every piece of runtime state to a clean start; seed 0 selects
        the default seed, the mod-wheel position 0..1 survives the reset. */
    void resetRuntime (std::uint64_t seed, float modWheel) noexcept;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, const HostTransport& transport);

    //==============================================================================
    // Words the message thread leaves for the audio thread, and what the
    // audio thread publishes back (any thread).
    void enqueueNoteOn (std::uint8_t note, float velocity) noexcept { uiNotes.enqueueNoteOn (note, velocity); }
    void enqueueNoteOff (std::uint8_t note) noexcept { uiNotes.enqueueNoteOff (note); }
    bool pushUiMidiEvent (PendingUiMidiEvent event) noexcept { return uiNotes.push (event); }
    void setUiPitchWheel (float position) noexcept;
    void setUiModWheel (float position) noexcept;
    bool isNoteHeld (std::uint8_t note) const noexcept;
    float getOutputMeterLevel (std::size_t channel) const noexcept { return meters.take (channel); }
    std::array<float, 2> getOutputMeterSnapshot() const noexcept { return meters.lastBlockPeaks(); }
    /** Both channels' held peaks at once, each left at 0 as a single-channel read leaves it. */
    std::array<float, 2> consumeOutputMeterSnapshot() const noexcept { return { meters.take (0), meters.take (1) }; }
    dsp::OutputScope& getOutputScope() noexcept { return outputScope; }
    double getTailSeconds() const noexcept { return tailSeconds.load (std::memory_order_relaxed); }

    float getPitchWheelPosition() const noexcept { return performanceInput.getPitchWheelPosition(); }
    float getPerformanceModWheel() const noexcept { return performanceInput.getPerformanceModWheel(); }

    std::array<std::uint8_t, 5> getRackOrder() const noexcept;
    void requestRackOrder (const std::array<std::uint8_t, 5>& order) noexcept;
    /** A state or preset load asks the next block for a runtime reset with this
        mod-wheel position 0..127 (the last request before the block wins). */
    void requestRuntimeReset (int modWheelValue) noexcept;
    void setLightCpuRequested (bool light) noexcept { lightCpuRequested.store (light, std::memory_order_release); }
    bool isLightCpuRequested() const noexcept { return lightCpuRequested.load (std::memory_order_acquire); }
    /** The light-CPU mode every voice confirmed, or -1 while a switch is under way. */
    int getLightCpuApplied() const noexcept { return lightCpuApplied.load (std::memory_order_acquire); }
    bool getOneNoteRoleRouting() const noexcept { return oneNoteRoleRouting.load (std::memory_order_acquire); }
    void setOneNoteRoleRouting (bool shouldRoute) noexcept { oneNoteRoleRouting.store (shouldRoute, std::memory_order_release); }

    /** The macros' MIDI controllers: learn requests and the words the audio thread leaves. */
    MacroMidi& getMacroMidi() noexcept { return macroMidi; }
    const MacroMidi& getMacroMidi() const noexcept { return macroMidi; }
    /** Forgets every macro MIDI word; the macro sources fall back to the
        parameters until the next LFO update. */
    void clearMacroMidiPending() noexcept;

    /** Where lane 0..2's sample last played, -1 when it does not; its slot. */
    double oneShotPlayheadPositionOf (std::size_t lane) const noexcept;
    unsigned int oneShotPlayheadSlotOf (std::size_t lane) const noexcept;

    //==============================================================================
    // The modulation matrix and LFO destinations as the parameters hold them
    // (any thread: they read only cells), and what the audio thread applied.
    const ModulationMatrix& getMatrix() const noexcept { return matrix; }
    int getLfoDestination (int lfo) const noexcept;
    float getLfoEffectiveRateHz (std::size_t lfo) const noexcept { return lfoEffectiveRateHz[lfo % 3].load (std::memory_order_relaxed); }
    float getMacroDisplayValue (std::size_t macro) const noexcept { return macroDisplayValue[macro & 3].load (std::memory_order_relaxed); }
    /** The macro parameter 0..1 the display value was made from. */
    float getMacroDisplayBase (std::size_t macro) const noexcept { return macroDisplayBase[macro & 3].load (std::memory_order_relaxed); }
    /** False until the audio thread took the macros after the last clear. */
    bool areMacroValuesCurrent() const noexcept { return macroValuesCurrent.load (std::memory_order_acquire); }

    //==============================================================================
    // Read-only views of the audio thread's state, for tests and tools.
    bool isLfoSmooth (std::size_t lfo) const noexcept { return lfoSmooth[lfo % 3]; }
    float getAftertouchScale() const noexcept { return aftertouchScale; }
    float getModulatedArpFreeRate() const noexcept { return arpFreeRateHz; }
    const dsp::ZedudeZ1Parameters& getVoiceParameters (int voice) const noexcept { return voiceParameters[(std::size_t) (voice & 7)]; }
    const dsp::mod::ModSourceBank& getVoiceSourceBank (int voice) const noexcept { return sourceBanks[(std::size_t) (voice & 7)]; }
    const dsp::mod::ModSourceBank& getGlobalSourceBank() const noexcept { return globalBank; }
    const dsp::mod::SlowTargetInterpolator& getSlowTargets (int voice) const noexcept { return slowTargets[(std::size_t) (voice & 7)]; }
    bool isVoiceModulationActive() const noexcept { return voiceModulationActive; }
    /** True when a note starting on `channel` now would have its voice's
        parameters evaluated for its own sample (glide or envelope times
        modulated, oscillator key ranges, a phrase part's own sound). */
    bool wouldEvaluateNoteStart (int channel) const noexcept { return noteStartNeedsEvaluation (channel); }
    float getSlewedPitchBend() const noexcept { return pitchBendCurrent; }

    bool isPrepared() const noexcept { return prepared; }
    /** The rate of the last preparation (48000 before the first); an atomic
        read-out, so the editor can read it while the audio thread runs. */
    double getPreparedSampleRate() const noexcept { return preparedSampleRate.load (std::memory_order_relaxed); }
    int getMaxBlockSize() const noexcept { return maxBlockSize; }
    std::uint64_t getRuntimeSeed() const noexcept { return runtimeSeed; }
    double getHostTempoBpm() const noexcept { return hostTempoBpm; }
    const ModeFadeTables& getModeFadeTables() const noexcept { return fadeTables; }
    float getRouteFadeStep() const noexcept { return routeFade.getStep(); }
    int getVoiceCountRampLength() const noexcept { return voiceCountGain.rampLength; }
    int getPendingRuntimeReset() const noexcept { return pendingRuntimeReset.load (std::memory_order_acquire); }
    VoiceMode getCurrentVoiceMode() const noexcept { return currentVoiceMode; }
    int getModeTransitionPhase() const noexcept { return modeTransition.phase; }
    const EffectRouting& getEffectRouting() const noexcept { return effectRouting; }
    int getRouteFadeState() const noexcept { return (int) routeFade.getState(); }
    const juce::MidiBuffer& getCombinedMidi() const noexcept { return combinedMidi; }
    const dsp::ZedudeZ1Voice& getVoice (int index) const noexcept { return voices[(std::size_t) (index & 7)]; }
    const dsp::fx::EffectsRack& getRack (int index) const noexcept { return racks[(std::size_t) (index % 3)]; }
    const dsp::mod::LfoEngine& getLfoEngine() const noexcept { return lfoEngine; }
    const PerformanceInput& getPerformanceInput() const noexcept { return performanceInput; }
    bool isUiAllSoundOffRequested() const noexcept { return uiNotes.allSoundOffRequested(); }
    /** One Note plays this block (set by the phrase step, before the
        arpeggiator runs), so the arpeggiator stands aside. */
    bool isOneNoteActive() const noexcept { return oneNote.active; }
    /** The bend target (semitones) the phrase last set for part channel 1..3. */
    float getPhrasePartBend (int channel) const noexcept { return phrasePartBendSemitones (channel); }

private:
    using Cell = RuntimeParameterReader::Cell;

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

    // Preparation (SoundEnginePrepare.cpp)
    bool prepareStages();
    void resetVoiceBookkeeping (int voice) noexcept;
    std::uint64_t voiceSeed (int voice) const noexcept;

    // The block (SoundEngineBlock.cpp)
    void consumeRuntimeResetOrRackOrder() noexcept;
    void handOverLightCpuRequest() noexcept;
    void adoptSampleBundles() noexcept;
    void observeHostTempo (const HostTransport& transport) noexcept;
    void runPhraseEngine (int numSamples) noexcept;
    void updateMatrixAndLfoParameters() noexcept;
    void runArpeggiator (int numSamples) noexcept;
    void renderVoicesByMode (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;
    void publishHeldNoteState() noexcept;
    void publishTailLength() noexcept;
    void publishOutputMeters (const juce::AudioBuffer<float>& buffer) noexcept;

    // MIDI (SoundEngineMidi.cpp)
    void prepareCombinedMidi (juce::MidiBuffer& hostMidi) noexcept;
    void scheduleLfoNoteOns (int numSamples) noexcept;
    void consumeModulationMidi (int upToSample) noexcept;

    // Runtime parameters (SoundEngineRuntime.cpp)
    void updateRuntimeParameters (bool forceRefresh) noexcept;
    void updateReleaseTails (bool forceRefresh) noexcept;
    void ensureVoiceParameters (int voice) noexcept;

    // Segments and scheduler events (SoundEngineVoices.cpp)
    void prepareSegmentMidi (int start, int end, bool includeEnd) noexcept;
    void processPolySegment (juce::AudioBuffer<float>& buffer, int start, int length, const float* gate) noexcept;
    void processMonoSegment (juce::AudioBuffer<float>& buffer, int start, int length, const float* gate) noexcept;
    void renderSegment (juce::AudioBuffer<float>& buffer, int start, int length) noexcept;
    void renderGatedSegment (juce::AudioBuffer<float>& buffer, int start, int length, const float* gate) noexcept;
    void applySteadyVoiceCountGain (float* left, float* right, int position, int chunk) noexcept;
    void updateVoiceCountTarget() noexcept;
    void renderVoicesIntoGroups (juce::AudioBuffer<float>& buffer, int position, int chunk) noexcept;
    void processBoundaryEvents (int blockLength) noexcept;
    void applyTraceEvent (const model::TraceEvent& event, unsigned long blockSample) noexcept;
    void applyMonoTraceEvent (const model::MonoTraceEvent& event, unsigned long blockSample) noexcept;
    void startPolyNote (const model::TraceEvent& event, unsigned long blockSample) noexcept;
    void stopVoice (int voice) noexcept;
    void resetSynthVoicesOnly() noexcept;
    bool prepareVoiceGlideForNote (int voice, int note, int channel, std::uint64_t serial, float velocity,
                                   unsigned long blockSample) noexcept;
    void startNoteWithoutPolyGlide (int voice) noexcept;
    void selectOneShotForNote (int voice) noexcept;
    void beginVoiceModulationNote (int voice, int note, int channel, std::uint64_t serial) noexcept;

    // Voice modes (SoundEngineModes.cpp)
    VoiceMode requestedVoiceMode() const noexcept;
    void startModeTransition (VoiceMode mode) noexcept;
    void processModeTransitionBlock (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;
    void processStablePolyBlock (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;
    void processStableMonoBlock (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;
    void performModeHandoffAtZero (unsigned long blockSample) noexcept;
    void finishModeFadeIn() noexcept;

    // Effect routing (SoundEngineRouting.cpp)
    std::array<std::uint8_t, 3> readEffectRouteMasks() const noexcept;
    void configureEffectRouting (const std::array<std::uint8_t, 3>& masks) noexcept;
    void updateEffectRouting (int numSamples) noexcept;
    void processRoutedEffects (float* left, float* right, int numSamples) noexcept;
    void adoptRackOrder() noexcept;

    //==============================================================================
    // One Note phrase engine on the road (SoundEnginePhrase.cpp). Voice parameter
    // building calls the sound hooks with the MIDI channel of the voice's note:
    // a part's artist preset forms the record before modulation, role routing follows
    // modulation, a part's generated sound replaces the patch at hand-over; applyOneNoteSounds
    // does all three for a record that is not modulated.
    bool oneNotePartUsesPreset (int channel) const noexcept;
    bool applyOneNotePresetSound (int channel, dsp::ZedudeZ1Parameters& params) const noexcept;
    void applyOneNoteRoleRouting (int channel, dsp::ZedudeZ1Parameters& params) const noexcept;
    void applyOneNoteGeneratedSound (int channel, dsp::ZedudeZ1Parameters& params) const noexcept;
    void applyOneNoteSounds (int channel, dsp::ZedudeZ1Parameters& params) const noexcept;
    void keepOneShotRowsAndEnvelopeUse (dsp::ZedudeZ1Parameters& params) const noexcept;
    void applyOneNoteAmpRelease (int channel, float& release, float& releaseCurve) const noexcept;
    void noteOneNoteVoiceChannel (int voice, int channel) noexcept;
    /** Takes the phrase's bends up to this sample into the three part bend targets. */
    void consumePhraseBends (int upToSample) noexcept;
    /** The phrase bend target (semitones) of a voice playing on this channel; 0 off channels 1..3. */
    float phrasePartBendSemitones (int channel) const noexcept;
    void resetPhraseBends() noexcept;

    // What the engine reads but does not own.
    const RuntimeParameterReader::CellLookup cellFor;
    const ParameterChangeCount& parameterChanges;
    const model::AtomicSinglePolivoksModes& polivoksModes;
    onenote::Controller& oneNote;
    midi::Arpeggiator& arpeggiator;
    std::array<state::ShapeExchange, 3>& shapeExchange;
    state::OneShotState& oneShotState;
    state::OneShotState& wavetableState;

    std::atomic<bool> oneNoteRoleRouting { false };
    int phraseBendCursor = 0;
    std::array<float, 3> partBendSemitones {};

    //==============================================================================
    // Arpeggiator on the road (SoundEngineArpeggiator.cpp) and poly glide,
    // audio thread.
    /** Preparation: sizes the arpeggiator's output and sets the chord window
        for the rate. */
    void prepareArpeggiatorAndGlide();
    /** Runtime reset and release: no key, step or chord is remembered. */
    void resetArpeggiatorAndGlide() noexcept;
    bool arpeggiatorSyncFlag() const noexcept;
    float arpeggiatorFreeRate() const noexcept;

    bool hasActiveGlideModulation() const noexcept;
    bool noteStartNeedsEvaluation (int channel) const noexcept;

    // Oscillator key ranges: each row plays only the notes inside its range.
    void updateOscillatorKeyRanges() noexcept;
    bool hasOscillatorKeyRanges() const noexcept { return keyRangesActive; }
    /** Silences the rows whose range excludes the note `voice` plays. */
    void applyOscillatorKeyRanges (std::size_t voice, dsp::ZedudeZ1Parameters& params) const noexcept;
    std::array<float, 3> keyRangeLow { 0.0f, 0.0f, 0.0f };
    std::array<float, 3> keyRangeHigh { 127.0f, 127.0f, 127.0f };
    bool keyRangesActive = false;

    PolyGlide polyGlide { cellFor, { voices, voiceNoteActive, voiceTraceSerial } };
    Cell arpSyncCell = nullptr;

    //==============================================================================
    double hostTempoBpm = 120.0;

    // The sequence of each user-shape slot the audio thread last applied.
    std::array<std::uint32_t, 3> appliedShapeSequence {};

    //==============================================================================
    // Modulation on the audio thread: matrix slots and LFO parameters
    // (SoundEngineMatrix.cpp, SoundEngineLfos.cpp), per-voice evaluation
    // (SoundEngineModulation.cpp).
    struct LfoCells
    {
        Cell rate = nullptr;
        Cell depth = nullptr;
        Cell shape = nullptr;
        Cell sync = nullptr;
        Cell division = nullptr;
        Cell phaseMode = nullptr;
        Cell phasePosition = nullptr;
        std::array<Cell, 6> destination {};
        Cell editable = nullptr;
        Cell pitchSnap = nullptr;
    };
    using LfoRoutes = std::array<dsp::mod::ModulationSource, 3>;

    void cacheCells();
    void cacheModulationCells();
    void prepareModulation() noexcept;
    void resetModulation() noexcept;
    void updateMatrixSlots() noexcept;
    /** What the LFOs and the block-level controls take from the parameters. */
    struct LfoControls
    {
        dsp::mod::LfoParameterSet records {};
        std::array<std::int32_t, 3> pitchSnap {};
        std::array<float, 4> macroValues {};
        float arpFreeRate = 8.0f, aftertouchAmount = 100.0f;
    };
    LfoControls readLfoControls() const noexcept;
    void updateLfoParameters (bool resetEngine) noexcept;
    void takeEditableShapes() noexcept;
    bool runControlModulationPass (const dsp::mod::LfoParameterSet& records, dsp::mod::ModulationTargets& controls) noexcept;
    void updateUserShapeMasks (const dsp::mod::LfoParameterSet& records) noexcept;
    std::array<float, 3> lfoValuesAtBlockSample (std::size_t offset) const noexcept;
    LfoRoutes directLfoRoutes (const std::array<float, 3>& values) const noexcept;
    void publishMatrixSnapshot (const dsp::mod::ModulationTargets& targets) noexcept;
    bool routesTouch (int first, int last, bool voiceRowsOnly) const noexcept;

    void beginBlockModulation() noexcept;
    void applyGlobalModulation (dsp::fx::RackParameters& rack, float& master) noexcept;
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

    std::array<LfoCells, 3> lfoCells {};
    std::array<Cell, 4> macroValueCells {};
    Cell arpRateCell = nullptr;
    Cell aftertouchAmountCell = nullptr;
    Cell keytrackCentreCell = nullptr;

    ModulationMatrix matrix { cellFor, parameterChanges };

    std::array<std::int32_t, 3> lfoPitchSnap {};
    dsp::mod::LfoParameterSet lfoParametersApplied {};
    std::array<bool, 3> lfoSmooth {};
    std::array<std::atomic<float>, 3> lfoEffectiveRateHz {};
    std::array<float, 4> macroSourceValue {}, macroParameterValue {};
    std::array<std::atomic<float>, 4> macroDisplayValue {};
    std::array<std::atomic<float>, 4> macroDisplayBase {}; // the macro parameter the display value was made from, 0..1
    std::atomic<bool> macroValuesCurrent { false }; // cleared from the message thread too
    float arpFreeRateHz = 8.0f;
    float aftertouchScale = 1.0f;

    dsp::mod::ModulationTargets baseTargets;
    std::array<dsp::ZedudeZ1Parameters, numVoices> voiceParameters {};
    std::array<bool, numVoices> voiceParametersPending {};
    std::array<dsp::mod::ModSourceBank, numVoices> sourceBanks {};
    dsp::mod::ModSourceBank globalBank;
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
    std::array<dsp::mod::SlowTargetInterpolator, numVoices> slowTargets {};
    std::array<dsp::mod::ModulationSource, dsp::mod::maximumRoutes> routeScratch {};
    dsp::OutputScope outputScope;

    //==============================================================================
    // Samples on the audio thread (SoundEngineSamples.cpp): adoption,
    // retirement, round-robin choice and playheads.
    void retireOneShotAudioSources() noexcept;
    void retireWavetableAudioSources() noexcept;
    std::uint64_t oneShotChoiceCount (std::size_t lane) const noexcept;
    const dsp::oneshot::Sample* oneShotChoice (std::size_t lane, std::uint64_t slot) const noexcept;
    bool adoptedSetHoldsSample (const dsp::oneshot::Sample* sample) const noexcept;
    void publishOneShotPlayheads() noexcept;
    void resetOneShotSelection() noexcept;

    std::array<const dsp::CustomWavetable*, 3> adoptedWavetables {};
    std::array<const dsp::oneshot::Sample*, 3> adoptedOneShotSamples {};
    const state::OneShotBundle* adoptedOneShotBundle = nullptr;
    std::array<std::uint64_t, 3> oneShotRoundRobin {};
    std::array<std::array<std::uint64_t, 3>, 8> voiceOneShotSlot {};
    std::array<std::uint64_t, 8> voiceStartStamp {};
    std::uint64_t voiceStartCounter = 0;
    std::array<std::atomic<double>, 3> oneShotPlayheadPosition { -1.0, -1.0, -1.0 };
    std::array<std::atomic<std::int32_t>, 3> oneShotPlayheadSlot {};

    // What the block reads from the parameters, read again only once some
    // parameter changed (SoundEngineRuntime.cpp, SoundEngineMatrix.cpp).
    struct MasterControls
    {
        float gain = 1.0f;
        double wear = 0.0;
    };
    CachedParameterRead<dsp::ZedudeZ1Parameters> voiceRecordRead;
    std::uint32_t voiceRecordFilterModes = 0;
    CachedParameterRead<dsp::fx::RackParameters> rackRecordRead;
    CachedParameterRead<MasterControls> masterControlsRead;
    CachedParameterRead<std::array<std::uint8_t, 3>> routeMasksRead;
    CachedParameterRead<RuntimeParameterReader::KeyRanges> keyRangesRead;
    CachedParameterRead<LfoControls> lfoControlsRead;
    std::unique_ptr<RuntimeParameterReader> parameterReader;

    std::array<dsp::ZedudeZ1Voice, numVoices> voices;
    model::MidiVoiceScheduler polyScheduler;
    model::MonoVoiceScheduler monoScheduler;
    std::atomic<std::uint32_t> requestedRackOrder;
    std::array<dsp::fx::EffectsRack, 3> racks;
    std::atomic<double> tailSeconds { 0.0 };
    std::array<juce::AudioBuffer<float>, 2> groupScratch;
    EffectRouting effectRouting;
    RouteFade routeFade;
    dsp::mod::LfoEngine lfoEngine;
    dsp::ZedudeZ1Parameters baseParameters;
    dsp::fx::RackParameters baseRackParameters;
    ReleaseTailCache releaseTailCache;

    // Editor performance input and what the block's MIDI says about it.
    UiNoteRing uiNotes;
    PerformanceInput performanceInput { cellFor };
    MacroMidi macroMidi { cellFor };
    juce::MidiBufferIterator modulationMidiCursor;

    std::atomic<bool> lightCpuRequested { false };
    std::atomic<int> lightCpuApplied { 0 };
    std::uint64_t sampleClock = 0, blockStartSample = 0;

    MasterChain masterChain;
    VoiceCountGain voiceCountGain;
    juce::MidiBuffer combinedMidi, segmentMidi;
    ModeFadeTables fadeTables;
    VoiceMode currentVoiceMode = VoiceMode::poly;
    ModeTransition modeTransition;

    // Per-voice bookkeeping of the notes the schedulers started.
    std::array<bool, numVoices> voiceNoteActive {};
    std::array<std::uint32_t, numVoices> voiceTraceSerial {};
    std::array<std::int32_t, numVoices> voiceChannel {};
    std::array<std::uint64_t, numVoices> voiceNoteSerial {};

    double sampleRate = 48000.0;
    std::atomic<double> preparedSampleRate { 48000.0 };
    int maxBlockSize = 1;
    int currentBlockSize = 0;
    std::uint64_t runtimeSeed = defaultRuntimeSeed;
    mutable OutputMeters meters; // taking a peak resets it, also from a const reader
    std::array<std::atomic<std::uint32_t>, 4> heldNoteBits {};
    std::atomic<int> pendingRuntimeReset { -1 };
    bool prepared = false;

    JUCE_DECLARE_NON_COPYABLE (SoundEngine)
};
} // namespace vornith::engine
