#include "StereoPeakLimiter.h"

#include "MasterPeakScan.h"

#include <algorithm>
#include <cmath>

namespace zarni::dsp
{
bool StereoPeakLimiter::peaksBelowCeiling (const float* left, const float* right, std::size_t n,
                                           std::array<float, 2>& peaks) const noexcept
{
    // At rest no sample at or below the ceiling moves the gain: a block whose
    // samples are all finite and within it only has its peak to find. (A
    // block with a sample that is not finite takes the frame-by-frame way.)
    const auto leftScan = vornith::dsp::peakWithin (left, n, ceiling);
    const auto rightScan = vornith::dsp::peakWithin (right, n, ceiling);
    if (! (leftScan.clean && rightScan.clean))
        return false;
    peaks = { leftScan.peak, rightScan.peak };
    return true;
}

LimiterReport StereoPeakLimiter::process (float* left, float* right, std::size_t n) noexcept
{
    LimiterReport report;
    if (n == 0 || left == nullptr || right == nullptr)
        return report;
    if (gain == 1.0 && peaksBelowCeiling (left, right, n, report.channelPeaks))
    {
        report.peak = std::max (report.channelPeaks[0], report.channelPeaks[1]);
        report.untouched = true;
        return report;
    }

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
