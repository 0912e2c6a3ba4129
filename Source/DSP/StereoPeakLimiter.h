#pragma once

#include <cstddef>
#include <cstdint>

namespace zarni::dsp
{
/** What one limiter call did. */
struct LimiterReport
{
    std::uint32_t limitedSamples = 0;
    float peak = 0.0f;
    float minimumGain = 1.0f;
};

/** A linked stereo peak limiter: instant attack to the ceiling, exponential release.
    Both channels share one gain, so the stereo image never shifts. The owner sets the
    gain, ceiling and release itself. */
class StereoPeakLimiter
{
public:
    LimiterReport process (float* left, float* right, std::size_t n) noexcept;

    double gain = 1.0;
    double release = 0.9997;
    float ceiling = 0.979f;

private:
    /** True, with the block's peak, when every sample of the block is finite
        and within the ceiling: with the gain at rest the block is then left
        as it is. */
    bool peakBelowCeiling (const float* left, const float* right, std::size_t n, float& peak) const noexcept;
};
} // namespace zarni::dsp
