#pragma once

#include "engine/SceneTypes.h"
#include "engine/Rng.h"

#include <vector>

namespace tralvek::corpus15
{
struct Phrase;
}

namespace tralvek
{
/** The pattern variant version 9 uses for a seed (0, 1 or 2). */
int variantForSeed (std::uint64_t seed) noexcept;

Scene candidate9 (const Request& request, int variant);
void chords7 (Scene& scene, Rng& rng);
void pattern9 (Scene& scene, Rng& rng);

Scene build10 (const Request& request);
/** Versions 10 and 11: one of the five classic pockets, and effects with short tails on the
    classic effects stream. */
void classicPocketAndEffects (Scene& scene, std::uint64_t seed, std::uint64_t pocketMask);
void bass10 (Scene& scene);
void pattern10 (Scene& scene, Rng& rng);

Scene build11 (const Request& request);
Scene build12 (const Request& request);
int source12 (int category, bool harmonySource, Rng& rng);
int source13 (int category, bool harmonySource, Rng& rng, int variety);
int source15 (int category, bool harmonySource, Rng& rng, bool additionsOnly, int pairing);
Scene build13 (const Request& request);
Scene build15 (const Request& request);

namespace pattern15
{
/** One pattern-source note as version 15 places it: start and end in the phrase, target pitch. */
struct Gesture
{
    int start, end, pitch, velocity;
};
/** The pattern source's notes over eight bars: root-relative pitches follow the cells, variants
    1 and 2 move the second half an octave, variant 3 starts a bar later and wraps past the end. */
std::vector<Gesture> gestures (const Scene& scene, const corpus15::Phrase& record, int shift, int variant);
} // namespace pattern15
} // namespace tralvek
