/*
 * Checks a set of circuit constants and converts between cutoff in hertz, control current in
 * microamps and slew rate. Without calibration points, current runs linearly with the logarithm of
 * cutoff from 20 Hz to 20 kHz; with points, the same rule holds piecewise between neighbours. The
 * two conversions undo each other inside the range and hold the end values outside it. They divide
 * by current spans and log ratios without testing them, so they depend on the strict ordering that
 * validCalibration demands.
 */
#include "DSP/Polivoks/PolivoksFilter.h"

#include <algorithm>
#include <cmath>
#include <limits>

// The circuit's constants: checking a calibration, and the law that turns a
// cutoff into the programme current that sets each integrator's speed.
namespace vornith::dsp::polivoks
{
namespace
{
// Natural log of 20000 / 20, the width of the law that applies without points.
constexpr double lnThousand = 6.907755278982137;
constexpr double squareRootTwo = 1.4142135623730951;

bool finite (double v) noexcept { return std::isfinite (v); }
bool within (double v, double low, double high) noexcept { return std::isfinite (v) && v >= low && v <= high; }
bool positiveFinite (double v) noexcept { return std::isfinite (v) && v > 0.0; }
} // namespace

bool Filter::validCalibration (const Calibration& c) noexcept
{
    // Entries past pointCount are checked too, so unused ones must also hold finite numbers.
    for (const CalibrationPoint& point : c.points)
        if (! finite (point.cutoffHz) || ! finite (point.programMicroamps))
            return false;

    // Zero points selects the plain logarithmic law; a single point is refused because
    // interpolation needs a segment. The maximum current must strictly exceed the minimum, as
    // their difference is a divisor later. Every comparison with NaN is false, so a NaN field
    // fails.
    const bool fieldsValid =
        (c.pointCount == 0 || (c.pointCount >= 2 && c.pointCount <= Calibration::maximumPoints))
        && within (c.minimumProgramMicroamps, 0.000001, std::numeric_limits<double>::max())
        && within (c.maximumProgramMicroamps, c.minimumProgramMicroamps, 1000000.0)
        && c.maximumProgramMicroamps > c.minimumProgramMicroamps
        && within (c.integrator1CurrentScale, 0.5, 1.5) && within (c.integrator2CurrentScale, 0.5, 1.5)
        && within (c.minimumSlewPerSecond, 1.0, std::numeric_limits<double>::max())
        && within (c.maximumSlewPerSecond, c.minimumSlewPerSecond, 100000000.0)
        && within (c.negativeSlewScale, 0.001, 2.0) && within (c.integratorLeak, 10.0, 1000000000.0)
        && within (c.inputGain, 0.000001, 10.0) && positiveFinite (c.railLevel) && c.railLevel <= 100.0
        && within (c.positiveLevel, 0.000001, 10.0) && c.positiveLevel <= c.railLevel
        && within (c.negativeLevel, 0.000001, 10.0) && c.negativeLevel <= c.railLevel
        && within (c.crossoverResidual, 0.0, 0.05) && positiveFinite (c.crossoverThreshold)
        && c.crossoverThreshold <= 1.0 && within (c.crossoverSeconds, 0.000000000001, 1.0)
        && within (c.levelDamping, 0.0, 2.0) && within (c.noiseLevel, 0.0, 0.1);
    if (! fieldsValid)
        return false;

    for (const double scale : { c.integrator1CurrentScale, c.integrator2CurrentScale })
    {
        if (std::isinf (c.maximumProgramMicroamps * scale) || ! positiveFinite (c.minimumProgramMicroamps * scale))
            return false;
    }
    const double fallingSlew = c.minimumSlewPerSecond * c.negativeSlewScale;
    if (! finite (fallingSlew) || fallingSlew == 0.0 || fallingSlew < 0.001)
        return false;

    // Must return before the indexing below, where count - 1 would wrap round for zero points.
    if (c.pointCount == 0)
        return true;
    const std::size_t count = (std::size_t) c.pointCount;
    if (c.points[0].cutoffHz < 20.0 || c.points[count - 1].cutoffHz > 20000.0)
        return false;
    for (std::size_t i = 0; i < count; ++i)
    {
        const CalibrationPoint& p = c.points[i];
        if (! within (p.cutoffHz, 20.0, 20000.0)
            || ! within (p.programMicroamps, c.minimumProgramMicroamps, c.maximumProgramMicroamps))
            return false;
        // Both columns must rise strictly: the bisections need sorted points, and two equal
        // neighbours would make an interpolation divide by zero.
        if (i > 0 && ! (p.cutoffHz > c.points[i - 1].cutoffHz && p.programMicroamps > c.points[i - 1].programMicroamps))
            return false;
    }
    return true;
}

//==============================================================================
double Filter::programCurrentForCutoff (double hz) const noexcept
{
    const double low = calibration.minimumProgramMicroamps;
    const double high = calibration.maximumProgramMicroamps;
    const std::size_t count = (std::size_t) calibration.pointCount;
    // At 200 Hz the ratio is ln 10 / ln 1000, so the current lies a third of the way from low to
    // high.
    if (count == 0)
        return low + (high - low) * std::clamp (std::log (hz / 20.0) / lnThousand, 0.0, 1.0);

    const auto& p = calibration.points;
    // Handling both ends first also sets up the bracket that the search relies on.
    if (hz <= p[0].cutoffHz)
        return p[0].programMicroamps;
    if (hz >= p[count - 1].cutoffHz)
        return p[count - 1].programMicroamps;

    std::size_t lo = 0, hi = count - 1; // p[lo].cutoffHz <= hz < p[hi].cutoffHz
    // While the gap exceeds one, mid lies strictly between the bounds, so each pass narrows it.
    // With five points and hz between the third and fourth, (0, 4) becomes (2, 4), then (2, 3).
    while (hi - lo > 1)
    {
        const std::size_t mid = (lo + hi) / 2;
        (p[mid].cutoffHz <= hz ? lo : hi) = mid;
    }
    // Between points at 100 and 400 Hz, 200 Hz gives ln 2 / ln 4 = 0.5, the midpoint of the two
    // currents.
    const double position = std::clamp (std::log (hz / p[lo].cutoffHz) / std::log (p[hi].cutoffHz / p[lo].cutoffHz), 0.0, 1.0);
    return p[lo].programMicroamps + (p[hi].programMicroamps - p[lo].programMicroamps) * position;
}

double Filter::cutoffForProgramCurrent (double microamps) const noexcept
{
    const double low = calibration.minimumProgramMicroamps;
    const double high = calibration.maximumProgramMicroamps;
    const std::size_t count = (std::size_t) calibration.pointCount;
    if (count == 0)
    {
        // A third of the current span gives 20 * 1000^(1/3) = 200 Hz, reversing the forward law.
        const double x = (microamps - low) / (high - low);
        return x < 0.0 ? 20.0 : 20.0 * std::pow (1000.0, std::min (x, 1.0));
    }

    const auto& p = calibration.points;
    if (microamps <= p[0].programMicroamps)
        return p[0].cutoffHz;
    if (microamps >= p[count - 1].programMicroamps)
        return p[count - 1].cutoffHz;

    // Same bisection, now keeping p[lo].programMicroamps <= microamps < p[hi].programMicroamps.
    std::size_t lo = 0, hi = count - 1;
    while (hi - lo > 1)
    {
        const std::size_t mid = (lo + hi) / 2;
        (p[mid].programMicroamps <= microamps ? lo : hi) = mid;
    }
    const double position = std::clamp ((microamps - p[lo].programMicroamps)
                                            / (p[hi].programMicroamps - p[lo].programMicroamps), 0.0, 1.0);
    // Halfway in current between points at 100 and 400 Hz gives 100 * 4^0.5 = 200 Hz.
    return p[lo].cutoffHz * std::pow (p[hi].cutoffHz / p[lo].cutoffHz, position);
}

double Filter::normalizedProgramCurrent (double microamps) const noexcept
{
    const double low = calibration.minimumProgramMicroamps;
    const double high = calibration.maximumProgramMicroamps;
    return std::clamp ((microamps - low) / (high - low), 0.0, 1.0);
}

// The clamped position keeps the result between the two slew limits even for a current outside the
// programme range.
double Filter::slewForCurrent (double microamps) const noexcept
{
    return calibration.minimumSlewPerSecond
         + normalizedProgramCurrent (microamps) * (calibration.maximumSlewPerSecond - calibration.minimumSlewPerSecond);
}

double Filter::currentProgramMicroamps() const noexcept
{
    return prepared ? programCurrentForCutoff (smoothedCutoffHz) : 0.0;
}

double Filter::resonanceDampingBase (double r) const noexcept
{
    // Above 1 the fractional power below would take a negative base and return NaN.
    r = std::clamp (r, 0.0, 1.0);
    // Zero up to 0.94, then rising to 1 at full resonance. The result falls from about 1.414 at r
    // = 0 to -0.08 at r = 1, where damping below zero adds energy instead of removing it.
    const double overdrive = std::max (0.0, (r - 0.94) / 0.06);
    return squareRootTwo * std::pow (1.0 - r, 1.65) - 0.08 * overdrive * overdrive;
}

} // namespace vornith::dsp::polivoks
