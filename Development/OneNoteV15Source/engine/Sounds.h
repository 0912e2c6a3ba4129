#pragma once

#include "engine/Rng.h"
#include "engine/SceneTypes.h"

namespace tralvek
{
/** The base synthesiser recipe of a role. */
SoundRecipe recipe (Block role, Rng& rng);
/** The recipe with the gain, filter, detune and modulation choices of the current sound bank. */
SoundRecipe soundV4 (Block role, int pocket, int fxMode, Rng& rng);
/** The scene's delay and reverb settings. */
EffectsRecipe effectsV4 (int pocket, Rng& rng);
/** effectsV4 with the shorter tails the phrase versions ask for: delay feedback scaled, reverb
    decay at most 0.72. */
EffectsRecipe shortTailEffects (int pocket, Rng& rng, float feedbackScale);

/** The shared shaping of the Chords and Pattern sounds after soundV4: two draws for
    gain and cutoff, a resonance cap, softer modulation and scaled route amounts. */
struct SoftenRule
{
    float gainBase, gainSpan;
    float resonanceCap;
    float cutoffBase, cutoffSpan;
    float modDepthScale, modMixScale, routeScale;
};
void soften (SoundRecipe& sound, const SoftenRule& rule, Rng& rng);

/** The fixed Pattern envelope and level most versions use. */
void patternEnvelope (SoundRecipe& sound, float level, float attack, float decay, float sustain, float release);

/** Stream masks of the three part sounds: Chords, Bass and Pattern each draw on their own stream. */
struct PartSoundMasks
{
    std::uint64_t chords, bass, pattern;
};

/** The sound and effects streams versions 9 to 11 share. */
constexpr PartSoundMasks classicSoundMasks { 0xC47F9387ECD6E714ull, 0x647A3F90430CA3A5ull, 0x0474EB9899426036ull };
constexpr std::uint64_t classicEffectsMask = 0xEB4309A6A2936643ull;

/** What a version does to the Chords and Pattern sounds right after soundV4, on the same stream. */
using SoundShaping = void (*) (SoundRecipe& sound, Rng& rng);

/** Parts A, B and C with their fixed roles and layers (Chords 1, Bass 2, Pattern 4) and their
    soundV4 sounds; the Chords and Pattern sounds are then shaped. Envelopes are the caller's. */
void fixedRoleSounds (Scene& scene, std::uint64_t seed, const PartSoundMasks& masks, SoundShaping shape);

/** The version 9 to 11 shaping of soften (gain 1.05 + 0.55u, cutoff 1000 + 2300u). */
constexpr SoftenRule classicSoften { 1.05f, 0.55f, 0.2f, 1000.0f, 2300.0f, 0.65f, 0.7f, 0.55f };
/** The mood performances' gentler shaping (gain 1.03 + 0.35u, cutoff 1200 + 2600u). */
constexpr SoftenRule moodSoften { 1.03f, 0.35f, 0.16f, 1200.0f, 2600.0f, 0.55f, 0.65f, 0.5f };
} // namespace tralvek
