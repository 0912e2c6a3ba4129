/*
 * Turns a selected skin id into a manifest path, using what one disk scan at construction found.
 * The scan fills two arrays indexed by the skin's enum value, and later choices read those instead
 * of searching again. A choice carries its completeness along, so the caller can pass it to
 * requireComplete to turn an incomplete one into an exception.
 */
#include "UI/SkinReload/BuiltInSkinRoad.h"

#include "UI/Skin/SkinId.h"
#include "UI/Skin/SkinManifests.h"

#include <stdexcept>

namespace vornith::skin
{
namespace
{
size_t selectionIndex (const juce::String& selectedSkinId)
{
    for (const auto skin : availableSkins)
        if (selectedSkinId == skinIdentifier (skin))
            return static_cast<size_t> (skin);

    return static_cast<size_t> (SkinId::silverConsole);
}
} // namespace

BuiltInSkinRoad::BuiltInSkinRoad (const juce::File& skinRoot, bool proofAllowed) : root (skinRoot)
{
    for (const auto skin : availableSkins)
    {
        // The enum value is the slot in both three-entry arrays, whose indexing is unchecked, so
        // it must stay below 3.
        const auto index = static_cast<size_t> (skin);
        mainManifests[index] = native::availableSkinManifest (root, skin, proofAllowed);

        // A skin without its main page is incomplete whatever its effects
        // page holds, so that manifest is not even looked at.
        completeSkins[index] = mainManifests[index] != juce::File()
                               && native::availableEffectsSkinManifest (root, skin, proofAllowed) != juce::File();
    }
}

BuiltInSkinRoad::Choice BuiltInSkinRoad::choose (const juce::String& selectedSkinId, bool effectsPage) const
{
    auto chosen = selectionIndex (selectedSkinId);
    constexpr auto silver = static_cast<size_t> (SkinId::silverConsole);

    // When silver is incomplete too, the selection stands and is returned with complete false.
    if (! completeSkins[chosen] && completeSkins[silver])
        chosen = silver;

    const juce::String skinId = skinIdentifier (static_cast<SkinId> (chosen));
    const auto manifest = effectsPage ? root.getChildFile (skinId).getChildFile ("effects/effects.json")
                                      : mainManifests[chosen];

    return { skinId, manifest.getFullPathName(), completeSkins[chosen] };
}

void BuiltInSkinRoad::requireComplete (const Choice& choice)
{
    if (! choice.complete)
        throw std::runtime_error (
            ("Complete Synth and FX artwork is not installed for " + choice.skinId).toStdString());
}
} // namespace vornith::skin
