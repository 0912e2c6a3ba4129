#pragma once

#include <algorithm>
#include <cmath>

// Per-sample steps shared by the reverb's sample-by-sample render and its run render.
namespace vornith::dsp::fx::reverbSteps
{
/** An input peak at or below this level counts as silence for the tail's hold. */
inline constexpr float silenceLevel = 3.1623e-5f;

inline float finiteOrZero (float v) noexcept { return std::isfinite (v) ? v : 0.0f; }

/** The feed's soft clip: a rational curve that reaches +-1 at +-3 and holds there. */
inline float softClip (float v) noexcept
{
    const float c = std::min (std::max (v, -3.0f), 3.0f);
    const float c2 = c * c;
    return c * (c2 + 27.0f) / (9.0f * c2 + 27.0f);
}
} // namespace vornith::dsp::fx::reverbSteps
