#pragma once

#include "engine/SceneTypes.h"

#include <algorithm>

namespace tralvek
{
/** Notes in use, held to the slots that exist even when the count itself is damaged. */
inline int notesInUse (const Part& part) noexcept { return std::clamp (part.count, 0, maxNotes); }

/** True when the note sounds through the whole cell. */
inline bool covers (const Note& n, const HarmonicCell& cell) noexcept
{
    return n.start <= cell.start && (long long) n.start + n.length >= (long long) cell.start + cell.length;
}

/** Pitch classes of the part's notes that start exactly at tick. */
std::uint32_t classesStartingAt (const Part& part, int tick) noexcept;

/** Number of bass notes (below -12) covering the cell whose pitch is the cell root in some octave. */
int rootCoverage (const Part& bass, const HarmonicCell& cell) noexcept;

/** The AND of the masks of the cells a note overlaps holds its pitch class (cells in use, in order). */
bool heldNoteFitsHarmony (const Scene& scene, const Note& note) noexcept;

/** The end of the harmony a held note may ring into: its cell's end, extended through the
    following cells that keep its pitch class. */
long long compatibleEnd (const Scene& scene, int start, int pitch) noexcept;
} // namespace tralvek
