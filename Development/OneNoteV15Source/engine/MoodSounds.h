#pragma once

#include "engine/SceneTypes.h"
#include "engine/Rng.h"
#include "engine/Sounds.h"

namespace tralvek
{
/** Parts A, B and C of a mood performance (versions 12 and 13): roles, layers and their sounds,
    with the Smooth mood's softer attack. */
void moodSounds (Scene& scene, std::uint64_t seed, const PartSoundMasks& masks);

/** The Experimental mood's own pattern tone: three draws on the tone stream. */
void experimentalPatternTone (SoundRecipe& pattern, Rng& tone);
} // namespace tralvek
