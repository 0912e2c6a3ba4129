#pragma once

#include "engine/SceneChecks.h"
#include "engine/SourcePhrases.h"
#include "engine/Validation.h"

#include <exception>
#include <memory>

namespace tralvek
{
/** True when the scene's harmonic cells are exactly the ones its harmony source lays over
    eight bars. */
template <typename Record>
bool cellsMatchSource (const Scene& s, const Record& record)
{
    auto rebuilt = std::make_unique<Scene>();
    rebuilt->bars = 8;
    try
    {
        harmonyFromSource (*rebuilt, record, s.harmony, "");
    }
    catch (const std::exception&)
    {
        return false;
    }
    if (rebuilt->cellCount != s.cellCount)
        return false;
    for (int i = 0; i < maxCells; ++i)
        if (! (rebuilt->cells[i] == s.cells[i]))
            return false;
    return true;
}

/** Checks that part A plays a (non-empty) chord source pass after pass over the scene's bars,
    moved by one shift taken from the first note: `octaveMessage` once when that shift is not
    whole octaves, `changedMessage` for every note whose start, length or pitch differs or that
    `sameOtherwise` rejects. Stops at the last note part A has. */
template <typename Record, typename SameOtherwise>
void checkChordPasses (const Scene& s, const Record& chords, Messages& messages, const char* octaveMessage,
                       const char* changedMessage, SameOtherwise&& sameOtherwise)
{
    const Part& a = s.parts[0];
    const int shift = a.notes[0].pitch - chords.notes[0].pitch;
    if (shift % 12 != 0)
        messages.emplace_back (octaveMessage);
    const int pass = chords.bars * ticksPerBar;
    for (int r = 0; r * pass < s.bars * ticksPerBar; ++r)
        for (int j = 0; j < chords.noteCount; ++j)
        {
            const int index = r * chords.noteCount + j;
            if (index >= notesInUse (a))
                return;
            const Note& n = a.notes[index];
            const auto& source = chords.notes[j];
            if (n.start != source.start + r * pass || n.length != source.length || n.pitch != source.pitch + shift
                || ! sameOtherwise (n, source))
                messages.emplace_back (changedMessage);
        }
}
} // namespace tralvek
