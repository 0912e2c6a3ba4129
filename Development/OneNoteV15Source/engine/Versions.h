#pragma once

#include "engine/SceneTypes.h"
#include "engine/Rng.h"

namespace tralvek
{
/** The pattern variant version 9 uses for a seed (0, 1 or 2). */
int variantForSeed (std::uint64_t seed) noexcept;

Scene candidate9 (const Request& request, int variant);
void chords7 (Scene& scene, Rng& rng);
void pattern9 (Scene& scene, Rng& rng);

Scene build10 (const Request& request);
void bass10 (Scene& scene);
void pattern10 (Scene& scene, Rng& rng);

Scene build11 (const Request& request);
Scene build12 (const Request& request);
int source12 (int category, bool harmonySource, Rng& rng);
int source13 (int category, bool harmonySource, Rng& rng, int variety);
int source15 (int category, bool harmonySource, Rng& rng, bool additionsOnly, int pairing);
Scene build13 (const Request& request);
Scene build15 (const Request& request);
} // namespace tralvek
