#pragma once

#include <juce_core/juce_core.h>

#include <cmath>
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
} // namespace vornith::skin::r27
