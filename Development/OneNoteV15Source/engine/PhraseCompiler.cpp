/*
 * Turns a session into the notes and time-ordered events of a prepared phrase. buildMainScene
 * supplies the scene, partSound picks each part's recipe, and addNotes and addControllers write to
 * the shared CompileTarget, whose counters also serve as write positions. sortEvents has to run
 * last, since events are appended part by part and not in order of time. Whatever is out of range
 * or finds no room is counted in dropped.
 */
#include "engine/PhraseCompiler.h"

#include "engine/Catalogue.h"
#include "engine/CatalogueScenes.h"

#include <algorithm>
#include <vector>

namespace vornith::onenote
{
namespace
{
// With a root of 60 these limits land exactly on MIDI 0 and 127.
constexpr int lowestRelativePitch = -60;
constexpr int highestRelativePitch = 67;

int velocityOf (float velocity) noexcept
{
    // Rounds to the nearest step, so 0.5 becomes 64. The minimum is 1 because an event value of 0
    // means note-off.
    return std::clamp ((int) (velocity * 127.0f + 0.5f), 1, 127);
}

bool hasRoomForPiece (const CompileTarget& target) noexcept
{
    // A piece takes one note slot and two event slots, so at least two events must still be free.
    return target.noteCount < maxPreparedNotes && target.eventCount < maxPreparedEvents - 1;
}

// Writes without checking limits, so callers must ask hasRoomForPiece first. Kind -1 marks note
// events apart from controllers, whose kind is 0 or more.
void addPiece (CompileTarget& target, int start, int length, int pitch, int velocity, int part) noexcept
{
    target.notes[target.noteCount++] = PreparedNote { start, length, pitch, velocity, part };
    target.events[target.eventCount++] = Event { start, pitch, velocity, part, -1 };
    target.events[target.eventCount++] = Event { start + length, pitch, 0, part, -1 };
}

/** With complexity 0 the Lead keeps only every other onset (the first, third, ...). */
std::vector<int> thinnedOutStarts (const tralvek::Part& lead)
{
    std::vector<int> starts;
    for (int i = 0; i < lead.count; ++i)
        starts.push_back (lead.notes[i].start);
    std::sort (starts.begin(), starts.end());
    // Notes of a chord count as one onset: starts 0, 0, 240, 480, 720 leave 240 and 720 as
    // skipped. The result stays sorted, as the binary search in addNotes requires.
    starts.erase (std::unique (starts.begin(), starts.end()), starts.end());
    std::vector<int> skipped;
    for (std::size_t k = 1; k < starts.size(); k += 2)
        skipped.push_back (starts[k]);
    return skipped;
}
} // namespace

void PhraseCompiler::buildMainScene (const Session& session, bool performance, MainScene& out)
{
    const int index = session.index;
    const auto* phrase = Catalogue::authoredPhrase (Catalogue::clampIndex (index));
    if (performance && Catalogue::isCinematic (index))
    {
        out.scene = CatalogueScenes::generateCinematicArrangement (index);
        out.loopTicks = out.scene.bars * 3840;
    }
    else
    {
        out.scene = CatalogueScenes::generate (index, session.catalogueVersion >= 17);
        // An authored phrase loops at its own length, which need not match the scene's bars at
        // 3840 ticks each.
        out.loopTicks = phrase != nullptr ? phrase->length : out.scene.bars * 3840;
    }
    out.majorMaterial = phrase != nullptr && (phrase->major & 0xff) == 1;
}

tralvek::SoundRecipe PhraseCompiler::partSound (const Session& session, int part, const tralvek::Scene& main)
{
    if (session.sounds[part] == session.index)
        return main.parts[part].sound;
    // A foreign sound source costs a whole generated scene, of which only one part's recipe is
    // kept.
    const auto source = std::make_unique<tralvek::Scene> (CatalogueScenes::generate (session.sounds[part], false));
    return source->parts[part].sound;
}

int PhraseCompiler::keyPitch (int pitch, bool majorMaterial, bool majorKey) noexcept
{
    if (majorMaterial == majorKey)
        return pitch;
    // The two directions mirror each other: classes 3, 8, 10 go up to 4, 9, 11 and back. A pitch
    // of -9 has class 3 and becomes -8 in a major key.
    const int pitchClass = ((pitch % 12) + 12) % 12;
    if (majorKey)
        return (pitchClass == 3 || pitchClass == 8 || pitchClass == 10) ? pitch + 1 : pitch;
    return (pitchClass == 4 || pitchClass == 9 || pitchClass == 11) ? pitch - 1 : pitch;
}

void PhraseCompiler::addNotes (const Session& session, const MainScene& main, CompileTarget& target)
{
    // Odd resolved keys are major and even ones minor.
    const bool majorKey = (session.resolvedKey % 2) != 0;
    for (int w = 0; w < 3; ++w)
    {
        const auto& part = main.scene.parts[w];
        const int count = std::clamp (part.count, 0, tralvek::maxNotes);
        std::vector<int> skippedStarts;
        if (w == 2 && session.complexity == 0)
            skippedStarts = thinnedOutStarts (part);

        for (int i = 0; i < count; ++i)
        {
            const auto& note = part.notes[i];
            // For parts that are not thinned the list is empty, so nothing is skipped.
            if (std::binary_search (skippedStarts.begin(), skippedStarts.end(), note.start))
                continue;

            const int pitch = keyPitch (note.pitch, main.majorMaterial, majorKey);
            const int velocity = velocityOf (note.velocity);
            if (pitch < lowestRelativePitch || pitch > highestRelativePitch || ! hasRoomForPiece (target))
            {
                target.dropped += 1;
                continue;
            }

            const int pieces = (w == 2 && session.complexity == 2 && note.length >= 480) ? 2 : 1;
            for (int k = 0; k < pieces; ++k)
            {
                // Checked again for each piece, because the first half may have used the last
                // room.
                if (! hasRoomForPiece (target))
                {
                    target.dropped += 1;
                    break;
                }
                // Both pieces use the same formula for the shared border, so no tick is lost:
                // length 481 splits into 240 and 241.
                const int from = note.start + (note.length * k) / pieces;
                const int to = note.start + (note.length * (k + 1)) / pieces;
                addPiece (target, from, to - from, pitch, velocity, w);
            }
            // Only notes that passed the checks widen the range, which fitRoot later uses to place
            // the phrase.
            target.lowPitch = std::min (target.lowPitch, pitch);
            target.highPitch = std::max (target.highPitch, pitch);
        }
    }
}

void PhraseCompiler::addControllers (const Session& session, bool performance, int loopTicks, CompileTarget& target) noexcept
{
    const int index = session.index;
    if (! Catalogue::isAuthored (index))
        return;

    if (performance && Catalogue::isCinematic (index))
    {
        // The Lead phrase's bends repeat with it; a pass that overhangs the loop end is cut
        // there so no bend lands after the loop has wrapped.
        const auto& lead = CatalogueScenes::arrangementLead (index);
        const int repeat = CatalogueScenes::repeatLength (lead);
        const auto records = Catalogue::controllersOf (lead, true);
        // The stride is at least 1, and a repeat length below 1 ends the loop after a single pass.
        for (int offset = 0; offset < loopTicks; offset += std::max (repeat, 1))
        {
            for (const auto& record : records)
            {
                if (record.tick + offset >= loopTicks)
                    continue;
                if (target.eventCount >= maxPreparedEvents)
                {
                    target.dropped += 1;
                    continue;
                }
                target.events[target.eventCount++] = Event { record.tick + offset, 0, record.value, 2, record.kind };
            }
            if (repeat < 1)
                break;
        }
        return;
    }

    const auto& phrase = *Catalogue::authoredPhrase (index);
    for (const auto& record : Catalogue::controllersOf (phrase, Catalogue::isCinematic (index)))
    {
        // A controller needs just one free slot, unlike a note piece. Parts outside 0..2 are
        // dropped too.
        if (target.eventCount >= maxPreparedEvents || phrase.part < 0 || phrase.part > 2)
        {
            target.dropped += 1;
            continue;
        }
        target.events[target.eventCount++] = Event { record.tick, 0, record.value, phrase.part, record.kind };
    }
}

void PhraseCompiler::sortEvents (Event* events, int count) noexcept
{
    std::sort (events, events + count, [] (const Event& a, const Event& b)
    {
        if (a.tick != b.tick)
            return a.tick < b.tick;
        const bool aController = a.kind >= 0, bController = b.kind >= 0;
        if (aController != bController)
            return aController;
        // At equal ticks a note-off has to precede a note-on. The two halves of a split note meet
        // on one tick with the same pitch, and the reverse order would silence the second half.
        const bool aZero = a.value == 0, bZero = b.value == 0;
        if (aZero != bZero)
            return aZero;
        if (a.part != b.part)
            return a.part < b.part;
        return a.pitch < b.pitch;
    });
}

int PhraseCompiler::fitRoot (bool performance, int lowPitch, int highPitch, int root) noexcept
{
    if (! performance)
        root = std::clamp (root, 0, 127);
    // Adding 11 before dividing rounds up to whole octaves: root 5 with lowest pitch -20 is 15
    // short and moves up 24 to 29.
    if (root + lowPitch < 0)
        root += (-(root + lowPitch) + 11) / 12 * 12;
    // Root 120 with highest pitch 20 is 13 over and moves down 24 to 96. For a phrase without
    // notes, the starting range of 127 and -127 leaves a root within 0..127 unchanged.
    if (root + highPitch > 127)
        root -= (root + highPitch - 127 + 11) / 12 * 12;
    return root;
}
} // namespace vornith::onenote
