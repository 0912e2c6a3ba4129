#include "UI/SkinReload/SkinReloadJob.h"

#include "State/Content/ContentLibrary.h"
#include "State/JobFailure.h"
#include "State/ProcessWorkerPools.h"
#include "UI/Skin/ExpansionSkinPreviews.h"
#include "UI/Skin/SharedArtworkStore.h"
#include "UI/SkinReload/BuiltInSkinRoad.h"
#include "UI/SkinReload/ExpansionSkinRoad.h"
#include "UI/SkinReload/ReloadManifestReading.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace vornith::skin
{
void SkinReloadJob::start (SkinReloadRequest request, Completion completion)
{
    // Discovery reads the content catalogue; its caches must exist before a
    // worker could be the first to create them.
    state::ContentLibrary::initialiseWorkerCaches();

    metadataPool().addJob ([request = std::move (request), completion = std::move (completion)]
    {
        run (request, completion);
    });
}

void SkinReloadJob::run (const SkinReloadRequest& request, Completion completion)
{
    if (stale (request))
        return;

    auto result = std::make_shared<SkinReloadResult> (resolve (request));

    juce::MessageManager::callAsync ([result, completion = std::move (completion)]
    {
        if (completion)
            completion (*result);
    });
}

SkinReloadResult SkinReloadJob::resolve (const SkinReloadRequest& request)
{
    SkinReloadResult result;
    result.editor = request.editor;
    result.generation = request.generation;
    result.selectedSkinId = request.selectedSkinId;
    result.resolvedSkinId = request.selectedSkinId;
    result.allowProof = request.proofAllowed;
    result.effectsPage = request.effectsPage;

    // A failure always comes back with a sentence: an empty text would read
    // as success and send an unchecked manifest to the session.
    if (const auto failure = state::failureOf ("skin reload", [&] { resolveArtwork (request, result); }))
        result.errorText = *failure;

    // The settings menu shows the installed expansions even when the skin
    // itself could not be resolved; without pictures it still lists them.
    juce::ignoreUnused (state::failureOf ("skin previews",
                                          [&] { result.previews = expansionSkinPreviews (result.expansions); }));

    return result;
}

juce::ThreadPool& SkinReloadJob::metadataPool()
{
    // Made after the caches its jobs read (and the thread registry), so they
    // outlive it.
    state::ContentLibrary::initialiseWorkerCaches();
    static state::ProcessWorkerPool pool (1);
    return pool.threads();
}

bool SkinReloadJob::stale (const SkinReloadRequest& request)
{
    return skinReloadCancelTest (request.token, request.generation)() || state::ProcessWorkers::stopping();
}

void SkinReloadJob::resolveArtwork (const SkinReloadRequest& request, SkinReloadResult& result)
{
    const juce::File skinRoot (request.skinRoot);
    result.expansions = native::ExpansionSkinPackage::discover (request.userFolder, request.expansionProofAllowed);

    if (! native::verifySharedArtworkMetadata (skinRoot))
        throw std::runtime_error ("Installed shared artwork metadata differs from this build");

    const BuiltInSkinRoad builtIns (skinRoot, request.proofAllowed);
    result.builtInComplete = builtIns.complete();

    ReloadManifestReading::Checks checks { {}, request.proofAllowed, request.effectsPage };

    if (! tryExpansion (request, result))
    {
        // The chosen id is the result's even when its artwork is incomplete:
        // the editor names it beside the failure.
        const auto choice = builtIns.choose (request.selectedSkinId, request.effectsPage);
        result.resolvedSkinId = choice.skinId;
        result.manifest = choice.manifest;
        BuiltInSkinRoad::requireComplete (choice);
        result.palette = {};
        result.fromExpansion = false;
        checks.builtInSkinId = choice.skinId;
    }

    const juce::File manifestFile (result.manifest);
    auto manifest = ReloadManifestReading::read (manifestFile, checks);

    if (! result.fromExpansion && ! request.effectsPage)
        result.projection = ReloadManifestReading::readProjection (
            ReloadManifestReading::projectionFileFor (manifestFile, manifest.descriptor, request.proofAllowed));

    result.manifestSha256 = manifest.sha256;
}

bool SkinReloadJob::tryExpansion (const SkinReloadRequest& request, SkinReloadResult& result)
{
    const auto found = std::find_if (result.expansions.begin(), result.expansions.end(),
                                     [&] (const auto& expansion) { return expansion.id == request.selectedSkinId; });

    if (found == result.expansions.end())
        return false;

    try
    {
        const auto choice = ExpansionSkinRoad::resolve (
            *found, { juce::File (request.skinRoot), request.expansionProofAllowed, request.effectsPage,
                      request.lastValidatedExpansionKey, skinReloadCancelTest (request.token, request.generation) });

        result.validationKey = choice.validationKey;
        result.validatedPackage = choice.validatedPackage;
        result.resolvedSkinId = found->id;
        result.palette = found->palette;
        result.fromExpansion = true;
        result.manifest = choice.manifest;
        result.projection = choice.projection;
        return true;
    }
    catch (const std::exception&)
    {
        // The expansion cannot be shown; the built-in road picks what can,
        // and the editor names the skin it could not show.
        result.validationKey.clear();
        return false;
    }
}
} // namespace vornith::skin
