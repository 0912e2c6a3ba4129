#pragma once

// What makes each generated skin itself: its folder and display name, the
// material its panel is machined from, the seed of every random choice in
// its pictures, the palette the live controls keep on it, and the formats its
// main and effects pages are written in.

#include "UI/Skin/SkinPalette.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace quarmelo::skinart
{
enum class PanelMaterial
{
    brushedAluminium,
    walnutWithBrass,
    blackAnodised,
    /** Copper gone green: a mottled verdigris bloom with the copper showing
        through where the patina is thin. */
    patinatedCopper
};

enum class MainPageFormat
{
    /** Every picture in one "QOBLIRN" art package. */
    artPackage,
    /** Every picture as its own PNG file. */
    pngFiles,
    /** An art package photographed through a fixed camera tilt, the live
        displays warped onto it through perspective planes. */
    tiltedArtPackage
};

enum class EffectsPageFormat
{
    /** Version 1 descriptor: five pedals at authored places. */
    version1,
    /** Version 2: PNG order backgrounds. */
    version2,
    /** Version 3, translated pedals with a composite source and a tile
        archive of order backgrounds. */
    version3Translated,
    /** Version 3, grounded-marker pedals taken from another skin, rail
        controls corrected against the order backgrounds. */
    version3Grounded
};

struct SkinRecipe
{
    /** The skin's folder below the root and the id its manifests carry. */
    juce::String id;
    juce::String displayName;
    PanelMaterial material = PanelMaterial::brushedAluminium;
    /** Seeds every random choice in the skin's pictures. */
    std::uint64_t seed = 0;
    vornith::skin::native::SkinPalette palette;
    MainPageFormat mainFormat = MainPageFormat::artPackage;
    EffectsPageFormat effectsFormat = EffectsPageFormat::version1;
};

/** The three built-in skins, in the order of the product's skin ids:
    "silver-console", "ember-walnut", "black-console". */
const std::vector<SkinRecipe>& builtInSkinRecipes();

/** The sample expansion skin: silver-console's layout with pixels and a
    palette of its own. */
const SkinRecipe& sampleExpansionRecipe();
} // namespace quarmelo::skinart
