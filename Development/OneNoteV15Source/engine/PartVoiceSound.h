#pragma once

#include "engine/SceneTypes.h"

namespace tralvek
{
/** The voice-record fields a phrase part's generated sound overwrites; every other
    field of the voice record keeps the instrument's own value. Kept as a plain record
    so the generator stays free of the voice engine; `writeVoiceSound` copies it into
    the voice parameter record. */
struct PartVoiceSound
{
    struct Row
    {
        int type = 0;
        int octave = 0;
        double semitone = 0.0;
        double fineCents = 0.0;
        double pan = 0.0;
        int copies = 1;
        double unison = 0.0;
        double spread = 0.0;
        double level = 0.0;
        int rowMode = 0;
    };

    Row rows[3] {};
    double filterFrequency = 0.0;
    double filterResonance = 0.0;
    double filterDrive = 0.0;
    double filterEnvAmount = 0.0;
    int filterModel = 0;
    float ampEnvelope[7] {};      // attack, decay, sustain, release, three curves
    float filterEnvelope[7] {};
    int filterEnvSource = 1;
};

/** Row 1 oscillator type for a recipe wave (sine-like pad, saw, square, triangle order of the voice). */
int oscillatorTypeForWave (int wave) noexcept;

/** The part sound of a recipe; levelDb is the part's level in decibels, which drives the filter. */
PartVoiceSound voiceSoundFor (const SoundRecipe& recipe, float levelDb) noexcept;

/** Copies a part sound into a voice parameter record with the field names of the voice engine
    (`rows[3]` of oscillator rows, `filterFrequency` .. `filterEnvSource`). Row 2 starts as a copy
    of the written row 1, wavetable fields included. Allocation free, for the audio thread. */
template <typename VoiceRecord>
void writeVoiceSound (const PartVoiceSound& sound, VoiceRecord& record) noexcept
{
    auto writeRow = [] (const PartVoiceSound::Row& from, auto& row)
    {
        row.type = from.type;
        row.octave = from.octave;
        row.semitone = from.semitone;
        row.fineCents = from.fineCents;
        row.pan = from.pan;
        row.copies = from.copies;
        row.unison = from.unison;
        row.spread = from.spread;
        row.level = from.level;
        row.rowMode = from.rowMode;
    };
    writeRow (sound.rows[0], record.rows[0]);
    record.rows[1] = record.rows[0];
    record.rows[1].fineCents = sound.rows[1].fineCents;
    record.rows[1].level = sound.rows[1].level;
    writeRow (sound.rows[2], record.rows[2]);

    record.filterFrequency = sound.filterFrequency;
    record.filterResonance = sound.filterResonance;
    record.filterDrive = sound.filterDrive;
    record.filterEnvAmount = sound.filterEnvAmount;
    record.filterModel = sound.filterModel;
    for (int i = 0; i < 3; ++i)
    {
        record.oscillatorFilterB[i] = 0;
        record.oscillatorFilterC[i] = false;
    }
    auto writeEnvelope = [] (const float (&from)[7], auto& envelope)
    {
        envelope.attack = from[0];
        envelope.decay = from[1];
        envelope.sustain = from[2];
        envelope.release = from[3];
        envelope.attackCurve = from[4];
        envelope.decayCurve = from[5];
        envelope.releaseCurve = from[6];
    };
    writeEnvelope (sound.ampEnvelope, record.ampEnvelope);
    writeEnvelope (sound.filterEnvelope, record.filterEnvelope);
    record.filterEnvSource = sound.filterEnvSource;
}
} // namespace tralvek
