#include "ReverbCore.h"

#include <algorithm>
#include <cmath>

namespace vornith::dsp::fx
{
namespace
{
float softClip (float v) noexcept
{
    const float c = std::min (std::max (v, -3.0f), 3.0f);
    const float c2 = c * c;
    return c * (c2 + 27.0f) / (9.0f * c2 + 27.0f);
}

float finiteOrZero (float v) noexcept { return std::isfinite (v) ? v : 0.0f; }

constexpr float silenceLevel = 3.1623e-5f;
} // namespace

void ReverbCore::process (float* left, float* right, std::uint64_t n) noexcept
{
    if (n == 0 || left == nullptr || right == nullptr || ! prepared)
        return;
    for (std::uint64_t offset = 0; offset < n;)
    {
        const auto chunk = (std::size_t) std::min<std::uint64_t> (maxBlockSize, n - offset);
        processChunk (left + offset, right + offset, chunk);
        offset += chunk;
    }
}

void ReverbCore::processChunk (float* left, float* right, std::size_t n) noexcept
{
    updateBlockControls (n, false);
    renderWet (left, right, n);
    runStabilityStage (n);
    mixWet (left, right, n);
}

void ReverbCore::renderWet (const float* left, const float* right, std::size_t n) noexcept
{
    float inputPeak = 0.0f;
    const auto preLength = preDelayLine.nominalLength;
    const auto earlyLength = earlyLines[0].nominalLength;
    const auto tankLength = tankLines[0].nominalLength;

    for (std::size_t i = 0; i < n; ++i)
    {
        const float dryL = finiteOrZero (left[i]);
        const float dryR = finiteOrZero (right[i]);
        preDelayLine.push ((dryL + dryR) * 0.5f);
        preDelayClock = preDelayClock + 1 >= preLength ? 0 : preDelayClock + 1;

        const float drive = driveSmoother.next();
        const float delayed = preDelayLine.read (preDelaySmoother.next(), preDelayClock);
        const float feed = softClip (drive * delayed);

        const float earlyScale = earlyScaleSmoother.next();
        inputPeak = std::max (inputPeak, std::max (std::fabs (dryL), std::fabs (dryR)));

        float earlyL = 0.0f, earlyR = 0.0f;
        for (std::size_t j = 0; j < numEarlyUnits; ++j)
        {
            auto& line = earlyLines[j];
            const float d = line.nominalLength < 4 ? 0.0f : line.read (earlyBaseSamples[j] * earlyScale, earlyClock);
            const float g = j < 4 ? 0.3315f : 0.2448f;
            line.push (reverbFlush (g * d + feed));
            const float out = d - g * feed;
            (j % 2 == 0 ? earlyL : earlyR) += out;
        }
        earlyClock = earlyClock + 1 >= earlyLength ? 0 : earlyClock + 1;

        const float earlyLevel = earlyLevelSmoother.next();
        feedDelayLine.push (feed);
        const float injected = feedDelayLine.read (feedDelaySmoother.next(), earlyClock);

        const float tankScale = tankScaleSmoother.next();
        modulationDepthSmoother.next();

        // Each stage runs over all twelve lines before the next one starts, so the
        // per-line filtering is straight-line code over arrays.
        std::array<float, numTankLines> reads, v, writes;
        for (std::size_t k = 0; k < numTankLines; ++k)
        {
            auto& line = tankLines[k];
            reads[k] = line.nominalLength < 4 ? 0.0f : line.read (tankBaseSamples[k] * tankScale, tankClock);
        }
        for (std::size_t k = 0; k < numTankLines; ++k)
            v[k] = softClip (drive * loopFilters[k].process (reads[k], loopCoefficients));

        float sum = 0.0f, tankL = 0.0f, tankR = 0.0f;
        for (std::size_t k = 0; k < numTankLines; ++k)
        {
            sum += v[k];
            (k % 2 == 0 ? tankL : tankR) += v[k];
        }

        const float mean = sum / 6.0f;
        for (std::size_t k = 0; k < numTankLines; ++k)
        {
            const float f = (mean - v[k]) * 0.9f;
            const float lo = crossovers[k].process (f);
            const float w = (f - lo) * highBandGain[k] + lo * lowBandGain[k] + injectionGain[k] * injected;
            writes[k] = reverbFlush (std::min (std::max (w, -4.0f), 4.0f));
        }
        for (std::size_t k = 0; k < numTankLines; ++k)
            tankLines[k].push (writes[k]);
        tankClock = tankClock + 1 >= tankLength ? 0 : tankClock + 1;

        const float tankLevel = tankLevelSmoother.next();
        const float makeup = makeupSmoother.next();
        wetLeft[i] = makeup * (earlyLevel * earlyL + tankLevel * tankL);
        wetRight[i] = makeup * (earlyLevel * earlyR + tankLevel * tankR);
        wetPeak = std::max (wetPeak * wetPeakDecay, std::max (std::fabs (wetLeft[i]), std::fabs (wetRight[i])));
    }

    if (inputPeak > silenceLevel)
        samplesSinceInput = 0;
    else
        samplesSinceInput += n;
}

void ReverbCore::runStabilityStage (std::size_t n) noexcept
{
    if (parameters.drift > 0.0f)
    {
        stabilityHoldChunks = (std::int32_t) std::floor (0.08 * sampleRate / (double) maxBlockSize) + 1;
        stability.processStereo (wetLeft.data(), wetRight.data(), n);
        return;
    }
    if (stabilityHoldChunks > 0 && --stabilityHoldChunks != 0)
        stability.processStereo (wetLeft.data(), wetRight.data(), n);
}

void ReverbCore::mixWet (float* left, float* right, std::size_t n) noexcept
{
    for (std::size_t i = 0; i < n; ++i)
    {
        const float toneL = toneLeft.process (wetLeft[i]);
        const float toneR = toneRight.process (wetRight[i]);
        const float wetL = finiteOrZero (std::clamp (toneL - dcLeft.process (toneL), -4.0f, 4.0f));
        const float wetR = finiteOrZero (std::clamp (toneR - dcRight.process (toneR), -4.0f, 4.0f));
        const float mix = mixSmoother.next();
        const float dryL = finiteOrZero (left[i]);
        const float dryR = finiteOrZero (right[i]);
        if (mix <= 0.0f)
        {
            left[i] = dryL;
            right[i] = dryR;
            continue;
        }
        const float dryGain = std::sqrt (std::max (0.0f, 1.0f - mix));
        const float wetGain = std::sqrt (mix);
        left[i] = dryL * dryGain + wetL * wetGain;
        right[i] = dryR * dryGain + wetR * wetGain;
    }
}
} // namespace vornith::dsp::fx
