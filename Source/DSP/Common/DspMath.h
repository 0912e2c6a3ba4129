#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vornith::dsp
{
/** Cross-fade weight used by filter-model, route, vintage and mode fades. */
constexpr float smoothstep (float x) noexcept
{
    x = x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x);
    return x * x * (3.0f - 2.0f * x);
}

constexpr double smoothstep (double x) noexcept
{
    x = x < 0.0 ? 0.0 : (x > 1.0 ? 1.0 : x);
    return x * x * (3.0 - 2.0 * x);
}

/** Sample count for a duration: nearest integer, halves away from zero, at least 1. */
inline int samplesForSeconds (double seconds, double sampleRate) noexcept
{
    const double exact = seconds * sampleRate;
    if (! std::isfinite (exact) || exact < 1.0)
        return 1;
    const double rounded = std::round (exact);
    return rounded > 2147483647.0 ? 2147483647 : (int) rounded;
}

/** Replaces values below the threshold in magnitude by exactly zero. */
template <typename T>
constexpr T flushTiny (T value, T threshold) noexcept
{
    return (value < threshold && value > -threshold) ? T (0) : value;
}

/** A non-finite value becomes the given fallback; a finite one is clamped. */
template <typename T>
inline T sanitise (T value, T low, T high, T fallback) noexcept
{
    if (! std::isfinite (value))
        return fallback;
    return value < low ? low : (value > high ? high : value);
}

/** The effects' form of sanitise: a non-finite value becomes the fallback, and the
    result is clamped either way, so even a fallback outside the range comes back
    inside it (sanitise returns its fallback as given). With every caller's fallback
    inside its range the two agree; they stay separate so that neither changes what
    an existing caller gets. */
inline float clampOr (float value, float low, float high, float fallback) noexcept
{
    if (! std::isfinite (value))
        value = fallback;
    return std::clamp (value, low, high);
}
} // namespace vornith::dsp
