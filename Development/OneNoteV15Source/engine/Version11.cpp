/*
 * Builds a version 11 scene from complete stored phrases, one supplying harmony and chords and
 * another the pattern. The harmony has to be in the scene before the bass and pattern are written,
 * since both are fitted to its cells. A pattern note keeps one target pitch but is split wherever
 * the cells under it stop sharing a pitch class. A pattern note with no free pitch, or a pattern
 * part that is full, ends the build with std::runtime_error.
 */
#include "engine/Versions.h"

#include "engine/Harmony.h"
#include "engine/LockRules.h"
#include "engine/PartTools.h"
#include "engine/SourcePhrases.h"
#include "engine/Sounds.h"
#include "engine/data/Corpus10.h"
#include "engine/data/Corpus11.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <stdexcept>

namespace tralvek
{
namespace
{
namespace masks11
{
constexpr std::uint64_t pocket = 0x2511D730D0AF2FBBull;
constexpr std::uint64_t chordSource = 0x2EAC38634EEE09CCull;
constexpr std::uint64_t patternSource = 0x13AD459751171A53ull;
} // namespace masks11

void sounds11 (Scene& scene, std::uint64_t seed)
{
    fixedRoleSounds (scene, seed, classicSoundMasks, [] (SoundRecipe& sound, Rng& rng) { soften (sound, classicSoften, rng); });
    patternEnvelope (scene.parts[2].sound, 0.082f, 0.009f, 0.21f, 0.3f, 0.12f);
}

// The result is the largest step that divides 960 and every note start: starts of 0, 480 and 720
// reduce 960 to 480 and then to 240. A phrase without notes keeps 960.
int noteGrid (const corpus11::Phrase& record)
{
    if (record.noteCount <= 0)
        return 960;
    int grid = 960;
    for (int i = 0; i < record.noteCount; ++i)
        grid = std::gcd (grid, std::abs (record.notes[i].start));
    return std::max (1, grid);
}

/** The harmony a held note may keep from tick s up to e: the classes every overlapping cell allows,
    cut where they would run out. Returns the segment end. */
int harmonicSegment (const Scene& scene, int s, int e, std::uint32_t& allowed)
{
    // Cells must be in start order, since the scan stops at the first one starting at or after e.
    // For a note from 0 to 1000 over cells starting at 0 and 600, common classes give an end of
    // 1000 and a narrowed mask, while no common class gives 600 and the first cell's mask. If no
    // cell overlaps, all twelve classes stay allowed.
    allowed = 0xFFFu;
    for (int i = 0; i < scene.cellCount; ++i)
    {
        const auto& cell = scene.cells[i];
        if (cell.start >= e)
            break;
        if ((long long) cell.start + cell.length <= s)
            continue;
        if ((allowed & cell.mask) == 0)
            return cell.start;
        allowed &= cell.mask;
    }
    return e;
}

int freePitch (const Part& part, std::uint32_t allowed, int s, int segmentEnd, int target)
{
    const auto isFree = [&] (int q)
    {
        if (! maskHas (allowed, q))
            return false;
        for (int i = 0; i < part.count; ++i)
        {
            const Note& n = part.notes[i];
            // Ends are exclusive, so a note stopping at tick 480 does not block its pitch for one
            // starting at 480. Notes that do overlap are kept on different pitches.
            if (n.pitch == q && n.start < segmentEnd && (long long) n.start + n.length > s)
                return false;
        }
        return true;
    };
    const auto best = nearestUsablePitch (part.lo, part.hi, target, isFree);
    if (! best)
        throw std::runtime_error ("V11 source polyphony cannot fit harmonic register");
    return *best;
}

void heldPattern11 (Scene& scene, const corpus11::Phrase& record, int shift)
{
    Part& part = scene.parts[2];
    const int pass = record.bars * ticksPerBar;
    for (int offset = 0; pass > 0 && offset < maxPhraseTicks; offset += pass)
        for (int i = 0; i < record.noteCount; ++i)
        {
            const auto& n = record.notes[i];
            if (n.length <= 0)
                continue;
            int s = n.start + offset;
            const int e = s + n.length;
            const float velocity = std::clamp ((float) n.velocity / 127.0f * 0.84f, 0.05f, 1.0f);
            const int target = n.pitch + shift;
            while (s < e)
            {
                std::uint32_t allowed = 0;
                const int segmentEnd = harmonicSegment (scene, s, e, allowed);
                // A cell with an empty mask makes harmonicSegment return that cell's start, which
                // can be at or before s. Without this check the loop would then never move
                // forward.
                if (segmentEnd - s <= 0)
                    throw std::runtime_error ("V11 empty harmonic interval");
                const int q = freePitch (part, allowed, s, segmentEnd, target);
                if (part.count >= maxNotes)
                    throw std::runtime_error ("V11 pattern exceeds capacity");
                // Segments beyond the phrase end are walked but not written, and one that crosses
                // it is shortened rather than carried round to the beginning.
                if (s < maxPhraseTicks)
                    appendNote (part, s, std::min (segmentEnd - s, maxPhraseTicks - s), q, velocity);
                s = segmentEnd;
            }
        }
    if (part.count > 0)
        normalize (part);
}
} // namespace

Scene build11 (const Request& request)
{
    if (request.bars != 0 && request.bars != 8)
        throw std::runtime_error ("V11 preserves complete eight-bar phrases");
    auto built = std::make_unique<Scene>();
    Scene& scene = *built;
    scene.seed = request.seed;
    scene.version = 11;
    scene.bars = 8;
    scene.profile = 0;
    requireFixedRoles (request, "V11 has fixed Chords/Bass/Pattern roles");
    const auto locks = lockSnapshot (request);
    const Scene* existing = request.scene;

    classicPocketAndEffects (scene, request.seed, masks11::pocket);
    sounds11 (scene, request.seed);

    Rng chordRng (request.seed ^ masks11::chordSource);
    // The pick is evaluated as an argument, so chordRng advances by it whether or not a lock
    // decides the source.
    const int record = chordSourceUnlessLocked (scene, locks, existing, corpus11::chordSources[chordRng.pick (27)],
                                                chordRng);
    if (record < 0 || record >= corpus11::phraseCount)
        throw std::runtime_error ("V11 source exceeds its preserved register");
    const auto& chords = corpus11::phrases[record];
    harmonyFromSource (scene, chords, record, "V11 context exceeds capacity");

    playChordSource (scene.parts[0], chords, { -24, 36, 6 }, scene.color, 0.05f,
                     { "V11 source exceeds its preserved register", "V11 chord performance exceeds capacity" });
    bass10 (scene);

    Rng patternRng (request.seed ^ masks11::patternSource);
    Part& c = scene.parts[2];
    c.count = 0;
    c.lo = 0;
    c.hi = 48;
    // motif is the position in the source list, and pattern is the phrase found there. The style
    // bit takes the next draw from the same stream, so these steps must keep their order.
    scene.motif = (int) patternRng.pick (31);
    scene.pattern = corpus11::patternSources[scene.motif];
    scene.patternStyle = (int) (patternRng.next() & 1u);
    const auto& pattern = corpus11::phrases[scene.pattern];
    scene.patternBars = pattern.bars;
    const int patternShift = registerShift (pattern.notes, pattern.noteCount, 0, 48, 24, scene.patternStyle,
                                            "V11 source exceeds its preserved register");
    scene.patternRate = noteGrid (pattern);
    heldPattern11 (scene, pattern, patternShift);

    c.sound.mono = true;
    // This can be settled only once the notes are placed: overlapping notes need more than one
    // voice, so mono is dropped and the level is set to a fixed value.
    if (c.count > 0 && hasOverlaps (c))
    {
        c.sound.mono = false;
        c.sound.level = 0.067f;
    }

    finishWithLocks (scene, existing, "Locked range cannot contain this complete source phrase");
    return scene;
}
} // namespace tralvek
