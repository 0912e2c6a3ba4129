#pragma once

#include "PackCommands.h"
#include "SkinParts.h"

namespace quarmelo::skinart
{
/** The registry part that writes the matrix page's macro knobs into a skin
    root, drawn in the first built-in skin's look. */
juce::Result writeMatrixMacroPart (const SkinRootJob& job);

/** The expansion descriptor's identity and palette from its recipe. */
ExpansionIdentity expansionIdentityOf (const SkinRecipe& recipe);

/** The packing commands' view of this tool: the skin root from every
    registered part, the expansion from the same parts with the sample
    expansion's recipe drawn to silver-console's layout, and a generator
    text naming this executable by its digest. */
ArtworkSource toolArtworkSource();

/** The packing commands as the tool's command table runs them, with the
    arguments after the command's name. */
int installCommand (const juce::StringArray& arguments);
int expansionCommand (const juce::StringArray& arguments);
int contactSheetCommand (const juce::StringArray& arguments);
/** check --root <root> [--default-order-only] [--expansion <folder>]. */
int checkCommand (const juce::StringArray& arguments);
} // namespace quarmelo::skinart
