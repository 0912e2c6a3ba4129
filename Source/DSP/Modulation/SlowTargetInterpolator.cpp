/*
 * Spreads the cost of applying modulation routes by doing it about once per 64 samples and drawing
 * the slow fields as lines between the results. A call first checks that the inputs still match
 * the stored ones; if not, it applies the routes at once and restarts with a flat line. Sample
 * positions are expected to move forward.
 */
#include "DSP/Modulation/SlowTargetInterpolator.h"

#include <algorithm>

namespace vornith::dsp::mod
{

bool SlowTargetInterpolator::eligibleDestination (int destination) noexcept
{
    // The range check comes first because the number indexes the table; negative target entries
    // are skipped below.
    if (destination < 0 || destination >= (int) destinationCount)
        return false;
    const auto& row = destinations[(std::size_t) destination];
    if (! row.perVoice)
        return false;
    for (const auto field : row.targets)
        if (field >= 0 && std::find (slowFields.begin(), slowFields.end(), (std::size_t) field) == slowFields.end())
            return false;
    return true;
}

bool SlowTargetInterpolator::continues (const ModulationTargets& targets, const ModulationSource* given,
                                        std::size_t count, std::uint64_t sample) const noexcept
{
    // A sample before the segment start means time went backwards, which also forces a fresh
    // start.
    if (! valid || sample < segmentStart || count != routeCount || count > routes.size() || ! targets.sameBits (input))
        return false;
    // Route values move with their sources; only the settings must hold.
    for (std::size_t i = 0; i < count; ++i)
    {
        const auto& a = given[i];
        const auto& b = routes[i];
        if (a.amount != b.amount || a.destination != b.destination || a.bipolar != b.bipolar || a.pitchSnap != b.pitchSnap)
            return false;
    }
    return true;
}

void SlowTargetInterpolator::startSegment (std::uint64_t sample) noexcept
{
    segmentStart = sample;
    // The mask works because 64 is a power of two: sample 100 ends its segment at 128, and 128
    // ends at 192.
    segmentEnd = (sample & ~(gridSamples - 1)) + gridSamples;
}

ModulationTargets SlowTargetInterpolator::evaluate (const ModulationTargets& targets, const ModulationSource* given,
                                                    std::size_t count, std::uint64_t sample) noexcept
{
    count = std::min (count, routes.size());
    if (! continues (targets, given, count, sample) || sample >= segmentEnd + gridSamples)
    {
        input = targets;
        std::copy (given, given + count, routes.begin());
        routeCount = count;
        to = targets;
        applyModulation (to, given, count);
        from = to;
        startSegment (sample);
        valid = true;
        return to;
    }

    const auto out = interpolated (sample);
    if (sample < segmentEnd)
        return out;

    // The new line begins at the value just returned, so there is no jump, and reaches the new
    // result 64 samples after its start. Fields that are not slow show that result from the next
    // call on.
    from = out;
    to = targets;
    applyModulation (to, given, count);
    startSegment (sample);
    return out;
}

ModulationTargets SlowTargetInterpolator::interpolated (std::uint64_t sample) const noexcept
{
    // The check avoids unsigned wrap-around. With a start of 128, sample 144 gives f = 0.25, so a
    // line from 1000 to 2000 reads 1250.
    const float f = sample < segmentStart ? 1.0f
                                          : std::min (1.0f, (float) (sample - segmentStart) / (float) gridSamples);
    auto out = to;
    for (const auto field : slowFields)
        out[field] = from[field] + (to[field] - from[field]) * f;
    return out;
}

} // namespace vornith::dsp::mod
