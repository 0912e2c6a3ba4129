#pragma once

#include "DSP/Common/DspMath.h"
#include "Parameters/ParameterTable.h"

namespace vornith::dsp
{
/** `value` held to the range of host parameter `p`; a value that is not finite
    becomes `fallback` first. */
inline float clampToParameter (float value, const parameters::Parameter& p, float fallback) noexcept
{
    return clampOr (value, p.minimum(), p.maximum(), fallback);
}

/** The same with the parameter's stored default as the fallback. */
inline float clampToParameter (float value, const parameters::Parameter& p) noexcept
{
    return clampToParameter (value, p, p.defaultValue);
}

/** `value` held to `range`; a value that is not finite becomes `fallback`. */
inline double sanitiseTo (double value, parameters::Bounds range, double fallback) noexcept
{
    return sanitise (value, static_cast<double> (range.minimum), static_cast<double> (range.maximum), fallback);
}

inline float sanitiseTo (float value, parameters::Bounds range, float fallback) noexcept
{
    return sanitise (value, range.minimum, range.maximum, fallback);
}

/** `value` clamped to `range`, whose ends are whole numbers. */
inline int clampTo (int value, parameters::Bounds range) noexcept
{
    return std::clamp (value, static_cast<int> (range.minimum), static_cast<int> (range.maximum));
}

/** True when `value` is finite and inside the range of `p`. */
inline bool insideParameter (float value, const parameters::Parameter& p) noexcept
{
    return std::isfinite (value) && p.bounds.contains (value);
}
} // namespace vornith::dsp
