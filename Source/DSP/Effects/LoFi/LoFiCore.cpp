/*
 * Runs stereo blocks in place through the stability processor, zeroes non-finite samples and
 * tracks how long the output has stayed quiet. Parameters pass the processor's own sanitizer
 * before they are kept and forwarded. Audio is touched only after a successful prepare. Both
 * prepare and reset start the quiet count at the threshold, so the core reports silence until a
 * louder block comes out.
 */
#include "LoFiCore.h"
#include "DSP/Common/VectorClones.h"
#include "DSP/Effects/EffectLanes.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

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
    // Cleared first, so a failed prepare leaves process returning early with the buffers unchanged
    // and isSilent true.
    prepared = false;
    if (blockSize == 0 || ! std::isfinite (rate) || rate < 8000.0 || rate > 768000.0)
        return false;
    processor.setSeed (stability::StabilityDSP::defaultSeed);
    processor.setRateLaw (stability::StabilityMotion::RateLaw::percent);
    if (! processor.prepare (rate, blockSize))
        return false;
    sampleRate = rate;
    maxBlockSize = blockSize;
    // A quarter second in samples, the same span as tailSeconds: 12000 at 48 kHz.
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

QUARMELO_VECTOR_CLONES
void LoFiCore::process (float* left, float* right, std::size_t n) noexcept
{
    if (n == 0 || left == nullptr || right == nullptr || ! prepared || n > maxBlockSize)
        return;
    processor.processStereo (left, right, n);

    // Four samples of a channel at a time; the largest magnitude does not depend on the
    // order the samples are looked at once every value is finite.
    lanes::Float4 peak4 = lanes::splat (0.0f);
    float peak = 0.0f;
    for (float* channel : { left, right })
    {
        std::size_t i = 0;
        for (; i + 4 <= n; i += 4)
        {
            const lanes::Float4 x = lanes::finiteOrZero (lanes::load (channel + i));
            lanes::store (channel + i, x);
            peak4 = lanes::maxOf (peak4, lanes::absOf (x));
        }
        // Takes the last n % 4 samples: for n = 10 the lanes cover 0 to 7 and this loop 8 and 9.
        for (; i < n; ++i)
        {
            if (! std::isfinite (channel[i]))
                channel[i] = 0.0f;
            peak = std::max (peak, std::fabs (channel[i]));
        }
    }
    peak = std::max ({ peak, peak4[0], peak4[1], peak4[2], peak4[3] });
    // Counts whole blocks, and one sample above the limit restarts it. With 512-sample blocks at
    // 48 kHz, 24 quiet blocks (12288 samples) pass the threshold.
    quietSamples = peak > 1.0e-7f ? 0 : quietSamples + n;
}
} // namespace vornith::dsp::fx
