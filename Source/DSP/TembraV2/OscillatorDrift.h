#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace vornith::dsp::tembra_v2
{
struct OscillatorDriftLanes; // four copies' drift side by side (OscillatorDriftLanes.cpp)

/** One smoothly interpolated random walk of the drift. */
struct OscillatorDriftStream
{
    std::uint64_t state = 0;
    double previous = 0.0;
    double target = 0.0;
    double phase = 0.0;
    bool initialised = false;
};

/** The slow, wandering pitch of one oscillator copy: per row a deviation in
    cents from a stream shared by the rows, a stream of the row's own and a
    faint per-copy stream, scaled by the depth law to at most +-75 cents.
    Every generator derives from the copy's seed, so a seed always gives the
    same wander. */
class OscillatorDrift
{
public:
    using Cents = std::array<double, 3>;

    static constexpr std::uint64_t streamTags[4] {
        0x54454D4252415632ull, 0x4452494654303031ull, 0x4452494654303032ull, 0x4452494654303033ull
    };
    static constexpr std::uint64_t copyStreamTag = 0x434F505944524654ull;
    static constexpr double maximumCents = 75.0;

    void setSampleRate (double hz) noexcept;
    void reset (std::uint64_t seed, std::uint64_t mixedSeed, double copyAmount) noexcept;
    void setDepth (double newDepth) noexcept;
    void setTimeScale (double scale) noexcept;

    Cents advance() noexcept;
    static constexpr std::size_t maximumTogether = 8;
    /** `steps` advance() calls on each of `count` drifts (at most 8), given
        as the frequency ratios 2^(cents / 1200) that driftExp2 gives: the
        ratio of drift k at sample i for row r lands in
        ratios[(i * 3 + r) * maximumTogether + k], so that a row's ratios are
        whole vectors. Drifting copies run side by side, four to a vector,
        depth ramp and segment ends included; the numbers are the same as one
        by one. A null or still (depth 0) drift, and every k from
        `count` to 7, gives exactly 1. */
    static void advanceRatiosTogether (OscillatorDrift* const* drifts, std::size_t count, std::size_t steps,
                                       double* ratios) noexcept;
    Cents advanceControl (std::uint32_t samples) noexcept;
    /** `samples` advance() calls whose cents nobody hears (a copy without a
        note): the same state afterwards, last cents included, for a fraction
        of the work. */
    void advanceUnheard (std::uint64_t samples) noexcept;
    void initializeIfNeeded() noexcept;

    static double valueAt (const OscillatorDriftStream& stream) noexcept;
    void advanceStream (OscillatorDriftStream& stream) noexcept;
    double nextTarget (OscillatorDriftStream& stream) noexcept;
    static std::uint64_t nextSplitMix64 (std::uint64_t& state) noexcept;
    static double smootherstep (double x) noexcept;
    double lastCentsAt (std::size_t row) const noexcept;

    /** 25c^2 + 50c^6 cents for depth c in 0..1: gentle at low settings, 75 at full. */
    static double peakCentsFor (double depth) noexcept;

    /** The seed-free reference start of the streams (see Oscillator::resetAuthorityParity). */
    void resetToReferenceStart() noexcept;

    double getDepth() const noexcept { return depth; }

private:
    friend struct OscillatorDriftInspector;

    bool canAdvanceInLanes() const noexcept;
    static void advanceLaneVector (OscillatorDrift* const* laneDrifts, double* rows, std::size_t steps) noexcept;
    void loadLane (OscillatorDriftLanes& lanes, std::size_t lane) const noexcept;
    void storeLane (const OscillatorDriftLanes& lanes, std::size_t lane) noexcept;
    void endLaneSegments (OscillatorDriftLanes& lanes, std::size_t lane) noexcept;
    void endSegmentIfDue (OscillatorDriftStream& stream) noexcept;
    void restartDepthRamp() noexcept;
    void stepDepthRamp (std::uint64_t samples) noexcept;
    Cents centsFromStreams() noexcept;
    void drawInitialPair (OscillatorDriftStream& stream) noexcept;
    void moveStream (OscillatorDriftStream& stream, double amount) noexcept;
    void moveWalks (double amount) noexcept;

    double sampleRate = 48000.0;
    double phaseIncrement = 1.0 / (12.0 * 48000.0);
    double timeScale = 1.0;
    double depth = 0.0;
    double depthTarget = 0.0;
    double depthCurrent = 0.0;
    double depthStep = 0.0;
    double copyDriftAmount = 0.1;
    std::uint64_t depthRampRemaining = 0;
    OscillatorDriftStream streams[4];
    OscillatorDriftStream copyStream;
    double lastCents[3] {};
    std::uint64_t randomCount = 0;
    std::uint64_t movementCount = 0;
    double peakCents = 0.0;
};
} // namespace vornith::dsp::tembra_v2
