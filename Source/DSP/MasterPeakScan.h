#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vornith::dsp
{
/** The largest magnitude of a run of samples, and whether every sample is
    finite and at most `ceiling` in magnitude (NaN is not). */
struct PeakWithin
{
    float peak = 0.0f;
    bool clean = true;
};

/** The master stages' check of a clean block, in whole vectors: the peak of
    a channel is the same whatever order its samples are compared in, and a
    NaN fails the ceiling test, so two independent running maxima and one
    running flag give the same answer as the sample-by-sample scans. */
inline PeakWithin peakWithin (const float* samples, std::size_t n, float ceiling) noexcept
{
    using Floats4 = float __attribute__ ((vector_size (16)));
    using Mask4 = std::int32_t __attribute__ ((vector_size (16)));
    const Floats4 limit { ceiling, ceiling, ceiling, ceiling };
    const Mask4 magnitudeBits { 0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff };
    const auto magnitude = [&magnitudeBits] (const float* at) noexcept
    {
        Mask4 bits;
        std::memcpy (&bits, at, sizeof (bits));
        bits &= magnitudeBits;
        Floats4 m;
        std::memcpy (&m, &bits, sizeof (m));
        return m;
    };

    Floats4 peakA {}, peakB {};
    Mask4 withinA = ~Mask4 {}, withinB = ~Mask4 {};
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8)
    {
        const Floats4 a = magnitude (samples + i);
        const Floats4 b = magnitude (samples + i + 4);
        withinA &= a <= limit;
        withinB &= b <= limit;
        peakA = peakA < a ? a : peakA;
        peakB = peakB < b ? b : peakB;
    }
    const Floats4 peaks = peakA < peakB ? peakB : peakA;
    const Mask4 within = withinA & withinB;
    PeakWithin result;
    for (int lane = 0; lane < 4; ++lane)
    {
        result.peak = result.peak < peaks[lane] ? peaks[lane] : result.peak;
        result.clean = result.clean && within[lane] != 0;
    }
    for (; i < n; ++i)
    {
        const float m = std::fabs (samples[i]);
        result.clean = result.clean && m <= ceiling;
        result.peak = result.peak < m ? m : result.peak;
    }
    return result;
}
} // namespace vornith::dsp
