#pragma once

#include "DSP/Modulation/ModulationRouting.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace vornith::dsp::mod
{

/** The modulation source values of one voice, or of the whole instrument (the
    global bank), with the targets the smoothed sources (wheel, pressure,
    macros) move towards in 16-sample ticks. */
struct ModSourceBank
{
    static constexpr std::size_t tickSamples = 16;
    static constexpr double wheelSeconds = 0.02, pressureSeconds = 0.02, macroSeconds = 0.01;

    enum Source : std::size_t
    {
        none = 0, lfo1 = 1, lfo2 = 2, amp = 3, filterEnv1 = 4, env1 = 5, velocity = 6, keytrack = 7,
        modWheel = 8, aftertouch = 9, random = 10, macro1 = 11, filterEnv2 = 15, env2 = 16, lfo3 = 17, filterEnv3 = 18
    };

    SourceValues values {};
    std::array<float, 4> macroTargets {};
    float wheelTarget = 0.0f;
    float pressureTarget = 0.0f;
    float wheelCoefficient = 1.0f;
    float pressureCoefficient = 1.0f;
    float macroCoefficient = 1.0f;
    double sampleRate = 48000.0;
    std::int32_t keytrackCentre = 60;
    std::int32_t note = 60;
    std::uint64_t randomState = 0;
    bool prepared = false;

    /** One-pole coefficient per 16-sample tick for a time constant. */
    static float tickCoefficient (double seconds, double sampleRate) noexcept;

    void prepare (double rate) noexcept;

    /** Values, targets, note and random state back to a clean start; the
        coefficients and the keytrack centre stay. */
    void clear() noexcept;

    /** Moves wheel, pressure and macros `ticks` ticks towards their targets. */
    void smooth (std::size_t ticks) noexcept;

    /** 24 semitones either side of the centre span 0..1. */
    static float keytrackFor (int note, int centre) noexcept;

    /** 24 random bits from a note's random state, as 0..1. */
    static float randomFor (std::uint64_t state) noexcept;
};

} // namespace vornith::dsp::mod
