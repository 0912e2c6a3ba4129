#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace vornith::model
{
/** What the POLY and MONO schedulers keep alike: the pedal of each channel,
    the clock, the trace fill and the counters of irregular input, and the
    release lengths (one for every channel, and one a channel may have of its
    own). Both schedulers derive from it, so their owners read the same
    members under the same names.

    Audio thread only; never allocates. */
class SchedulerBookkeeping
{
public:
    /** Index of a channel (1..16) into the per-channel arrays. */
    static constexpr std::size_t channelSlot (int channel) noexcept { return (std::size_t) (channel - 1); }

    bool isSustainDown (int channel) const noexcept;
    void clearTrace() noexcept;

    //==============================================================================
    std::array<bool, 16> sustainDown {};
    std::uint64_t traceCount = 0;
    std::uint64_t clock = 0;
    std::uint64_t serialCounter = 0;
    std::uint64_t unknownNoteOffCount = 0;
    std::uint64_t lateEventCount = 0;
    std::uint64_t droppedTraceCount = 0;
    std::uint32_t runtimeReleaseSamples = 48;
    std::array<std::uint32_t, 16> channelReleaseSamples {};
    std::uint32_t minimumReleaseSamples = 48;

protected:
    /** The release lengths for a new sample rate; channels lose their own. */
    void prepareReleaseLengths (double sampleRate) noexcept;
    /** Clock, trace fill and every counter back to zero. */
    void resetClockAndCounters() noexcept;

    /** Stores a new length for every channel (raised to the minimum) and drops
        the channels' own; returns the length stored. */
    std::uint32_t storeRuntimeReleaseSamples (std::uint32_t samples) noexcept;
    /** Stores a valid channel's own length (raised to the minimum); returns it. */
    std::uint32_t storeChannelReleaseSamples (int channel, std::uint32_t samples) noexcept;
    std::uint32_t releaseLengthForChannel (int channel) const noexcept;

    /** True when the trace has no room for another event: the event is then
        dropped, and counted as dropped. */
    bool dropIfTraceFull (std::size_t capacity) noexcept;
};
} // namespace vornith::model
