/*
 * Gives the parts of a mood scene their sounds, then reshapes the pattern's envelope and adjusts
 * category 4 further.
 */
#include "engine/MoodSounds.h"

#include "engine/Sounds.h"

namespace tralvek
{
void moodSounds (Scene& scene, std::uint64_t seed, const PartSoundMasks& masks)
{
    // Must come first, because the later steps edit the recipes in place and the cutoff factors
    // multiply what they find there.
    fixedRoleSounds (scene, seed, masks, [] (SoundRecipe& sound, Rng& rng) { soften (sound, moodSoften, rng); });
    SoundRecipe& chords = scene.parts[0].sound;
    SoundRecipe& pattern = scene.parts[2].sound;
    patternEnvelope (pattern, 0.075f, 0.008f, 0.23f, 0.25f, 0.18f);
    if (scene.category == 4)
    {
        // Smooth: darker and slower to speak.
        chords.cutoff *= 0.75f;
        chords.attack = 0.045f;
        chords.gain = 1.05f;
        pattern.cutoff *= 0.75f;
        pattern.attack = 0.012f;
        pattern.gain = 1.05f;
    }
}

void experimentalPatternTone (SoundRecipe& pattern, Rng& tone)
{
    // The order of the draws is part of the result: wave, cutoff, then pan. A unit draw of 0.5
    // gives cutoff 2000 and pan 0.
    pattern.wave = (int) (tone.next() & 3u);
    pattern.cutoff = tone.unit() * 2200.0f + 900.0f;
    pattern.release = 0.09f;
    pattern.pan = (tone.unit() - 0.5f) * 0.45f;
}
} // namespace tralvek
