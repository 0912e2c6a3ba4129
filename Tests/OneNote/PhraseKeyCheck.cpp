/*
 * Turns the MIDI of one played loop into notes with a start and an end, then tests their pitches
 * against a key. notesOutsideKey works on the result of soundingNotes, and isOpeningMinorThird
 * recognises one such note that a caller may choose to accept.
 */
#include "PhraseKeyCheck.h"

#include <algorithm>
#include <map>
#include <utility>

namespace onenote_test
{
std::vector<SoundingNote> soundingNotes (const PlayedLoop& loop)
{
    std::vector<SoundingNote> notes;
    std::map<std::pair<int, int>, std::vector<std::size_t>> open;   // (channel, note) -> started, not yet ended
    for (const auto& event : loop.midi)
    {
        if (event.bytes.size() != 3 || event.channel() < 1 || event.channel() > 3)
            continue;
        const auto key = std::make_pair (event.channel(), (int) event.bytes[1]);
        if (event.isNoteOn())
        {
            // An index stays valid when notes grows and reallocates; a pointer would not.
            open[key].push_back (notes.size());
            notes.push_back ({ key.first, key.second, event.sample, loop.samples });
        }
        else if (event.isNoteOff() && ! open[key].empty())
        {
            // With equal notes overlapping, the one that started first ends first.
            notes[open[key].front()].end = event.sample;
            open[key].erase (open[key].begin());
        }
    }
    return notes;
}

std::vector<SoundingNote> notesOutsideKey (const PlayedLoop& loop, bool major)
{
    static constexpr bool majorScale[12] { true, false, true, false, true, true, false, true, false, true, false, true };
    static constexpr bool minorScale[12] { true, false, true, true, false, true, false, true, true, false, true, false };
    std::vector<SoundingNote> outside;
    for (const auto& note : soundingNotes (loop))
    {
        // The second modulo handles notes below the root: 47 over root 48 gives -1, then 11, which
        // is in major but not in minor.
        const int degree = ((note.note - loop.root) % 12 + 12) % 12;
        if (! (major ? majorScale[degree] : minorScale[degree]))
            outside.push_back (note);
    }
    return outside;
}

bool isOpeningMinorThird (const SoundingNote& note, const PlayedLoop& loop)
{
    constexpr std::int64_t twoBars = 2 * 3840 * PlayedLoop::samplesPerTick;
    return note.channel == 1 && note.note - loop.root == 3 && note.start == 0 && note.end == twoBars;
}
} // namespace onenote_test
