#pragma once

#include "DSP/Modulation/ModDestinations.h"
#include "DSP/VoiceParameters.h"
#include "Parameters/ParameterTable.h"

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
        using parameters::defaultOf;
        std::array<float, count> v {};
        v[filterCutoff] = defaultOf ("filter.frequency");
        // Row 1's level starts a hair below its parameter's float default, as it
        // always has here.
        v[rowLevel] = 0.7132019f; v[rowLevel + 1] = defaultOf ("osc2.level"); v[rowLevel + 2] = defaultOf ("osc3.level");
        v[rowFine] = defaultOf ("osc1.fine"); v[rowFine + 2] = defaultOf ("osc3.fine");
        v[delayTime] = defaultOf ("delay.time"); v[delayFeedback] = defaultOf ("delay.feedback"); v[delayMix] = defaultOf ("delay.mix");
        v[reverbMix] = defaultOf ("reverb.mix"); v[reverbDecay] = defaultOf ("reverb.decay");
        v[satDrive] = defaultOf ("sat.drive"); v[lofiMix] = defaultOf ("lofi.mix");
        v[modRate] = defaultOf ("mod.rate"); v[modDepth] = defaultOf ("mod.depth"); v[modMix] = defaultOf ("mod.mix");
        v[fluxTime] = defaultOf ("mod.flux.time");
        v[reverbSize] = defaultOf ("reverb.size"); v[reverbTone] = defaultOf ("reverb.tone");
        v[reverbDamping] = defaultOf ("reverb.damp"); v[reverbPreDelay] = defaultOf ("reverb.predelay");
        v[satMix] = defaultOf ("sat.mix"); v[lofiRate] = defaultOf ("lofi.rate"); v[delayRate] = defaultOf ("stability.rate");
        v[masterGain] = defaultOf ("master.output");
        v[driftRate] = static_cast<float> (parameters::defaultFractionOf ("engine.drift.rate"));
        v[filter2Cutoff] = defaultOf ("filter2.frequency"); v[filter3Cutoff] = defaultOf ("filter3.frequency");
        v[lfoRate] = defaultOf ("lfo1.rate"); v[lfoRate + 2] = defaultOf ("lfo2.rate"); v[lfoRate + 4] = defaultOf ("lfo3.rate");
        constexpr std::array<EnvelopeParameters, 6> envelopes {
            envelopeDefaults ("amp", "amp.curve"), envelopeDefaults ("filter.env", "filter.env.curve"),
            envelopeDefaults ("filter2.env", "filter2.env.curve"), envelopeDefaults ("filter3.env", "filter3.env.curve"),
            envelopeDefaults ("aux.env", "aux.env.curve"), envelopeDefaults ("aux2.env", "aux2.env.curve")
        };
        for (std::size_t e = 0; e < envelopes.size(); ++e)
        {
            v[ampEnvelope + 4 * e] = envelopes[e].attack;
            v[ampEnvelope + 4 * e + 1] = envelopes[e].decay;
            v[ampEnvelope + 4 * e + 2] = envelopes[e].sustain;
            v[ampEnvelope + 4 * e + 3] = envelopes[e].release;
        }
        v[arpFreeRate] = defaultOf ("arp.rateHz"); v[aftertouchAmount] = defaultOf ("aftertouch.amount");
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
