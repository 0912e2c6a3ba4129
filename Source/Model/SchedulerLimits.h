#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace vornith::model
{
/** The limits the POLY and MONO schedulers share: saturating counters, release
    lengths and the MIDI channel and note ranges. Counters of irregular input
    saturate, so a flood of hostile MIDI can never wrap a note id back onto one
    that is still sounding. */
template <typename Counter>
constexpr void saturatingIncrement (Counter& counter) noexcept
{
    if (counter < std::numeric_limits<Counter>::max())
        ++counter;
}

/** Nearest integer with halves away from zero, at least 1 and never beyond
    the 32-bit range, so an absurd sample rate cannot overflow a length. */
inline std::uint32_t nearestSampleCount (double exact) noexcept
{
    if (! std::isfinite (exact) || exact < 1.0)
        return 1;

    const double rounded = std::round (exact);
    constexpr double largest = (double) std::numeric_limits<std::uint32_t>::max();
    return rounded >= largest ? std::numeric_limits<std::uint32_t>::max() : (std::uint32_t) rounded;
}

/** A sample rate the schedulers can work with: anything not finite or not
    above zero falls back to 48 kHz. */
inline double usableSampleRate (double sampleRate) noexcept
{
    return (std::isfinite (sampleRate) && sampleRate > 0.0) ? sampleRate : 48000.0;
}

/** Release tail used when a channel has no length of its own: one millisecond. */
inline std::uint32_t runtimeReleaseSamplesFor (double sampleRate) noexcept
{
    return nearestSampleCount (usableSampleRate (sampleRate) * 0.001);
}

/** The lower bound of every release length. The millisecond is taken in single
    precision here, which is why it can differ by one sample from the runtime
    length at some rates. */
inline std::uint32_t minimumReleaseSamplesFor (double sampleRate) noexcept
{
    return nearestSampleCount (usableSampleRate (sampleRate) * (double) 0.001f);
}

/** A requested release length raised to the minimum, and to at least 1. */
constexpr std::uint32_t boundedReleaseLength (std::uint32_t requested, std::uint32_t minimum) noexcept
{
    const auto length = requested > minimum ? requested : minimum;
    return length > 0 ? length : 1u;
}

constexpr bool isValidChannel (int channel) noexcept { return channel >= 1 && channel <= 16; }
constexpr bool isValidNote (int note) noexcept { return note >= 0 && note <= 127; }

/** Channel and note as they are written into trace events. */
constexpr std::uint8_t clampedChannel (int channel) noexcept
{
    return (std::uint8_t) (channel < 0 ? 0 : (channel > 16 ? 16 : channel));
}

constexpr std::uint8_t clampedNote (int note) noexcept
{
    return (std::uint8_t) (note < 0 ? 0 : (note > 127 ? 127 : note));
}
} // namespace vornith::model
