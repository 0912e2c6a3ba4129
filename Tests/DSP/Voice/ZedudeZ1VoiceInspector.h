/*
 * Lets tests look at the internal state of a voice without changing it. Each function takes the
 * voice by const reference and returns a member, or a value worked out from members, as it stands
 * at the call. Nothing is kept between calls, so a test renders first and reads afterwards. Array
 * indices are mostly folded into range, so a wrong index gives another element's value instead of
 * an error.
 */
#pragma once

#include "DSP/ZedudeZ1Voice.h"

#include <cstddef>
#include <cstdint>

namespace vornith::dsp
{
/** Reads a voice's private running state: glides, unison copies, filter
    targets and cross-fades, steals and effect groups. */
struct ZedudeZ1VoiceInspector
{
    using Voice = ZedudeZ1Voice;

    static bool isPrepared (const Voice& v) noexcept { return v.prepared; }
    // An index past the end falls back to envelope 0, so the reference binds to a real envelope.
    // It is valid only while the voice lives.
    static const AmpEnvelope& envelope (const Voice& v, std::size_t index) noexcept
    {
        return v.envelopes[index < Voice::envelopeCount ? index : 0];
    }
    // Envelopes 2 to 5 map to flags 0 to 3, so envelope 4 reads flag 2. Other indices, 0 and 1
    // included, return false, which does not tell whether those envelopes are moving.
    static bool envelopeAdvancing (const Voice& v, std::size_t index) noexcept
    {
        return index >= 2 && index < 6 && v.envelopeAdvancing[index - 2];
    }

    /** The first row's pitch as it sounds now, glide included. */
    static double soundingFrequencyHz (const Voice& v) noexcept
    {
        return v.noteFrequencyHz * (v.perRowGlide ? v.rowGlideRatio[0] : v.glideRatio);
    }
    static std::uint32_t glideRemaining (const Voice& v) noexcept { return v.glideSamplesLeft; }
    static std::uint32_t oscillatorGlideRemaining (const Voice& v, std::size_t row) noexcept
    {
        return v.rowGlideSamplesLeft[row < Voice::rowCount ? row : 0];
    }

    static double spreadPosition (const Voice& v, std::size_t row, std::size_t copy) noexcept
    {
        return v.copyPitchCents[row % Voice::rowCount][copy % Voice::copyCount];
    }
    static double copyGain (const Voice& v, std::size_t row, std::size_t copy) noexcept
    {
        return v.copyGain[row % Voice::rowCount][copy % Voice::copyCount];
    }
    static double copyGainTarget (const Voice& v, std::size_t row, std::size_t copy) noexcept
    {
        return v.copyGainTarget[row % Voice::rowCount][copy % Voice::copyCount];
    }
    // Takes the copy before the row, the reverse of the accessors above, and swapped arguments
    // still compile. The copy wraps, but the row reaches rowState as given, so pass one in range.
    static double tonalPhase (const Voice& v, std::size_t copy, std::size_t row) noexcept
    {
        return v.oscillators[copy % Voice::copyCount].rowState (row).phase;
    }
    static const tembra_v2::Oscillator& oscillator (const Voice& v, std::size_t copy) noexcept
    {
        return v.oscillators[copy % Voice::copyCount];
    }
    static std::uint64_t oscillatorSeed (const Voice& v) noexcept { return v.oscillatorSeed; }
    /** Samples the voice has rendered in steady stretches since it was prepared. */
    static std::uint64_t steadySamples (const Voice& v) noexcept { return v.steadySampleCount; }

    static bool filterPathNeeded (const Voice& v, std::size_t path) noexcept { return v.filterPathNeededFlags[path % 3]; }
    static double filterTargetHz (const Voice& v, std::size_t path) noexcept { return v.filterTargetHz[path % 3]; }
    // The mask picks one of two ladder paths, so path 2 reads path 0, whereas filterTargetHz tells
    // three paths apart. The cutoff is the target of the first ladder in that path.
    static double ladderTargetHz (const Voice& v, std::size_t path) noexcept
    {
        return v.ladders[path & 1][0].ladderEngine().targetParameters().cutoffHz;
    }
    static double polivoksTargetHz (const Voice& v, std::size_t path) noexcept
    {
        return v.polivoksFilters[path & 1][0].targetParameters().cutoffHz;
    }
    static double modeWeight (const Voice& v, std::size_t path) noexcept { return v.modeCrossfade[path & 1].weight; }
    static double modePosition (const Voice& v, std::size_t path) noexcept { return v.modeCrossfade[path & 1].position; }
    // Any toFilter other than 3 reads the routing to filter 2, so passing 1 does not select a
    // route to filter 1.
    static double routeWeight (const Voice& v, std::size_t toFilter, std::size_t row) noexcept
    {
        return toFilter == 3 ? v.routeToFilter3.weight[row % Voice::rowCount] : v.routeToFilter2.weight[row % Voice::rowCount];
    }
    static std::uint32_t crossfadeSamples (const Voice& v) noexcept { return v.crossfadeSamples; }
    static double lightCpuFadeGain (const Voice& v) noexcept { return v.lightCpuFadeGain; }

    static double stealFadeGain (const Voice& v) noexcept { return v.stealFadeGain; }
    static bool stealPending (const Voice& v) noexcept { return v.stealPending; }
    static std::uint32_t stealFadeLength (const Voice& v) noexcept { return v.stealFadeLength; }

    static std::size_t groupCount (const Voice& v) noexcept { return v.groupCount; }
    static std::uint8_t sourceGroup (const Voice& v, std::size_t row) noexcept { return v.sourceGroup[row % Voice::rowCount]; }
};
} // namespace vornith::dsp
