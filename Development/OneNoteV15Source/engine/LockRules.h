#pragma once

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

/** Throws message when the request asks a part for another role than fixed (Chords, Bass, Pattern). */
void requireFixedRoles (const Request& request, const char* message);
} // namespace tralvek
