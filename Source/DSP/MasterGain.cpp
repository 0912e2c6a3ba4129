/*
 * Scales two channels in place by one gain, kept between 0 and 1. setTargetLinearGain sets up a
 * linear ramp and processBlock spends it across blocks, while prepare and reset drop any ramp and
 * jump to the last requested gain.
 */
#include "MasterGain.h"

#include <algorithm>
#include <cmath>

namespace vornith::dsp
{
void MasterGain::prepare (double rate) noexcept
{
    sampleRate = (std::isfinite (rate) && rate > 0.0) ? rate : 48000.0;
    rampSamples = (std::int32_t) std::floor (0.01 * sampleRate);
    current = target = requestedTarget;
    remaining = 0;
}

void MasterGain::reset() noexcept
{
    current = target = requestedTarget;
    remaining = 0;
}

void MasterGain::setTargetLinearGain (float gain) noexcept
{
    gain = std::isfinite (gain) ? std::clamp (gain, 0.0f, 1.0f) : 0.0f;
    requestedTarget = gain;
    if (std::isfinite (target))
    {
        const float difference = std::fabs (gain - target);
        // A repeat within rounding of the target must not restart the ramp; requestedTarget has
        // already kept the value.
        if (difference <= 1.1754944e-38f || difference <= std::max (std::fabs (target), std::fabs (gain)) * 1.1920929e-7f)
            return;
    }
    if (rampSamples > 0)
    {
        target = gain;
        remaining = rampSamples;
        // Starts from the current gain, so a new target in mid-ramp causes no jump. From 1 to 0.52
        // over 480 samples the step is -0.001.
        step = (gain - current) / (float) rampSamples;
        return;
    }
    current = target = gain;
}

void MasterGain::processBlock (float* left, float* right, std::size_t n) noexcept
{
    if (n == 0 || left == nullptr || right == nullptr)
        return;
    if (remaining == 0)
    {
        // No ramp: one gain for the whole block, in whole vectors.
        const float gain = target;
        for (std::size_t i = 0; i < n; ++i)
            left[i] *= gain;
        for (std::size_t i = 0; i < n; ++i)
            right[i] *= gain;
        return;
    }
    for (std::size_t i = 0; i < n; ++i)
    {
        float gain = target;
        if (remaining > 0)
        {
            --remaining;
            gain = current = remaining == 0 ? target : current + step;
        }
        left[i] *= gain;
        right[i] *= gain;
    }
}
} // namespace vornith::dsp
