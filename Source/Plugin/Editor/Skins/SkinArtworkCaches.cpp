/*
 * Keeps the decoded packages by family and hands back the ones it lets go of. Removal and
 * replacement move a package into a batch instead of letting the map free it, so the last
 * reference may pass to the caller. Both maps go through the same two templates, and adopt only
 * fills gaps, so it has nothing to return.
 */
#include "Plugin/Editor/Skins/SkinArtworkCaches.h"

namespace vornith::plugin
{
namespace
{
    template <typename Entries>
    void moveOthersInto (Entries& entries, const juce::String& family, skin::SkinArtDisposal::Batch& batch)
    {
        for (auto it = entries.begin(); it != entries.end();)
        {
            if (it->first == family)
            {
                ++it;
                continue;
            }
            if (it->second.package != nullptr)
                batch.push_back (std::move (it->second.package));
            // erase gives the next valid iterator; advancing the erased one would be undefined.
            it = entries.erase (it);
        }
    }

    template <typename Entries, typename Entry>
    skin::SkinArtDisposal::Batch store (Entries& entries, const juce::String& family, Entry entry)
    {
        skin::SkinArtDisposal::Batch replaced;
        // A family not seen before gets an empty slot here, whose null package adds nothing to the
        // batch.
        auto& slot = entries[family];
        // Storing the same package again, say with a new load key, returns an empty batch because
        // the art is still in use.
        if (slot.package != nullptr && slot.package != entry.package)
            replaced.push_back (std::move (slot.package));
        slot = std::move (entry);
        return replaced;
    }
} // namespace

skin::SkinArtDisposal::Batch SkinArtworkCaches::keepOnly (const juce::String& family)
{
    skin::SkinArtDisposal::Batch dropped;
    moveOthersInto (main, family, dropped);
    moveOthersInto (effects, family, dropped);
    return dropped;
}

skin::SkinArtDisposal::Batch SkinArtworkCaches::storeMain (const juce::String& family, MainArtworkCache entry)
{
    return store (main, family, std::move (entry));
}

skin::SkinArtDisposal::Batch SkinArtworkCaches::storeEffects (const juce::String& family, EffectsArtworkCache entry)
{
    return store (effects, family, std::move (entry));
}

void SkinArtworkCaches::adopt (const skin::RetainedSkinArt::Snapshot& snapshot)
{
    const auto& family = snapshot.family;

    // The order of the tests matters: operator[] inserts an entry, so the snapshot's package is
    // checked first and no empty entry is left behind.
    if (const auto& art = snapshot.main; art.package != nullptr && main[family].package == nullptr)
        main[family] = { art.loadKey, art.package, art.manifest, art.manifestSha256, art.projection, art.allowProof };

    if (const auto& art = snapshot.effects; art.package != nullptr && effects[family].package == nullptr)
        effects[family] = { art.loadKey, art.package, art.manifest, art.manifestSha256, art.allowProof };
}
} // namespace vornith::plugin
