/*
 * Keeps the filter's control side: it validates and stores settings, glides them towards their
 * targets and turns the glided values into circuit coefficients. A successful prepare fixes the
 * rates and glide speeds, and setParameters refuses targets until then. Each step of the smoothers
 * moves cutoff, resonance, drive and mode mix; the circuit coefficients are then recomputed from
 * cutoff and resonance, or copied from a filter whose values match exactly. Setters check
 * everything before they store anything, so a refused call leaves the filter as it was. A latched
 * fault lasts until reset or another prepare.
 */
#include "DSP/Polivoks/PolivoksFilter.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

namespace vornith::dsp::polivoks
{
namespace
{
constexpr double twoPi = 6.283185307179586;

std::uint64_t nextCalibrationStamp() noexcept
{
    // Lock-free: calibrations may be set from any thread.
    static std::atomic<std::uint64_t> issued { 0 };
    // Adding 1 makes the first stamp 1, which leaves 0 to mean the built-in calibration. Relaxed
    // order is enough because the number only has to be unique and orders no other data.
    return issued.fetch_add (1, std::memory_order_relaxed) + 1;
}
} // namespace

//==============================================================================
double Filter::cutoffCeiling (double rate) noexcept
{
    if (! std::isfinite (rate) || rate <= 0.0)
        return 0.0;
    // At 44100 Hz the limit is 19845 Hz; at 48000 Hz the product is 21600, so the fixed 20000
    // wins.
    return std::min (0.45 * rate, 20000.0);
}

double Filter::smoothingCoefficient (double seconds, double rate) noexcept
{
    // The result is the share of the remaining distance covered per step, 1 - exp(-a). For 0.005 s
    // at 48000 Hz, a is 1/240 and the share is about 0.00416. Zero seconds makes a infinite, which
    // returns 1 and jumps straight to the target.
    const double a = 1.0 / (seconds * rate);
    if (! std::isfinite (a) || a >= 50.0)
        return 1.0;
    // expm1 keeps the digits that 1 - exp(-a) would lose when a is tiny.
    return -std::expm1 (-a);
}

double Filter::driveDbToGain (double db) noexcept
{
    if (! std::isfinite (db))
        return 1.0;
    // The two constants are the gains at the ends of the range, 10^(12/20) and 10^(-24/20), so
    // values outside it hold the end gain.
    if (db > maximumDriveDb)
        return 3.9810717055349722;
    if (db < minimumDriveDb)
        return 0.06309573444801933;
    return std::pow (10.0, db / 20.0);
}


double Filter::latencySamples() const noexcept
{
    if (! prepared)
        return 0.0;
    // An inner stage runs at a multiple of the host rate, so its delay shrinks by that multiple in
    // host samples. At factor 4 there is one inner stage: 11.5 / 2 = 5.75, and the total is 2 *
    // (31.5 + 5.75) - 0.75 = 73.75.
    double inner = 0.0;
    for (std::uint32_t j = 1; j < stageCount; ++j)
        inner += 11.5 / (double) (1u << j);
    return 2.0 * (31.5 + inner) - (1.0 - 1.0 / (double) rateFactor);
}

//==============================================================================
void Filter::refreshCalibrationLimits() noexcept
{
    const Calibration& c = calibration;
    inputScale = 2.0 * std::sqrt (c.positiveLevel * c.negativeLevel);
    inputCeiling = 115.2 * c.positiveLevel;
    inputFloor = 115.2 * c.negativeLevel;
    stagePositiveLimit = 1.8 * c.positiveLevel;
    stageNegativeLimit = 1.8 * c.negativeLevel;
    // Each rail is the lower of twice its side's level and the calibrated rail level, so a low
    // supply limit takes over from the level.
    positiveRail = std::min (2.0 * c.positiveLevel, c.railLevel);
    negativeRail = std::min (2.0 * c.negativeLevel, c.railLevel);
    outputBound = std::max (4.0 * std::max (c.positiveLevel, c.negativeLevel), 2.0 * c.railLevel);
    // The drive-scaled clamp is built from the ceiling and floor just changed, so it has to follow
    // them.
    refreshInputLimits();
}

void Filter::refreshInputLimits() noexcept
{
    // inputFloor is held as a positive magnitude and gets its sign here. Dividing by the gain
    // refers the limits to the undriven input: at 12 dB the accepted range is about a quarter of
    // that at 0 dB.
    inputLowestAtDrive = -inputFloor / driveGain;
    inputHighestAtDrive = inputCeiling / driveGain;
}

void Filter::clearCore() noexcept
{
    // Clears signal history only; glide positions, coefficients and the noise state are left for
    // the caller to deal with.
    integrator1 = integrator2 = residual1 = residual2 = 0.0;
    bandPassCache = lowPassCache = 0.0;
    lastOutputs = {};
    bandPassPending = false;
    interpolatorOuter.clear();
    for (auto& stage : interpolatorInner)
        stage.clear();
    for (auto& channel : decimatorOuter)
        channel.clear();
    for (auto& stage : decimatorInner)
        for (auto& channel : stage)
            channel.clear();
}

void Filter::refreshLogCutoffTarget() noexcept
{
    if (logCutoffTargetStale)
        logCutoffTarget = std::log (parameters.cutoffHz);
    logCutoffTargetStale = false;
}

void Filter::snapSmoothersToTargets() noexcept
{
    // The target's logarithm may be out of date after setParameters, and the snap copies it, so it
    // must be refreshed first.
    refreshLogCutoffTarget();
    logCutoff = logCutoffTarget;
    smoothedCutoffHz = std::exp (logCutoff);
    smoothedResonance = parameters.resonance;
    smoothedDriveDb = parameters.driveDb;
    driveGain = driveDbToGain (smoothedDriveDb);
    refreshInputLimits();
    modeMix = parameters.mode == 1 ? 1.0 : 0.0;
    coefficientsValid = false;
}

void Filter::latchFault() noexcept
{
    // With faulted set, healthy() stays false, and the cleared history keeps bad values from
    // surviving in the integrators or resamplers.
    clearCore();
    faulted = true;
}

bool Filter::prepare (double rate, InternalRateFactor factor) noexcept
{
    // The flags drop before any check, so every early return below leaves healthy() false.
    prepared = armed = faulted = false;
    clearCore();
    sampleRate = internalRate = internalPeriod = 0.0;

    const int f = (int) factor;
    if (! std::isfinite (rate) || rate < 8000.0 || rate > 384000.0 || (f != 2 && f != 4 && f != 8)
        || ! validCalibration (calibration))
        return false;

    sampleRate = rate;
    highestCutoffHz = cutoffCeiling (rate);
    rateFactor = f;
    stageCount = f == 2 ? 1u : (f == 4 ? 2u : 3u);
    internalRate = (double) f * rate;
    internalPeriod = 1.0 / internalRate;

    // A lower rate can pull the ceiling below a cutoff accepted earlier: 20000 Hz set at 48000
    // becomes 19845 at 44100.
    parameters.cutoffHz = std::clamp (parameters.cutoffHz, minimumCutoffHz, highestCutoffHz);
    parameters.resonance = std::clamp (parameters.resonance, 0.0, 1.0);
    parameters.driveDb = std::clamp (parameters.driveDb, minimumDriveDb, maximumDriveDb);

    cutoffCoefficient = smoothingCoefficient (0.005, rate);
    modeCoefficient = smoothingCoefficient (0.005, rate);
    resonanceCoefficient = smoothingCoefficient (0.01, rate);
    driveCoefficient = smoothingCoefficient (0.01, rate);
    // This one uses the internal rate, unlike the four above, which are computed for one step per
    // host sample.
    crossoverCoefficient = smoothingCoefficient (calibration.crossoverSeconds, internalRate);
    for (const double v : { cutoffCoefficient, modeCoefficient, resonanceCoefficient, driveCoefficient,
                            crossoverCoefficient, internalRate, internalPeriod })
        if (! std::isfinite (v))
            return false;

    prepared = true;
    refreshCalibrationLimits();
    // The clamp may have moved the cutoff without going through setParameters, so the stored
    // logarithm can't be relied on.
    logCutoffTargetStale = true;
    snapSmoothersToTargets();
    armed = true;
    return true;
}

bool Filter::setParameters (Parameters p) noexcept
{
    if (! prepared || ! std::isfinite (p.cutoffHz) || ! std::isfinite (p.resonance) || ! std::isfinite (p.driveDb))
        return false;
    if (p.cutoffHz < minimumCutoffHz || p.cutoffHz > highestCutoffHz || p.resonance < 0.0
        || p.resonance > 1.0 || p.driveDb < minimumDriveDb || p.driveDb > maximumDriveDb || p.mode >= 2)
        return false;
    // The glide runs on the logarithm of the cutoff; it is taken when the
    // filter next renders (once for filters that glide alike, see
    // advanceSmoothers), not for every target handed over.
    if (p.cutoffHz != parameters.cutoffHz)
        logCutoffTargetStale = true;
    parameters = p;
    return true;
}

bool Filter::setCalibration (const Calibration& requested) noexcept
{
    if (! validCalibration (requested))
        return false;
    double crossover = crossoverCoefficient;
    if (prepared)
    {
        // Computed into a local first, so a refusal here leaves the old calibration and
        // coefficient in place.
        crossover = smoothingCoefficient (requested.crossoverSeconds, internalRate);
        if (! std::isfinite (crossover))
            return false;
    }
    calibration = requested;
    // Every accepted call gets a new stamp, even for equal values; such filters still match
    // through the field comparison in sameCurrentLaw.
    calibrationStamp = nextCalibrationStamp();
    refreshCalibrationLimits();
    coefficientsValid = false;
    if (prepared)
    {
        crossoverCoefficient = crossover;
        // The circuit restarts from silence under the new levels, while the glides keep their
        // positions and a latched fault stays latched.
        clearCore();
        noiseState = noiseSeed;
    }
    return true;
}

void Filter::setNoiseSeed (std::uint64_t seed) noexcept
{
    // A zero seed is replaced by the default, so the noise state never starts at zero.
    noiseSeed = noiseState = seed == 0 ? defaultNoiseSeed : seed;
}

void Filter::reset() noexcept
{
    clearCore();
    noiseState = noiseSeed;
    faulted = false;
    if (prepared)
    {
        snapSmoothersToTargets();
        armed = true;
    }
}

//==============================================================================
bool Filter::advanceSmoothers (const Filter* twin, const CutoffGlide& twinStart) noexcept
{
    // The cutoff's next step depends on nothing but where the glide stands,
    // its target and its speed (the logarithm of the target and the
    // exponential of the position follow from those); a filter that started
    // this sample exactly where the one before it in the batch did, as the two
    // sides of a stereo pair do, takes that filter's step instead of taking
    // the same logarithm and exponential again.
    if (twin != nullptr && cutoffGlide() == twinStart)
    {
        // The twin has already stepped, so its target logarithm is fresh and the stale mark can be
        // dropped along with the copy.
        logCutoffTarget = twin->logCutoffTarget;
        logCutoffTargetStale = false;
        logCutoff = twin->logCutoff;
        smoothedCutoffHz = twin->smoothedCutoffHz;
    }
    else
    {
        advanceCutoff();
    }
    return advanceOtherSmoothers();
}

void Filter::advanceCutoff() noexcept
{
    // A one-pole glide can stall a few ulps short of its snap distance; once a
    // step no longer moves the value, its derived values are already current
    // and are not computed again.
    refreshLogCutoffTarget();
    if (logCutoff != logCutoffTarget)
    {
        // Gliding the logarithm gives equal ratios per equal share of the way: halfway from 100 to
        // 1000 Hz is about 316 Hz. The snap distance grows with the target, because a fixed 1e-15
        // is finer than doubles can resolve at ln(1000), about 6.9.
        double next = logCutoff + (logCutoffTarget - logCutoff) * cutoffCoefficient;
        if (std::abs (logCutoffTarget - next) <= std::max (std::abs (logCutoffTarget), 1.0) * 1.0e-15)
            next = logCutoffTarget;
        if (next != logCutoff)
        {
            logCutoff = next;
            smoothedCutoffHz = std::exp (logCutoff);
        }
    }
}

bool Filter::advanceOtherSmoothers() noexcept
{
    if (smoothedResonance != parameters.resonance)
    {
        smoothedResonance += (parameters.resonance - smoothedResonance) * resonanceCoefficient;
        // Resonance lies in 0 to 1, so an absolute distance serves here.
        if (std::abs (parameters.resonance - smoothedResonance) <= 1.0e-15)
            smoothedResonance = parameters.resonance;
    }
    if (smoothedDriveDb != parameters.driveDb)
    {
        double next = smoothedDriveDb + (parameters.driveDb - smoothedDriveDb) * driveCoefficient;
        if (std::abs (parameters.driveDb - next) <= std::max (std::abs (parameters.driveDb), 1.0) * 1.0e-15)
            next = parameters.driveDb;
        if (next != smoothedDriveDb)
        {
            smoothedDriveDb = next;
            driveGain = driveDbToGain (smoothedDriveDb);
            // Gain and input limits must change together, or the clamp would belong to the
            // previous drive.
            refreshInputLimits();
        }
    }
    const double modeTarget = parameters.mode == 1 ? 1.0 : 0.0;
    if (modeMix != modeTarget)
    {
        modeMix += (modeTarget - modeMix) * modeCoefficient;
        if (std::abs (modeTarget - modeMix) <= 1.0e-15)
            modeMix = modeTarget;
    }
    // A NaN never equals its target and would stay in its glide, so the caller is told through a
    // false result.
    return std::isfinite (smoothedCutoffHz) && std::isfinite (smoothedResonance) && std::isfinite (smoothedDriveDb)
        && std::isfinite (driveGain) && std::isfinite (modeMix);
}

void Filter::refreshSubstepCoefficients() noexcept
{
    const double c = smoothedCutoffHz;
    const double r = smoothedResonance;
    if (coefficientsCurrent())
        return;

    const Calibration& cal = calibration;
    // Cutoff and resonance are cached separately, so moving one leaves the other's terms alone.
    // Exact comparison works because settled smoothers stop changing.
    if (! coefficientsValid || c != coefficientCutoffHz)
    {
        const double current = programCurrentForCutoff (c);
        // Each integrator gets its own scaled current, so the two can differ in speed, slew and
        // residual at one cutoff setting.
        const double current1 = current * cal.integrator1CurrentScale;
        const double current2 = current * cal.integrator2CurrentScale;
        const double x1 = normalizedProgramCurrent (current1);
        const double x2 = normalizedProgramCurrent (current2);
        const double slewSpan = cal.maximumSlewPerSecond - cal.minimumSlewPerSecond;
        omega1 = twoPi * cutoffForProgramCurrent (current1);
        omega2 = twoPi * cutoffForProgramCurrent (current2);
        slew1Up = cal.minimumSlewPerSecond + x1 * slewSpan;
        slew1Down = slew1Up * cal.negativeSlewScale;
        slew2Up = cal.minimumSlewPerSecond + x2 * slewSpan;
        slew2Down = slew2Up * cal.negativeSlewScale;
        // The residual fades with the square of the normalised current: at x1 = 0.5 a quarter of
        // it is left, at 1 none.
        residualAmount1 = cal.crossoverResidual * (1.0 - x1) * (1.0 - x1);
        residualAmount2 = cal.crossoverResidual * (1.0 - x2) * (1.0 - x2);
    }
    if (! coefficientsValid || r != coefficientResonance)
    {
        dampingBase = resonanceDampingBase (r);
        dampingLevel = cal.levelDamping * r * r;
    }
    // The keys are stored only after both comparisons above have used the old ones.
    coefficientCutoffHz = c;
    coefficientResonance = r;
    coefficientsValid = true;
}

bool Filter::sameCurrentLaw (const Filter& other) const noexcept
{
    if (calibrationStamp == other.calibrationStamp)
        return true; // one accepted calibration (finite throughout), copied
    const Calibration& a = calibration;
    const Calibration& b = other.calibration;
    if (a.minimumProgramMicroamps != b.minimumProgramMicroamps || a.maximumProgramMicroamps != b.maximumProgramMicroamps
        || a.integrator1CurrentScale != b.integrator1CurrentScale || a.integrator2CurrentScale != b.integrator2CurrentScale
        || a.minimumSlewPerSecond != b.minimumSlewPerSecond || a.maximumSlewPerSecond != b.maximumSlewPerSecond
        || a.negativeSlewScale != b.negativeSlewScale || a.crossoverResidual != b.crossoverResidual
        || a.levelDamping != b.levelDamping || a.pointCount != b.pointCount)
        return false;
    // All slots are compared, even those past pointCount; a difference there merely costs a
    // recomputation.
    for (std::size_t i = 0; i < Calibration::maximumPoints; ++i)
        if (a.points[i].cutoffHz != b.points[i].cutoffHz || a.points[i].programMicroamps != b.points[i].programMicroamps)
            return false;
    return true;
}

bool Filter::copyCoefficientsFrom (const Filter& previous) noexcept
{
    // The match is against the values the other filter's coefficients were computed for, not its
    // present glide position. On false nothing here has changed, and the coefficients still need
    // computing.
    if (! previous.coefficientsValid || previous.coefficientCutoffHz != smoothedCutoffHz
        || previous.coefficientResonance != smoothedResonance || ! sameCurrentLaw (previous))
        return false;
    omega1 = previous.omega1;
    omega2 = previous.omega2;
    slew1Up = previous.slew1Up;
    slew1Down = previous.slew1Down;
    slew2Up = previous.slew2Up;
    slew2Down = previous.slew2Down;
    residualAmount1 = previous.residualAmount1;
    residualAmount2 = previous.residualAmount2;
    dampingBase = previous.dampingBase;
    dampingLevel = previous.dampingLevel;
    coefficientCutoffHz = previous.coefficientCutoffHz;
    coefficientResonance = previous.coefficientResonance;
    coefficientsValid = true;
    return true;
}
} // namespace vornith::dsp::polivoks
