/*
 * Builds the playable scene for a catalogue index. Generated entries go straight to the generator;
 * authored ones first generate a backing scene, empty its parts and write stored notes into them.
 * The cinematic arrangement starts from the same scene, empties it again, lays a chord and a lead
 * phrase over a common loop, and derives the bass last. That order matters, because layPhrase
 * appends to what a part already holds and deriveBass reads the finished chords.
 */
#include "engine/CatalogueScenes.h"

#include "engine/Catalogue.h"
#include "engine/Generator.h"
#include "engine/PartTools.h"
#include "engine/Review20261114.h"

#include <algorithm>
#include <vector>

namespace vornith::onenote
{
namespace
{
// Start and length are passed apart from the stored note so that layPhrase can shift and shorten
// it. Velocity is scaled from 1..127 to at most 1.0, so 64 becomes about 0.504.
tralvek::Note authoredNote (int ordinal, int start, int length, const AuthoredNote& stored) noexcept
{
    tralvek::Note note;
    note.ordinal = ordinal;
    note.start = start;
    note.length = length;
    note.pitch = stored.pitch;
    note.velocity = (float) stored.velocity / 127.0f;
    note.openGate = false;
    return note;
}
} // namespace

tralvek::Scene CatalogueScenes::generate (int index, bool review)
{
    index = Catalogue::clampIndex (index);
    if (const auto* entry = Catalogue::record (index))
    {
        tralvek::Request request;
        request.seed = entry->seed;
        request.scene = nullptr;
        request.rolePart = -1;
        request.bars = 0;
        request.version = entry->version;
        request.category = entry->mood;
        return tralvek::generate (request);
    }

    const auto& phrase = *Catalogue::authoredPhrase (index);
    // backingIndex always names a generated record, so this call returns from the branch above and
    // the recursion is one level deep.
    auto scene = generate (Catalogue::backingIndex (phrase), false);
    scene.seed = phrase.seed;
    scene.version = 0;
    scene.bars = (phrase.length + 3839) / 3840;
    // Only the backing's notes are dropped; the rest of its scene stays to carry the authored
    // part.
    emptyParts (scene);

    if (phrase.part >= 0 && phrase.part < 3)
    {
        auto& part = scene.parts[phrase.part];
        const auto notes = Catalogue::notesOf (phrase, Catalogue::isCinematic (index));
        int ordinal = 0;
        for (const auto& stored : notes)
        {
            if (ordinal >= tralvek::maxNotes)
                break;
            part.notes[ordinal] = authoredNote (ordinal, stored.start, stored.length, stored);
            ++ordinal;
        }
        // The count must be in place before the review fixes run, since they receive the part as a
        // whole.
        part.count = ordinal;
        if (review)
            review20261114::apply (index, part);
    }
    return scene;
}

const AuthoredPhrase& CatalogueScenes::arrangementLead (int index) noexcept
{
    // C++ remainders keep the sign of the dividend, so 20 is added before the second remainder:
    // index 3435 gives -1 and then 19, while 3460 gives 24 and then 4.
    const int j = ((Catalogue::clampIndex (index) - Catalogue::firstCinematic) % 20 + 20) % 20;
    return cinematicPhrases[(std::size_t) (j + 20)];
}

// Reads from the cinematic note pool, so it must only be given a cinematic phrase. A Chords phrase
// whose last note ends at tick 7700 repeats every 11520 ticks, or three bars.
int CatalogueScenes::repeatLength (const AuthoredPhrase& phrase) noexcept
{
    if (phrase.part != 0)
        return phrase.length;
    int end = 0;
    for (const auto& note : Catalogue::notesOf (phrase, true))
        end = std::max (end, note.start + note.length);
    return (end + 3839) / 3840 * 3840;
}

tralvek::Scene CatalogueScenes::generateCinematicArrangement (int index)
{
    auto scene = generate (index, false);
    if (! Catalogue::isCinematic (index))
        return scene;   // only cinematic phrases have an arrangement; anything else plays as itself
    emptyParts (scene);

    const int j = ((Catalogue::clampIndex (index) - Catalogue::firstCinematic) % 20 + 20) % 20;
    const auto& chords = cinematicPhrases[(std::size_t) j];
    const auto& lead = cinematicPhrases[(std::size_t) (j + 20)];

    // The longer phrase sets the loop, and layPhrase repeats the shorter one to fill it.
    const int loop = std::max (repeatLength (chords), repeatLength (lead));
    scene.bars = loop / 3840;
    if (loop >= 1)
    {
        layPhrase (scene, chords, loop);
        layPhrase (scene, lead, loop);
    }
    deriveBass (scene);
    return scene;
}

void CatalogueScenes::emptyParts (tralvek::Scene& scene) noexcept
{
    for (auto& part : scene.parts)
        tralvek::clearNotes (part);
}

/** Repeats a phrase through the loop. Notes that would start at or after the loop end are
    left out and notes that would ring past it are cut at it: a phrase shorter than the loop
    must not spill into the next pass, where it would sound late and out of order. */
void CatalogueScenes::layPhrase (tralvek::Scene& scene, const AuthoredPhrase& phrase, int loop) noexcept
{
    if (phrase.part < 0 || phrase.part > 2 || phrase.noteCount < 1)
        return;
    const int repeat = repeatLength (phrase);
    auto& part = scene.parts[phrase.part];
    const auto notes = Catalogue::notesOf (phrase, true);

    // The step is at least one tick, so the offset always advances.
    for (int offset = 0; offset < loop; offset += std::max (repeat, 1))
    {
        // Ordinals restart on every pass and also advance over notes left out, so a repeated note
        // keeps the ordinal of its stored position.
        int ordinal = 0;
        for (const auto& stored : notes)
        {
            const int start = stored.start + offset;
            // With a loop of 7680 and a repeat of 3840, a note stored at 3800 with length 200
            // starts at 7640 in the second pass and is cut to 40 ticks.
            if (part.count < tralvek::maxNotes && start < loop)
                part.notes[part.count++] = authoredNote (ordinal, start, std::min (stored.length, loop - start), stored);
            ++ordinal;
        }
        // A phrase without a positive repeat length is laid once instead of once per tick.
        if (repeat < 1)
            break;
    }
}

/** The chords' lowest pitch class, two octaves below the root, held from one chord change
    to the next; repeated classes merge into one long note. */
void CatalogueScenes::deriveBass (tralvek::Scene& scene) noexcept
{
    const auto& chords = scene.parts[0];
    auto& bass = scene.parts[1];

    // Every chord start and end is a point where the lowest sounding note may change, so the bass
    // is decided separately for each span between two neighbouring points.
    std::vector<int> boundaries;
    boundaries.reserve ((std::size_t) chords.count * 2);
    for (int i = 0; i < chords.count; ++i)
    {
        boundaries.push_back (chords.notes[i].start);
        boundaries.push_back (chords.notes[i].start + chords.notes[i].length);
    }
    std::sort (boundaries.begin(), boundaries.end());
    // unique removes only adjacent equals, hence the sort first. Chord notes often share a start,
    // and without this step they would produce spans of zero length.
    boundaries.erase (std::unique (boundaries.begin(), boundaries.end()), boundaries.end());

    for (std::size_t b = 0; b + 1 < boundaries.size(); ++b)
    {
        const int from = boundaries[b];
        const int to = boundaries[b + 1];
        const tralvek::Note* lowest = nullptr;
        for (int i = 0; i < chords.count; ++i)
        {
            const auto& note = chords.notes[i];
            // The end is exclusive, so a note ending exactly at a boundary no longer counts for
            // the span that begins there. On equal pitches the earlier note in the array wins and
            // supplies the velocity.
            if (note.start <= from && from < note.start + note.length
                && (lowest == nullptr || note.pitch < lowest->pitch))
                lowest = &note;
        }
        // No chord note sounds here, so the bass rests too.
        if (lowest == nullptr)
            continue;

        // The double remainder brings negative pitches into 0..11 first: -5 becomes 7 and then
        // -17. The result lies between -24 and -13.
        const int pitch = ((lowest->pitch % 12) + 12) % 12 - 24;
        if (bass.count > 0)
        {
            auto& last = bass.notes[bass.count - 1];
            // Only spans that touch are merged, so a rest between two equal pitches still starts a
            // new note. The merged note keeps the velocity of its first span, and merging still
            // works when the part is full because it adds no note.
            if (last.pitch == pitch && last.start + last.length == from)
            {
                last.length = to - last.start;
                continue;
            }
        }
        if (bass.count < tralvek::maxNotes)
        {
            tralvek::Note note;
            note.ordinal = bass.count;
            note.start = from;
            note.length = to - from;
            note.pitch = pitch;
            note.velocity = lowest->velocity * 0.75f;
            note.openGate = false;
            bass.notes[bass.count++] = note;
        }
    }
}
} // namespace vornith::onenote
