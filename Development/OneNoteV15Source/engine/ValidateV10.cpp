/*
 * Checks a version 10 scene against its harmony row and motif table, then checks how chords, bass
 * and arp sit on the cells. Provenance, cell count and colour placement are tested first, and a
 * failure there ends the run, because checkCells and checkLayers index the tables and cells with
 * those values. Other faults are collected, so one scene can yield several messages.
 */
#include "engine/Validation.h"

#include "engine/Harmony.h"
#include "engine/SceneChecks.h"
#include "engine/data/Corpus10.h"

namespace tralvek
{
namespace
{
bool provenanceIsSound (const Scene& s)
{
    return s.harmony >= 0 && s.harmony < corpus10::harmonyCount && s.color >= 0 && s.color <= 14 && s.pattern >= 0
        && s.pattern <= 5 && s.motif >= 0 && s.motif < corpus10::motifCount && s.patternStyle >= 0
        && s.patternStyle <= 3 && s.patternRate >= 1 && s.patternRate <= 3840;
}

// Colour 0 means no cell was recoloured, which must be recorded as -1. Colours 1 to 14 need a cell
// that exists.
bool colourPlacementIsSound (const Scene& s)
{
    if (s.color == 0)
        return s.colorCell == -1;
    return s.colorCell >= 0 && s.colorCell < s.cellCount;
}

void checkCells (const Scene& s, Messages& messages)
{
    const auto& row = corpus10::harmonies[s.harmony];
    for (int k = 0; k < s.cellCount; ++k)
    {
        const auto& cell = s.cells[k];
        const auto& source = row.cells[k];
        if (cell.start != source.start || cell.length != source.length || cell.degree != source.degree
            || cell.root != source.root)
            messages.emplace_back ("V10 harmonic timing/root changed");
        // Only colorCell may depart from its source mask. Colours count from 1 and chordShapes
        // from 0, so colour 3 takes chordShapes[2]. With colour 0, colorCell is -1 and no k
        // matches it, so the subtraction is never reached.
        const auto expectedMask = k == s.colorCell ? corpus10::chordShapes[s.color - 1].mask : source.mask;
        if (cell.mask != expectedMask)
            messages.emplace_back ("V10 unrelated harmonic colours changed");
        // 4095 is twelve set bits, one per pitch class. The root must lie in 0..11 and be part of
        // its own mask.
        if (cell.root < 0 || cell.root > 11 || cell.mask < 1 || cell.mask > 4095 || bits7 ((int) cell.mask) > 5
            || ! maskHas (cell.mask, cell.root))
            messages.emplace_back ("V10 invalid harmonic colour");
        if (classesStartingAt (s.parts[0], cell.start) != cell.mask)
            messages.emplace_back ("V10 voicing omits harmonic colour");
        if (rootCoverage (s.parts[1], cell) != 1)
            messages.emplace_back ("V10 bass root coverage");
    }
}

void checkLayers (const Scene& s, Messages& messages)
{
    for (int k = 0; k < 3; ++k)
    {
        const Part& part = s.parts[k];
        if (notesInUse (part) == 0 || part.layers != (1 << k))
            messages.emplace_back ("V10 missing independent layer");
        // The bass was already tested against each cell's root in checkCells.
        if (k == 1)
            continue;
        for (int i = 0; i < notesInUse (part); ++i)
        {
            const Note& n = part.notes[i];
            const auto& cell = s.cells[cellAt (s, n.start)];
            const long long end = (long long) n.start + n.length;
            if (k == 0)
            {
                if (! maskHas (cell.mask, n.pitch))
                    messages.emplace_back ("V10 chord outside pitch group");
                if ((long long) cell.start + cell.length < end)
                    messages.emplace_back ("V10 chord crosses harmonic boundary");
                continue;
            }
            // Unlike a chord note, an arp note may ring past its own cell, as far as compatibleEnd
            // allows for its pitch.
            if (compatibleEnd (s, n.start, n.pitch) < end)
                messages.emplace_back ("V10 held arp crosses incompatible harmony");
            // A pitch outside the cell passes only as a short scale tone: it must belong to the
            // natural minor mask and last at most 480 ticks.
            if (! maskHas (cell.mask, n.pitch) && (! maskHas (naturalMinorMask, n.pitch) || n.length > 480))
                messages.emplace_back ("V10 uncontrolled passing tone");
            // The arp is monophonic. A note may start exactly where the previous one ends, but not
            // a tick earlier.
            if (i > 0 && n.start < (long long) part.notes[i - 1].start + part.notes[i - 1].length)
                messages.emplace_back ("V10 overlapping arp voices");
        }
    }
}
} // namespace

void validateV10 (const Scene& s, Messages& messages)
{
    const bool rolesFixed = s.parts[0].role == Block::Chords && s.parts[1].role == Block::Bass
                         && s.parts[2].role == Block::Pattern;
    if (s.profile != 0 || ! rolesFixed)
        messages.emplace_back ("V10 requires independent Chords / Bass / Pattern");
    if (! provenanceIsSound (s))
    {
        messages.emplace_back ("Invalid V10 provenance");
        return;
    }
    // checkCells walks the scene and the source row with one index, so unequal counts have to stop
    // here.
    if (s.cellCount != corpus10::harmonies[s.harmony].cellCount)
    {
        messages.emplace_back ("V10 harmonic count mismatch");
        return;
    }
    if (! colourPlacementIsSound (s))
    {
        messages.emplace_back ("V10 invalid chord-colour placement");
        return;
    }
    if (corpus10::motifs[s.motif].family != s.pattern)
        messages.emplace_back ("V10 arp source mismatch");
    checkCells (s, messages);
    checkLayers (s, messages);
    if (notesInUse (s.parts[2]) > 128)
        messages.emplace_back ("V10 unbounded arp density");
}
} // namespace tralvek
