// The editor's side of the skin reload: what a job is asked, and what its
// result changes once it is back on the message thread.

#include "Plugin/Editor/Skins/EditorSkins.h"

#include "UI/Skin/ActiveSkinPalette.h"
#include "UI/Skin/SkinLocation.h"

#include <optional>

namespace vornith::plugin
{
void EditorSkins::reloadNativeSkin()
{
    if (! hasSession() || shutting)
        return;

    auto request = reloadRequest();
    current.skinStatusText.clear();

    if (request.skinRoot.isEmpty())
    {
        showWithoutSkinRoot();
        return;
    }

    current.skinLoading = true;
    statusChanged();

    services.startReload (std::move (request), [weak = juce::WeakReference<EditorSkins> (this)] (skin::SkinReloadResult& result)
    {
        if (auto* skins = weak.get())
            skins->completeReload (result);
    });
}

skin::SkinReloadRequest EditorSkins::reloadRequest()
{
    skin::SkinReloadRequest request;
    request.editor = &host.editor;
    request.generation = advanceGeneration();
    request.token = current.generationToken;
    request.skinRoot = services.skinRoot != nullptr ? services.skinRoot().getFullPathName() : juce::String();
    request.userFolder = services.userFolder != nullptr ? services.userFolder() : juce::File();
    request.selectedSkinId = selected.getSelectedSkinIdentifier();
    // One switch admits proof artwork, for the built-in skins as for expansions.
    request.proofAllowed = skin::native::expansionProofPermitted();
    request.expansionProofAllowed = request.proofAllowed;
    request.effectsPage = effectsSkinSession != nullptr;
    request.lastValidatedExpansionKey = current.lastValidationKey;
    return request;
}

void EditorSkins::showWithoutSkinRoot()
{
    // A fresh install without artwork: the pages stay in vector mode and the
    // menu offers no built-in skin, only the choice that is already made.
    current.skinLoading = false;
    current.skinStatusText = noSkinRootText;
    host.menu.builtInAvailable = { false, false, false };
    host.menu.displayedSkinId = selected.builtInIdentifier();
    statusChanged();
}

//==============================================================================
void EditorSkins::completeReload (skin::SkinReloadResult& result)
{
    if (! isCurrent (result))
        return;

    current.skinLoading = false;
    current.skinStatusText = result.errorText;
    updateSkinMenu (result);

    // A failed reload leaves whatever the session shows in place.
    if (result.errorText.isEmpty())
        applyResolvedSkin (result);

    statusChanged();
}

bool EditorSkins::isCurrent (const skin::SkinReloadResult& result) const
{
    // The page the job was asked for must still be the mounted one; a page
    // switch closes and so moves the generation on as well.
    return result.editor != nullptr && result.generation == current.skinGeneration && hasSession()
           && result.effectsPage == (effectsSkinSession != nullptr);
}

void EditorSkins::updateSkinMenu (skin::SkinReloadResult& result)
{
    auto& menu = host.menu;
    menu.builtInAvailable = result.builtInComplete;
    menu.displayedSkinId = current.displayedSkinFamily.isNotEmpty() ? current.displayedSkinFamily
                                                                   : result.resolvedSkinId;
    storeExpansionName (result);
    menu.expansionSkins = std::move (result.expansions);
    menu.expansionPreviews = std::move (result.previews);
}

void EditorSkins::storeExpansionName (const skin::SkinReloadResult& result)
{
    // The stored name is what the missing-skin notice says once the
    // expansion is gone; the identifier stays, so no change is broadcast.
    // Compared as stored, cut to its longest: a longer name would otherwise
    // be written again by every reload.
    for (const auto& expansion : result.expansions)
    {
        const auto storedForm = expansion.name.substring (0, skin::SkinPreference::maximumDisplayNameLength);
        if (expansion.id == result.selectedSkinId && expansion.id == host.preference.getIdentifier()
            && storedForm != host.preference.getExpansionDisplayName())
            host.preference.setIdentifier (expansion.id, expansion.name);
    }
}

void EditorSkins::applyResolvedSkin (const skin::SkinReloadResult& result)
{
    const auto loadKey = result.loadKey();
    if (result.validationKey.isNotEmpty())
        current.lastValidationKey = result.validationKey;

    skin::ActiveSkinPalette::completeReload (
        false, result.fromExpansion ? std::optional<skin::native::SkinPalette> (result.palette) : std::nullopt,
        [this] { host.editor.repaint(); });

    if (skin::native::ExpansionSkinPackage::validId (result.selectedSkinId)
        && result.resolvedSkinId != result.selectedSkinId && host.noteMissingSkin != nullptr)
        host.noteMissingSkin (result.selectedSkinId, result.resolvedSkinId);

    // A warm mount already started this very art.
    if (! sameLoadInFlight (loadKey, result.resolvedSkinId))
        startLoad (result, loadKey);
}

bool EditorSkins::sameLoadInFlight (const juce::String& loadKey, const juce::String& family) const
{
    return current.warmArtKey == loadKey && current.pending.artKey == loadKey && current.pending.family == family;
}

void EditorSkins::startLoad (const skin::SkinReloadResult& result, const juce::String& loadKey)
{
    current.warmArtKey.clear();
    const auto& family = result.resolvedSkinId;
    current.pending = { family, loadKey, result.manifest, result.manifestSha256,
                        result.effectsPage ? juce::var() : result.projection, result.allowProof };

    if (effectsSkinSession != nullptr)
    {
        auto& entry = caches.effects[family];
        effectsSkinSession->loadAsync ({ result.manifest, result.manifestSha256, {}, result.allowProof,
                                         entry.loadKey == loadKey ? entry.package : nullptr });
    }
    else if (mainSkinSession != nullptr)
    {
        // Without kept art of this key, the package decoded while the
        // expansion was validated saves decoding it a second time.
        auto& entry = caches.main[family];
        mainSkinSession->loadAsync ({ result.manifest, result.manifestSha256, result.projection, result.allowProof,
                                      entry.loadKey == loadKey ? entry.package : result.validatedPackage });
    }
}
} // namespace vornith::plugin
