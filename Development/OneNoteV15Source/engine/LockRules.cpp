/*
 * Carries locked material from an existing scene into a newly built one. A builder can read the
 * locks first through lockSnapshot, settle the chord source with them, and call finishWithLocks
 * once its own parts are written, since that step overwrites parts.
 */
#include "engine/LockRules.h"

#include "engine/PartTools.h"

#include <stdexcept>

namespace tralvek
{
LockSnapshot lockSnapshot (const Request& request) noexcept
{
    LockSnapshot snapshot;
    if (request.scene != nullptr)
    {
        const auto& parts = request.scene->parts;
        snapshot.anyLocked = parts[0].locked || parts[1].locked || parts[2].locked;
        snapshot.bassLocked = parts[1].locked;
    }
    return snapshot;
}

void applyPartLocks (Scene& scene, const Scene& existing, bool copyPatternBars, const char* rangeMessage)
{
    if (existing.parts[0].locked || existing.parts[1].locked)
        scene.parts[0] = existing.parts[0];
    if (existing.parts[1].locked)
        scene.parts[1] = existing.parts[1];
    // The pattern's descriptive fields travel with its notes, so that they keep describing the
    // part that is really in the scene.
    if (existing.parts[2].locked)
    {
        scene.parts[2] = existing.parts[2];
        if (copyPatternBars)
            scene.patternBars = existing.patternBars;
        scene.pattern = existing.pattern;
        scene.patternStyle = existing.patternStyle;
        scene.patternRate = existing.patternRate;
        scene.motif = existing.motif;
    }
    for (int p = 0; p < 3; ++p)
    {
        if (! existing.parts[p].rangeLocked)
            continue;
        scene.parts[p].rangeLocked = true;
        // Runs after the copies, so fit moves the notes that will stay. It also stores the locked
        // lo and hi in the part.
        if (! fit (scene.parts[p], existing.parts[p].lo, existing.parts[p].hi))
            throw std::runtime_error (rangeMessage);
    }
}

int chordSourceUnlessLocked (Scene& scene, const LockSnapshot& locks, const Scene* existing, int drawn, Rng& chordRng)
{
    // Drawn before the lock test so that chordRng advances equally with or without locks.
    scene.color = (int) (chordRng.next() & 1u);
    if (! locks.anyLocked)
        return drawn;
    // existing must be the scene the snapshot was taken from: anyLocked is true only when that
    // scene was not null.
    scene.color = existing->color;
    return existing->harmony;
}

void finishWithLocks (Scene& scene, const Scene* existing, const char* rangeMessage)
{
    scene.marked = existing != nullptr && existing->marked;
    if (existing != nullptr)
        applyPartLocks (scene, *existing, true, rangeMessage);
}

void requireFixedRoles (const Request& request, const char* message)
{
    static constexpr Block fixed[] = { Block::Chords, Block::Bass, Block::Pattern };
    // A rolePart outside 0..2 asks for nothing and passes. Part 1 passes with Block::Bass and
    // throws with any other role.
    if (request.rolePart >= 0 && request.rolePart <= 2 && request.roleBlock != fixed[request.rolePart])
        throw std::runtime_error (message);
}
} // namespace tralvek
