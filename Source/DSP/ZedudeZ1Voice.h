#pragma once

#include "DSP/AmpEnvelope.h"
#include "DSP/OneShot/Player.h"
#include "DSP/Polivoks/PolivoksFilter.h"
#include "DSP/TembraV2/LadderVintage.h"
#include "DSP/TembraV2/Oscillator.h"
#include "DSP/UtilityFilter/UtilityFilter.h"
#include "DSP/VoiceParameters.h"
#include "DSP/Wavetable/WavetableOscillator.h"
#include "DSP/ZedudeZ1VoiceRoutedFilterBank.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace vornith::dsp
{
/** One row of one unison copy as it reaches a filter path in a stretch mixed
    ahead: (x * w) * pan, times the path's share of the row when that share
    is not 1 (a product with 1 is exact). */
struct VoicePathMixTerm
{
    const float* x;
    double w;
    double panLeft;
    double panRight;
    double share;
};

/** One synthesizer voice: three oscillator rows of up to eight unison copies,
    each row routed into one of three filter paths (filter 1 and 2: ladder,
    four-pole or Polivoks; filter 3: the utility filter), six envelopes, glide
    and drift, rendered into up to three effect-group buses.

    The class is split by concern across ZedudeZ1Voice*.cpp: the object and its
    preparation, parameter application, user sources, notes, the render path,
    the filter section, the light-CPU substitute filters and the batch renderer
    that runs all voices of the instrument together. Everything runs on the
    audio thread; nothing allocates after construction. */
class ZedudeZ1Voice
{
public:
    static constexpr std::size_t copyCount = 8;
    static constexpr std::size_t rowCount = 3;
    static constexpr std::size_t envelopeCount = 6;
    static constexpr std::size_t groupCapacity = 3;
    static constexpr std::size_t lightCopyCount = 3;
    static constexpr double maximumRowLevel = 1.25892541179; // +2 dB
    static constexpr double polivoksMakeUpGain = 2.0329;
    static constexpr std::size_t maximumBatchVoices = 8;

    using Frequencies = std::array<double, 3>;

    ZedudeZ1Voice() noexcept;
    // The copies hold pointers to the voice's own wavetable oscillators and players.
    ZedudeZ1Voice (const ZedudeZ1Voice&) = delete;
    ZedudeZ1Voice& operator= (const ZedudeZ1Voice&) = delete;

    //==============================================================================
    // Object, preparation and parameters.
    bool prepare (double sampleRate, std::size_t maxBlockSize, std::size_t voiceIndex, std::uint64_t seed) noexcept;
    void reset (std::uint64_t seed) noexcept;
    void setParameters (const ZedudeZ1Parameters& p) noexcept;
    void setModulatedParameters (const ZedudeZ1Parameters& p) noexcept;
    ZedudeZ1Parameters sanitizeParameters (const ZedudeZ1Parameters& p) const noexcept;
    void applyValidatedParameters (const ZedudeZ1Parameters& p, bool force) noexcept;
    bool isIdle() const noexcept;

    void requestLightCpuMode (bool light) noexcept;
    bool setLightCpuModeIfIdle (bool light) noexcept;
    void applyCpuQuality (bool light) noexcept;

    void updateCopyTargets (bool immediate) noexcept;
    void refreshEnvelopeAdvancing() noexcept;

    static AmpEnvelope::Parameters toAmpEnvelopeParameters (const EnvelopeParameters& e) noexcept;
    static EnvelopeParameters sanitizeEnvelope (const EnvelopeParameters& e) noexcept;
    static void panGains (double pan, double& left, double& right) noexcept;
    static double driftTimeScaleFor (double driftRate) noexcept;

    //==============================================================================
    // User sources.
    void setOneShotSamples (const std::array<const oneshot::Sample*, 3>& samples) noexcept;
    void setCustomWavetables (const std::array<const CustomWavetable*, 3>& tables) noexcept;
    void retireInactiveOneShots() noexcept;
    void retireInactiveCustomWavetables() noexcept;
    bool referencesOneShotSample (const oneshot::Sample* sample) const noexcept;
    bool referencesCustomWavetable (const CustomWavetable* table) const noexcept;

    //==============================================================================
    // Notes.
    void noteOn (int note, float velocity, std::uint64_t serial) noexcept;
    void noteOff() noexcept;
    void monoLegatoTransfer (int note, float velocity, std::uint64_t serial) noexcept;
    void monoDetachedRetrigger (int note, float velocity, std::uint64_t serial) noexcept;
    void stealRestart (std::uint64_t seed, int note, float velocity, std::uint64_t serial) noexcept;
    void completePendingSteal() noexcept;
    void setNextNoteGlideOrigin (const Frequencies& frequenciesHz) noexcept;
    void setPitchBendSemitones (float semitones) noexcept;
    void setNoteFrequency (int note) noexcept;
    void beginGlideFrom (const Frequencies& originHz) noexcept;
    void beginLinkedGlideFrom (double originHz) noexcept;
    void pushGlidedFrequency() noexcept;
    void beginVelocityRamp (float velocity) noexcept;
    Frequencies soundingFrequenciesHz() const noexcept;
    static double midiNoteToFrequency (int note) noexcept;

    //==============================================================================
    // Rendering.
    void render (float* left, float* right, std::size_t n) noexcept;
    void renderEffectGroups (const std::array<float*, 3>& lefts, const std::array<float*, 3>& rights, std::size_t n) noexcept;
    void configureEffectGroups (const std::array<std::uint8_t, 3>& rowGroup, std::size_t count) noexcept;
    static void renderBatch (ZedudeZ1Voice* voices, std::size_t count, float* left, float* right, std::size_t n) noexcept;
    /** The batch renders a call in stretches of at most this many samples:
        long enough that the work each stretch starts with is spread thin,
        short enough that its buffers stay near the core (its steady ladders
        take it in calls shorter still, see Ladder::maximumStretchLength). */
    static constexpr std::size_t batchStretchSamples = 256;
    static void renderEffectGroupsBatch (ZedudeZ1Voice* voices, std::size_t count, const std::array<float*, 3>& lefts,
                                         const std::array<float*, 3>& rights, std::size_t n) noexcept;

    static double filterEnvelopeTargetHz (double cutoffHz, double amount, float envelopeValue, double sampleRate) noexcept;
    static double polivoksDriveDbFor (double driveDb) noexcept;
    static double crossfadeShape (double x) noexcept;
    static std::int32_t lightFilterModeFor (const ZedudeZ1Parameters& p, std::size_t path) noexcept;

    //==============================================================================
    // What the processor reads of a voice.
    const ZedudeZ1Parameters& getParameters() const noexcept { return parameters; }
    bool isNoteActive() const noexcept { return noteActive; }
    bool isLightCpuMode() const noexcept { return lightCpuMode; }
    double envelopeLevel (std::size_t index) const noexcept { return envelopes[index < envelopeCount ? index : 0].getValue(); }
    std::int32_t filter2EnvelopeSource() const noexcept { return parameters.envSource (1); }
    float getVelocity() const noexcept { return velocity; }
    const oneshot::Player& oneShotPlayer (std::size_t copy, std::size_t row) const noexcept
    {
        return oneShotPlayers[copy < copyCount ? copy : 0][row < rowCount ? row : 0];
    }

private:
    friend struct ZedudeZ1VoiceInspector;

    struct ModeCrossfade
    {
        double position = 0.0;
        double target = 0.0;
        double weight = 0.0;
        std::int32_t kind = 0; // 0 ladder family, 1 Polivoks
    };

    struct RouteCrossfade
    {
        std::array<double, 3> position {};
        std::array<double, 3> target {};
        std::array<double, 3> weight {};
    };

    /** The cheap input stage that keeps a replaced heavy filter's character. */
    struct LightSubstituteState
    {
        double lastDriveDb = -1000.0;
        double lastResonance = -1.0;
        double targetDriveGain = 1.0;
        double smoothedDriveGain = 1.0;
        double smoothedFeedback = 0.0;
        double targetFeedback = 0.0;
        double smoothedOutputGain = 1.0;
        double targetOutputGain = 1.0;
        std::int32_t lastKind = -1;
        // The parameters revision at which every smoothed value had reached
        // its target (0: not yet): from then on an update would change nothing.
        std::uint32_t settledRevision = 0;
    };

    /** What a light substitute filter was last handed, so that the same
        request is not built and handed again every sample. */
    struct LightFilterRequest
    {
        double cutoffHz = 0.0;
        std::uint32_t revision = 0; // 0: nothing handed since the filter was reset
    };

    using PathInputs = std::array<double, 3>;

    /** What a filter path's envelope-moved cutoff needs that changes only
        with the parameters, kept so the per-sample step is one exp2 at most. */
    struct EnvelopeCutoff
    {
        double cutoffHz = 1000.0;     // the path's cutoff, in range
        double octavesAtFull = 0.0;   // the envelope amount as octaves at envelope 1
        bool follows = false;         // a zero amount leaves the cutoff where it is

        static EnvelopeCutoff forPath (double cutoffHz, double amount) noexcept;
        double targetHz (float envelopeValue, double ceilingHz) const noexcept;
    };

    /** The paths one oscillator row feeds, with its share of each. */
    struct RowRoute
    {
        std::size_t count = 0;
        std::array<double, 3> share {};
        std::array<std::uint8_t, 3> path {};
        bool silent = false; // level 0: adds nothing
    };

    // Preparation and parameter helpers (ZedudeZ1Voice.cpp, ZedudeZ1VoiceParameters.cpp).
    /** True when `record` is the last modulated record applied and applying
        it again could change nothing. */
    bool modulatedRecordStillApplied (const ZedudeZ1Parameters& record) const noexcept;
    /** `record == appliedModulatedRecord`, the common case of equal bytes first. */
    bool sameAsAppliedRecord (const ZedudeZ1Parameters& record) const noexcept;
    void reseedCopies() noexcept;
    void handOverFilterEnvelopes (const ZedudeZ1Parameters& p, std::array<bool, 6>& changed) noexcept;
    bool applyRowParameters (const ZedudeZ1Parameters& p, bool force) noexcept;
    static void resolveFilterModels (ZedudeZ1Parameters& p, const ZedudeZ1Parameters& stored) noexcept;
    void applyFilterSectionParameters() noexcept;
    void computeRowCopyTargets (std::size_t row, std::size_t cap) noexcept;
    void applyCopySilenceAndOffsets() noexcept;
    void settleCopyTargetsIfArrived() noexcept;
    bool copyRendersOneShot (std::size_t copy, std::size_t row) const noexcept;
    bool copyRendersWavetable (std::size_t copy, std::size_t row) const noexcept;
    bool copyRowSilent (std::size_t copy, std::size_t row) const noexcept;

    // Per-sample control and mixing (ZedudeZ1VoiceRender.cpp).
    /** True when nothing but the envelopes can move this voice's controls
        until something from outside the render call changes it: no light-CPU
        or steal fade, velocity ramp, glide, unison copy glide, route or model
        cross-fade runs, and no model request waits. */
    bool controlsAtRest() const noexcept;
    /** Takes the control state at the start of a render call or stretch. */
    void beginControlStretch (bool callStart) noexcept;
    void advanceMovingControls() noexcept;
    /** True when every envelope the voice steps holds its level (no segment
        runs): stepping them again would give the same values. */
    bool envelopesHolding() const noexcept;
    bool prepareFrameForFilters (PathInputs& inputsLeft, PathInputs& inputsRight, double& amp) noexcept;
    bool prepareOscillatorFrame (float& ampEnvelope, float& filterEnvelope) noexcept;
    bool finishOscillatorFrame (const float* rowSamples, float ampEnvelope, float filterEnvelope,
                                PathInputs& inputsLeft, PathInputs& inputsRight, double& amp) noexcept;
    void mixSources (const float* rowSamples, PathInputs& inputsLeft, PathInputs& inputsRight) noexcept;
    void mixSourcesIntoPaths (const float* rowSamples, PathInputs& inputsLeft, PathInputs& inputsRight) noexcept;
    void mixPathsAhead (std::size_t renderedCopies, std::size_t samples) noexcept;
    /** Lists each path's terms of the mix ahead, in the order a frame's mix adds them. */
    void planPathMix (std::size_t renderedCopies) noexcept;
    /** A path's right inputs mixed ahead (its left ones when it is mirrored). */
    const double* pathAheadRight (std::size_t path) const noexcept
    {
        return pathMixMirrored[path] ? pathsAheadLeft[path].data() : pathsAheadRight[path].data();
    }
    bool finishMixedFrame (float ampEnvelope, float filterEnvelope, double& amp) noexcept;
    void refreshRowRoutes() noexcept;
    void refreshEnvelopeCutoffs() noexcept;
    /** Follows the envelopes with the filter cutoffs; true when a cutoff moved. */
    bool updateFilterTargetsFromEnvelopes (float filterEnvelope) noexcept;
    static double envelopeTargetBelow (double cutoffHz, double amount, float envelopeValue, double ceiling) noexcept;
    bool giveLadderTargets (std::size_t path, const tembra_v2::LadderParameters& target) noexcept;
    bool applyHeavyFilterParameters() noexcept;
    bool processFilterFrame (const PathInputs& inputsLeft, const PathInputs& inputsRight, double& outLeft, double& outRight) noexcept;
    bool processFilterPathFrame (std::size_t path, double left, double right, double& outLeft, double& outRight) noexcept;
    void processFilter3Frame (double& left, double& right) noexcept;
    void finishFrame (float* left, float* right, double outLeft, double outRight, double amp) noexcept;
    /** Ends the note once its amp envelope has finished (unless a steal is
        about to start the next one). */
    void endNoteIfFinished() noexcept;
    void endOscillators() noexcept;
    void stopVoice() noexcept;
    void advanceLightCpuFade() noexcept;
    void advanceStealFade() noexcept;
    void advanceVelocityRamp() noexcept;
    void advanceGlide() noexcept;
    bool glideRunning() const noexcept;
    void advanceCopySmoothing() noexcept;
    float pathEnvelopeValue (std::size_t path, float filterEnvelope) const noexcept;
    std::size_t mixedCopyCount() const noexcept;

    // Filter section (ZedudeZ1VoiceFilterSection.cpp).
    bool prepareFilterSection() noexcept;
    void resetFilterSection() noexcept;
    bool updateFilterTargets (std::size_t path, double hz) noexcept;
    void applyFilterModeRequest (std::size_t path, bool immediate) noexcept;
    void applyFilterRouteRequest (bool immediate) noexcept;
    void advanceFilterModeCrossfade() noexcept;
    void advanceFilterRouteCrossfade() noexcept;
    void resetFilterPath (std::size_t path) noexcept;
    void resetDirectFilters() noexcept;
    void resetLadderFamily (std::size_t path) noexcept;
    void resetPolivoksFamily (std::size_t path) noexcept;
    void stepModeCrossfade (ModeCrossfade& fade) noexcept;
    void recomputeNeededPathsFromWeights() noexcept;
    double pathCutoff (std::size_t path) const noexcept;
    double pathResonance (std::size_t path) const noexcept;
    double pathDriveDb (std::size_t path) const noexcept;
    std::int32_t pathModel (std::size_t path) const noexcept;
    bool pathVintage (std::size_t path) const noexcept;
    zarni::dsp::utility_filter::Parameters filter3Parameters (double cutoffHz) const noexcept;

    // Light-CPU substitute filters (ZedudeZ1VoiceLightFilters.cpp).
    void renderLightFilterGroup (std::size_t group, const PathInputs& inputsLeft, const PathInputs& inputsRight,
                                 double& outLeft, double& outRight) noexcept;
    void rearmLightSubstitutes (std::size_t path) noexcept;
    void updateLightSubstituteTargets (LightSubstituteState& state, std::size_t path) noexcept;

    // Batch rendering (ZedudeZ1VoiceBatch.cpp).
    struct BatchFrame;
    struct BatchScratch;
    /** Copies whose work in this call can wait for its end: trailing silent
        copies (phase-only frames) and the noise of copies whose rows do not
        play it. Returns how many copies must still render sample by sample. */
    std::size_t holdBackQuietCopyWork() noexcept;
    /** Renders the rows of the copies 0 .. renderedCopies - 1 for the next
        `samples` samples into rowsAhead when nothing can change them on the
        way (and the amp envelope cannot end the note); else leaves them to the
        sample-by-sample batch. */
    void renderRowsAhead (std::size_t renderedCopies, std::size_t samples) noexcept;
    /** Whether nothing can change the rows of the copies within the next
        `samples` samples (the amp envelope aside). */
    bool rowsCanRunAhead (std::size_t renderedCopies, std::size_t samples) const noexcept;
    /** After the rows of a stretch are in rowsAhead: mixes them into the
        paths ahead where the frames would. */
    void finishRowsAhead (std::size_t renderedCopies, std::size_t samples) noexcept;
    /** A voice rendering one copy whose rows can run ahead through the whole
        stretch, at its base pitch. */
    bool loneCopyRunsAheadWholeStretch (std::size_t renderedCopies, std::size_t samples) const noexcept;
    /** renderRowsAhead for every voice of the call that renders one copy
        able to run the whole stretch ahead, the copies side by side: sets
        renderedAhead[v] for each voice done (none when fewer than two can
        run, or a frame would not fit in a float). */
    static void renderLoneCopiesAhead (ZedudeZ1Voice* voices, std::size_t count, std::size_t samples,
                                       const BatchScratch& scratch, bool* renderedAhead) noexcept;
    /** Runs every voice's held-back phase-only frames for the samples it took
        part in: silent copies of voices that took the same number of samples
        step together. */
    static void settleHeldBackSilentFrames (ZedudeZ1Voice* voices, std::size_t count,
                                            const BatchScratch& scratch) noexcept;
    /** Runs every voice's held-back noise for the samples it took part in:
        copies of voices that took the same number of samples step together. */
    static void settleHeldBackNoise (ZedudeZ1Voice* voices, std::size_t count, const BatchScratch& scratch) noexcept;
    static bool renderBatchSample (ZedudeZ1Voice* voices, std::size_t count, const std::array<float*, 3>& lefts,
                                   const std::array<float*, 3>& rights, std::size_t s, std::size_t ahead,
                                   BatchScratch& scratch) noexcept;
    static bool batchCallIsValid (ZedudeZ1Voice* voices, std::size_t count, const std::array<float*, 3>& lefts,
                                  const std::array<float*, 3>& rights, std::size_t n) noexcept;
    void addToGroups (const std::array<float*, 3>& lefts, const std::array<float*, 3>& rights, std::size_t sample,
                      const std::array<double, 3>& outLeft, const std::array<double, 3>& outRight, double amp) noexcept;
    void finishLightFrame (const std::array<float*, 3>& lefts, const std::array<float*, 3>& rights, std::size_t sample,
                           const BatchFrame& frame) noexcept;
    bool gatherRoutedFilters (RoutedFilterBank::Batch& batch, BatchFrame& frame) noexcept;
    void finishRoutedFrame (const std::array<float*, 3>& lefts, const std::array<float*, 3>& rights, std::size_t sample,
                            const RoutedFilterBank::Batch& batch, const BatchFrame& frame) noexcept;
    static bool renderSharedHeavyPaths (ZedudeZ1Voice* const* queued, const BatchFrame* frames, std::size_t queuedCount,
                                        std::array<PathInputs, maximumBatchVoices>& pathLeft,
                                        std::array<PathInputs, maximumBatchVoices>& pathRight) noexcept;
    void finishSingleGroupFrame (float* left, float* right, const BatchFrame& frame, const PathInputs& pathLeft,
                                 const PathInputs& pathRight) noexcept;
    /** The sum of filters 1 and 2's outputs of one frame, over the paths in use
        and in path order; path p's outputs are at p * stride. Paths not in
        use are not read. */
    void sumHeavyPaths (const double* pathLeft, const double* pathRight, std::size_t stride, double& outLeft,
                        double& outRight) const noexcept;

    // Steady stretches (ZedudeZ1VoiceSteadyStretch.cpp).
    /** How many of the next `samples` samples, from sample `ahead` of its
        rows ahead on, this voice can render as part of a steady stretch,
        whose ladders step through the whole stretch in one call: its path
        inputs are mixed ahead, its controls rest, it plays one effect group
        through the ladder alone, and nothing it does in the stretch can move
        its ladders' targets. Fewer than `samples` when its note ends on the
        way (the stretch then stops there); 0 when it cannot. */
    std::size_t steadySamples (std::size_t ahead, std::size_t samples) const noexcept;
    /** The ladder targets cannot move within the stretch: each cutoff's
        envelope holds the level the cutoff already follows (or the cutoff
        follows none), and the ladders hold, and have glided to, the targets
        they would be handed. Filter 1's cutoff is followed even while its
        path is not in use, so it must hold too. */
    bool ladderTargetsHoldStill() const noexcept;
    /** The value the per-sample cutoff follow will see for a path through the
        whole stretch; false when it can change within the stretch. */
    bool heldEnvelopeValue (std::size_t path, float& value) const noexcept;
    /** Samples up to and including the one on which the amp envelope ends the
        note, at most `samples`. */
    std::size_t samplesUntilNoteEnds (std::size_t samples) const noexcept;
    /** Renders a stretch of steady samples for every playing voice, from
        sample `ahead` of their rows ahead on, at most `stretch` and at most
        one ladder call long; returns how many were rendered (0 when some
        playing voice is not steady, and nothing was touched). */
    static std::size_t renderSteadyStretch (ZedudeZ1Voice* voices, std::size_t count, float* left, float* right,
                                            std::size_t ahead, std::size_t stretch, BatchScratch& scratch) noexcept;
    /** Puts the noise streams of the playing voices' held-back copies that
        owe at least the owed limit into the scratch's carried lanes, once a
        call: the call's end would run at least as many of their steps as its
        steady stretches take, so each stretch's ladder loop can take them
        instead. */
    static void gatherCarriedNoise (ZedudeZ1Voice* voices, std::size_t count, BatchScratch& scratch) noexcept;
    /** Hands the carried streams back to their copies, their steps no longer
        owed; before the call's settlement. */
    static void returnCarriedNoise (BatchScratch& scratch) noexcept;
    /** Every playing voice's envelope steps and write-out of a stretch whose
        ladder outputs are in the scratch; returns `length`. */
    static std::size_t finishSteadyStretches (ZedudeZ1Voice* voices, std::size_t count, float* left, float* right,
                                              std::size_t length, BatchScratch& scratch) noexcept;
    /** The envelope steps and the amp of a steady frame after its stretch's first. */
    double nextSteadyFrameAmp() noexcept;
    /** Steps that every moving envelope takes the short way (the inner
        samples of a straight segment); the largest count when none moves. */
    std::uint32_t straightEnvelopeSteps() const noexcept;
    /** Takes that many steps (at most straightEnvelopeSteps()) and writes
        each frame's amp. */
    void takeStraightEnvelopeSteps (std::uint32_t steps, double* amps) noexcept;
    /** The amps of frames 1 .. samples - 1 of a steady stretch (frame 0's is
        in amps[0]), each after its envelope steps; stops at the frame on
        which the note ends and returns the frames that take part. Once the
        envelopes hold, every later frame has the same amp: heldFrom is set
        to the first frame of that amp (else to `samples`), and amps past it
        are not written. */
    std::size_t steadyFrameAmps (double* amps, std::size_t samples, std::size_t& heldFrom) noexcept;
    /** Adds each frame's output (the sum of the ladder paths in use, from
        [path][sample] with rowsAheadCapacity samples a path, times its amp:
        amps[i] before heldFrom, amps[heldFrom] from there on) into the
        call's output, up to the first frame whose output is not finite;
        returns that frame's index, or `samples`. */
    std::size_t writeSteadyOutput (float* left, float* right, const double* ladderLeft, const double* ladderRight,
                                   const double* amps, std::size_t heldFrom, std::size_t samples) const noexcept;
    /** The per-sample control steps, amp and write-out of a steady stretch,
        around ladder outputs already rendered ([path][sample], rowsAheadCapacity
        samples a path); returns the samples the voice took part in. */
    std::size_t finishSteadyStretch (float* left, float* right, std::size_t samples, const double* ladderLeft,
                                     const double* ladderRight) noexcept;
    /** What the envelope steps of a steady stretch change. */
    struct SteadyEnvelopeState
    {
        std::array<AmpEnvelope, envelopeCount> envelopes;
        bool heldFrame;
        float heldAmpEnvelope;
        float heldFilterEnvelope;
    };

    // Notes (ZedudeZ1VoiceNotes.cpp).
    bool isSounding() const noexcept;
    void beginNoteWithSeeds (int note, std::uint64_t serial) noexcept;
    void startEnvelopes() noexcept;
    void releaseEnvelopes() noexcept;
    void moveToNote (int note, float velocity) noexcept;
    /** The shared start of both MONO note changes: a release for a silent
        velocity, a fresh note on an idle voice, else a move of the sounding
        note. True only when the sounding note moved. */
    bool moveMonoNote (int note, float velocity, std::uint64_t serial) noexcept;
    void restoreGlideOrigin (const Frequencies& origin) noexcept;
    Frequencies currentOriginOrNone() const noexcept;
    static bool isNoteOnVelocity (float velocity) noexcept;

    //==============================================================================
    // Filter section: light-CPU substitutes and the effect-group banks.
    std::array<std::array<zarni::dsp::utility_filter::Filter, 3>, groupCapacity> lightFilters;
    std::array<std::array<LightSubstituteState, 2>, groupCapacity> lightStates {};
    std::array<std::array<LightFilterRequest, 3>, groupCapacity> lightFilterRequests {};
    double lightSmoothing = 1.0; // the substitutes' input-stage smoothing step
    // Counts parameter applications (never 0), so per-sample work can tell
    // that the settings it derived something from are still the same.
    std::uint32_t parametersRevision = 1;
    bool requestedLightCpuMode = false;
    double lightCpuFadeGain = 1.0;
    double lightCpuFadeStep = 1.0 / 192.0;
    std::array<std::uint8_t, 3> sourceGroup {};
    std::size_t groupCount = 1;
    std::array<RoutedFilterBank, groupCapacity> filterBanks;
    RoutedFilterBank::GroupInputs groupInputLeft {};
    RoutedFilterBank::GroupInputs groupInputRight {};
    RoutedFilterBank::GroupPathFlags groupPathUsed {};

    // Sources.
    std::array<tembra_v2::Oscillator, copyCount> oscillators;
    std::array<std::array<WavetableOscillator, rowCount>, copyCount> wavetableOscillators;
    std::array<std::array<oneshot::Player, rowCount>, copyCount> oneShotPlayers;
    // False once a sweep found no wavetable fading: no previous custom table
    // is then held until the next hand-over of the custom tables.
    bool customTablesMayFade = true;

    // Filter section: the direct filters, [path][channel].
    std::array<std::array<LadderVintage, 2>, 2> ladders;
    std::array<std::array<polivoks::Filter, 2>, 2> polivoksFilters;
    zarni::dsp::utility_filter::Filter filter3;

    std::array<AmpEnvelope, envelopeCount> envelopes;
    std::array<bool, 4> envelopeAdvancing {};
    std::array<float, 3> lastFilterEnvelopeValue { -1.0f, -1.0f, -1.0f };
    std::array<double, 3> filterTargetHz { 1000.0, 1000.0, 1000.0 };
    std::array<EnvelopeCutoff, 3> envelopeCutoffs {};
    // Controls at rest for the current stretch (see controlsAtRest), and
    // whether the filters must be handed their targets even if no cutoff
    // moved: at each render call's start (anything may have changed since)
    // and on every sample whose controls move.
    bool controlsResting = false;
    bool filterTargetsStale = true;
    // Controls at rest and envelopes holding since the last frame, whose
    // envelope values and cutoffs are then this frame's too: the rest of the
    // stretch skips the envelope steps and the cutoff follow.
    bool heldFrame = false;
    std::uint64_t steadySampleCount = 0;
    float heldAmpEnvelope = 0.0f;
    float heldFilterEnvelope = 0.0f;
    ZedudeZ1Parameters parameters;
    // The last record setModulatedParameters applied, as it was handed over,
    // with the state that decides what applying it does.
    ZedudeZ1Parameters appliedModulatedRecord;
    bool appliedModulatedRecordValid = false;
    bool appliedModulatedRecordHasNaN = false;
    bool appliedModulatedNoteActive = false;
    bool appliedModulatedLightCpuMode = false;

    // Unison copies, [row][copy].
    std::array<std::array<double, copyCount>, rowCount> copyGain {};
    std::array<std::array<double, copyCount>, rowCount> copyGainTarget {};
    std::array<std::array<double, copyCount>, rowCount> copyMixGain {};
    std::array<std::array<double, copyCount>, rowCount> copyPitchCents {};
    std::array<std::array<double, copyCount>, rowCount> copyPitchTarget {};
    std::array<double, rowCount> rowGainSum { 1.0, 1.0, 1.0 };
    std::array<double, rowCount> panLeft { 0.7071067811865476, 0.7071067811865476, 0.7071067811865476 };
    std::array<double, rowCount> panRight { 0.7071067811865476, 0.7071067811865476, 0.7071067811865476 };

    double sampleRate = 48000.0;
    std::size_t maxBlockSize = 0;
    std::size_t voiceIndex = 0;
    std::uint64_t seed = 0;
    std::uint64_t oscillatorSeed = 0;
    double copySmoothing = 0.0;
    double cutoffCeilingHz = 20000.0; // highest filter cutoff at this rate

    // Note and glide state.
    double noteFrequencyHz = 440.0;
    double glideRatio = 1.0;
    double glideMultiplier = 1.0;
    std::uint32_t glideSamplesLeft = 0;
    std::array<double, 3> rowGlideRatio { 1.0, 1.0, 1.0 };
    std::array<double, 3> rowGlideMultiplier { 1.0, 1.0, 1.0 };
    std::array<std::uint32_t, 3> rowGlideSamplesLeft {};
    Frequencies nextNoteGlideOrigin {};
    bool perRowGlide = false;
    bool hasNextNoteGlideOrigin = false;
    bool hasPlayedNote = false;

    // Velocity.
    float velocity = 0.0f;
    float velocityTarget = 0.0f;
    double velocityStep = 0.0;
    std::uint32_t crossfadeSamples = 240;
    std::uint32_t velocityRampLeft = 0;

    // Filter route and model cross-fades.
    std::array<ModeCrossfade, 2> modeCrossfade {};
    double modeStep = 1.0 / 240.0;
    RouteCrossfade routeToFilter2;
    RouteCrossfade routeToFilter3;
    double routeStep = 1.0 / 240.0;
    std::array<bool, 3> filterPathNeededFlags { true, false, false };
    std::array<RowRoute, 3> rowRoutes {};
    bool routeCrossfadeActive = false;

    // Pending steal.
    std::uint64_t pendingSeed = 0;
    std::uint64_t pendingSerial = 0;
    std::array<double, 3> pendingOscillatorGlideSeconds {};
    Frequencies pendingGlideOrigin {};
    double pendingGlideSeconds = 0.0;
    double stealFadeGain = 1.0;
    std::uint32_t stealFadeLength = 72;
    std::uint32_t stealFadeLeft = 0;
    std::int32_t pendingNote = 0;
    float pendingVelocity = 0.0f;
    bool pendingGlideMode = false;
    bool pendingHadGlideOrigin = false;

    double pitchBendRatio = 1.0;
    float pitchBendSemitones = 0.0f;
    bool stealPending = false;
    bool noteOffDuringSteal = false;

    // Batch rendering: rows of the rendered copies computed ahead for a
    // stretch of samples (rowsAheadCount of them; 0 when not in use).
    static constexpr std::size_t rowsAheadCapacity = batchStretchSamples;
    // Layout [3 copy + row][sample]. With one effect group and steady routes,
    // copy gains and output, the path inputs are mixed ahead as well. Aligned
    // to cache lines, so the widest vectors never straddle two.
    alignas (64) std::array<float, rowsAheadCapacity * rowCount * copyCount> rowsAhead {};
    alignas (64) std::array<std::array<double, rowsAheadCapacity>, 3> pathsAheadLeft {};
    alignas (64) std::array<std::array<double, rowsAheadCapacity>, 3> pathsAheadRight {};
    // How many leading samples of each path's mixed-ahead inputs hold 0 (a
    // path nothing fed since they were cleared).
    std::array<std::size_t, 3> pathsAheadSilentSamples { rowsAheadCapacity, rowsAheadCapacity, rowsAheadCapacity };
    std::size_t rowsAheadCount = 0;
    // A steady stretch's ladder outputs, [path][sample]; only the paths in
    // use are written and read. Kept with the voice rather than on the batch
    // call's stack, which a host's audio thread may keep small.
    alignas (64) double steadyOutLeft[2][rowsAheadCapacity] {};
    alignas (64) double steadyOutRight[2][rowsAheadCapacity] {};
    // Bit r: copy 0's row r in rowsAhead holds zeros through the whole
    // capacity (a muted row written once while its stretches run together).
    std::uint8_t rowsAheadHoldingZeros = 0;
    bool pathsAheadReady = false;
    // The copies the path mix reads through the current call (see
    // holdBackQuietCopyWork); 0 when it may change and is counted each time.
    std::size_t mixedCopiesInCall = 0;
    // The last stretch of this call ran the ladders steady to its end with the
    // envelopes holding: their targets still hold and need no new check.
    bool laddersHeldThroughStretch = false;
    // Each path's terms of the mix ahead. Nothing they are made of (copies
    // mixed, their gains, pans and routes) can change within a call whose
    // start found the copies' work at rest, so such a call lists them once.
    std::array<std::array<VoicePathMixTerm, rowCount * copyCount>, 3> pathMixTerms;
    std::array<std::size_t, 3> pathMixTermCount {};
    // A path whose terms all pan alike has its right inputs equal to its left
    // ones: they are not formed again, and readers take the left buffer.
    std::array<bool, 3> pathMixMirrored {};
    bool pathMixPlannedForCall = false;

    bool prepared = false;
    bool lightCpuMode = false;
    bool noteActive = false;
    bool copyTargetsMoving = false;
};
} // namespace vornith::dsp
