#pragma once

#include "DSP/Modulation/ModDestinations.h"
#include "DSP/VoiceParameters.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace vornith::dsp::mod
{

/** Every value a modulation route can move, in the units of the engine: the
    per-voice sound (filters, rows, envelopes) and the global targets (effects,
    master, LFO rates and depths, arpeggiator rate, macros, aftertouch amount).
    The destination table names up to three of these fields per destination. */
struct ModulationTargets
{
    enum Field : std::size_t
    {
        filterCutoff = 0, filterResonance = 1, filterDrive = 2,
        rowSemitone = 3, rowPan = 6, rowLevel = 9, rowFine = 12,
        drift = 15, filterEnvAmount = 16,
        delayTime = 17, delayFeedback = 18, delayMix = 19, delayDrift = 20,
        reverbMix = 21, reverbDecay = 22, reverbDrift = 23,
        satDrive = 24, satTone = 25, lofiDrift = 26, lofiMix = 27,
        modRate = 28, modDepth = 29, modMix = 30, fluxTime = 31, modFeedback = 32,
        reverbSize = 33, reverbTone = 34, reverbDamping = 35, reverbPreDelay = 36,
        satMix = 37, satOutput = 38, lofiRate = 39, lofiSpread = 40, lofiColour = 41,
        delayRate = 42, delayColour = 43, fluxDrive = 44, masterGain = 45,
        rowUnison = 46, rowSpread = 49, driftRate = 52, glide = 53, rowGlide = 54,
        filter2Cutoff = 57, filter2Resonance = 58, filter2Drive = 59, filter2EnvAmount = 60,
        rowWavetablePosition = 61,
        filter3Cutoff = 64, filter3Resonance = 65, filter3Drive = 66, filter3EnvAmount = 67,
        lfoRate = 68,        ///< LFO n rate at 68 + 2n, depth at 69 + 2n
        ampEnvelope = 74,    ///< attack, decay, sustain, release; then filter envelopes 1-3, ENV1, ENV2
        arpFreeRate = 98, rowOctave = 99, macro = 102, aftertouchAmount = 106
    };

    static constexpr std::size_t count = modulationTargetCount;

    std::array<float, count> values { initialValues() };

    float& operator[] (std::size_t i) noexcept { return values[i]; }
    float operator[] (std::size_t i) const noexcept { return values[i]; }

    /** Byte-for-byte equality (NaN payloads included), as a cache key needs. */
    bool sameBits (const ModulationTargets& other) const noexcept;

    static constexpr std::array<float, count> initialValues() noexcept
    {
        std::array<float, count> v {};
        v[filterCutoff] = 1000.0f;
        v[rowLevel] = 0.7132019f; v[rowLevel + 1] = 0.5547126f; v[rowLevel + 2] = 0.5547126f;
        v[rowFine] = -7.0f; v[rowFine + 2] = 7.0f;
        v[delayTime] = 375.0f; v[delayFeedback] = 35.0f; v[delayMix] = 20.0f;
        v[reverbMix] = 30.0f; v[reverbDecay] = 3.0f;
        v[satDrive] = 30.0f; v[lofiMix] = 100.0f;
        v[modRate] = 0.5f; v[modDepth] = 50.0f; v[modMix] = 50.0f; v[fluxTime] = 50.0f;
        v[reverbSize] = 75.0f; v[reverbTone] = 8000.0f; v[reverbDamping] = 6000.0f; v[reverbPreDelay] = 20.0f;
        v[satMix] = 100.0f; v[lofiRate] = 80.0f; v[delayRate] = 60.0f; v[masterGain] = 1.0f;
        v[driftRate] = 0.5f;
        v[filter2Cutoff] = 1000.0f; v[filter3Cutoff] = 1000.0f;
        v[lfoRate] = 2.0f; v[lfoRate + 2] = 0.5f; v[lfoRate + 4] = 2.0f;
        const float envelopeDefaults[4] = { 0.01f, 0.2f, 0.0f, 0.2f };
        for (std::size_t e = 0; e < 6; ++e)
            for (std::size_t s = 0; s < 4; ++s)
                v[ampEnvelope + 4 * e + s] = envelopeDefaults[s];
        v[ampEnvelope + 1] = 0.02f; v[ampEnvelope + 2] = 0.7f; v[ampEnvelope + 3] = 0.03f;
        v[arpFreeRate] = 8.0f; v[aftertouchAmount] = 100.0f;
        return v;
    }
};

/** Writes the per-voice fields of `targets` from a voice record: filters 1-3,
    each row's semitone, pan, level, fine, unison, spread, glide, wavetable
    position and octave, drift, drift rate, glide and the six envelopes. The
    effect, LFO, arpeggiator, macro and aftertouch fields are left alone. */
void seedVoiceModulationTargets (ModulationTargets& targets, const ZedudeZ1Parameters& p) noexcept;

/** The inverse for the voice: `in` with every modulatable per-voice field taken
    from `targets`. Envelope times and sustains only when `envelopes`, the row
    octaves (rounded, -2..2) only when `octaves`. */
void applyModulatedVoiceTargets (ZedudeZ1Parameters& out, const ModulationTargets& targets,
                                 const ZedudeZ1Parameters& in, bool envelopes, bool octaves) noexcept;

} // namespace vornith::dsp::mod
