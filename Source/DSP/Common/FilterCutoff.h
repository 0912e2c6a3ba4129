#pragma once

#include <algorithm>
#include <cmath>

namespace vornith::dsp
{
/** The highest cutoff a filter takes at a sample rate: 45% of the rate, so the
    cutoff stays clear of Nyquist, and never above 20 kHz. A rate that is not a
    positive normal number gives 0, which no cutoff passes. The ladder and the
    vintage four-pole share it so that both reach the same top at every rate. */
inline double filterCutoffCeiling (double sampleRate) noexcept
{
    if (! std::isfinite (sampleRate) || ! std::isnormal (sampleRate) || sampleRate <= 0.0)
        return 0.0;
    return std::min (0.45 * sampleRate, 20000.0);
}
} // namespace vornith::dsp
