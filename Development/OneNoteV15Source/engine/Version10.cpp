/*
 * Builds a version 10 scene by taking a version 9 candidate, stripping its harmony and notes, and
 * refilling it. Pocket and effects are chosen first because the sounds read them, and harmony
 * comes before the notes because the colour voicing and the bass are taken from its cells. When
 * the request has locks, its scene's harmony replaces the drawn one before any note is written.
 * Part locks are applied last, to finished parts.
 */
#include "engine/Versions.h"

#include "engine/LockRules.h"
#include "engine/PartTools.h"
#include "engine/Sounds.h"
#include "engine/data/Corpus10.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace tralvek
{
namespace
{
namespace masks10
{
// Each constant is XORed with the request seed to start a separate random stream, so an extra draw
// in one stage leaves the others alone. Changing a constant changes what existing seeds produce.
constexpr std::uint64_t pocket = 0x00B8EAFD89AE923Cull;
constexpr std::uint64_t harmony = 0x0F10E34163D3E332ull;
constexpr std::uint64_t chords = 0xFA1C1B30E6CCC14Bull;
constexpr std::uint64_t pattern = 0xAE67AB1654E8EDB9ull;
} // namespace masks10

void resetTimelineAndNotes (Scene& scene)
{
    for (auto& cell : scene.cells)
        cell = HarmonicCell {};
    scene.cellCount = 0;
    for (auto& part : scene.parts)
        clearNotes (part);
}

void sounds10 (Scene& scene, std::uint64_t seed)
{
    // One stream per part keeps the draws for one sound from disturbing the others. soften edits
    // the recipe soundV4 has just assigned, so it has to come second.
    Rng soundA (seed ^ classicSoundMasks.chords), soundB (seed ^ classicSoundMasks.bass),
        soundC (seed ^ classicSoundMasks.pattern);
    Part& a = scene.parts[0];
    a.sound = soundV4 (a.role, scene.pocket, scene.fx.mode, soundA);
    soften (a.sound, classicSoften, soundA);
    Part& b = scene.parts[1];
    b.sound = soundV4 (b.role, scene.pocket, scene.fx.mode, soundB);
    Part& c = scene.parts[2];
    c.sound = soundV4 (c.role, scene.pocket, scene.fx.mode, soundC);
    soften (c.sound, classicSoften, soundC);
    patternEnvelope (c.sound, 0.082f, 0.009f, 0.21f, 0.3f, 0.12f);
    c.sound.mono = true;
}

void harmony10 (Scene& scene, Rng& rng)
{
    scene.harmony = (int) rng.pick (corpus10::harmonyCount);
    const auto& row = corpus10::harmonies[scene.harmony];
    scene.cellCount = row.cellCount;
    std::copy (row.cells, row.cells + row.cellCount, scene.cells);
    scene.color = 0;
    scene.colorCell = -1;
    const auto v = rng.next();
    if ((v & 3u) == 0 || scene.cellCount <= 0)
        return;
    // Only shapes whose root occurs in the chosen harmony qualify. The break lists a shape once
    // however many cells share its root, which keeps the weights equal, and the later list of
    // matching cells cannot be empty.
    std::vector<int> shapes;
    for (int s = 0; s < corpus10::chordShapeCount; ++s)
        for (int c = 0; c < scene.cellCount; ++c)
            if (scene.cells[c].root == corpus10::chordShapes[s].root)
            {
                shapes.push_back (s);
                break;
            }
    if (shapes.empty())
        return;
    const int shape = shapes[rng.pick ((std::uint32_t) shapes.size())];
    // Stored one above the index because 0 means no colour: shape 2 is kept as 3, and
    // revoiceColour subtracts the 1 again.
    scene.color = shape + 1;
    std::vector<int> cells;
    for (int c = 0; c < scene.cellCount; ++c)
        if (scene.cells[c].root == corpus10::chordShapes[shape].root)
            cells.push_back (c);
    const int chosen = cells[rng.pick ((std::uint32_t) cells.size())];
    scene.colorCell = chosen;
    scene.cells[chosen].mask = corpus10::chordShapes[shape].mask;
}

/** Pitches for the coloured cell: the colour chord at the octave nearest the old voicing. */
std::vector<int> colourPitches (const Scene& scene, const Part& old, int cellIndex, const corpus10::ChordShape& shape,
                                int lo)
{
    const auto& cell = scene.cells[cellIndex];
    std::vector<int> oldAtStart;
    for (int i = 0; i < old.count; ++i)
        if (old.notes[i].start == cell.start)
            oldAtStart.push_back (old.notes[i].pitch);
    const bool isColourCell = cellIndex == scene.colorCell && cell.root == shape.root && cell.mask == shape.mask;
    if (! isColourCell)
        return oldAtStart;

    std::vector<int> pitches (shape.pitches, shape.pitches + 4);
    std::sort (pitches.begin(), pitches.end());
    bool found = false;
    int bestShift = 0, bestCost = 0;
    // Tries shifts from -48 to 48 and keeps the cheapest that holds the whole chord between lo and
    // 28. The cost sums each pitch's distance to the nearest old one: against old pitches 0, 4 and
    // 7, chord tones at 0, 3, 7 and 10 cost 0 + 1 + 0 + 3 = 4. The strict comparison leaves a tie
    // with the lower octave.
    for (int t = -4; t <= 4; ++t)
    {
        const int shift = 12 * t;
        if (pitches.front() + shift < lo || pitches.back() + shift > 28)
            continue;
        int cost = 0;
        // With no old notes every shift costs the same, so the lowest one that fits wins. 400
        // equals four pitches at the cap of 100.
        if (old.count == 0)
            cost = 400;
        else
            for (int p : pitches)
            {
                int nearest = 100;
                for (int q : oldAtStart)
                    nearest = std::min (nearest, std::abs (p + shift - q));
                cost += std::min (nearest, 100);
            }
        if (! found || cost < bestCost)
        {
            found = true;
            bestShift = shift;
            bestCost = cost;
        }
    }
    if (! found)
        return oldAtStart;
    for (auto& p : pitches)
        p += bestShift;
    return pitches;
}

void revoiceColour (Scene& scene)
{
    const auto& shape = corpus10::chordShapes[scene.color - 1];
    // The copy must be made before the count is cleared, because colourPitches reads the old notes
    // while the part is being rewritten.
    const Part old = scene.parts[0];
    Part& part = scene.parts[0];
    part.hi = 28;
    part.count = 0;
    for (int c = 0; c < scene.cellCount; ++c)
    {
        const auto& cell = scene.cells[c];
        for (int pitch : colourPitches (scene, old, c, shape, part.lo))
            if (part.count < maxNotes && cell.length > 0 && cell.start < maxPhraseTicks)
                appendNote (part, cell.start, std::min (cell.length, maxPhraseTicks - cell.start), pitch, 0.57f);
    }
    normalize (part);
}
} // namespace

void bass10 (Scene& scene)
{
    // Roots 0 to 11 and 12 to 23 land in the same octave, -24 to -13: root 9 gives -15 and root 14
    // gives -22.
    bassFromCells (scene, [] (const HarmonicCell& cell) { return cell.root >= 12 ? cell.root - 36 : cell.root - 24; });
}

void classicPocketAndEffects (Scene& scene, std::uint64_t seed, std::uint64_t pocketMask)
{
    Rng pocketRng (seed ^ pocketMask);
    scene.pocket = corpus10::pockets[pocketRng.pick (5)];
    Rng effectsRng (seed ^ classicEffectsMask);
    scene.fx = shortTailEffects (scene.pocket, effectsRng, 0.75f);
}

Scene build10 (const Request& request)
{
    Request nine = request;
    nine.scene = nullptr;
    nine.version = 9;
    // The whole scene is built on the heap: it is large and the builders nest.
    auto built = std::make_unique<Scene> (candidate9 (nine, variantForSeed (request.seed)));
    Scene& scene = *built;
    scene.version = 10;
    resetTimelineAndNotes (scene);
    const auto locks = lockSnapshot (request);
    const Scene* existing = request.scene;

    classicPocketAndEffects (scene, request.seed, masks10::pocket);
    sounds10 (scene, request.seed);

    Rng harmonyRng (request.seed ^ masks10::harmony);
    harmony10 (scene, harmonyRng);
    // Unlocked parts must be written against the harmony the locked ones already use, so the cells
    // and colour are carried over whole. The discarded draws came from their own stream and shift
    // nothing later. anyLocked has to imply that the request has a scene.
    if (locks.anyLocked)
    {
        std::copy (existing->cells, existing->cells + maxCells, scene.cells);
        scene.harmony = existing->harmony;
        scene.color = existing->color;
        scene.cellCount = existing->cellCount;
        scene.colorCell = existing->colorCell;
    }
    scene.marked = existing != nullptr && existing->marked;

    Rng chordsRng (request.seed ^ masks10::chords);
    chords7 (scene, chordsRng);
    if (scene.color != 0)
        revoiceColour (scene);
    bass10 (scene);
    Rng patternRng (request.seed ^ masks10::pattern);
    pattern10 (scene, patternRng);

    if (existing != nullptr)
        applyPartLocks (scene, *existing, false, "Locked range cannot contain this pattern");
    return scene;
}
} // namespace tralvek
