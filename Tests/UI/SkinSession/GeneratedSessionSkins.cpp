/*
 * Draws the built-in main pages into the caller's folder once, in the constructor, and afterwards
 * just looks them up. A writing error is kept as text rather than thrown, so callers check
 * failure() before they ask for a skin. The lookup goes through the native skin root, not the
 * stored folder, so it relies on rootVariable living as long as the object.
 */
#include "GeneratedSessionSkins.h"

#include "MainPageArt.h"
#include "SkinParts.h"
#include "SkinRecipe.h"

#include "UI/Skin/ArtworkDigest.h"
#include "UI/Skin/SkinLocation.h"
#include "UI/Skin/SkinManifests.h"

#include <stdexcept>

namespace quarmelo::test
{
namespace
{
/** Only the main pages: the session never reads the effects page, and
    leaving the pedal board's 120 orders out keeps the write short. */
juce::String writeMainPages (const juce::File& root, double scale)
{
    std::vector<skinart::SkinRecipe> recipes;
    for (const auto& recipe : skinart::builtInSkinRecipes())
        if (recipe.id != vornith::skin::skinIdentifier (vornith::skin::SkinId::emberWalnut))
            recipes.push_back (recipe);

    skinart::SkinPartRegistry parts;
    parts.addSkinPart ("main page", skinart::mainPageArtWriter());
    skinart::SkinRootJob job;
    job.root = root;
    job.scale = scale;
    const auto result = parts.run (job, recipes);
    return result.wasOk() ? juce::String() : result.getErrorMessage();
}
} // namespace

GeneratedSessionSkins::GeneratedSessionSkins (const juce::File& skinRoot, double scale)
    : root (skinRoot),
      rootVariable (skinRoot)
{
    writeFailure = writeMainPages (root, scale);
}

SessionSkin GeneratedSessionSkins::skin (vornith::skin::SkinId id) const
{
    namespace native = vornith::skin::native;
    SessionSkin skin;
    skin.id = vornith::skin::skinIdentifier (id);
    skin.manifest = native::availableSkinManifest (native::resolveNativeSkinRoot(), id, false);
    // Checked before the digest and the projection are read, since both are found through this
    // file.
    if (! skin.manifest.existsAsFile())
        throw std::runtime_error (("The skin root offers no main page for " + skin.id).toStdString());

    skin.sha256 = kembrot::ui::runtime::artworkFileSha256 (skin.manifest);
    // A missing or malformed projection.json does not throw here; juce::JSON::parse then gives a
    // void var.
    skin.projection = juce::JSON::parse (skin.manifest.getSiblingFile ("projection.json"));
    return skin;
}
} // namespace quarmelo::test
