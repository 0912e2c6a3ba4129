/*
 * Draws the effects pages of the built-in skins into a given root and hands out what a session
 * needs to load one. Writing happens once, in the constructor, and a failure is kept as text for
 * the caller to check. Each later lookup goes through the skin root resolver rather than a
 * remembered path.
 */
#include "GeneratedEffectsSkins.h"

#include "BuiltInEffects.h"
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
/** Only the effects folders: the session never reads the main page. The
    writer paints Silver before Ember, whose grounded views reuse Silver's
    pedals and order archive. */
juce::String writeEffectsPages (const juce::File& root, double scale)
{
    skinart::SkinPartRegistry parts;
    parts.addSkinPart ("effects", skinart::effects::effectsSkinPart());
    skinart::SkinRootJob job;
    job.root = root;
    job.scale = scale;
    const auto result = parts.run (job, skinart::builtInSkinRecipes());
    return result.wasOk() ? juce::String() : result.getErrorMessage();
}
} // namespace

GeneratedEffectsSkins::GeneratedEffectsSkins (const juce::File& skinRoot, double scale)
    : root (skinRoot),
      rootVariable (skinRoot)
{
    writeFailure = writeEffectsPages (root, scale);
}

EffectsSessionSkin GeneratedEffectsSkins::skin (vornith::skin::SkinId id) const
{
    namespace native = vornith::skin::native;
    EffectsSessionSkin skin;
    skin.id = vornith::skin::skinIdentifier (id);
    skin.descriptor = native::availableEffectsSkinManifest (native::resolveNativeSkinRoot(), id, false);
    if (! skin.descriptor.existsAsFile())
        throw std::runtime_error (("The skin root offers no effects page for " + skin.id).toStdString());

    // The digest is taken from the descriptor as it lies on disk at this call, so a descriptor
    // rewritten later needs a fresh skin() call.
    skin.sha256 = kembrot::ui::runtime::artworkFileSha256 (skin.descriptor);
    return skin;
}
} // namespace quarmelo::test
