/*
 * Builds a version 12 scene in which the category selects the pocket and limits which phrases can
 * be drawn. A chord phrase sets the harmony and the chords, bass10 follows the resulting cells,
 * and a separately drawn pattern phrase is repeated across the timeline. The category also goes
 * into the chord, pattern and tone streams along with the seed. Sounds are made early, but the
 * pattern's mono setting waits until its notes exist.
 */
#include "engine/Versions.h"

#include "engine/LockRules.h"
#include "engine/MoodSounds.h"
#include "engine/PartTools.h"
#include "engine/SourcePhrases.h"
#include "engine/Sounds.h"
#include "engine/data/Corpus12.h"
#include "engine/data/MoodPockets.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace tralvek
{
namespace
{
namespace masks12
{
constexpr PartSoundMasks sounds { 0x9B4673B398CAC7B1ull, 0xFB4BC7AB42950B20ull, 0xDB3BCBC4453640D3ull };
constexpr std::uint64_t effects = 0xF9BBEE78985CC5F4ull;
constexpr std::uint64_t tone = 0x06A7F14696E09C26ull;
constexpr std::uint64_t chordSource = 0xE4B2999F2EE3EA51ull;
constexpr std::uint64_t patternSource = 0xACCF23E4C4C64E40ull;
} // namespace masks12

void pattern12 (Scene& scene, Rng& rng)
{
    Part& part = scene.parts[2];
    part.lo = -12;
    part.hi = 48;
    part.count = 0;
    const int id = source12 (scene.category, false, rng);
    const auto& record = corpus12::phrases[id];
    scene.pattern = scene.motif = id;
    scene.patternStyle = (int) (rng.next() & 1u);
    scene.patternRate = 960;
    scene.patternBars = record.bars;
    // A single shift is added to every note, so the phrase changes register with its intervals
    // intact when it is handed on for placement.
    const int shift = registerShift (record.notes, record.noteCount, -12, 48, 24, scene.patternStyle,
                                     "Source register cannot fit without altering intervals");
    std::vector<HeldGesture> gestures;
    const int pass = record.bars * ticksPerBar;
    // A phrase of zero bars would never advance the offset, so pass > 0 keeps the loop from
    // running forever.
    for (int offset = 0; pass > 0 && offset < maxPhraseTicks; offset += pass)
        for (int i = 0; i < record.noteCount; ++i)
        {
            const auto& n = record.notes[i];
            gestures.push_back ({ n.start + offset, n.start + offset + n.length, n.pitch + shift, n.velocity, -1 });
        }
    placeHeldGestures (scene, part, gestures, { "Source polyphony cannot fit harmonic register", "Pattern event capacity" });
    if (part.count > 0)
        normalize (part);
}
} // namespace

int source12 (int category, bool harmonySource, Rng& rng)
{
    std::vector<int> ids;
    // Callers use the returned id directly as an index into phrases, so each record's id must
    // equal its position in the table.
    for (const auto& record : corpus12::phrases)
        if (record.category == category && record.harmonySource == harmonySource)
            ids.push_back (record.id);
    return pickSource (ids, rng);
}

Scene build12 (const Request& request)
{
    const auto built = startMoodScene (request, { 12, 2, 5, "V12 requires Emotional, Wavy, Smooth or Experimental",
                                                  "Mood performances use eight bars", "Fixed three roles" });
    Scene& scene = *built;
    const int category = scene.category;
    const Scene* existing = request.scene;
    const auto locks = lockSnapshot (request);

    scene.pocket = pocketByMood12[category];
    scene.fx = moodEffects (scene, request.seed, masks12::effects);
    moodSounds (scene, request.seed, masks12::sounds);
    // Only category 5 opens the tone stream, and it must run after moodSounds, whose pattern
    // recipe it modifies.
    if (category == 5)
    {
        Rng tone (moodStreamState (request.seed, masks12::tone, category));
        experimentalPatternTone (scene.parts[2].sound, tone);
    }

    Rng chordRng (moodStreamState (request.seed, masks12::chordSource, category));
    // source12 runs before the lock check because it is an argument, so its draws are taken from
    // chordRng in both cases.
    const int id = chordSourceUnlessLocked (scene, locks, existing, source12 (category, true, chordRng), chordRng);
    const auto& record = corpus12::phrases[id];
    harmonyFromSource (scene, record, id, "Context capacity");

    playChordSource (scene.parts[0], record, { -36, 48, 6 }, scene.color, 0.001f,
                     { "Source register cannot fit without altering intervals", "Chord event capacity" });
    bass10 (scene);

    Rng patternRng (moodStreamState (request.seed, masks12::patternSource, category));
    pattern12 (scene, patternRng);
    monoUnlessOverlapping (scene.parts[2], 0.82f);

    finishWithLocks (scene, existing, "Locked range cannot contain complete source phrase");
    return scene;
}
} // namespace tralvek
