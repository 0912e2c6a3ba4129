#include "Engine/MasterChain.h"

#include <cmath>

namespace vornith::engine
{
void MasterChain::prepare (double sampleRate) noexcept
{
    limiter.gain = 1.0;
    limiter.ceiling = 0.979f;
    limiter.release = std::exp (-1.0 / (0.075 * sampleRate));
    masterGain.prepare (sampleRate);
    wearColour.prepare (sampleRate);
}

void MasterChain::reset (double sampleRate, double wearAmount) noexcept
{
    masterGain.reset();
    limiter.gain = 1.0;
    wearColour.prepare (sampleRate);
    wearColour.setAmountImmediately (wearAmount);
    wearColour.updateCoefficients();
}

void MasterChain::setTargets (float gain, double wearAmount) noexcept
{
    masterGain.setTargetLinearGain (gain);
    wearColour.targetAmount = wearAmount;
}

MasterChain::Output MasterChain::process (float* left, float* right, int n) noexcept
{
    // The whole block at once: the same numbers as frame by frame, with the
    // settled colour's passes overlapping one frame's work with the next.
    wearColour.processBlock (left, right, (std::size_t) n);

    masterGain.processBlock (left, right, (std::size_t) n);
    const auto limited = limiter.process (left, right, (std::size_t) n);

    // A block the resting limiter found finite and under its ceiling, which
    // lies below the guard's, is one the guard passes as it is: its report is
    // the peak the limiter already found, and the meters read its channels'.
    if (limited.untouched && limiter.ceiling <= dsp::MasterOutputGuard::emergencyCeiling)
    {
        dsp::GuardReport report;
        report.peak = limited.peak;
        guardTelemetry.publish (report);
        return { true, limited.channelPeaks };
    }

    float* channels[] = { left, right };
    guardTelemetry.publish (outputGuard.processBlock (channels, 2, n));
    return {};
}
} // namespace vornith::engine
