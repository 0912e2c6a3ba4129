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
constexpr std::uint64_t effects = 0xEB4309A6A2936643ull;
constexpr std::uint64_t soundA = 0xC47F9387ECD6E714ull;
constexpr std::uint64_t soundB = 0x647A3F90430CA3A5ull;
constexpr std::uint64_t soundC = 0x0474EB9899426036ull;
constexpr std::uint64_t chordSource = 0x2EAC38634EEE09CCull;
constexpr std::uint64_t patternSource = 0x13AD459751171A53ull;
} // namespace masks11

void sounds11 (Scene& scene, std::uint64_t seed)
{
    Rng soundA (seed ^ masks11::soundA), soundB (seed ^ masks11::soundB), soundC (seed ^ masks11::soundC);
    Part& a = scene.parts[0];
    a.role = Block::Chords;
    a.layers = 1;
    a.sound = soundV4 (Block::Chords, scene.pocket, scene.fx.mode, soundA);
    soften (a.sound, classicSoften, soundA);
    Part& b = scene.parts[1];
    b.role = Block::Bass;
    b.layers = 2;
    b.sound = soundV4 (Block::Bass, scene.pocket, scene.fx.mode, soundB);
    Part& c = scene.parts[2];
    c.role = Block::Pattern;
    c.layers = 4;
    c.sound = soundV4 (Block::Pattern, scene.pocket, scene.fx.mode, soundC);
    soften (c.sound, classicSoften, soundC);
    patternEnvelope (c.sound, 0.082f, 0.009f, 0.21f, 0.3f, 0.12f);
}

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
    int best = 0, bestCost = 0;
    bool found = false;
    for (int q = part.lo; q <= part.hi; ++q)
    {
        if (! maskHas (allowed, q))
            continue;
        bool sounding = false;
        for (int i = 0; i < part.count && ! sounding; ++i)
        {
            const Note& n = part.notes[i];
            sounding = n.pitch == q && n.start < segmentEnd && (long long) n.start + n.length > s;
        }
        if (sounding)
            continue;
        const int cost = 4 * std::abs (q - target) + (q < 12 ? 1 : 0);
        if (! found || cost < bestCost)
        {
            found = true;
            best = q;
            bestCost = cost;
        }
    }
    if (! found)
        throw std::runtime_error ("V11 source polyphony cannot fit harmonic register");
    return best;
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
                if (segmentEnd - s <= 0)
                    throw std::runtime_error ("V11 empty harmonic interval");
                const int q = freePitch (part, allowed, s, segmentEnd, target);
                if (part.count >= maxNotes)
                    throw std::runtime_error ("V11 pattern exceeds capacity");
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

    Rng pocketRng (request.seed ^ masks11::pocket);
    scene.pocket = corpus10::pockets[pocketRng.pick (5)];
    Rng effectsRng (request.seed ^ masks11::effects);
    scene.fx = effectsV4 (scene.pocket, effectsRng);
    scene.fx.decay = std::min (scene.fx.decay, 0.72f);
    scene.fx.feedback *= 0.75f;
    sounds11 (scene, request.seed);

    Rng chordRng (request.seed ^ masks11::chordSource);
    int record = corpus11::chordSources[chordRng.pick (27)];
    scene.color = (int) (chordRng.next() & 1u);
    if (locks.anyLocked)
    {
        record = existing->harmony;
        scene.color = existing->color;
    }
    if (record < 0 || record >= corpus11::phraseCount)
        throw std::runtime_error ("V11 source exceeds its preserved register");
    const auto& chords = corpus11::phrases[record];
    harmonyFromSource (scene, chords, record, "V11 context exceeds capacity");

    Part& a = scene.parts[0];
    a.count = 0;
    a.lo = -24;
    a.hi = 36;
    const int chordShift = registerShift (chords.notes, chords.noteCount, -24, 36, 6, scene.color,
                                          "V11 source exceeds its preserved register");
    performChords (a, chords.notes, chords.noteCount, chords.bars, chordShift, 0.05f,
                   "V11 chord performance exceeds capacity");
    bass10 (scene);

    Rng patternRng (request.seed ^ masks11::patternSource);
    Part& c = scene.parts[2];
    c.count = 0;
    c.lo = 0;
    c.hi = 48;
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
    if (c.count > 0 && hasOverlaps (c))
    {
        c.sound.mono = false;
        c.sound.level = 0.067f;
    }

    scene.marked = existing != nullptr && existing->marked;
    if (existing != nullptr)
        applyPartLocks (scene, *existing, true, "Locked range cannot contain this complete source phrase");
    return scene;
}
} // namespace tralvek
