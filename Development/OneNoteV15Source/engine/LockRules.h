#pragma once

#include "engine/Rng.h"
#include "engine/SceneTypes.h"

namespace tralvek
{
struct LockSnapshot
{
    bool anyLocked = false;
    bool bassLocked = false;
};
LockSnapshot lockSnapshot (const Request& request) noexcept;

/** Keeps the locked parts of an existing scene (a locked Bass keeps its Chords too, so the
    two stay related) and fits new parts into locked ranges; throws rangeMessage when a
    locked range cannot hold its part. */
void applyPartLocks (Scene& scene, const Scene& existing, bool copyPatternBars, const char* rangeMessage);

/** The chord source and the colour: `drawn` and a colour drawn next on `chordRng`, unless a
    lock keeps the existing scene's harmony, which then keeps its colour as well. */
int chordSourceUnlessLocked (Scene& scene, const LockSnapshot& locks, const Scene* existing, int drawn, Rng& chordRng);

/** The last step of a source-phrase build: the scene keeps the existing one's mark, and its
    locked parts (with the pattern bars); throws rangeMessage as applyPartLocks does. */
void finishWithLocks (Scene& scene, const Scene* existing, const char* rangeMessage);

/** Throws message when the request asks a part for another role than fixed (Chords, Bass, Pattern). */
void requireFixedRoles (const Request& request, const char* message);
} // namespace tralvek
