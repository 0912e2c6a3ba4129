/*
 * Checks a version 15 scene against its chord and pattern phrases, including the chord velocities
 * and the harmony under each pattern note. Roles, category and source ids come first and end the
 * run on failure, because the rest reads the phrase table through those ids. Pattern notes are
 * tested against time slices built from the scene, not against the cell they start in.
 */
#include "engine/Validation.h"

#include "engine/ExactTimeline.h"
#include "engine/SourceChecks.h"
#include "engine/data/Corpus15.h"

#include <cmath>

namespace tralvek
{
namespace
{
bool provenanceIsSound (const Scene& s)
{
    const int count = corpus15::phraseCount;
    // Both ids must be in range before either phrase is referenced below.
    if (s.harmony < 0 || s.harmony >= count || s.pattern < 0 || s.pattern >= count)
        return false;
    const auto& chords = corpus15::phrases[s.harmony];
    const auto& pattern = corpus15::phrases[s.pattern];
    return chords.category == s.category && chords.harmonySource == 1 && pattern.category == s.category
        && pattern.harmonySource == 0 && s.motif == s.pattern && s.patternStyle >= 0 && s.patternStyle <= 3
        && (s.color == 0 || s.color == 1) && s.colorCell == -1;
}

void checkChordPerformance (const Scene& s, const corpus15::Phrase& chords, Messages& messages)
{
    // Version 15 plays the source's own velocities, scaled.
    checkChordPasses (s, chords, messages, "V15 non-octave chord shift", "V15 source chord performance changed",
                      [] (const Note& n, const SourceNote& source)
                      {
                          // A source velocity of 127 becomes 0.74 and one of 100 about 0.583. The
                          // comparison allows a tiny tolerance for float rounding, so a change to
                          // this scale must match the code that writes the notes.
                          const float expected = (float) source.velocity / 127.0f * 0.74f;
                          return std::fabs (n.velocity - expected) <= 0.000001f;
                      });
}

// A note fits only if each slice it overlaps allows its pitch and does not list it to avoid. The
// scan starts at the first slice ending after the note's start and stops at the first one starting
// at or after its end, so it relies on slices in time order.
bool fitsExactHarmony (const Note& n, const std::vector<exact15::Slice>& slices)
{
    // The pitch range guards the lookups below: adding 60 turns -60..60 into the indices 0..120.
    if (n.start < 0 || n.length <= 0 || n.pitch < -60 || n.pitch > 60)
        return false;
    const long long end = (long long) n.start + n.length;
    bool overlapped = false;
    for (std::size_t k = exact15::firstSliceEndingAfter (slices, n.start); k < slices.size() && slices[k].start < end; ++k)
    {
        overlapped = true;
        if (slices[k].allowed[n.pitch + 60] != 1 || slices[k].avoid[n.pitch + 60] != 0)
            return false;
    }
    // A note that meets no slice has no harmony to support it and is refused.
    return overlapped;
}
} // namespace

void validateV15 (const Scene& s, Messages& messages)
{
    if (s.category < 1 || s.category > 5 || s.bars != 8 || s.profile != 0 || s.parts[1].role != Block::Bass
        || s.parts[2].role != Block::Pattern)
    {
        messages.emplace_back ("Invalid V15 non-Dark roles");
        return;
    }
    if (! provenanceIsSound (s))
    {
        messages.emplace_back ("Invalid V15 provenance");
        return;
    }
    const auto& chords = corpus15::phrases[s.harmony];
    if (s.sourceBars != chords.bars || s.patternBars != corpus15::phrases[s.pattern].bars || s.patternRate != 960)
        messages.emplace_back ("V15 metadata mismatch");
    if (! cellsMatchSource (s, chords))
        messages.emplace_back ("V15 source harmonic cells changed");
    for (int k = 0; k < 3; ++k)
    {
        const Part& part = s.parts[k];
        if (notesInUse (part) == 0 || part.layers != (1 << k))
            messages.emplace_back ("V15 missing independent part");
        for (int i = 0; i < notesInUse (part); ++i)
            if (part.notes[i].openGate)
                messages.emplace_back ("V15 finite source gate required");
    }
    // The note-by-note comparison needs complete passes: a 2-bar source with 8 notes must give 32.
    // Returning here also skips the pattern and bass checks, so their messages do not appear
    // beside this one.
    if (chords.bars <= 0 || chords.noteCount <= 0 || notesInUse (s.parts[0]) != chords.noteCount * (8 / chords.bars))
    {
        messages.emplace_back ("V15 chord source truncated");
        return;
    }
    checkChordPerformance (s, chords, messages);
    const auto slices = exact15::timeline (s, 0);
    const Part& c = s.parts[2];
    for (int i = 0; i < notesInUse (c); ++i)
        if (! fitsExactHarmony (c.notes[i], slices))
            messages.emplace_back ("V15 exact-time top/harmony mismatch");
    for (int i = 0; i < s.cellCount; ++i)
        if (rootCoverage (s.parts[1], s.cells[i]) != 1)
            messages.emplace_back ("V15 bass root mismatch");
}
} // namespace tralvek
