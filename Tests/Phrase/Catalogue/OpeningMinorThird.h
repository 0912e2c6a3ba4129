#pragma once

#include "OneNote/OneNoteRecords.h"

/** The first cinematic arrangement (indices 3436 and 3456) opens on the tonic's minor triad in
    every key, so in a major key the minor third its chords hold through the first two bars is
    outside the scale: the one borrowed note of that arrangement. */
inline bool isOpeningMinorThird (int index, bool major, const vornith::onenote::PreparedNote& note)
{
    return major && (index == 3436 || index == 3456) && note.part == 0 && note.start == 0 && note.length == 7680
           && note.pitch == 3;
}
