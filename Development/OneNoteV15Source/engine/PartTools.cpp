/*
 * Edits the note lists of parts: adding, sorting, shifting by octaves and fitting to a range.
 * Notes in use fill the first count slots, and appendNote numbers them provisionally until
 * normalize sorts them and numbers them again. fit moves a whole part together so that its
 * intervals survive, and changeRange builds on it with a trial copy of the scene.
 */
#include "engine/PartTools.h"

#include "engine/Validation.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace tralvek
{
void normalize (Part& part)
{
    const int count = std::clamp (part.count, 0, maxNotes);
    std::sort (part.notes, part.notes + count, [] (const Note& a, const Note& b)
               { return a.start != b.start ? a.start < b.start : a.pitch < b.pitch; });
    for (int i = 0; i < count; ++i)
        part.notes[i].ordinal = i + 1;
}

bool fit (Part& part, int lo, int hi)
{
    const int count = std::clamp (part.count, 0, maxNotes);
    // An empty part fits anywhere and just takes on the range.
    if (count == 0)
    {
        part.lo = lo;
        part.hi = hi;
        return true;
    }
    int lowest = 127, highest = -127;
    for (int i = 0; i < count; ++i)
    {
        lowest = std::min (lowest, part.notes[i].pitch);
        highest = std::max (highest, part.notes[i].pitch);
    }
    // Octave moves ordered by size, the downward one first.
    for (int size = 0; size <= 6; ++size)
    {
        for (int k : { -size, size })
        {
            if (lowest + 12 * k >= lo && highest + 12 * k <= hi)
            {
                for (int i = 0; i < count; ++i)
                    part.notes[i].pitch += 12 * k;
                part.lo = lo;
                part.hi = hi;
                return true;
            }
        }
    }
    return false;
}

bool changeRange (Scene& scene, int part, int lo, int hi, std::string& error)
{
    if (part < 0 || part > 2 || lo < -60 || hi > 60 || hi - lo < 11)
    {
        error = "Range must contain at least 12 keys.";
        return false;
    }
    // Work happens on a copy, so a failed fit or validation leaves the caller's scene as it was.
    auto candidate = std::make_unique<Scene> (scene);
    Part& moved = candidate->parts[part];
    // Notes move only when the part's layers consist of its own bit alone. Otherwise just the
    // range changes, and validation decides whether that holds.
    if (moved.layers == (1 << part) && ! fit (moved, lo, hi))
    {
        error = "This motif needs a wider range; its intervals are preserved.";
        return false;
    }
    moved.lo = lo;
    moved.hi = hi;
    moved.rangeLocked = true;
    if (! validate (*candidate).empty())
    {
        error = "Range would break the V4 role or bass/chord relationship.";
        return false;
    }
    scene = *candidate;
    return true;
}

std::pair<int, int> rootBounds (const Scene& scene)
{
    int low = 0, high = 127;
    for (const auto& part : scene.parts)
    {
        const int count = std::clamp (part.count, 0, maxNotes);
        for (int i = 0; i < count; ++i)
        {
            // Each note narrows the root from both sides: pitches from -24 to 18 allow roots 24 to
            // 109. Without notes the full 0..127 remains.
            low = std::max (low, -part.notes[i].pitch);
            high = std::min (high, 127 - part.notes[i].pitch);
        }
    }
    return { low, high };
}

bool appendNote (Part& part, int start, int length, int pitch, float velocity)
{
    if (part.count >= maxNotes)
        return false;
    auto& note = part.notes[part.count];
    note.ordinal = part.count + 1;
    note.start = start;
    note.length = length;
    note.pitch = pitch;
    note.velocity = velocity;
    // Every field is written because a slot may hold an old note: some callers empty a part by
    // resetting count alone.
    note.openGate = false;
    ++part.count;
    return true;
}

void clearNotes (Part& part)
{
    part.count = 0;
    for (auto& note : part.notes)
        note = Note {};
}
// pitchOf has to return pitches within the range itself, since nothing here moves them into it.
void bassFromCells (Scene& scene, int (*pitchOf) (const HarmonicCell& cell))
{
    Part& bass = scene.parts[1];
    bass.count = 0;
    bass.lo = -36;
    bass.hi = -13;
    for (int i = 0; i < scene.cellCount; ++i)
    {
        const auto& cell = scene.cells[i];
        const int pitch = pitchOf (cell);
        // Only the last written note is compared, so a pitch that returns after a different one
        // starts a new note.
        if (bass.count > 0 && bass.notes[bass.count - 1].pitch == pitch)
            bass.notes[bass.count - 1].length += cell.length;
        else if (cell.start < maxPhraseTicks && cell.length > 0)
            appendNote (bass, cell.start, std::min (cell.length, maxPhraseTicks - cell.start), pitch, 0.7f);
    }
    if (bass.count > 0)
        normalize (bass);
}
} // namespace tralvek
