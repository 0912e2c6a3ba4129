/*
 * Carries a voice's settings out to a flat array of floats, where modulation can move them by
 * index, and back into a parameter record. Seeding fills the per-voice fields from a record;
 * applying then builds a new record from the moved values and the original. Both directions use
 * the same field indices, so a modulatable voice field has to be added to both.
 */
#include "DSP/Modulation/ModulationTargets.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vornith::dsp::mod
{
namespace
{
using T = ModulationTargets;

// The order here fixes the array layout: envelope e occupies four floats from ampEnvelope + 4 * e,
// so swapping two entries would send one envelope's modulation to another. The pointers refer into
// `p` and are valid as long as it lives.
std::array<EnvelopeParameters*, 6> envelopesOf (ZedudeZ1Parameters& p) noexcept
{
    return { &p.ampEnvelope, &p.filterEnvelope, &p.filter2Envelope, &p.filter3Envelope, &p.auxEnvelope, &p.aux2Envelope };
}

std::array<const EnvelopeParameters*, 6> envelopesOf (const ZedudeZ1Parameters& p) noexcept
{
    return { &p.ampEnvelope, &p.filterEnvelope, &p.filter2Envelope, &p.filter3Envelope, &p.auxEnvelope, &p.aux2Envelope };
}
} // namespace

// Comparing bits lets an unchanged NaN match itself, which == would refuse, and tells -0 from +0.
bool ModulationTargets::sameBits (const ModulationTargets& other) const noexcept
{
    return std::memcmp (values.data(), other.values.data(), sizeof (float) * count) == 0;
}

void seedVoiceModulationTargets (ModulationTargets& t, const ZedudeZ1Parameters& p) noexcept
{
    t[T::filterCutoff] = (float) p.filterFrequency;
    t[T::filterResonance] = (float) p.filterResonance;
    t[T::filterDrive] = (float) p.filterDrive;
    t[T::filterEnvAmount] = (float) p.filterEnvAmount;
    t[T::filter2Cutoff] = (float) p.filter2Frequency;
    t[T::filter2Resonance] = (float) p.filter2Resonance;
    t[T::filter2Drive] = (float) p.filter2Drive;
    t[T::filter2EnvAmount] = (float) p.filter2EnvAmount;
    t[T::filter3Cutoff] = (float) p.filter3Frequency;
    t[T::filter3Resonance] = (float) p.filter3Resonance;
    t[T::filter3Drive] = (float) p.filter3Drive;
    t[T::filter3EnvAmount] = (float) p.filter3EnvAmount;

    // Row fields sit in blocks of three, one float per row, so r is the offset: the pan of the
    // third row is rowPan + 2 = 8.
    for (std::size_t r = 0; r < 3; ++r)
    {
        const auto& row = p.rows[r];
        t[T::rowSemitone + r] = (float) row.semitone;
        t[T::rowPan + r] = (float) row.pan;
        t[T::rowLevel + r] = (float) row.level;
        t[T::rowFine + r] = (float) row.fineCents;
        t[T::rowUnison + r] = (float) row.unison;
        t[T::rowSpread + r] = (float) row.spread;
        t[T::rowGlide + r] = (float) p.oscillatorGlide[r];
        t[T::rowWavetablePosition + r] = row.wavetablePosition;
        t[T::rowOctave + r] = (float) row.octave;
    }
    t[T::drift] = (float) p.drift;
    t[T::driftRate] = (float) p.driftRate;
    t[T::glide] = (float) p.glideSeconds;

    const auto envelopes = envelopesOf (p);
    // For example, the sustain of filter2Envelope (e = 2) lands at 74 + 8 + 2 = 84.
    for (std::size_t e = 0; e < envelopes.size(); ++e)
    {
        t[T::ampEnvelope + 4 * e] = envelopes[e]->attack;
        t[T::ampEnvelope + 4 * e + 1] = envelopes[e]->decay;
        t[T::ampEnvelope + 4 * e + 2] = envelopes[e]->sustain;
        t[T::ampEnvelope + 4 * e + 3] = envelopes[e]->release;
    }
}

void applyModulatedVoiceTargets (ZedudeZ1Parameters& out, const ModulationTargets& t,
                                 const ZedudeZ1Parameters& in, bool envelopeTimes, bool octaves) noexcept
{
    // Copying the whole record first means that settings without a target, and octaves or
    // envelopes whose flag is off, keep their input values.
    out = in;
    out.filterFrequency = t[T::filterCutoff];
    out.filterResonance = t[T::filterResonance];
    out.filterDrive = t[T::filterDrive];
    out.filterEnvAmount = t[T::filterEnvAmount];
    out.filter2Frequency = t[T::filter2Cutoff];
    out.filter2Resonance = t[T::filter2Resonance];
    out.filter2Drive = t[T::filter2Drive];
    out.filter2EnvAmount = t[T::filter2EnvAmount];
    out.filter3Frequency = t[T::filter3Cutoff];
    out.filter3Resonance = t[T::filter3Resonance];
    out.filter3Drive = t[T::filter3Drive];
    out.filter3EnvAmount = t[T::filter3EnvAmount];
    out.drift = t[T::drift];
    out.driftRate = t[T::driftRate];
    out.glideSeconds = t[T::glide];

    for (std::size_t r = 0; r < 3; ++r)
    {
        auto& row = out.rows[r];
        row.semitone = t[T::rowSemitone + r];
        row.fineCents = t[T::rowFine + r];
        row.pan = t[T::rowPan + r];
        row.level = t[T::rowLevel + r];
        row.unison = t[T::rowUnison + r];
        row.spread = t[T::rowSpread + r];
        out.oscillatorGlide[r] = t[T::rowGlide + r];
        row.wavetablePosition = t[T::rowWavetablePosition + r];
        if (octaves)
        {
            const float o = t[T::rowOctave + r];
            // The octave is an integer in the record, so the moved float is rounded, halves away
            // from zero: 1.5 gives 2, and -2.6 rounds to -3 and is held at -2. NaN and infinity
            // have no usable rounding, so they fall back to the input octave.
            row.octave = std::isfinite (o) ? (std::int32_t) std::clamp (std::lround (o), -2L, 2L) : in.rows[r].octave;
        }
    }

    if (envelopeTimes)
    {
        // Taken from `out`, so the writes below change the result and leave `in` alone.
        const auto envelopes = envelopesOf (out);
        for (std::size_t e = 0; e < envelopes.size(); ++e)
        {
            envelopes[e]->attack = t[T::ampEnvelope + 4 * e];
            envelopes[e]->decay = t[T::ampEnvelope + 4 * e + 1];
            envelopes[e]->sustain = t[T::ampEnvelope + 4 * e + 2];
            envelopes[e]->release = t[T::ampEnvelope + 4 * e + 3];
        }
    }
}

} // namespace vornith::dsp::mod
