/*
 * Keeps the clock, counters, pedal flags and release lengths that both schedulers share as their
 * base class. A channel's own release length overrides the runtime length until a new runtime
 * length is stored. prepareReleaseLengths sets the minimum used for later lengths and discards
 * channel lengths stored earlier, so it has to run first.
 */
#include "SchedulerBookkeeping.h"

#include "SchedulerLimits.h"

namespace vornith::model
{
bool SchedulerBookkeeping::isSustainDown (int channel) const noexcept
{
    return isValidChannel (channel) && sustainDown[channelSlot (channel)];
}

void SchedulerBookkeeping::clearTrace() noexcept
{
    traceCount = 0;
    droppedTraceCount = 0;
}

void SchedulerBookkeeping::prepareReleaseLengths (double sampleRate) noexcept
{
    runtimeReleaseSamples = runtimeReleaseSamplesFor (sampleRate);
    minimumReleaseSamples = minimumReleaseSamplesFor (sampleRate);
    channelReleaseSamples.fill (0);
}

void SchedulerBookkeeping::resetClockAndCounters() noexcept
{
    clearTrace();
    clock = 0;
    serialCounter = 0;
    unknownNoteOffCount = 0;
    lateEventCount = 0;
}

std::uint32_t SchedulerBookkeeping::storeRuntimeReleaseSamples (std::uint32_t samples) noexcept
{
    runtimeReleaseSamples = boundedReleaseLength (samples, minimumReleaseSamples);
    channelReleaseSamples.fill (0);
    return runtimeReleaseSamples;
}

// Does not check the channel, so the caller must rule out an invalid one before it is used as an
// array index.
std::uint32_t SchedulerBookkeeping::storeChannelReleaseSamples (int channel, std::uint32_t samples) noexcept
{
    const auto length = boundedReleaseLength (samples, minimumReleaseSamples);
    channelReleaseSamples[channelSlot (channel)] = length;
    return length;
}

std::uint32_t SchedulerBookkeeping::releaseLengthForChannel (int channel) const noexcept
{
    // Zero marks a channel without a length of its own, which is why filling the array with zeros
    // removes the overrides.
    if (isValidChannel (channel))
        if (const auto own = channelReleaseSamples[channelSlot (channel)]; own != 0)
            return own;

    return runtimeReleaseSamples;
}

bool SchedulerBookkeeping::dropIfTraceFull (std::size_t capacity) noexcept
{
    if (traceCount < capacity)
        return false;

    saturatingIncrement (droppedTraceCount);
    return true;
}
} // namespace vornith::model
