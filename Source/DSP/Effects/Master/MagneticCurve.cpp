/*
 * Turns nine fixed points into a 257-row transfer table and its running integral, then uses them
 * to give the alias-reduced output. The spline of ratios is built first, curveAt evaluates it for
 * each row, and the integral is summed from the finished rows. magneticSlope reads both tables
 * through the header's inline lookups.
 */
#include "MagneticCurve.h"

#include <cmath>
#include <cstddef>

namespace ec
{
namespace
{
// Rows of the curve that are fixed (x -> y). Between them the curve is built as
// y = x r(|x|), with the ratio r = y / x running through these rows on a monotone
// cubic (Fritsch-Carlson); r is flat at the origin, so the slope there is 1, and the
// ratio never rises, so the curve stays odd, monotone and saturating.
constexpr std::size_t numKnots = 9;
constexpr double knotX[numKnots] = { 0.0, 937.5, 3750.0, 7500.0, 15000.0, 30000.0, 60000.0, 119062.5, 120000.0 };
constexpr double knotY[numKnots] = { 0.0, 937.5, 3739.8811944984, 7456.0014679989, 14801.696507629,
                                     29147.69493899, 56184.476242956, 102174.92958843, 102826.30785431 };

struct RatioSpline
{
    double ratio[numKnots] {};
    double slope[numKnots] {};
};

constexpr RatioSpline makeSpline()
{
    RatioSpline s;
    s.ratio[0] = 1.0;
    for (std::size_t i = 1; i < numKnots; ++i)
        s.ratio[i] = knotY[i] / knotX[i];

    double secant[numKnots - 1] {};
    double width[numKnots - 1] {};
    for (std::size_t i = 0; i + 1 < numKnots; ++i)
    {
        width[i] = knotX[i + 1] - knotX[i];
        secant[i] = (s.ratio[i + 1] - s.ratio[i]) / width[i];
    }
    s.slope[0] = 0.0;
    for (std::size_t i = 1; i + 1 < numKnots; ++i)
    {
        // A flat or turning neighbour forces a zero slope, which also avoids dividing by a zero
        // secant. The first two ratios are both 1, so the curve is exactly y = x up to 937.5.
        if (secant[i - 1] * secant[i] <= 0.0)
        {
            s.slope[i] = 0.0;
            continue;
        }
        const double w1 = 2.0 * width[i] + width[i - 1];
        const double w2 = width[i] + 2.0 * width[i - 1];
        // This weighted harmonic mean stays between the two secants and leans towards the smaller
        // one, which prevents overshoot.
        s.slope[i] = (w1 + w2) / (w1 / secant[i - 1] + w2 / secant[i]);
    }
    s.slope[numKnots - 1] = secant[numKnots - 2];
    return s;
}

constexpr RatioSpline spline = makeSpline();

constexpr double curveAt (double x)
{
    const double magnitude = x < 0.0 ? -x : x;
    for (std::size_t i = 0; i + 1 < numKnots; ++i)
    {
        // Returns the fixed row itself, free of the rounding that the cubic would add.
        if (magnitude == knotX[i + 1])
            return x < 0.0 ? -knotY[i + 1] : knotY[i + 1];
        if (magnitude < knotX[i + 1])
        {
            const double h = knotX[i + 1] - knotX[i];
            const double t = (magnitude - knotX[i]) / h;
            const double t2 = t * t, t3 = t2 * t;
            const double r = (2 * t3 - 3 * t2 + 1) * spline.ratio[i] + (t3 - 2 * t2 + t) * h * spline.slope[i]
                             + (-2 * t3 + 3 * t2) * spline.ratio[i + 1] + (t3 - t2) * h * spline.slope[i + 1];
            return x * r;
        }
    }
    return x < 0.0 ? -magneticLimit : magneticLimit;
}

constexpr std::array<double, 257> makeTable()
{
    std::array<double, 257> table {};
    for (std::size_t i = 0; i < table.size(); ++i)
        table[i] = curveAt (-magneticSpan + magneticStep * (double) i);
    table[128] = 0.0;
    return table;
}

constexpr std::array<double, 257> makeIntegral (const std::array<double, 257>& y)
{
    std::array<double, 257> integral {};
    // Trapezoids are exact for straight lines between rows, so the sums agree with
    // magneticAntiderivative at every row.
    for (std::size_t i = 0; i + 1 < y.size(); ++i)
        integral[i + 1] = integral[i] + 0.5 * (y[i] + y[i + 1]) * magneticStep;
    return integral;
}
} // namespace

// Being constexpr lets the integral below be computed from it at compile time.
constexpr std::array<double, 257> tableY = makeTable();
const std::array<double, 257> magneticY = tableY;
const std::array<double, 257> magneticIntegral = makeIntegral (tableY);

double magneticSlope (double y, double previous) noexcept
{
    // The integral reaches billions, so for nearly equal inputs the difference would be mostly
    // rounding error, and equal ones would divide by zero; the curve at the midpoint stands in.
    // Going from 0 to 937.5 gives about 468.75, the mean of the curve over that step.
    if (std::fabs (y - previous) > 0.001)
        return (magneticAntiderivative (y) - magneticAntiderivative (previous)) / (y - previous);
    return magneticValue ((y + previous) * 0.5);
}
} // namespace ec
