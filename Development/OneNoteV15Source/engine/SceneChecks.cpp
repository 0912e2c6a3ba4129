/*
 * Answers questions about how notes sit against the harmonic cells: which pitch classes start
 * together, whether a bass holds the root, and whether or how far a held note agrees with the
 * chords under it. The functions only read their arguments and keep no state. The cell walks rely
 * on cells being in start order.
 */
#include "engine/SceneChecks.h"

#include "engine/Harmony.h"

namespace tralvek
{
std::uint32_t classesStartingAt (const Part& part, int tick) noexcept
{
    std::uint32_t mask = 0;
    for (int i = 0; i < notesInUse (part); ++i)
        if (part.notes[i].start == tick)
            mask |= 1u << pitchClass (part.notes[i].pitch);
    return mask;
}

int rootCoverage (const Part& bass, const HarmonicCell& cell) noexcept
{
    int count = 0;
    for (int i = 0; i < notesInUse (bass); ++i)
    {
        const Note& n = bass.notes[i];
        // Only a zero remainder is tested, so negative differences work: pitch -17 with root 7
        // gives -24 and counts.
        if (covers (n, cell) && n.pitch < -12 && (n.pitch - cell.root) % 12 == 0)
            ++count;
    }
    return count;
}

bool heldNoteFitsHarmony (const Scene& scene, const Note& note) noexcept
{
    const long long end = (long long) note.start + note.length;
    // Starts with all twelve classes, so a note that overlaps no cell passes.
    std::uint32_t allowed = 0xFFFu;
    for (int i = 0; i < scene.cellCount; ++i)
    {
        const auto& cell = scene.cells[i];
        if (cell.start >= end)
            break;
        if ((long long) cell.start + cell.length <= note.start)
            continue;
        allowed &= cell.mask;
        if (allowed == 0)
            return false;
    }
    return maskHas (allowed, note.pitch);
}

long long compatibleEnd (const Scene& scene, int start, int pitch) noexcept
{
    const int count = scene.cellCount;
    // The last cell is the fallback when no later cell starts after the tick.
    int j = count - 1;
    for (int i = 0; i + 1 < count; ++i)
        if (scene.cells[i + 1].start > start)
        {
            j = i;
            break;
        }
    if (j < 0)
        return start;
    long long end = (long long) scene.cells[j].start + scene.cells[j].length;
    // If the note's own cell lacks the pitch class, the end stays at that cell's end.
    if (j + 1 < count && maskHas (scene.cells[j].mask, pitch) && maskHas (scene.cells[j + 1].mask, pitch))
    {
        int k = j + 1;
        while (k + 1 < count && maskHas (scene.cells[k + 1].mask, pitch))
            ++k;
        end = (long long) scene.cells[k].start + scene.cells[k].length;
    }
    return end;
}
} // namespace tralvek
