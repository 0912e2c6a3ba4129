#pragma once

#include <array>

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
double magneticValue (double y) noexcept;
/** The curve's antiderivative at any y (exact for the linearly interpolated curve). */
double magneticAntiderivative (double y) noexcept;
/** Mean slope of the antiderivative between two inputs: the alias-reduced curve output. */
double magneticSlope (double y, double previous) noexcept;
} // namespace ec
