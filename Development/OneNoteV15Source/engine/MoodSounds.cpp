#include "engine/MoodSounds.h"

#include "engine/Sounds.h"

namespace tralvek
{
void moodSounds (Scene& scene, std::uint64_t seed, const MoodSoundMasks& masks)
{
    Rng chordsRng (seed ^ masks.chords), bassRng (seed ^ masks.bass), patternRng (seed ^ masks.pattern);
    const bool smooth = scene.category == 4;
    Part& a = scene.parts[0];
    a.role = Block::Chords;
    a.layers = 1;
    a.sound = soundV4 (Block::Chords, scene.pocket, scene.fx.mode, chordsRng);
    soften (a.sound, moodSoften, chordsRng);
    if (smooth)
    {
        a.sound.cutoff *= 0.75f;
        a.sound.attack = 0.045f;
        a.sound.gain = 1.05f;
    }
    Part& b = scene.parts[1];
    b.role = Block::Bass;
    b.layers = 2;
    b.sound = soundV4 (Block::Bass, scene.pocket, scene.fx.mode, bassRng);
    Part& c = scene.parts[2];
    c.role = Block::Pattern;
    c.layers = 4;
    c.sound = soundV4 (Block::Pattern, scene.pocket, scene.fx.mode, patternRng);
    soften (c.sound, moodSoften, patternRng);
    patternEnvelope (c.sound, 0.075f, 0.008f, 0.23f, 0.25f, 0.18f);
    if (smooth)
    {
        c.sound.cutoff *= 0.75f;
        c.sound.attack = 0.012f;
        c.sound.gain = 1.05f;
    }
}

void experimentalPatternTone (SoundRecipe& pattern, Rng& tone)
{
    pattern.wave = (int) (tone.next() & 3u);
    pattern.cutoff = tone.unit() * 2200.0f + 900.0f;
    pattern.release = 0.09f;
    pattern.pan = (tone.unit() - 0.5f) * 0.45f;
}
} // namespace tralvek
