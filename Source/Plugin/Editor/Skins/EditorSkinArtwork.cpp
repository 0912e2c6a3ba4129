// Art shown and kept: what a session's report records, art cached from an
// installation, the warm mount from kept art, adopting art an earlier editor
// retained, and letting go of the art of families no longer shown.

#include "Plugin/Editor/Skins/EditorSkins.h"

namespace vornith::plugin
{
namespace
{
    juce::var projectionOf (const MainArtworkCache& entry) { return entry.projection; }
    juce::var projectionOf (const EffectsArtworkCache&) { return {}; }

    /** Starts `session` on the family's kept art; false when there is none. */
    template <typename Port, typename Entries>
    bool startWarmLoad (Port* session, const Entries& entries, const juce::String& family, EditorSkinState& state)
    {
        const auto found = entries.find (family);
        if (session == nullptr || found == entries.end() || found->second.package == nullptr)
            return false;

        const auto& entry = found->second;
        state.pending = { family, entry.loadKey, entry.manifest, entry.manifestSha256, projectionOf (entry),
                          entry.allowProof };
        state.warmArtKey = entry.loadKey;
        ++state.warmMountCount;
        session->loadAsync ({ entry.manifest, entry.manifestSha256, projectionOf (entry), entry.allowProof,
                              entry.package });
        return true;
    }
} // namespace

bool EditorSkins::mountWarmArtwork (bool effects)
{
    current.warmArtKey.clear();
    adoptRetainedArtwork();

    // Kept art shows only the skin chosen when it was shown.
    const auto& family = current.mountedSkinFamily;
    if (family.isEmpty() || current.mountedSelection != selected.getSelectedSkinIdentifier())
        return false;

    return effects ? startWarmLoad (effectsSkinSession.get(), caches.effects, family, current)
                   : startWarmLoad (mainSkinSession.get(), caches.main, family, current);
}

void EditorSkins::adoptRetainedArtwork()
{
    const auto selection = selected.getSelectedSkinIdentifier();
    const auto snapshot = skin::RetainedSkinArt::adopt (selection);
    if (snapshot.family.isEmpty())
        return;

    const bool nothingShownYet = current.mountedSkinFamily.isEmpty();
    const bool sameAsShown = current.mountedSkinFamily == snapshot.family && current.mountedSelection == selection;
    if (! nothingShownYet && ! sameAsShown)
        return;

    caches.adopt (snapshot);
    current.mountedSkinFamily = snapshot.family;
    current.mountedSelection = selection;
}

void EditorSkins::retainNativeArtworkFamily (const juce::String& family)
{
    dispose (caches.keepOnly (family));
}

void EditorSkins::cacheMainArtwork (const juce::String& family, MainArtworkCache entry)
{
    dispose (caches.storeMain (family, std::move (entry)));
}

void EditorSkins::dispose (skin::SkinArtDisposal::Batch batch)
{
    if (batch.empty())
        return;
    if (services.dispose != nullptr)
        services.dispose (std::move (batch));
}

//==============================================================================
void EditorSkins::mainSessionReported()
{
    if (mainSkinSession != nullptr && mainSkinSession->report().finished() && current.pending.family.isNotEmpty())
    {
        const auto& load = current.pending;
        const auto package = mainSkinSession->package();
        auto replaced = caches.storeMain (load.family, { load.artKey, package, load.manifest, load.manifestSha256,
                                                         load.projection, load.allowProof });
        artShown (std::move (replaced), [&]
        {
            skin::RetainedSkinArt::keepMain (load.family, current.mountedSelection,
                                             { load.artKey, load.manifestSha256, package, load.manifest,
                                               load.projection.clone(), load.allowProof });
        });
    }
    statusChanged();
}

void EditorSkins::effectsSessionReported()
{
    if (effectsSkinSession != nullptr && effectsSkinSession->report().finished() && current.pending.family.isNotEmpty())
    {
        const auto& load = current.pending;
        const auto package = effectsSkinSession->package();
        auto replaced = caches.storeEffects (load.family,
                                             { load.artKey, package, load.manifest, load.manifestSha256, load.allowProof });
        artShown (std::move (replaced), [&]
        {
            skin::RetainedSkinArt::keepEffects (load.family, current.mountedSelection,
                                                { load.artKey, load.manifestSha256, package, load.manifest,
                                                  load.allowProof });
        });
    }
    statusChanged();
}

void EditorSkins::artShown (skin::SkinArtDisposal::Batch replaced, const std::function<void()>& retain)
{
    const auto family = current.pending.family;
    current.displayedSkinFamily = family;
    host.menu.displayedSkinId = family;
    current.mountedSkinFamily = family;
    current.mountedSelection = selected.getSelectedSkinIdentifier();

    // The retained art takes the new family before the caches let go of the
    // old one: the art it drops is then still held by the caches, and its last
    // reference goes with them to the disposal pool, off the message thread.
    retain();
    dispose (std::move (replaced));
    retainNativeArtworkFamily (family);
}
} // namespace vornith::plugin
