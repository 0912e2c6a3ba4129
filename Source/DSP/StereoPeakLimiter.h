#pragma once

#include <array>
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
    /** Every sample was finite and within the ceiling with the gain at rest,
        so the block left exactly as it came; its channels' peaks stand here. */
    bool untouched = false;
    std::array<float, 2> channelPeaks {};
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
    /** True, with each channel's peak, when every sample of the block is finite
        and within the ceiling: with the gain at rest the block is then left
        as it is. */
    bool peaksBelowCeiling (const float* left, const float* right, std::size_t n, std::array<float, 2>& peaks) const noexcept;
};
} // namespace zarni::dsp
