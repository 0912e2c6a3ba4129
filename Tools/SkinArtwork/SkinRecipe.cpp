/*
 * Builds the fixed recipes the generator draws from: three built-in skins and one sample
 * expansion. Each builder fills a fresh SkinRecipe, and two accessors build theirs once and hand
 * out references to it. Callers that need a variation copy the recipe first, as the stored ones
 * are const.
 */
#include "SkinRecipe.h"

namespace quarmelo::skinart
{
namespace
{
SkinRecipe silverConsole()
{
    SkinRecipe recipe;
    recipe.id = "silver-console";
    recipe.displayName = "Zivare Viduvor";
    recipe.material = PanelMaterial::brushedAluminium;
    recipe.seed = 0x5117E4C0u;
    recipe.mainFormat = MainPageFormat::artPackage;
    recipe.effectsFormat = EffectsPageFormat::version3Translated;
    return recipe;
}

SkinRecipe emberWalnut()
{
    SkinRecipe recipe;
    recipe.id = "ember-walnut";
    recipe.displayName = "Ember Walnut";
    recipe.material = PanelMaterial::walnutWithBrass;
    recipe.seed = 0xE3BE7A17u;
    recipe.mainFormat = MainPageFormat::pngFiles;
    recipe.effectsFormat = EffectsPageFormat::version3Grounded;
    return recipe;
}

SkinRecipe blackConsole()
{
    SkinRecipe recipe;
    recipe.id = "black-console";
    recipe.displayName = "Black Console";
    recipe.material = PanelMaterial::blackAnodised;
    recipe.seed = 0xB1AC4C0Du;
    recipe.mainFormat = MainPageFormat::tiltedArtPackage;
    recipe.effectsFormat = EffectsPageFormat::version1;
    return recipe;
}

SkinRecipe sampleExpansion()
{
    // Starting from silver-console carries over its page formats, artPackage and
    // version3Translated, so a change to them there reaches the expansion too. Id, name, material
    // and seed are then replaced.
    SkinRecipe recipe = silverConsole();
    recipe.id = "expansion.trelm.verdigris";
    recipe.displayName = "Verdigris";
    recipe.material = PanelMaterial::patinatedCopper;
    recipe.seed = 0x7E4D161Eu;
    // An expansion brings a palette of its own: cool inks and a verdigris
    // accent that read on its green-grey panel.
    auto& palette = recipe.palette;
    // Colours not set in this block, such as inkOnPanel and visualizer, keep the SkinPalette
    // defaults, since silverConsole sets none.
    palette.ink = juce::Colour (0xFFE4EEE8u);
    palette.tabInk = juce::Colour (0xFFDCE8E0u);
    palette.buttonFill = juce::Colour (0xFF1F2C2Au);
    palette.buttonOnFill = juce::Colour (0xFF5F8078u);
    palette.accent = juce::Colour (0xFF7FD1B9u);
    palette.menuAccent = juce::Colour (0xFF9CC7E0u);
    palette.navigationInk = juce::Colour (0xFFE8F0EAu);
    palette.selection = juce::Colour (0xFFE4EEE8u);
    palette.macroCaption = juce::Colour (0xFFE4EEE8u);
    return recipe;
}
} // namespace

const std::vector<SkinRecipe>& builtInSkinRecipes()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Order matters: the matrix macro part takes its seed from the first entry.
    static const std::vector<SkinRecipe> recipes { silverConsole(), emberWalnut(), blackConsole() };
    return recipes;
}

const SkinRecipe& sampleExpansionRecipe()
{
    static const SkinRecipe recipe = sampleExpansion();
    return recipe;
}
} // namespace quarmelo::skinart
