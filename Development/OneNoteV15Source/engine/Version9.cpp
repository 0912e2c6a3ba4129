/*
 * Builds a complete four-bar scene from a seed. Pocket, harmony, effects, chords and pattern each
 * draw from a separate generator, the seed combined with its own mask, so an extra draw in one
 * leaves the others' numbers alone. The harmony cells are settled before the parts, because the
 * bass is read from them, and locked parts of an existing scene are applied last.
 */
#include "engine/Versions.h"

#include "engine/Harmony.h"
#include "engine/LockRules.h"
#include "engine/PartTools.h"
#include "engine/Sounds.h"
#include "engine/data/Primary7.h"

#include <algorithm>
#include <stdexcept>

namespace tralvek
{
namespace
{
namespace masks9
{
constexpr std::uint64_t pocket = 0xC8ADAF8D75196F77ull;
constexpr std::uint64_t harmony = 0x6C3CD6E17D53983Cull;
constexpr std::uint64_t chords = 0xE7A31A4044F80CEBull;
constexpr std::uint64_t patternAfterPurpose = 0xD2A51838E9B5C61Cull;
} // namespace masks9

std::uint32_t addPitchClass (std::uint32_t mask, int degree) { return mask | (1u << pitchClass (degreePitch (degree))); }

// Colours 1 and 2 add one tone, six degrees or one degree above the cell's own, when bits7 gives
// at most 4. Colours 3 and 4 replace the tone two degrees up with the one at one or three degrees,
// and need all three triad tones in the mask. Otherwise the mask comes back unchanged.
std::uint32_t recolour (std::uint32_t mask, int degree, int colour)
{
    const bool small = bits7 ((int) mask) <= 4;
    const bool triad = maskHas (mask, degreePitch (degree)) && maskHas (mask, degreePitch (degree + 2))
                    && maskHas (mask, degreePitch (degree + 4));
    const auto withoutThird = mask & ~(1u << pitchClass (degreePitch (degree + 2)));
    switch (colour)
    {
        case 1: return small ? addPitchClass (mask, degree + 6) : mask;
        case 2: return small ? addPitchClass (mask, degree + 1) : mask;
        case 3: return triad ? addPitchClass (withoutThird, degree + 1) : mask;
        case 4: return triad ? addPitchClass (withoutThird, degree + 3) : mask;
        default: return mask;
    }
}

void buildHarmony9 (Scene& scene, Rng& rng)
{
    scene.harmony = (int) rng.pick (primary7::harmonyCount);
    const auto& row = primary7::harmony[scene.harmony];
    scene.cellCount = row.count;
    const auto v = (int) rng.pick (10);
    // Draws 0 to 5 leave the chords plain, and 6 to 9 become colours 1 to 4, so 8 gives colour 3.
    scene.color = v < 6 ? 0 : v - 5;
    for (int i = 0; i < row.count; ++i)
    {
        auto& cell = scene.cells[i];
        cell.start = row.cells[i][0];
        cell.length = row.cells[i][1];
        cell.degree = row.cells[i][2];
        cell.mask = recolour ((std::uint32_t) row.cells[i][3], cell.degree, scene.color);
        cell.root = -1;
    }
}

void bass9 (Scene& scene)
{
    bassFromCells (scene, [] (const HarmonicCell& cell) { return degreePitch (cell.degree) - 24; });
}

void soundsFor9 (Scene& scene, std::uint64_t seed)
{
    fixedRoleSounds (scene, seed, classicSoundMasks, [] (SoundRecipe& sound, Rng& rng) { soften (sound, classicSoften, rng); });
    SoundRecipe& pattern = scene.parts[2].sound;
    patternEnvelope (pattern, 0.082f, 0.009f, 0.21f, 0.3f, 0.12f);
    pattern.mono = true;
}
} // namespace

int variantForSeed (std::uint64_t seed) noexcept
{
    static constexpr std::uint64_t firstVariant[] = { 700018, 700045, 700064, 700114, 700242,
                                                      700307, 700426, 700544, 700601, 700704 };
    if (seed == 700330)
        return 2;
    for (auto listed : firstVariant)
        if (seed == listed)
            return 1;
    return 0;
}


Scene candidate9 (const Request& request, int variant)
{
    Scene scene;
    scene.version = 9;
    scene.bars = 4;
    scene.seed = request.seed;
    scene.profile = 0;
    // Zero passes as well as 4; the scene has four bars either way.
    if (request.bars != 0 && request.bars != 4)
        throw std::runtime_error ("V9 uses four bars only");
    const Scene* existing = request.scene;
    if (existing != nullptr && existing->version != 9)
        throw std::runtime_error ("Legacy scene: use its original build");
    const auto locks = lockSnapshot (request);

    Rng pocketRng (request.seed ^ masks9::pocket);
    scene.pocket = (int) pocketRng.pick (7);
    scene.marked = existing != nullptr && existing->marked;

    Rng harmonyRng (request.seed ^ masks9::harmony);
    buildHarmony9 (scene, harmonyRng);
    // One lock is enough to keep the whole old harmony, so that new parts are built over the same
    // cells as the locked ones. The fresh harmony drawn above is simply overwritten.
    if (locks.anyLocked)
    {
        std::copy (existing->cells, existing->cells + maxCells, scene.cells);
        scene.cellCount = existing->cellCount;
        scene.harmony = existing->harmony;
        scene.color = existing->color;
    }

    Rng effectsRng (request.seed ^ classicEffectsMask);
    scene.fx = shortTailEffects (scene.pocket, effectsRng, 0.75f);
    soundsFor9 (scene, request.seed);

    requireFixedRoles (request, "V9 has fixed Chords/Bass/Pattern roles");

    Rng chordsRng (request.seed ^ masks9::chords);
    chords7 (scene, chordsRng);
    bass9 (scene);
    // The variant enters only here: pocket, harmony, sounds, chords and bass are already written
    // and do not depend on it.
    Rng patternRng = indexedStream (request.seed, masks9::patternAfterPurpose, variant);
    pattern9 (scene, patternRng);

    if (existing != nullptr)
        applyPartLocks (scene, *existing, false, "Locked range cannot contain this pattern");
    return scene;
}
} // namespace tralvek
