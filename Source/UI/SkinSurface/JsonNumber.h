#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace vornith::skin::r27
{
/** A finite JSON number. Text or booleans that juce::var would happily
    convert count as missing, as do NaN and the infinities: a projection
    that carries them is malformed, not merely oddly placed. Each reader
    says in its own words why it refuses the value. */
inline std::optional<double> finiteJsonNumber (const juce::var& value)
{
    if (! (value.isInt() || value.isInt64() || value.isDouble()))
        return std::nullopt;

    const auto number = static_cast<double> (value);

    if (! std::isfinite (number))
        return std::nullopt;

    return number;
}

/** A number truncated toward zero into int, saturating at int's ends; NaN
    reads as 0. A plain cast is undefined for a double beyond int, and
    package files may carry any number at all. */
inline int saturatedInt (double value) noexcept
{
    constexpr auto lowest = (double) std::numeric_limits<int>::min();
    constexpr auto highest = (double) std::numeric_limits<int>::max();

    if (std::isnan (value))
        return 0;

    return (int) std::clamp (std::trunc (value), lowest, highest);
}

inline int saturatedInt (juce::int64 value) noexcept
{
    return (int) std::clamp<juce::int64> (value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
}

/** A pixel position or offset from skin numbers: truncated toward zero and
    kept within 2^28 of zero (NaN reads as 0). That is far beyond any screen
    or canvas, and sums of a few such values with real positions and sizes
    stay inside int however far off a skin's numbers carry them. */
inline int saturatedPixel (double value) noexcept
{
    constexpr double farthest = 268435456.0;
    return std::isnan (value) ? 0 : (int) std::clamp (std::trunc (value), -farthest, farthest);
}

/** What `(int) value` reads from a var, but defined for everything in it:
    doubles, 64-bit integers and numbers written as text saturate at int's
    ends (juce::var's own conversions overflow). */
inline int saturatedInt (const juce::var& value)
{
    if (value.isInt() || value.isBool())
        return static_cast<int> (value);

    if (value.isInt64())
        return saturatedInt (static_cast<juce::int64> (value));

    if (value.isDouble())
        return saturatedInt (static_cast<double> (value));

    if (value.isString())
        return saturatedInt (value.toString().getDoubleValue());

    return 0;
}
} // namespace vornith::skin::r27
