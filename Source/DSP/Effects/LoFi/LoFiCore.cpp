#include "LoFiCore.h"

#include <algorithm>
#include <cmath>

namespace vornith::dsp::fx
{
namespace stability = oskel::dsp::stability;

LoFiCore::LoFiCore() noexcept
{
    setParameters (parameters);
}

LoFiParameters LoFiCore::sanitizeParameters (const LoFiParameters& raw) noexcept
{
    const auto clean = stability::StabilityDSP::sanitizeParameters ({ raw.drift, raw.rate, raw.mix, raw.spread, raw.colour });
    return { clean.drift, clean.rate, clean.mix, clean.spread, clean.colour };
}

void LoFiCore::setParameters (const LoFiParameters& raw) noexcept
{
    parameters = sanitizeParameters (raw);
    processor.setParameters ({ parameters.drift, parameters.rate, parameters.mix, parameters.spread, parameters.colour });
}

bool LoFiCore::prepare (double rate, std::size_t blockSize)
{
    prepared = false;
    if (blockSize == 0 || ! std::isfinite (rate) || rate < 8000.0 || rate > 768000.0)
        return false;
    processor.setSeed (stability::StabilityDSP::defaultSeed);
    processor.setRateLaw (stability::StabilityMotion::RateLaw::percent);
    if (! processor.prepare (rate, blockSize))
        return false;
    sampleRate = rate;
    maxBlockSize = blockSize;
    silenceThreshold = (std::uint64_t) std::ceil (0.25 * rate);
    quietSamples = silenceThreshold;
    prepared = true;
    processor.reset();
    return true;
}

void LoFiCore::reset() noexcept
{
    quietSamples = silenceThreshold;
    processor.reset();
}

void LoFiCore::process (float* left, float* right, std::size_t n) noexcept
{
    if (n == 0 || left == nullptr || right == nullptr || ! prepared || n > maxBlockSize)
        return;
    processor.processStereo (left, right, n);

    float peak = 0.0f;
    for (std::size_t i = 0; i < n; ++i)
    {
        if (! std::isfinite (left[i]))
            left[i] = 0.0f;
        if (! std::isfinite (right[i]))
            right[i] = 0.0f;
        peak = std::max (peak, std::max (std::fabs (left[i]), std::fabs (right[i])));
    }
    quietSamples = peak > 1.0e-7f ? 0 : quietSamples + n;
}
} // namespace vornith::dsp::fx
