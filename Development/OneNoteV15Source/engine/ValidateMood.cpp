/*
 * Checks eight-bar mood scenes of versions 12 and 13 against the phrase table they claim to come
 * from. Both entry points pass their own table and variant count to one template, which appends
 * each mismatch to the caller's list. The source ids are proved before the table is read, and the
 * chord count before the chords are compared note by note.
 */
#include "engine/Validation.h"

#include "engine/SourceChecks.h"
#include "engine/data/Corpus12.h"
#include "engine/data/Corpus13.h"

namespace tralvek
{
namespace
{
bool usable (const corpus12::Phrase&) { return true; }
// The phrase type selects the overload at compile time, so the shared template needs no version
// test. A version 13 phrase counts only when reviewed is 1.
bool usable (const corpus13::Phrase& record) { return record.reviewed == 1; }

/** The mood performances (versions 12 and 13) share their checks and messages; only the
    corpus, the reviewed flag and the number of pattern variants differ. */
template <typename Phrase, int Count>
void validateMood (const Scene& s, Messages& messages, const Phrase (&phrases)[Count], int variants)
{
    // Part A's role is not tested here because validate checks it for all versions.
    if (s.bars != 8 || s.profile != 0 || s.parts[1].role != Block::Bass || s.parts[2].role != Block::Pattern)
        messages.emplace_back ("Invalid mood roles");
    const bool harmonyKnown = s.harmony >= 0 && s.harmony < Count;
    const bool patternKnown = s.pattern >= 0 && s.pattern < Count;
    // The order of the && terms matters: each id is proved in range before it indexes phrases.
    // Chords and pattern must both match the scene's category, and harmonySource tells the two
    // kinds apart.
    const bool provenance = harmonyKnown && phrases[s.harmony].category == s.category
                         && phrases[s.harmony].harmonySource && usable (phrases[s.harmony]) && patternKnown
                         && phrases[s.pattern].category == s.category && ! phrases[s.pattern].harmonySource
                         && usable (phrases[s.pattern]) && s.motif == s.pattern && s.patternStyle >= 0
                         && s.patternStyle < variants && (s.color == 0 || s.color == 1) && s.colorCell == -1;
    if (! provenance)
    {
        messages.emplace_back ("Invalid mood provenance");
        return;
    }
    const auto& chords = phrases[s.harmony];
    if (s.sourceBars != chords.bars || s.patternBars != phrases[s.pattern].bars || s.patternRate != 960)
        messages.emplace_back ("Mood metadata mismatch");

    if (! cellsMatchSource (s, chords))
        messages.emplace_back ("Source harmony changed");

    for (int i = 0; i < s.cellCount; ++i)
        if (rootCoverage (s.parts[1], s.cells[i]) != 1)
            messages.emplace_back ("Bass root mismatch");
    for (int k = 0; k < 3; ++k)
    {
        const Part& part = s.parts[k];
        if (notesInUse (part) == 0 || part.layers != (1 << k))
            messages.emplace_back ("Missing independent part");
        for (int i = 0; i < notesInUse (part); ++i)
        {
            if (part.notes[i].openGate)
                messages.emplace_back ("Mood event must have finite gate");
            if (k == 2 && ! heldNoteFitsHarmony (s, part.notes[i]))
                messages.emplace_back ("Held pattern harmony mismatch");
        }
    }

    const Part& a = s.parts[0];
    // The source repeats to fill eight bars: 2 bars with 10 notes give 8 / 2 = 4 passes, so 40
    // notes are expected. The bars test comes first because it also guards the division.
    if (chords.bars <= 0 || notesInUse (a) != chords.noteCount * (8 / chords.bars))
    {
        messages.emplace_back ("Source chord truncation");
        return;
    }
    if (chords.noteCount == 0)
        return;
    // This predicate accepts each pair of notes, where version 15 passes one that compares
    // velocities.
    checkChordPasses (s, chords, messages, "Non-octave source chord shift", "Chord performance changed",
                      [] (const Note&, const SourceNote&) { return true; });
}
} // namespace

void validateV12 (const Scene& s, Messages& messages)
{
    validateMood (s, messages, corpus12::phrases, 2);
}

void validateV13 (const Scene& s, Messages& messages)
{
    validateMood (s, messages, corpus13::phrases, 4);
}
} // namespace tralvek
