/*
 * Checks a version 11 scene against the phrase records it names for chords and pattern. The ids
 * are proved first, since the later steps use them as table indices. The cells, bass roots, notes
 * of the three parts and finally the chord performance are then compared, with each mismatch added
 * to the list.
 */
#include "engine/Validation.h"

#include "engine/Harmony.h"
#include "engine/SourceChecks.h"
#include "engine/data/Corpus11.h"

namespace tralvek
{
namespace
{
// The chord records lie on both sides of the pattern records 20 to 50, so no id can serve both
// purposes.
bool isChordSource (int record) { return (record >= 0 && record <= 19) || (record >= 51 && record <= 57); }

bool provenanceIsSound (const Scene& s)
{
    return isChordSource (s.harmony) && s.pattern >= 20 && s.pattern <= 50 && s.motif >= 0 && s.motif <= 30
        && s.patternStyle >= 0 && s.patternStyle <= 1 && s.color >= 0 && s.color <= 1 && s.colorCell == -1;
}

void checkParts (const Scene& s, Messages& messages)
{
    for (int k = 0; k < 3; ++k)
    {
        const Part& part = s.parts[k];
        // Each part must carry just its own layer bit: 1, 2 and 4 for parts 0, 1 and 2.
        if (notesInUse (part) == 0 || part.layers != (1 << k))
            messages.emplace_back ("V11 missing independent layer");
        for (int i = 0; i < notesInUse (part); ++i)
        {
            const Note& n = part.notes[i];
            if (! maskHas (naturalMinorMask, n.pitch))
                messages.emplace_back ("V11 note outside normalized source key");
            if (k == 2 && ! heldNoteFitsHarmony (s, n))
                messages.emplace_back ("V11 incompatible held pattern");
        }
    }
}

void checkChordPerformance (const Scene& s, Messages& messages)
{
    const auto& record = corpus11::phrases[s.harmony];
    const Part& a = s.parts[0];
    // A 4-bar record with 12 notes is played 8 / 4 = 2 times, so part A must hold 24 notes.
    // Testing bars first also protects the division.
    if (record.bars <= 0 || notesInUse (a) != record.noteCount * (8 / record.bars))
    {
        messages.emplace_back ("V11 chord performance truncated");
        return;
    }
    if (record.noteCount == 0)
        return;
    // The first note fixes one shift for the whole performance. The remainder test works downwards
    // as well: -24 % 12 is 0, while -13 % 12 is -1 and is reported.
    const int shift = a.notes[0].pitch - record.notes[0].pitch;
    if (shift % 12 != 0)
        messages.emplace_back ("V11 chord transposition is not an octave");
    const int pass = record.bars * ticksPerBar;
    for (int r = 0; r * pass < 8 * ticksPerBar; ++r)
        for (int i = 0; i < record.noteCount; ++i)
        {
            // Passes lie one after another in part A: with 12 notes per pass, note 3 of pass 1 is
            // at index 15. The bound below keeps the index inside the note array.
            const int index = r * record.noteCount + i;
            if (index >= maxNotes)
                return;
            const Note& n = a.notes[index];
            const auto& source = record.notes[i];
            if (n.start != source.start + r * pass || n.length != source.length || n.pitch != source.pitch + shift)
                messages.emplace_back ("V11 source chord rhythm or voicing changed");
        }
}
} // namespace

void validateV11 (const Scene& s, Messages& messages)
{
    const bool rolesFixed = s.parts[0].role == Block::Chords && s.parts[1].role == Block::Bass
                         && s.parts[2].role == Block::Pattern;
    if (s.bars != 8 || s.profile != 0 || ! rolesFixed)
        messages.emplace_back ("V11 requires eight-bar Chords / Bass / Pattern");
    if (! provenanceIsSound (s))
    {
        messages.emplace_back ("Invalid V11 provenance");
        return;
    }
    // The motif has to lead back to the same pattern record through patternSources, so the two ids
    // cannot be changed separately.
    if (s.pattern != corpus11::patternSources[s.motif] || s.sourceBars != corpus11::phrases[s.harmony].bars
        || s.patternBars != corpus11::phrases[s.pattern].bars || s.patternRate < 1 || s.patternRate > 960)
        messages.emplace_back ("V11 source metadata mismatch");
    if (! cellsMatchSource (s, corpus11::phrases[s.harmony]))
        messages.emplace_back ("V11 source harmony changed");
    for (int i = 0; i < s.cellCount; ++i)
        if (rootCoverage (s.parts[1], s.cells[i]) != 1)
            messages.emplace_back ("V11 bass must follow harmonic roots");
    checkParts (s, messages);
    checkChordPerformance (s, messages);
}
} // namespace tralvek
