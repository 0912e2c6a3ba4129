/*
 * Translates a compact sound recipe into the voice fields that writeVoiceSound later copies out.
 * Two detuned oscillator rows carry the tone and a third row follows the recipe's noise amount.
 */
#include "engine/PartVoiceSound.h"

#include <algorithm>

namespace tralvek
{
int oscillatorTypeForWave (int wave) noexcept
{
    static constexpr int types[] = { 7, 0, 1, 2 };
    // Clamping keeps an out-of-range wave inside the table: -1 reads as wave 0 and 9 as wave 3.
    return types[std::clamp (wave, 0, 3)];
}

PartVoiceSound voiceSoundFor (const SoundRecipe& r, float levelDb) noexcept
{
    PartVoiceSound s;
    auto& row1 = s.rows[0];
    row1.type = oscillatorTypeForWave (r.wave);
    row1.fineCents = -(double) r.detune / 2.0;
    row1.pan = r.pan;
    row1.level = 3.0 * (double) r.level;

    // Copied only after row 1 is filled, so type and pan match. Detune 14 puts the rows at -7 and
    // +7 cents, and without detune the second row is silent.
    s.rows[1] = row1;
    s.rows[1].fineCents = (double) r.detune / 2.0;
    s.rows[1].level = r.detune > 0.0f ? 1.5 * (double) r.level : 0.0;

    auto& row3 = s.rows[2];
    row3.type = 5;
    row3.pan = r.pan;
    row3.level = (double) r.level * (double) r.noise;

    s.filterFrequency = r.cutoff;
    s.filterResonance = r.resonance;
    s.filterDrive = levelDb;
    s.filterEnvAmount = (double) r.envAmount * 100.0 / 6.0;
    s.filterModel = 0;
    // The slot order is attack, decay, sustain, release, then three curves, and writeVoiceSound
    // reads the slots by these positions.
    const float amp[7] = { r.attack, r.decay, r.sustain, r.release, 0.0f, 0.0f, 0.0f };
    const float filter[7] = { 0.001f, r.envDecay, 0.0f, r.release, 0.0f, 0.0f, 0.0f };
    std::copy (amp, amp + 7, s.ampEnvelope);
    std::copy (filter, filter + 7, s.filterEnvelope);
    s.filterEnvSource = 1;
    return s;
}
} // namespace tralvek
