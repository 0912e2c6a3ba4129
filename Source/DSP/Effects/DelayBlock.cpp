#include "DelayBlock.h"

#include "DSP/Common/DspMath.h"
#include "DSP/Common/ParameterLimits.h"
#include "DSP/Effects/TempoDelayAdapter.h"
#include "Parameters/ParameterTable.h"

#include <algorithm>
#include <cmath>

namespace vornith::dsp::fx
{
namespace
{
constexpr double tailThreshold = 1.0e-5;

constexpr const auto& delayTime = parameters::parameter ("delay.time");
constexpr double shortestMs = delayTime.minimum();
constexpr double longestMs = delayTime.maximum();
} // namespace

bool DelayBlock::prepare (double sampleRate, std::size_t maxBlockSize)
{
    hostBpm = 0.0;
    hasHostBpm = false;
    return delay.prepare (sampleRate, maxBlockSize);
}

float DelayBlock::resolveTimeMs (const DelayParameters& raw, bool knownTempo, double bpm) noexcept
{
    float time = clampToParameter (raw.timeMs, delayTime);
    if (! raw.sync || ! knownTempo)
        return time;

    const auto division = (std::size_t) std::clamp<std::int32_t> (raw.division, 0, 19);
    double ms = TempoDelayAdapter::beatRatios[division] * 60000.0 / bpm;
    if (! std::isfinite (ms))
        return time;
    // A synced time outside the delay's range moves by octaves until it fits.
    while (ms > longestMs && ms / 2.0 >= shortestMs)
        ms /= 2.0;
    while (ms < shortestMs && ms * 2.0 <= longestMs)
        ms *= 2.0;
    return (float) std::clamp (ms, shortestMs, longestMs);
}

void DelayBlock::setParameters (const DelayParameters& raw) noexcept
{
    // Sanitised with the delay's own limits before the delay sees it: the delay
    // counts a non-finite value it is handed as a fault, which a bad value in the
    // rack's record has never been. The resolved time is inside the limits already.
    StereoDelayParameters plain;
    plain.timeMs = resolveTimeMs (raw, hasHostBpm, hostBpm);
    plain.feedbackPercent = raw.feedbackPercent;
    plain.mixPercent = raw.mixPercent;
    plain.enabled = raw.enabled;
    plain.driftPercent = raw.driftPercent;
    plain.driftRatePercent = raw.driftRatePercent;
    plain.driftColourPercent = raw.driftColourPercent;
    delay.setParameters (StereoDelayDSP::sanitizeParameters (plain));
}

void DelayBlock::observeHostBpm (double bpm) noexcept
{
    if (! std::isfinite (bpm) || bpm <= 0.0)
        return;
    hostBpm = bpm;
    hasHostBpm = true;
}

void DelayBlock::hardReset() noexcept
{
    hostBpm = 0.0;
    hasHostBpm = false;
    delay.reset();
}

void DelayBlock::releaseResources() noexcept
{
    delay.releaseResources();
    hostBpm = 0.0;
    hasHostBpm = false;
}

double DelayBlock::tailSeconds() const noexcept
{
    const auto p = delay.getParameters();
    if (! p.enabled && delay.isSilent())
        return 0.0;
    const auto sameBits = [] (float a, float b) noexcept { return std::memcmp (&a, &b, sizeof a) == 0; };
    if (! tailMemo.valid || ! sameBits (p.timeMs, tailMemo.timeMs) || ! sameBits (p.feedbackPercent, tailMemo.feedbackPercent))
        tailMemo = { p.timeMs, p.feedbackPercent, StereoDelayDSP::tailSecondsFor (p.timeMs, p.feedbackPercent, tailThreshold), true };
    return tailMemo.seconds;
}
} // namespace vornith::dsp::fx
