/*
 * Follows up on an installation in two stages. The first rescans the presets and records the skin
 * state at that moment; the second runs once the skin list is rebuilt and either applies the new
 * skin or reloads the one in use. Between the stages the user may switch skins or close the panel,
 * so both conditions are tested again before a skin is applied. Services left empty are skipped,
 * and weak references guard both waits.
 */
#include "Plugin/Editor/ContentImport/ContentImportResults.h"

#include "UI/Skin/ExpansionSkinPackage.h"
#include "UI/Skin/SkinLocation.h"

namespace vornith::plugin
{
ContentImportResults::ContentImportResults (ImportResultServices& s, Panels& p) : services (s), panels (p)
{
}

ContentImportResults::Callback ContentImportResults::callbackFor (std::uint64_t import, const juce::String& skinAtStart)
{
    return [weak = juce::WeakReference<ContentImportResults> (this), import, skinAtStart] (const Result& result)
    {
        if (auto* self = weak.get())
            self->handle (import, skinAtStart, result);
    };
}

void ContentImportResults::handle (std::uint64_t import, const juce::String& skinAtStart, const Result& result)
{
    if (services.rescanPresets)
        services.rescanPresets();

    FollowUp step;
    step.import = import;
    step.skinWhenInstalled = currentSkin();
    // Zero skins or several leave this empty, which later rules out applying one.
    step.singleSkin = result.skinIds.size() == 1 ? result.skinIds[0] : juce::String();
    // Started under skin A with B now in use, this is false: B stays selected, and at most its
    // files are reloaded.
    step.apply = panels.isShowing (import) && step.skinWhenInstalled == skinAtStart;
    step.artwork = result.mainArtwork;

    // The step is copied into the closure, since `result` is only a reference and the rebuild may
    // finish after handle() returns.
    auto next = [weak = juce::WeakReference<ContentImportResults> (this), step]
    {
        if (auto* self = weak.get())
            self->followUp (step);
    };
    if (services.refreshExpansionSkinList)
        services.refreshExpansionSkinList (std::move (next));
    else
        next();
}

void ContentImportResults::followUp (const FollowUp& step)
{
    // The user chose another skin while the list was rebuilt: theirs stays.
    if (currentSkin() != step.skinWhenInstalled)
        return;

    if (canApplySkin (step))
        applySkin (step);
    else
        reloadExpansionSkinIn (step.skinWhenInstalled);
}

bool ContentImportResults::canApplySkin (const FollowUp& step) const
{
    // `apply` alone is not enough: the panel may have closed during the rebuild, and the rebuilt
    // list must actually hold the skin.
    return step.apply && panels.isShowing (step.import) && step.singleSkin.isNotEmpty()
           && services.hasExpansionSkin && services.hasExpansionSkin (step.singleSkin);
}

void ContentImportResults::applySkin (const FollowUp& step)
{
    // Cached before the skin is selected or reloaded, and only if the artwork belongs to that very
    // skin.
    if (step.artwork.package != nullptr && step.artwork.skinId == step.singleSkin && services.cacheMainArtwork)
        services.cacheMainArtwork (step.singleSkin, cacheEntryFor (step.artwork));

    if (step.singleSkin != step.skinWhenInstalled)
    {
        if (services.setSelectedSkinIdentifier)
            services.setSelectedSkinIdentifier (step.singleSkin, true);
    }
    else if (services.reloadNativeSkin)
    {
        // The installation has just replaced the files of the skin in use.
        services.reloadNativeSkin();
    }

    panels.dismiss (step.import);
    if (services.showNotice)
        services.showNotice (importedNotice, importedNoticeMilliseconds);
}

void ContentImportResults::reloadExpansionSkinIn (const juce::String& current)
{
    // The installation may have replaced the files of the expansion skin in
    // use; a built-in skin is never touched by an import.
    if (skin::native::ExpansionSkinPackage::validId (current) && services.reloadNativeSkin)
        services.reloadNativeSkin();
}

juce::String ContentImportResults::currentSkin() const
{
    return services.currentSkinIdentifier ? services.currentSkinIdentifier() : juce::String();
}

MainArtworkCache ContentImportResults::cacheEntryFor (const Result::MainArtwork& artwork)
{
    MainArtworkCache entry;
    entry.loadKey = identityOf (artwork);
    entry.package = artwork.package;
    entry.manifest = artwork.manifestFile;
    entry.manifestSha256 = artwork.manifestSha256;
    entry.projection = artwork.projection;
    entry.allowProof = skin::native::expansionProofPermitted();
    return entry;
}

juce::String ContentImportResults::identityOf (const Result::MainArtwork& artwork)
{
    // The line breaks keep the fields apart: without them "ab" + "c" and "a" + "bc" would give one
    // key.
    return artwork.skinId + "\n" + artwork.manifestFile + "\n" + artwork.manifestSha256 + "\n" + artwork.validationKey
           + "\nplayback";
}
} // namespace vornith::plugin
