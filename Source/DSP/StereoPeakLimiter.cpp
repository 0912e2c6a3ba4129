#include "StereoPeakLimiter.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zarni::dsp
{
bool StereoPeakLimiter::peakBelowCeiling (const float* left, const float* right, std::size_t n, float& peak) const noexcept
{
    // At rest no sample at or below the ceiling moves the gain, and samples
    // that are not finite are passed over: only the peak is left to find.
    float highest = 0.0f;
    int over = 0;
    for (std::size_t i = 0; i < n; ++i)
    {
        const float l = std::fabs (left[i]);
        const float r = std::fabs (right[i]);
        const bool finite = l <= std::numeric_limits<float>::max() && r <= std::numeric_limits<float>::max();
        const float p = finite ? std::max (l, r) : 0.0f;
        over |= p > ceiling;
        highest = std::max (highest, p);
    }
    if (over != 0)
        return false;
    peak = highest;
    return true;
}

LimiterReport StereoPeakLimiter::process (float* left, float* right, std::size_t n) noexcept
{
    LimiterReport report;
    if (n == 0 || left == nullptr || right == nullptr)
        return report;
    if (gain == 1.0 && peakBelowCeiling (left, right, n, report.peak))
        return report;

    for (std::size_t i = 0; i < n; ++i)
    {
        if (! std::isfinite (left[i]) || ! std::isfinite (right[i]))
            continue;
        const float p = std::max (std::fabs (left[i]), std::fabs (right[i]));
        report.peak = std::max (report.peak, p);
        if (gain == 1.0 && p <= ceiling)
            continue;

        const double t = p > ceiling ? (double) ceiling / (double) p : 1.0;
        if (gain > t)
            gain = t;
        else
            gain = std::min (1.0 - (1.0 - gain) * release, t);

        if (t == 1.0 && 1.0 - gain < 1.0e-9)
        {
            gain = 1.0;
            continue;
        }
        report.minimumGain = std::min (report.minimumGain, (float) gain);
        if (gain < 1.0)
        {
            left[i] = (float) ((double) left[i] * gain);
            right[i] = (float) ((double) right[i] * gain);
            ++report.limitedSamples;
        }
    }
    return report;
}
} // namespace zarni::dsp
