/*
 * Checks a version 9 scene by rules on its notes as well as by its source tables. The metadata is
 * proved first because the motif and harmony ids index those tables, and patternRate serves as a
 * divisor later. Cells are then compared with the primary row, each part with the cells, the
 * pattern with its rhythmic grid, and the bass with the voicing above it. Except for bad metadata,
 * a fault does not stop the later checks.
 */
#include "engine/Validation.h"

#include "engine/Harmony.h"
#include "engine/SceneChecks.h"
#include "engine/data/Primary7.h"

namespace tralvek
{
namespace
{
bool rolesAreFixed (const Scene& s)
{
    return s.parts[0].role == Block::Chords && s.parts[1].role == Block::Bass && s.parts[2].role == Block::Pattern;
}

bool metadataIsSound (const Scene& s)
{
    const int r = s.patternRate;
    // Each accepted rate divides 3840 evenly, from 24 steps at 160 to 4 steps at 960, and none is
    // zero, so checkFigures can use the rate in a remainder.
    const bool knownRate = r == 160 || r == 240 || r == 320 || r == 480 || r == 640 || r == 960;
    return s.harmony >= 0 && s.harmony < primary7::harmonyCount && s.color >= 0 && s.color <= 4 && s.pattern >= 0
        && s.pattern <= 9 && s.patternStyle >= 0 && s.patternStyle <= 5 && knownRate && s.motif >= 0
        && s.motif < arp9corpus::motifCount;
}

void checkCells (const Scene& s, Messages& messages)
{
    const auto& row = primary7::harmony[s.harmony];
    for (int i = 0; i < s.cellCount; ++i)
    {
        const auto& cell = s.cells[i];
        // A differing cell count is reported by validateV9 without stopping it, so i is tested
        // against row.count before the row is read. Each row entry holds start, length and degree
        // in that order.
        if (i >= row.count || cell.start != row.cells[i][0] || cell.length != row.cells[i][1]
            || cell.degree != row.cells[i][2])
            messages.emplace_back ("Primary harmonic timeline mismatch");
        const int classes = bits7 ((int) cell.mask);
        if (cell.mask < 1 || cell.mask > 4095 || classes < 2 || classes > 5)
            messages.emplace_back ("Invalid pitch group");
        // Without these five classes the ones left are 0, 2, 3, 5, 7, 8 and 10, the natural minor
        // scale on 0.
        for (int pc : { 1, 4, 6, 9, 11 })
            if ((cell.mask >> pc) & 1u)
                messages.emplace_back ("Non-diatonic color");
    }
}

void checkPartNotes (const Scene& s, int index, Messages& messages)
{
    const Part& part = s.parts[index];
    const int count = notesInUse (part);
    if (count == 0 || part.layers != (1 << index))
        messages.emplace_back ("Missing independent layer");
    for (int i = 0; i < count; ++i)
    {
        const Note& n = part.notes[i];
        const int c = cellAt (s, n.start);
        const auto& cell = s.cells[c];
        if (! maskHas (cell.mask, n.pitch))
            messages.emplace_back ("Note outside chord pitch group");
        // Bass notes may be held across cells, so the boundary and density rules below do not
        // apply to them.
        if (index == 1)
            continue;
        if ((long long) n.start + n.length > (long long) cell.start + cell.length)
            messages.emplace_back ("Note crosses harmonic color boundary");
        if (index == 2 && i > 0)
        {
            const Note& previous = part.notes[i - 1];
            const bool sameCell = cellAt (s, previous.start) == c;
            // Within a cell, starts must be at least one rate step apart: at rate 480, notes at 0
            // and 240 are refused. Across a cell boundary only the overlap rule holds.
            if ((sameCell && n.start - previous.start < s.patternRate) || previous.start + previous.length > n.start)
                messages.emplace_back ("Uncontrolled pattern density/overlap");
        }
    }
}

void checkFigures (const Scene& s, Messages& messages)
{
    const Part& c = s.parts[2];
    const int count = notesInUse (c);
    for (int i = 0; i < s.cellCount; ++i)
    {
        const auto& cell = s.cells[i];
        const long long cellEnd = (long long) cell.start + cell.length;
        bool downbeat = false;
        // With no notes in the cell this stays -1, below any cell end, so an empty cell is
        // reported for its downbeat alone.
        long long latestEnd = -1;
        for (int k = 0; k < count; ++k)
        {
            const Note& n = c.notes[k];
            if (n.start < cell.start || n.start >= cellEnd)
                continue;
            // The grid starts at the cell, not at the bar, and restarts after 3840 ticks: at rate
            // 640, an offset of 4480 wraps to 640 and passes.
            if (((n.start - cell.start) % 3840) % s.patternRate != 0)
                messages.emplace_back ("Pattern off block-local rate");
            downbeat = downbeat || n.start == cell.start;
            latestEnd = std::max (latestEnd, (long long) n.start + n.length);
        }
        if (! downbeat)
            messages.emplace_back ("Missing block-downbeat figure");
        // The last note has to stop before the cell ends; ending exactly on the boundary is
        // already too late.
        if (latestEnd >= cellEnd)
            messages.emplace_back ("Pattern leaves no block-end space");
    }
    if (count > 48)
        messages.emplace_back ("Pattern too dense");
}

void checkChordsAndBass (const Scene& s, Messages& messages)
{
    const Part& a = s.parts[0];
    const Part& b = s.parts[1];
    for (int i = 0; i < s.cellCount; ++i)
    {
        const auto& cell = s.cells[i];
        // The chord notes starting with the cell must give exactly its pitch classes, neither
        // fewer nor more.
        if (classesStartingAt (a, cell.start) != cell.mask)
            messages.emplace_back ("Voicing omits chord color");
    }
    for (int i = 0; i < s.cellCount; ++i)
    {
        const auto& cell = s.cells[i];
        const int rootClass = pitchClass (degreePitch (cell.degree));
        int covering = 0;
        for (int k = 0; k < notesInUse (b); ++k)
        {
            const Note& n = b.notes[k];
            // A bass note counts for the cell only if it covers it, lies below -12 and has the
            // class of the cell's degree. Octave doublings would count twice and fail the test for
            // exactly one.
            if (! covers (n, cell) || n.pitch >= -12 || pitchClass (n.pitch) != rootClass)
                continue;
            ++covering;
            // Chord notes starting with the cell must lie strictly above the bass; a unison is
            // refused too.
            for (int j = 0; j < notesInUse (a); ++j)
                if (a.notes[j].start == cell.start && a.notes[j].pitch <= n.pitch)
                    messages.emplace_back ("Bass above voicing");
        }
        if (covering != 1)
            messages.emplace_back ("Bass pedal/root coverage mismatch");
    }
    // Neighbouring cells of equal degree share one held bass note. Degrees 0, 0, 3, 3, 0 make
    // three runs, so exactly three bass notes are expected.
    int runs = 0;
    for (int i = 0; i < s.cellCount; ++i)
        if (i == 0 || s.cells[i].degree != s.cells[i - 1].degree)
            ++runs;
    if (notesInUse (b) != runs)
        messages.emplace_back ("Unexpected bass retrigger");
}
} // namespace

void validateV9 (const Scene& s, Messages& messages)
{
    if (s.profile != 0 || ! rolesAreFixed (s))
        messages.emplace_back ("V9 requires Chords / Bass / Pattern");
    if (! metadataIsSound (s))
    {
        messages.emplace_back ("Invalid V9 pattern metadata");
        return;
    }
    if (arp9corpus::motifs[s.motif].group != s.pattern)
        messages.emplace_back ("Pattern source/motif mismatch");
    if (s.cellCount != primary7::harmony[s.harmony].count)
        messages.emplace_back ("Primary harmonic timing changed");
    checkCells (s, messages);
    for (int p = 0; p < 3; ++p)
        checkPartNotes (s, p, messages);
    checkFigures (s, messages);
    checkChordsAndBass (s, messages);
}
} // namespace tralvek
