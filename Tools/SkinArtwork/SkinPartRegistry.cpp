/*
 * Keeps two lists of named writers and runs them in the order they were added, skin by skin and
 * then for the root. The first failure ends the run, and files written by then stay, so cleaning
 * up is left to the caller.
 */
#include "SkinParts.h"

namespace quarmelo::skinart
{
void SkinPartRegistry::addSkinPart (juce::String name, SkinPartWriter writer)
{
    skinParts.push_back ({ std::move (name), std::move (writer) });
}

void SkinPartRegistry::addRootPart (juce::String name, RootPartWriter writer)
{
    rootParts.push_back ({ std::move (name), std::move (writer) });
}

juce::Result SkinPartRegistry::run (const SkinRootJob& job, const std::vector<SkinRecipe>& skins) const
{
    if (! job.root.createDirectory())
        return juce::Result::fail ("Cannot create the skin root " + job.root.getFullPathName());

    // With no skins this loop does nothing and the root parts still run.
    for (const auto& recipe : skins)
        for (const auto& part : skinParts)
        {
            if (! job.skinFolder (recipe).createDirectory())
                return juce::Result::fail ("Cannot create " + job.skinFolder (recipe).getFullPathName());
            // Skin id and part name lead the message, as in "ember-walnut effects: " and then the
            // writer's sentence.
            if (const auto result = part.writer (job, recipe); result.failed())
                return juce::Result::fail (recipe.id + " " + part.name + ": " + result.getErrorMessage());
        }

    for (const auto& part : rootParts)
        if (const auto result = part.writer (job); result.failed())
            return juce::Result::fail (part.name + ": " + result.getErrorMessage());

    return juce::Result::ok();
}
} // namespace quarmelo::skinart
