#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace ec
{
/** The wear colour's magnetic transfer curve sampled at x = -120000 + 937.5 i: odd,
    slope 1 at the origin, saturating towards +-102826.30785431 at +-120000. */
extern const std::array<double, 257> magneticY;
/** Running trapezoid integral of `magneticY` from -120000. */
extern const std::array<double, 257> magneticIntegral;

constexpr double magneticSpan = 120000.0;
constexpr double magneticStep = 937.5;
constexpr double magneticLimit = 102826.30785431;

/** The curve at any y, linear between table rows and flat beyond the table. */
inline double magneticValue (double y) noexcept
{
    if (y <= -magneticSpan)
        return -magneticLimit;
    if (y >= magneticSpan)
        return magneticLimit;
    const double position = (y + magneticSpan) / magneticStep;
    const auto i = std::min<std::size_t> ((std::size_t) position, 255);
    const double fraction = position - (double) i;
    return magneticY[i] + fraction * (magneticY[i + 1] - magneticY[i]);
}

/** The curve's antiderivative at any y (exact for the linearly interpolated curve).
    Inline, as the wear colour works it out twice per sample and channel. */
inline double magneticAntiderivative (double y) noexcept
{
    if (y <= -magneticSpan)
        return (y + magneticSpan) * -magneticLimit;
    if (y >= magneticSpan)
        return (y - magneticSpan) * magneticLimit + magneticIntegral[256];
    const auto i = std::min<std::size_t> ((std::size_t) std::floor ((y + magneticSpan) / magneticStep), 255);
    const double d = y - (magneticStep * (double) i - magneticSpan);
    const double rise = (magneticY[i + 1] - magneticY[i]) / magneticStep;
    return magneticIntegral[i] + magneticY[i] * d + 0.5 * rise * d * d;
}

/** Mean slope of the antiderivative between two inputs: the alias-reduced curve output. */
double magneticSlope (double y, double previous) noexcept;
} // namespace ec
