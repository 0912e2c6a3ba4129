#pragma once

#include "ProcessorPhraseRig.h"

#include <cstdint>
#include <vector>

namespace onenote_test
{
/** A phrase note from its note-on to its note-off, or to the end of the loop when it rings past it. */
struct SoundingNote
{
    int channel = 0;   // 1 Chords, 2 Bass, 3 Lead
    int note = 0;
    std::int64_t start = 0, end = 0;

    bool overlaps (const SoundingNote& other) const { return start < other.end && other.start < end; }
};

/** The notes of the three phrase channels in the order they start. */
std::vector<SoundingNote> soundingNotes (const PlayedLoop& loop);

/** The notes whose pitch class is outside the major or natural minor scale on the loop's root. */
std::vector<SoundingNote> notesOutsideKey (const PlayedLoop& loop, bool major);

/** The first cinematic arrangement opens on the tonic's minor triad in every key, so in a major
    key the minor third its chords hold through the first two bars is outside the scale: the
    one borrowed note of that arrangement. */
bool isOpeningMinorThird (const SoundingNote& note, const PlayedLoop& loop);
} // namespace onenote_test
