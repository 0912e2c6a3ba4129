// A skin the content import installed, through the functions the editor
// gives its import handling: the decoded art it caches is what the main
// page's next load of that skin reuses, the art it replaces is freed on the
// disposal pool, and a reload it asks for reaches the skin state.

#include "EditorSkinsFixture.h"

#include "Plugin/Editor/ContentImport/ContentImportResults.h"
#include "UI/SkinReload/ExpansionSkinRoad.h"

namespace quarmelo::test
{
namespace
{
    using InstalledArt = vornith::state::content::Result::MainArtwork;

    // Each call makes a new package, so two results for this skin carry the same keys but
    // different art, and a test can tell them apart by pointer.
    InstalledArt installedWalnutGrain()
    {
        InstalledArt art;
        art.skinId = "expansion.walnut-grain";
        art.validationKey = "4f2a";
        art.manifestSha256 = "0123abcd";
        // Where the reload finds the installed skin (HeldReload::success).
        art.manifestFile = "/skins/expansion.walnut-grain/skin.json";
        // The same projection that HeldReload::success gives a main page, so the cached art and
        // the reload's answer agree on it.
        art.projection = juce::JSON::parse (R"({"controls":[]})");
        art.package = std::make_shared<const vornith::skin::native::Package>();
        return art;
    }

    // The reference points into the editor's import object, so take it again after the editor is
    // replaced, as the loop below does after reopenFresh().
    vornith::plugin::ImportResultServices& importServices (VornithAudioProcessorEditor& editor)
    {
        return editor.getContentImport().services;
    }
} // namespace

// Cached art is reused only when both the validation key and the manifest hash of the reload's
// answer match. The first case matches in both; the other two each change one of them and must get
// no art.
TEST_F (EditorSkinsFixture, AnInstalledSkinsCachedArtIsWhatItsNextLoadReuses)
{
    struct Case
    {
        const char* name;
        /** What the reload's validation of the installed skin yields. */
        juce::String validationKey;
        juce::String manifestSha256;
        bool reused;
    };
    // Made once for all cases, so that `installed.package` stays alive and the check on
    // `load.previous` compares the very same object.
    const auto installed = installedWalnutGrain();
    const Case cases[] = {
        { "validated as installed", installed.validationKey + vornith::skin::ExpansionSkinRoad::playbackSuffix,
          installed.manifestSha256, true },
        { "validated under another key", "77aa" + vornith::skin::ExpansionSkinRoad::playbackSuffix,
          installed.manifestSha256, false },
        { "manifest changed since", installed.validationKey + vornith::skin::ExpansionSkinRoad::playbackSuffix, "99ff",
          false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        reopenFresh();
        // Another skin is on screen first. The cases without reuse therefore also show that its
        // package is not passed off as the walnut skin's earlier art.
        showOnMain ("silver-console", std::make_shared<const vornith::skin::native::Package>());

        auto& services = importServices (*editor);
        // Caching comes before selecting: the reload that the selection starts must find the entry
        // when it is answered.
        services.cacheMainArtwork (installed.skinId, vornith::plugin::ContentImportResults::cacheEntryFor (installed));
        services.setSelectedSkinIdentifier (installed.skinId, false);
        dispatchPendingMessages();

        ASSERT_EQ (latestReload().request.selectedSkinId, installed.skinId) << "selecting reloads";
        auto result = latestReload().success (installed.skinId);
        // success() sets neither `fromExpansion` nor the validation key, and its hash is fixed at
        // "0123abcd". All three are set here, so the third case answers with "99ff" against a
        // cached "0123abcd".
        result.fromExpansion = true;
        result.validationKey = c.validationKey;
        result.manifestSha256 = c.manifestSha256;
        latestReload().answer (result);

        ASSERT_FALSE (mainSession()->loads.empty());
        const auto& load = mainSession()->loads.back();
        EXPECT_EQ (load.manifest, installed.manifestFile);
        if (c.reused)
            EXPECT_EQ (load.previous, installed.package) << "shown without decoding it again";
        else
            EXPECT_EQ (load.previous, nullptr) << "art of another key is never offered";
    }
}

TEST_F (EditorSkinsFixture, ArtCachedAgainForAnInstalledSkinFreesTheArtItReplacesOnTheDisposalPool)
{
    openEditor();
    auto first = installedWalnutGrain();
    auto second = installedWalnutGrain();
    // Only the hash differs, which gives the second art another identity under the same skin id.
    second.manifestSha256 = "99ff";
    const std::weak_ptr<const vornith::skin::native::Package> firstPackage = first.package;

    auto& services = importServices (*editor);
    services.cacheMainArtwork (first.skinId, vornith::plugin::ContentImportResults::cacheEntryFor (first));
    // Drops the test's own reference, so that from here on only the editor's side can keep the
    // first package alive.
    first.package.reset();
    EXPECT_TRUE (fakes.disposed.empty());

    services.cacheMainArtwork (second.skinId, vornith::plugin::ContentImportResults::cacheEntryFor (second));
    ASSERT_EQ (fakes.disposed.size(), 1u);
    EXPECT_FALSE (firstPackage.expired()) << "the pool, not the message thread, frees it";
    // Clearing the held batches plays the part of the pool. The package expires only now, which
    // proves that the batch held the last reference.
    fakes.disposed.clear();
    EXPECT_TRUE (firstPackage.expired());

    const auto& kept = skins().artworkCaches().main.at (second.skinId);
    EXPECT_EQ (kept.package, second.package);
    EXPECT_EQ (kept.loadKey, vornith::plugin::ContentImportResults::identityOf (second));
}

TEST_F (EditorSkinsFixture, AReloadTheImportAsksForReachesTheMountedPage)
{
    openEditor();
    showOnMain ("silver-console", std::make_shared<const vornith::skin::native::Package>());
    // Counted after the skin is shown, since showing it may have requested reloads of its own.
    const auto reloadsBefore = fakes.reloads.size();

    importServices (*editor).reloadNativeSkin();

    ASSERT_EQ (fakes.reloads.size(), reloadsBefore + 1);
    EXPECT_FALSE (latestReload().request.effectsPage);
    // The fake holds the request unanswered, so the page is still loading at this point.
    EXPECT_TRUE (editor->getNativeSkinReadiness().loading);
}
} // namespace quarmelo::test
