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
constexpr MoodSoundMasks sounds { 0x9B4673B398CAC7B1ull, 0xFB4BC7AB42950B20ull, 0xDB3BCBC4453640D3ull };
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
    const int shift = registerShift (record.notes, record.noteCount, -12, 48, 24, scene.patternStyle,
                                     "Source register cannot fit without altering intervals");
    std::vector<HeldGesture> gestures;
    const int pass = record.bars * ticksPerBar;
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
    for (const auto& record : corpus12::phrases)
        if (record.category == category && record.harmonySource == harmonySource)
            ids.push_back (record.id);
    if (ids.empty())
        throw std::runtime_error ("No sources for category");
    return ids[rng.pick ((std::uint32_t) ids.size())];
}

Scene build12 (const Request& request)
{
    const int category = request.category;
    if (category < 2 || category > 5)
        throw std::runtime_error ("V12 requires Emotional, Wavy, Smooth or Experimental");
    if (request.bars != 0 && request.bars != 8)
        throw std::runtime_error ("Mood performances use eight bars");
    const Scene* existing = request.scene;
    if (existing != nullptr && existing->category != category)
        throw std::runtime_error ("Unlock before changing category");
    auto built = std::make_unique<Scene>();
    Scene& scene = *built;
    scene.seed = request.seed;
    scene.version = 12;
    scene.bars = 8;
    scene.category = category;
    scene.profile = 0;
    const auto locks = lockSnapshot (request);
    requireFixedRoles (request, "Fixed three roles");

    scene.pocket = pocketByMood12[category];
    Rng effectsRng (moodStreamState (request.seed, masks12::effects, category));
    scene.fx = effectsV4 (scene.pocket, effectsRng);
    scene.fx.decay = std::min (scene.fx.decay, 0.72f);
    scene.fx.feedback *= 0.7f;
    moodSounds (scene, request.seed, masks12::sounds);
    if (category == 5)
    {
        Rng tone (moodStreamState (request.seed, masks12::tone, category));
        experimentalPatternTone (scene.parts[2].sound, tone);
    }

    Rng chordRng (moodStreamState (request.seed, masks12::chordSource, category));
    int id = source12 (category, true, chordRng);
    scene.color = (int) (chordRng.next() & 1u);
    if (locks.anyLocked)
    {
        id = existing->harmony;
        scene.color = existing->color;
    }
    const auto& record = corpus12::phrases[id];
    harmonyFromSource (scene, record, id, "Context capacity");

    Part& a = scene.parts[0];
    a.count = 0;
    a.lo = -36;
    a.hi = 48;
    const int shift = registerShift (record.notes, record.noteCount, -36, 48, 6, scene.color,
                                     "Source register cannot fit without altering intervals");
    performChords (a, record.notes, record.noteCount, record.bars, shift, 0.001f, "Chord event capacity");
    bass10 (scene);

    Rng patternRng (moodStreamState (request.seed, masks12::patternSource, category));
    pattern12 (scene, patternRng);
    Part& c = scene.parts[2];
    c.sound.mono = true;
    if (c.count > 0 && hasOverlaps (c))
    {
        c.sound.mono = false;
        c.sound.level *= 0.82f;
    }

    scene.marked = existing != nullptr && existing->marked;
    if (existing != nullptr)
        applyPartLocks (scene, *existing, true, "Locked range cannot contain complete source phrase");
    return scene;
}
} // namespace tralvek
