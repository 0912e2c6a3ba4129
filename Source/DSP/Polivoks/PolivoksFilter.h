#pragma once

#include "DSP/Polivoks/HalfbandStages.h"
#include "DSP/Polivoks/PolivoksTypes.h"

#include <cmath>
#include <cstddef>
#include <limits>
#include <cstdint>
#include <span>

namespace vornith::dsp::polivoks
{
/** The voice's model of the two-integrator Polivoks filter, low-pass and
    band-pass from one circuit. The cutoff sets a programme current; the current
    sets each integrator's speed and slew limit, and the circuit's flaws (soft
    clipping op-amps, supply rails, crossover residual, level-dependent damping,
    integrator leak, input noise) come from one checked Calibration. The core
    runs at 2, 4 or 8 times the host rate between halfband resamplers, and up to
    16 filters render together as lanes of one batch. */
class Filter
{
public:
    static constexpr double minimumCutoffHz = 20.0;
    static constexpr double minimumDriveDb = -24.0;
    static constexpr double maximumDriveDb = 12.0;
    static constexpr std::size_t maximumLanes = 16;
    static constexpr std::size_t maximumStereoPairs = 8;
    static constexpr int maximumRateFactor = 8;
    static constexpr std::uint64_t defaultNoiseSeed = 0x9E3779B97F4A7C15ull;

    template <std::size_t N>
    using Decimator = halfband::Decimator<N>;

    bool prepare (double sampleRate, InternalRateFactor factor) noexcept;
    bool setParameters (Parameters parameters) noexcept;
    bool setCalibration (const Calibration& calibration) noexcept;
    void setNoiseSeed (std::uint64_t seed) noexcept;
    void reset() noexcept;
    void latchFault() noexcept;
    bool healthy() const noexcept { return prepared && armed && ! faulted; }

    double processSample (double input) noexcept;
    Outputs processSampleOutputs (double input) noexcept;
    bool processBlock (std::span<const double> in, std::span<double> out) noexcept;

    /** One host sample of `count` filters (1..16) side by side. */
    static bool renderEngines (Filter* const* filters, const double* inputs, double* outputs, std::size_t count) noexcept;
    /** `count` stereo pairs (1..8) rendered as one batch, lanes ordered left 0,
        right 0, left 1, right 1, ... */
    static bool processStereoBatch (Filter* const* left, Filter* const* right, const double* leftIn,
                                    const double* rightIn, double* leftOut, double* rightOut, std::size_t count) noexcept;

    /** F internal samples from one host sample, in time order. */
    void interpolateHostSample (double x, double* out) noexcept;
    /** One host-rate sample of each response from F internal samples of each. */
    Outputs decimateHostSample (const double* lowPass, const double* bandPass) noexcept;

    // The current law.
    double programCurrentForCutoff (double hz) const noexcept;
    double cutoffForProgramCurrent (double microamps) const noexcept;
    double normalizedProgramCurrent (double microamps) const noexcept;
    double slewForCurrent (double microamps) const noexcept;
    double currentProgramMicroamps() const noexcept;
    double resonanceDampingBase (double resonance) const noexcept;

    /** Host samples of delay added by the resamplers. */
    double latencySamples() const noexcept;
    int rateFactorValue() const noexcept { return rateFactor; }
    const Parameters& targetParameters() const noexcept { return parameters; }
    Outputs lastRenderedOutputs() const noexcept;
    double inputFloorAtDrive() const noexcept { return inputFloor / driveGain; }

    static double cutoffCeiling (double sampleRate) noexcept;
    static double smoothingCoefficient (double seconds, double rate) noexcept;
    static double driveDbToGain (double db) noexcept;
    static double asymmetricSoftClip (double x, double positiveLevel, double negativeLevel) noexcept;
    static double smoothAsymmetricRateLimit (double x, double positiveLimit, double negativeLimit) noexcept
    {
        return asymmetricSoftClip (x, positiveLimit, negativeLimit);
    }
    static double flushSubnormal (double x) noexcept { return halfband::flush (x); }
    static bool validCalibration (const Calibration& calibration) noexcept;
    /** The model's tanh: a short odd polynomial near zero, the library tanh elsewhere. */
    static double tanhApprox (double x) noexcept;

private:
    friend struct FilterInspector;

    /** tanhApprox's polynomial in the form the circuit's soft clips use: the
        powers are grouped so that the chain of dependent operations is short,
        and every step is a fused multiply-add, so the vector builds (with or
        without the instruction) give the same bits. */
    static double clipTanh (double x) noexcept;

    void clearCore() noexcept;
    void snapSmoothersToTargets() noexcept;
    void refreshCalibrationLimits() noexcept;
    void refreshInputLimits() noexcept;
    /** Where the cutoff glide of a filter stands before a sample's step. */
    struct CutoffGlide
    {
        double logCutoff;
        double targetHz;
        double coefficient;
        bool operator== (const CutoffGlide& other) const noexcept
        {
            return logCutoff == other.logCutoff && targetHz == other.targetHz && coefficient == other.coefficient;
        }
    };
    CutoffGlide cutoffGlide() const noexcept { return { logCutoff, parameters.cutoffHz, cutoffCoefficient }; }
    /** One sample's step of every smoother; `twin`, when given, is a filter of
        the same batch that has just taken its step from `twinStart`. */
    bool advanceSmoothers (const Filter* twin, const CutoffGlide& twinStart) noexcept;
    void advanceCutoff() noexcept;
    bool advanceOtherSmoothers() noexcept;
    void refreshLogCutoffTarget() noexcept;
    void refreshSubstepCoefficients() noexcept;
    bool copyCoefficientsFrom (const Filter& previous) noexcept;
    bool coefficientsCurrent() const noexcept
    {
        return coefficientsValid && smoothedCutoffHz == coefficientCutoffHz && smoothedResonance == coefficientResonance;
    }
    double nextNoise() noexcept;
    double applyCrossoverResidual (double x, double amount, double& state) noexcept;
    static double crossoverStep (double x, double amount, double& state, double threshold, double coefficient) noexcept;
    double shapeInternalInput (double u) noexcept;
    /** shapeInternalInput on the internal samples of `count` lanes,
        internal[j][lane] for j < factor, several lanes at a time. */
    static void shapeInternalInputs (Filter* const* filters, std::size_t count, int factor,
                                     double (*internal)[maximumLanes]) noexcept;

    /** The circuit state and constants of up to 16 filters laid out lane by lane,
        so each stage of the integrator step is one loop over independent lanes. */
    struct CoreLanes;
    /** The state and the coefficients of the moment into one lane. */
    void loadCore (CoreLanes& lanes, std::size_t lane) const noexcept;
    /** The constants of the circuit (levels, rails, leak, period, crossover)
        into lanes first..end-1. */
    void loadCircuitConstants (CoreLanes& lanes, std::size_t first, std::size_t end) const noexcept;
    bool sameCircuitConstants (const Filter& other) const noexcept;
    void storeCore (const CoreLanes& lanes, std::size_t lane) noexcept;
    /** Every lane's constants and state into `lanes` (spare lanes filled). */
    static void loadCores (Filter* const* filters, std::size_t count, CoreLanes& lanes) noexcept;
    static void storeCores (Filter* const* filters, std::size_t count, const CoreLanes& lanes) noexcept;
    struct CoreGroup;
    /** The `factor` internal steps of one host sample on every lane; each
        array holds one row of lanes per internal step. */
    static void runCoreSteps (CoreLanes& lanes, int factor, const double (*input)[maximumLanes],
                              double (*lowPass)[maximumLanes], double (*bandPass)[maximumLanes]) noexcept;
    /** runCoreSteps built for AVX-512 (chosen at load time where the processor has it). */
    static void runCoreStepsEightWide (CoreLanes& lanes, int factor, const double (*input)[maximumLanes],
                                       double (*lowPass)[maximumLanes], double (*bandPass)[maximumLanes]) noexcept;
    /** runCoreSteps built for AVX2 with fused multiply-adds (chosen at load time where the processor has both). */
    static void runCoreStepsFusedFourWide (CoreLanes& lanes, int factor, const double (*input)[maximumLanes],
                                           double (*lowPass)[maximumLanes], double (*bandPass)[maximumLanes]) noexcept;
    static void runCoreStepsFourWide (CoreLanes& lanes, int factor, const double (*input)[maximumLanes],
                                      double (*lowPass)[maximumLanes], double (*bandPass)[maximumLanes]) noexcept;
    /** One internal step of one lane, with the library tanh where needed. */
    static void stepLaneAlone (CoreLanes& lanes, std::size_t lane, double input, double& lowPass,
                               double& bandPass) noexcept;
    /** Decimates and checks one host sample; the internal samples of each
        response lie `stride` values apart. */
    bool finishHostSample (const double* lowPass, const double* bandPass, std::size_t stride, double& output) noexcept;
    template <int factor>
    Outputs decimateAtFactor (const double* lowPass, const double* bandPass, std::size_t stride,
                              bool bandPassHeard) noexcept;
    /** decimateHostSample, forming the band-pass host sample only when heard. */
    Outputs decimateResponses (const double* lowPass, const double* bandPass, std::size_t stride,
                               bool bandPassHeard) noexcept;
    bool bandPassHeard() const noexcept;
    bool sameCurrentLaw (const Filter& other) const noexcept;
    static bool renderSameRate (Filter* const* filters, const double* inputs, double* outputs, std::size_t count) noexcept;
    /** renderEngines for lanes already found present and healthy. */
    static bool renderHealthy (Filter* const* filters, const double* inputs, double* outputs, std::size_t count) noexcept;

    Parameters parameters;
    Calibration calibration;
    // Which accepted calibration this filter holds: 0 for the built-in one, and
    // a number no other setCalibration call gets otherwise. Filters with the same
    // number hold equal constants, so their current law needs no comparison.
    std::uint64_t calibrationStamp = 0;

    double inputScale = 0.0;
    double inputCeiling = 0.0;
    double inputFloor = 0.0;
    double stagePositiveLimit = 0.0;
    double stageNegativeLimit = 0.0;
    double positiveRail = 0.0;
    double negativeRail = 0.0;
    // What the resamplers' outputs may reach before the filter counts as faulted.
    double outputBound = 0.0;
    // The input clamp at the present drive, -inputFloor / driveGain and
    // inputCeiling / driveGain, formed when either side changes rather than
    // divided out for every sample.
    double inputLowestAtDrive = 0.0;
    double inputHighestAtDrive = 0.0;

    double sampleRate = 0.0;
    double highestCutoffHz = 0.0; // cutoffCeiling (sampleRate), checked against every target
    double internalRate = 0.0;
    double internalPeriod = 0.0;
    std::int32_t rateFactor = 4;
    std::uint32_t stageCount = 2;

    double logCutoff = 0.0;
    double logCutoffTarget = 0.0;
    // The cutoff target changed since its logarithm was last taken.
    bool logCutoffTargetStale = false;
    double smoothedCutoffHz = 1000.0;
    double smoothedResonance = 0.0;
    double smoothedDriveDb = 0.0;
    double driveGain = 1.0;
    double modeMix = 0.0;

    double cutoffCoefficient = 1.0;
    double resonanceCoefficient = 1.0;
    double driveCoefficient = 1.0;
    double modeCoefficient = 1.0;
    double crossoverCoefficient = 1.0;

    double integrator1 = 0.0;
    double integrator2 = 0.0;
    double residual1 = 0.0;
    double residual2 = 0.0;
    double bandPassCache = 0.0;
    double lowPassCache = 0.0;
    Outputs lastOutputs;
    // The band-pass host sample of lastOutputs was not formed (see bandPassHeard).
    bool bandPassPending = false;
    halfband::Interpolator<64> interpolatorOuter;
    halfband::Interpolator<24> interpolatorInner[2];
    Decimator<64> decimatorOuter[2];    // low-pass, band-pass
    Decimator<24> decimatorInner[2][2]; // [inner stage][low-pass, band-pass]

    double omega1 = 0.0;
    double omega2 = 0.0;
    double slew1Up = 0.0;
    double slew1Down = 0.0;
    double slew2Up = 0.0;
    double slew2Down = 0.0;
    double residualAmount1 = 0.0;
    double residualAmount2 = 0.0;
    double dampingBase = 0.0;
    double dampingLevel = 0.0;
    double coefficientCutoffHz = -1.0;
    double coefficientResonance = -1.0;
    bool coefficientsValid = false;

    std::uint64_t noiseSeed = defaultNoiseSeed;
    std::uint64_t noiseState = defaultNoiseSeed;

    bool prepared = false;
    bool armed = false;
    bool faulted = false;
};
// Inline: the circuit step calls these several times per internal sample.
inline double Filter::tanhApprox (double x) noexcept
{
    if (x > 0.125 || x < -0.125)
        return std::tanh (x);
    const double x2 = x * x;
    return x * (1.0 + x2 * (-0.3333333333332179 + x2 * (0.13333333324711774
        + x2 * (-0.05396823040347857 + x2 * (0.02186657473197361 + x2 * -0.008696834841470337)))));
}

/** The coefficients of tanhApprox's polynomial past its linear term: tanh
    (x) = x (1 + c1 x^2 + c2 x^4 + ... + c5 x^10) near zero. */
inline constexpr double clipSeries[5] = { -0.3333333333332179, 0.13333333324711774, -0.05396823040347857,
                                          0.02186657473197361, -0.008696834841470337 };

/** The series of level * tanh (x / level) in powers of x itself, from the
    level's reciprocal: a[k] = c[k] / level^(2k + 2). The same operations for
    one value or a vector of lanes, so the batch, which forms them once per
    host sample, and a lane rendered alone agree bit for bit. */
template <typename T>
[[gnu::always_inline]] inline void scaledClipSeries (const T& inverse, T (&a)[5]) noexcept
{
    const T step = inverse * inverse;
    T power = step;
    for (int k = 0; k < 5; ++k)
    {
        a[k] = clipSeries[k] * power;
        power = power * step;
    }
}

/** x (1 + a0 y) + x y^2 (a1 + a2 y + a3 y^2 + a4 y^3), y = x^2, grouped so
    that the longest chain is two squares and two fused multiply-adds. */
inline double clipPolynomial (double x, const double (&a)[5]) noexcept
{
    const double y = x * x;
    const double y2 = y * y;
    const double low = x * std::fma (y, a[0], 1.0);
    const double high = std::fma (y2, std::fma (y, a[4], a[3]), std::fma (y, a[2], a[1]));
    return std::fma (x * y2, high, low);
}

inline double Filter::clipTanh (double x) noexcept
{
    if (x > 0.125 || x < -0.125)
        return std::tanh (x);
    return clipPolynomial (x, clipSeries);
}

inline double Filter::asymmetricSoftClip (double x, double positiveLevel, double negativeLevel) noexcept
{
    const double level = x >= 0.0 ? positiveLevel : negativeLevel;
    if (! (level > 0.0 && level <= std::numeric_limits<double>::max()))
        return 0.0;
    // The polynomial runs on x itself with the level folded into its
    // coefficients, which the batch forms once per host sample; only the
    // range test divides (as a product with the reciprocal).
    const double inverse = 1.0 / level;
    const double t = x * inverse;
    if (t > 0.125 || t < -0.125)
        return level * std::tanh (t);
    double a[5];
    scaledClipSeries (inverse, a);
    return clipPolynomial (x, a);
}
} // namespace vornith::dsp::polivoks
