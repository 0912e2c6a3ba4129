#pragma once

#include "DSP/Modulation/EditableShape.h"
#include "DSP/Modulation/LfoParameters.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vornith::dsp::mod
{

/** The instrument's three global LFOs, run on the audio thread.

    Built-in waveforms are evaluated on a 16-sample grid and interpolated
    linearly in between; the interpolation line is carried across blocks, so
    with unchanged settings the block size never changes the output. A
    user-drawn shape is evaluated per sample instead. Each `advance` lays the
    block out as segments (split at grid points and note restarts) from which
    the processor reads any LFO at any sample of the block.

    All memory is taken at construction; every other call is allocation-free,
    lock-free and noexcept. */
class LfoEngine
{
public:
    static constexpr std::size_t lfoCount = 3;
    static constexpr double minimumRateHz = 0.02;
    static constexpr double maximumRateHz = 20.0;
    static constexpr double maximumIncrement = 0.25;   ///< cycles per sample
    static constexpr std::size_t gridStep = 16;
    static constexpr std::size_t maximumBlockSize = 65536;
    static constexpr std::size_t maximumScheduledNoteOns = 4096;
    static constexpr std::size_t maximumSegments = 8194;
    static constexpr std::array<std::uint32_t, lfoCount> sampleHoldSeeds { 2654435769u, 2246822507u, 3266489909u };

    /** A stretch of the block in which every built-in LFO moves on one line:
        value at tick t = baseValue + slope * t. A user-shape LFO stores its
        value at the segment start (slope 0); its phase comes from the phase
        base kept beside the segment. */
    struct Segment
    {
        std::array<float, lfoCount> startValue {};
        std::array<float, lfoCount> slope {};
        std::array<float, lfoCount> baseValue {};
        std::uint32_t start = 0;   ///< first sample of the block it covers
        std::uint32_t tick = 0;    ///< grid tick at that sample, 0..15
        std::uint32_t length = 0;  ///< samples covered
    };

    struct SteppedPhase
    {
        std::int64_t cycle = 0;
        double phase = 0.0;
    };

    LfoEngine();

    //==============================================================================
    /** Accepts finite rates of 8000..768000 Hz; otherwise returns false and
        leaves the engine unprepared (inert). Resets with seed 0. */
    bool prepare (double sampleRate) noexcept;

    /** Clears the block, schedule, grid and transport state and derives the
        three start phases from the seed (seed 0: all phases 0). */
    void reset (std::uint64_t seed) noexcept;

    void setParameters (const LfoParameterSet& parameters) noexcept;

    /** Stores the sanitised shape for one LFO; an index above 2 is ignored. */
    void setEditableShape (std::size_t lfo, const EditableShape& shape) noexcept;

    /** Host tempo (0 or less: not reported), song position in beats and the
        playing flag. A synced LFO snaps to the position at the next block. */
    void setTransport (double bpm, double positionBeats, bool playing) noexcept;

    /** Which user-shape LFOs feed per-voice destinations (bit i = LFO i) and
        which feed global or effect destinations, directly or through the
        matrix. Decides where render chunks are cut and how block values of
        user shapes are formed. */
    void setUserShapeMasks (std::uint32_t perVoiceMask, std::uint32_t globalMask) noexcept;

    /** Drops the note-ons scheduled for the coming block. */
    void clearScheduledNoteOns() noexcept;

    /** A note-on at this offset of the coming block restarts every LFO in
        phase mode 1. Ignored while no LFO restarts, when 4096 offsets are
        queued or when it repeats the offset queued just before. An offset equal
        to the block length restarts at the block end, so the next block starts
        at the start phase. */
    void scheduleNoteOn (std::size_t offset) noexcept;

    /** Runs the LFOs over a block and lays out its segments. Returns the
        segment count: 0 for an empty block or one above 65536 samples. */
    std::size_t advance (std::size_t samples) noexcept;

    //==============================================================================
    float valueAtBlockSample (std::size_t lfo, std::size_t offset) const noexcept;

    /** Samples from `offset` to the end of its segment (16 when there is no
        segment there), shortened so that a per-voice user shape never crosses
        one of its points inside the span. */
    std::size_t samplesToNextGrid (std::size_t offset) const noexcept;

    /** Index of the segment holding the offset. */
    std::size_t tickIndexAtSample (std::size_t offset) const noexcept;

    /** A user shape's phase at `position` samples past the grid point that the
        segment's phase base refers to (the segment's tick plus the offset
        inside the segment). */
    double customPhaseAt (std::size_t lfo, std::size_t segment, std::size_t position) const noexcept;

    /** The value at the engine's current position (the sample after the last
        block). */
    float currentValue (std::size_t lfo) const noexcept;

    SteppedPhase steppedPhase (std::size_t lfo, double phase, std::int64_t cycle, double steps) const noexcept;

    /** The random-step value that holds for a whole cycle. */
    float sampleHoldValue (std::size_t lfo, std::int64_t cycle) const noexcept;

    /** Some LFO has depth above 0 and a per-voice (respectively a global or
        effect) destination. */
    bool hasActiveVoiceModulation() const noexcept;
    bool hasActiveEffectModulation() const noexcept;

    /** The LFO's value for the whole block, for global and effect targets:
        the block average (user shapes outside the global mask: the value at
        the block end). */
    float blockValue (std::size_t lfo) const noexcept;

    //==============================================================================
    bool isPrepared() const noexcept { return prepared; }
    double getSampleRate() const noexcept { return sampleRate; }
    float depth (std::size_t lfo) const noexcept;           ///< 0..1
    std::int32_t destination (std::size_t lfo) const noexcept;
    std::int32_t shape (std::size_t lfo) const noexcept;
    float rateHz (std::size_t lfo) const noexcept;
    double phaseIncrement (std::size_t lfo) const noexcept;  ///< cycles per sample
    double squareEdgeWidth (std::size_t lfo) const noexcept; ///< cycles
    const EditableShape& editableShape (std::size_t lfo) const noexcept;

    const Segment& segment (std::size_t index) const noexcept;

    /** The absolute sample of the LFO's last restart. */
    std::uint64_t lastRestartSample (std::size_t lfo) const noexcept;

    /** The LFO's current phase, 0..1. */
    double renderedPhase (std::size_t lfo) const noexcept;

private:
    friend struct LfoEngineInspector;

    struct LfoState
    {
        // Sanitised parameters.
        float rateHz = 2.0f;
        float depth = 0.0f;
        std::int32_t shape = 0;
        std::int32_t destination = 0;
        bool sync = false;
        std::int32_t division = 3;
        std::int32_t phaseMode = 0;
        double startPhase = 0.0;

        double increment = 0.0;
        double squareWidth = 0.001;

        // Grid: phase and cycle at the current and the next grid point, and
        // the interpolation line value = baseValue + slope * tick.
        double gridPhase = 0.0;
        std::int64_t gridCycle = 0;
        double nextPhase = 0.0;
        std::int64_t nextCycle = 0;
        float gridValue = 0.0f;
        float nextValue = 0.0f;
        float slope = 0.0f;
        float baseValue = 0.0f;

        // User shape: phase at tick 0 (may leave 0..1 until the next grid
        // point) and the whole cycles beside it.
        double userBase = 0.0;
        std::int64_t userCycle = 0;

        bool gridInterrupted = false;
        float blockValue = 0.0f;
        std::uint64_t restarts = 0;
        std::uint64_t lastRestartSample = 0;
    };

    // Lifecycle and parameters (LfoEngine.cpp).
    void applyParameters (std::size_t lfo, const LfoParameters& p) noexcept;
    void refreshIncrements() noexcept;
    double shapeValue (std::size_t lfo, double phase, std::int64_t cycle) const noexcept;
    double phaseAtTick (const LfoState& lfo, double increment) const noexcept;
    void rebuildLine (std::size_t lfo) noexcept;
    void setNextGridPoint (std::size_t lfo, double unwrappedPhase, std::int64_t cycle) noexcept;
    bool anyLfoRestarts() const noexcept;
    bool isUserShape (std::size_t lfo) const noexcept { return lfos[lfo].shape == lfoShape::user; }

    // The block walk (LfoEngineBlock.cpp).
    void refreshGrid() noexcept;
    void commitGridStep() noexcept;
    void applyNoteRestart (std::uint64_t absoluteSample) noexcept;
    void applyTransportSnap() noexcept;
    void foldTickIntoPhase (std::size_t lfo) noexcept;
    void applyRestartsAt (std::size_t offset, std::size_t& readPosition, bool markIrregular) noexcept;
    void recordSegment (std::size_t position, std::size_t length, std::array<double, lfoCount>& sums) noexcept;
    void walkBuiltInLines (std::size_t samples, std::array<double, lfoCount>& sums) noexcept;
    void moveToNextGridPoint (LfoState& lfo, std::size_t i) const noexcept;
    void recordLineSegment (const LfoState& lfo, std::size_t i, Segment& seg, double& sum) const noexcept;
    bool anyUserShape() const noexcept;
    void finishBlockWithoutSegments() noexcept;
    double userPhaseAtTick (std::size_t lfo, double tickPosition) const noexcept;

    // Queries (LfoEngineQueries.cpp).
    std::size_t segmentIndexFor (std::size_t offset) const noexcept;
    std::size_t userShapeBoundaryLimit (std::size_t offset, std::size_t span) const noexcept;

    std::array<LfoState, lfoCount> lfos {};
    std::array<EditableShape, lfoCount> userShapes {};
    std::array<double, lfoCount> blockIncrements {};

    double sampleRate = 0.0;
    double samplesPerMs = 1.0;
    bool prepared = false;
    std::uint64_t tick = 0;

    double tempoBpm = 0.0;
    bool tempoKnown = false;
    bool playing = false;
    double positionBeats = 0.0;
    bool positionValid = false;
    bool snapped = false;

    std::uint32_t perVoiceUserMask = 0;
    std::uint32_t globalUserMask = 0;
    std::uint64_t sampleClock = 0;

    std::vector<std::uint32_t> schedule;
    std::size_t scheduleTotal = 0;

    std::vector<Segment> segments;
    std::vector<std::array<double, lfoCount>> phaseBases;
    std::size_t segmentTotal = 0;
    std::size_t samplesCovered = 0;
    bool irregular = false;
};

} // namespace vornith::dsp::mod
