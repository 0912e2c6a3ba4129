// The editor's skin state over the real editor with fake sessions, reload and
// disposal: readiness, placement, load keys, one session at a time, warm
// mounts, retained art, stale results, disposal and the missing-skin notice.

#include "EditorSkinsFixture.h"

#include "Plugin/Editor/EditorLayout.h"
#include "UI/Pages/Effects/EffectsPage.h"
#include "UI/Pages/Main/MainPage.h"
#include "UI/Skin/SkinArtDisposal.h"

#include <functional>
#include <thread>

namespace quarmelo::test
{
namespace
{
    using vornith::plugin::NativeSkinReadiness;
    namespace layout = vornith::plugin::editorlayout;

    // Where the open page sits, reduced to values a table row can name. It is read from the page's
    // transform alone, and design stands for the identity transform.
    enum class Placement
    {
        noPage,
        fittedUnderBand,
        design
    };

    // Looks for the main page first and then for the pedal board, so one check serves both. The
    // result is null when neither is open.
    juce::Component* openProductionPage (VornithAudioProcessorEditor& editor)
    {
        auto& artboard = editor.getArtboard();
        if (auto* page = artboard.getMainPage())
            return page;
        return artboard.getEffectsPage();
    }

    Placement placementOf (VornithAudioProcessorEditor& editor)
    {
        auto* page = openProductionPage (editor);
        if (page == nullptr)
            return Placement::noPage;
        if (page->getTransform() == juce::AffineTransform())
            return Placement::design;
        // A transform that is neither the identity nor the band's also maps to noPage, so a
        // misplaced page fails a row that expects fittedUnderBand.
        return page->getTransform() == layout::mainPageUnderBand() ? Placement::fittedUnderBand : Placement::noPage;
    }

    /** An expansion id no earlier test of this process chose: what the
        process remembers of a chosen skin (its notice, its stored name) must
        not carry over when tests repeat. */
    juce::String unusedExpansionId (const juce::String& prefix)
    {
        // The counter lives as long as the process and is shared by all prefixes. If the first
        // call passes "expansion.vanished-" it gives "expansion.vanished-1", and a repeated run of
        // the same test gets a higher number.
        static int used = 0;
        return prefix + juce::String (++used);
    }

    // Each call makes a separate empty package. The fake sessions decode nothing, so tests
    // recognise art by comparing pointers, and a test that needs the same art twice must keep the
    // pointer.
    std::shared_ptr<const vornith::skin::native::Package> mainArt()
    {
        return std::make_shared<const vornith::skin::native::Package>();
    }
} // namespace

//==============================================================================
TEST_F (EditorSkinsFixture, ReadinessAndPlacementFollowTheReloadAndTheSession)
{
    // One row of the table: arrange drives a fresh editor into a situation, and the remaining
    // fields are the readiness and placement expected afterwards.
    struct Case
    {
        const char* name;
        std::function<void (EditorSkinsFixture&)> arrange;
        bool loading;
        bool ready;
        juce::String error;
        Placement placement;
    };

    // Rows run from no page at all to art on screen. Opening a page starts its reload at once,
    // which is why the row without a skin root clears the root before it calls openMain.
    const Case cases[] {
        { "no page open", [] (auto&) {}, false, false, "", Placement::noPage },
        { "reload running", [] (auto& f) { f.openMain(); }, true, false, "", Placement::fittedUnderBand },
        { "no skin root",
          [] (auto& f) { f.fakes.skinRoot = juce::File(); f.openMain(); },
          false, false, "No installed artwork resource root", Placement::fittedUnderBand },
        { "reload failed",
          [] (auto& f)
          {
              f.openMain();
              auto result = f.latestReload().success ("silver-console");
              // The result is otherwise a complete success. The error text alone turns it into a
              // failure, and no session load follows to keep loading true.
              result.errorText = "Artwork is still a proof";
              f.latestReload().answer (result);
          },
          false, false, "Artwork is still a proof", Placement::fittedUnderBand },
        { "session loading", [] (auto& f) { f.openMain(); f.answerWith ("silver-console"); },
          true, false, "", Placement::fittedUnderBand },
        { "session ready", [] (auto& f) { f.showOnMain ("silver-console", mainArt()); },
          false, true, "", Placement::fittedUnderBand },
        { "session refused the art",
          [] (auto& f)
          {
              f.openMain();
              f.answerWith ("silver-console");
              // Here the reload succeeded and the session itself reports the failure, so readiness
              // has to pass on errors from both sources.
              f.mainSession()->fail ("Artwork package is still a partial production proof");
          },
          false, false, "Artwork package is still a partial production proof", Placement::fittedUnderBand },
        { "reload failed over art on screen",
          [] (auto& f)
          {
              f.showOnMain ("silver-console", mainArt());
              // The second reload fails while silver art is showing. Ready stays true and the
              // error is reported beside it, so ready and error do not exclude each other.
              f.editor->reloadNativeSkin();
              auto result = f.latestReload().success ("black-console");
              result.errorText = "Complete Synth and FX artwork is not installed for black-console";
              f.latestReload().answer (result);
          },
          false, true, "Complete Synth and FX artwork is not installed for black-console", Placement::fittedUnderBand },
        { "pedal board ready",
          [] (auto& f)
          {
              f.openEffects();
              f.answerWith ("silver-console");
              // The pedal board has its own session and package types but must give the same
              // readiness as the main page.
              f.effectsSession()->finish (std::make_shared<const EffectsPackage>());
          },
          false, true, "", Placement::fittedUnderBand },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Fresh fakes and cleared process state keep one row's retained art from warm mounting in
        // the next, which would change the expected loading and ready values.
        reopenFresh();
        c.arrange (*this);

        const auto readiness = editor->getNativeSkinReadiness();
        EXPECT_EQ (readiness.loading, c.loading);
        EXPECT_EQ (readiness.ready, c.ready);
        EXPECT_EQ (readiness.error, c.error);
        EXPECT_EQ (placementOf (*editor), c.placement);
    }
}

TEST_F (EditorSkinsFixture, TheSessionCoversItsPageOverlayAndTheStatusIsAnnounced)
{
    openEditor();
    int announcements = 0;
    // Installed before the page opens, because opening starts the reload and that first
    // announcement is counted below.
    skins().onStatusChanged = [&] { ++announcements; };

    openMain();
    EXPECT_GE (announcements, 1) << "the reload start is announced";
    auto* page = editor->getArtboard().getMainPage();
    ASSERT_NE (page, nullptr);
    auto* overlay = page->getParentComponent();
    auto& session = mainSession()->component();
    EXPECT_EQ (session.getParentComponent(), overlay);
    // JUCE paints children in index order, so the last index is the one in front.
    EXPECT_EQ (overlay->getIndexOfChildComponent (&session), overlay->getNumChildComponents() - 1)
        << "in front of the page";

    // Loading and shown alike, the picture takes the page's own frame under
    // the band, so what it shows lies over the live widget it stands for.
    const auto expectSessionInPageFrame = [&]
    {
        // Bounds and transform are compared separately because JUCE applies a component's
        // transform on top of its bounds; both must match for picture and widget to coincide.
        EXPECT_EQ (session.getBounds(), page->getBounds());
        EXPECT_EQ (session.getTransform(), layout::mainPageUnderBand());
        EXPECT_EQ (page->getTransform(), layout::mainPageUnderBand());
    };
    expectSessionInPageFrame();

    // The count is taken after opening, so only announcements caused by the answer and by the
    // session's finish are measured.
    const int beforeReady = announcements;
    answerWith ("silver-console");
    mainSession()->finish (mainArt());
    EXPECT_GE (announcements, beforeReady + 2) << "the result and the session's report";
    ASSERT_TRUE (editor->getNativeSkinReadiness().ready);
    expectSessionInPageFrame();

    // Closing puts the vector page back under the band before telling.
    Placement placementWhenTold = Placement::noPage;
    // The placement is sampled inside the callback, since a check after closeNativeSkin returns
    // could not tell whether the page was restored before or after the announcement.
    skins().onStatusChanged = [&] { placementWhenTold = placementOf (*editor); };
    editor->closeNativeSkin();
    EXPECT_EQ (placementWhenTold, Placement::fittedUnderBand);
    EXPECT_FALSE (editor->getNativeSkinReadiness().ready);
    // The callback holds a reference to a local variable, while the editor lives until the fixture
    // is destroyed. It must be removed before this scope ends.
    skins().onStatusChanged = nullptr;
}

//==============================================================================
TEST_F (EditorSkinsFixture, TheLoadKeyJoinsIdentityManifestDigestAndValidationKey)
{
    openEditor();
    openMain();
    auto result = latestReload().success ("expansion.walnut-grain");
    result.selectedSkinId = "expansion.walnut-grain";
    result.fromExpansion = true;
    // The validation key contains a line break of its own, so the joined art key below has five
    // lines although it is made of four parts.
    result.validationKey = "4f2a\nplayback";
    latestReload().answer (result);

    // The key covers both content and validation: a change in identity, manifest path, digest or
    // validation key gives another key and therefore counts as other art.
    EXPECT_EQ (state().pending.artKey,
               "expansion.walnut-grain\n/skins/expansion.walnut-grain/skin.json\n0123abcd\n4f2a\nplayback");
    ASSERT_EQ (mainSession()->loads.size(), 1u);
    const auto& load = mainSession()->loads.front();
    EXPECT_EQ (load.manifest, "/skins/expansion.walnut-grain/skin.json");
    EXPECT_EQ (load.manifestSha256, "0123abcd");
    EXPECT_TRUE (load.projection.isObject());

    // The next job need not validate the same expansion again.
    editor->reloadNativeSkin();
    // The key from the accepted result travels back in the next request, even though that request
    // has not been answered yet.
    EXPECT_EQ (latestReload().request.lastValidatedExpansionKey, "4f2a\nplayback");
}

TEST_F (EditorSkinsFixture, TheLoadAWarmMountStartedIsNotStartedAgainButNewArtIs)
{
    openEditor();
    const auto art = mainArt();
    showOnMain ("silver-console", art);

    // Opening the pedal board ends the main session. Opening the main page again makes a new one,
    // whose single load comes from the kept art before its reload has been answered.
    openEffects();
    openMain();
    ASSERT_EQ (mainSession()->loads.size(), 1u) << "the warm mount";
    EXPECT_EQ (mainSession()->loads.front().previous, art);

    // The answer carries the same identity, manifest path and digest as the warm mount, so the
    // keys are equal and the running load is left alone.
    answerWith ("silver-console");
    EXPECT_EQ (mainSession()->loads.size(), 1u) << "the same art is already loading";

    editor->reloadNativeSkin();
    auto changed = latestReload().success ("silver-console");
    // Only the digest differs from the default "0123abcd", which is enough to change the key. The
    // session gets a second load, this time without a previous package to reuse.
    changed.manifestSha256 = "99ff";
    latestReload().answer (changed);
    ASSERT_EQ (mainSession()->loads.size(), 2u) << "a changed manifest is loaded";
    EXPECT_EQ (mainSession()->loads.back().manifestSha256, "99ff");
    EXPECT_EQ (mainSession()->loads.back().previous, nullptr) << "kept art of another key is not offered";
}

//==============================================================================
TEST_F (EditorSkinsFixture, OpeningThePedalBoardAfterTheMainPageNeverLeavesTwoSessions)
{
    openEditor();
    openMain();
    // A copy is taken because latestReload refers to the newest entry, and opening the pedal board
    // adds another one.
    const auto mainRequest = latestReload();
    openEffects();

    // Two sessions made but never more than one alive means the main session is destroyed before
    // the effects session is constructed, not just soon afterwards.
    EXPECT_EQ (fakes.census.made, 2);
    EXPECT_EQ (fakes.census.mostAlive, 1);
    EXPECT_EQ (skins().mainSession(), nullptr);
    ASSERT_NE (effectsSession(), nullptr);
    EXPECT_TRUE (latestReload().request.effectsPage);

    // The main page's job comes back late: it no longer has a page to load.
    mainRequest.answer (mainRequest.success ("silver-console"));
    EXPECT_TRUE (effectsSession()->loads.empty());
    // Still loading, because the pedal board's own request is unanswered. The late main page
    // result must not end that wait.
    EXPECT_TRUE (state().skinLoading);
}

TEST_F (EditorSkinsFixture, PopupsOpenWhereThePictureShowsTheControlWhileASessionIsMounted)
{
    openEditor();
    openMain();
    // The control below has no bounds or parent, so this rectangle can only come back if the
    // lookup went through the mounted session.
    mainSession()->anchor = { 40, 50, 60, 20 };
    juce::Component control;

    const auto& anchor = editor->getArtboard().getEnvironment().popupAnchor;
    ASSERT_NE (anchor, nullptr);
    EXPECT_EQ (anchor (control), juce::Rectangle<int> (40, 50, 60, 20));

    editor->closeNativeSkin();
    // With no session there is no picture to anchor to, so the function itself is removed. Leaving
    // it set would keep a route to a session that is gone.
    EXPECT_EQ (editor->getArtboard().getEnvironment().popupAnchor, nullptr);
}

//==============================================================================
TEST_F (EditorSkinsFixture, APageOpeningAgainUnderTheSameSelectionMountsKeptArtAndNotAfterAChange)
{
    openEditor();
    const auto art = mainArt();
    showOnMain ("silver-console", art);
    // The first showing went through a reload and a finished load, so it does not count as warm.
    EXPECT_EQ (state().warmMountCount, 0u);

    openEffects();
    openMain();
    EXPECT_EQ (state().warmMountCount, 1u);
    ASSERT_EQ (mainSession()->loads.size(), 1u);
    EXPECT_EQ (mainSession()->loads.front().previous, art) << "no decode: the kept package is handed over";
    EXPECT_EQ (state().pending.family, "silver-console");

    const auto reloadsBefore = fakes.reloads.size();
    select ("black-console");
    EXPECT_EQ (fakes.reloads.size(), reloadsBefore + 1) << "a new choice reloads the open page";
    EXPECT_EQ (latestReload().request.selectedSkinId, "black-console");

    // The kept silver art belongs to the earlier selection. The reopened page therefore gets no
    // immediate load and waits for its reload, and the warm count stays at 1.
    openEffects();
    openMain();
    EXPECT_EQ (state().warmMountCount, 1u);
    EXPECT_TRUE (mainSession()->loads.empty());
}

TEST_F (EditorSkinsFixture, AReopenedEditorAdoptsArtRetainedUnderTheSameSelection)
{
    openEditor();
    const auto art = mainArt();
    showOnMain ("silver-console", art);

    // A plain reset is used instead of reopenFresh, which would clear the process's retained art
    // and leave nothing to adopt.
    editor.reset();
    openEditor();
    openMain();

    // No reload has been answered for this editor, so the family, the package and the manifest
    // path checked here all come from the retained entry.
    EXPECT_EQ (state().mountedSkinFamily, "silver-console");
    EXPECT_EQ (state().warmMountCount, 1u);
    ASSERT_EQ (mainSession()->loads.size(), 1u);
    EXPECT_EQ (mainSession()->loads.front().previous, art);
    EXPECT_EQ (mainSession()->loads.front().manifest, "/skins/silver-console/skin.json");
}

TEST_F (EditorSkinsFixture, AReopenedEditorWithAnotherSelectionReleasesTheRetainedArt)
{
    openEditor();
    const auto art = mainArt();
    showOnMain ("silver-console", art);

    editor.reset();
    openEditor();
    // The choice changes before any page opens, so the first page is the point where the retained
    // silver art meets a selection it does not fit.
    select ("black-console");
    openMain();

    EXPECT_EQ (state().warmMountCount, 0u);
    EXPECT_TRUE (mainSession()->loads.empty());
    EXPECT_TRUE (state().mountedSkinFamily.isEmpty());
    EXPECT_TRUE (skins().artworkCaches().main.empty());
    // A count of 1 rules out every other owner at once: the process's retained entry, the editor's
    // caches and the sessions. One forgotten reference would keep the pictures in memory.
    EXPECT_EQ (art.use_count(), 1) << "nothing but the test holds the art";
}

//==============================================================================
TEST_F (EditorSkinsFixture, OfTwoQuickReloadsOnlyTheLastOneApplies)
{
    for (const bool lastAnsweredFirst : { false, true })
    {
        SCOPED_TRACE (lastAnsweredFirst ? "last answered first" : "first answered first");
        reopenFresh();
        openMain();
        // Opening the page started the first reload and this starts the second, with neither
        // answered yet. Both orders of arrival are then tried.
        editor->reloadNativeSkin();
        ASSERT_EQ (fakes.reloads.size(), 2u);

        const auto first = fakes.reloads[0];
        const auto last = fakes.reloads[1];
        auto superseded = first.success ("silver-console");
        // The superseded answer differs from the last one in family and in availability, so if it
        // were applied, the menu would show silver-console and { true, false, false }.
        superseded.builtInComplete = { true, false, false };

        if (lastAnsweredFirst)
            last.answer (last.success ("ember-walnut"));
        first.answer (superseded);
        if (! lastAnsweredFirst)
        {
            EXPECT_TRUE (state().skinLoading) << "the superseded result changes nothing";
            last.answer (last.success ("ember-walnut"));
        }

        // One load in total: the superseded answer must not reach the session even briefly,
        // whichever answer came first.
        ASSERT_EQ (mainSession()->loads.size(), 1u);
        EXPECT_EQ (mainSession()->loads.front().manifest, "/skins/ember-walnut/skin.json");
        EXPECT_EQ (menu().displayedSkinId, "ember-walnut");
        EXPECT_EQ (menu().builtInAvailable, (std::array<bool, 3> { true, true, false }));
        EXPECT_FALSE (state().skinLoading);
    }
}

TEST_F (EditorSkinsFixture, AResultAfterTheSessionClosedOrTheEditorEndedIsDropped)
{
    for (const bool editorEnds : { false, true })
    {
        SCOPED_TRACE (editorEnds ? "editor ended" : "session closed");
        reopenFresh();
        openMain();
        // Copied so that the answer can still be delivered after the editor has been destroyed.
        const auto held = latestReload();
        auto result = held.success ("expansion.late-arrival");
        result.selectedSkinId = "expansion.late-arrival";
        // The result is marked as an expansion and lists one, so applying it by mistake would
        // leave traces in the palette slot and in the menu.
        result.fromExpansion = true;
        result.expansions.resize (1);
        result.expansions.front().id = "expansion.late-arrival";

        if (editorEnds)
            editor.reset();
        else
            editor->closeNativeSkin();

        held.answer (result);

        // The palette slot belongs to the process, so it can be checked even when the editor is
        // gone. The menu and state checks below need a living editor.
        EXPECT_FALSE (vornith::skin::ActiveSkinPalette::storage().fromExpansion);
        if (editor != nullptr)
        {
            EXPECT_TRUE (menu().expansionSkins.empty());
            EXPECT_EQ (skins().mainSession(), nullptr);
            EXPECT_FALSE (state().skinLoading);
        }
    }
}

//==============================================================================
TEST_F (EditorSkinsFixture, ArtOfAFamilyNoLongerShownIsFreedOnTheDisposalPool)
{
    struct Case
    {
        const char* name;
        bool effects;
    };

    for (const auto& c : { Case { "main page", false }, Case { "pedal board", true } })
    {
        SCOPED_TRACE (c.name);
        reopenFresh();
        auto services = fakes.services();
        // The real disposal replaces only this one service; reloads and sessions stay fake, so the
        // test still decides when art arrives. This has to happen before a page opens.
        services.dispose = vornith::skin::SkinArtDisposal::release;
        skins().useServices (services);

        // Records whether the tracked package was freed and on which thread. It has to outlive
        // that package, which the wait for the pool below ensures.
        FreedOn silverFreed;
        // Resolves the latest reload to the family and then lets the current page's session report
        // its art. With a null freed pointer the package is a plain one. The test keeps no pointer
        // to it, so the last owner is on the editor's side.
        auto showFamily = [&] (const juce::String& family, FreedOn* freed)
        {
            answerWith (family);
            if (c.effects)
                effectsSession()->finish (freed != nullptr ? trackedPackage<EffectsPackage> (*freed)
                                                           : std::make_shared<const EffectsPackage>());
            else
                mainSession()->finish (freed != nullptr ? trackedPackage<Package> (*freed) : mainArt());
        };

        c.effects ? openEffects() : openMain();
        showFamily ("silver-console", &silverFreed);
        editor->reloadNativeSkin();
        showFamily ("ember-walnut", nullptr);
        // The release is handed to another thread, so the record may only be read once the pool is
        // idle.
        vornith::skin::SkinArtDisposal::waitUntilIdle();

        ASSERT_TRUE (silverFreed.freed);
        EXPECT_NE (silverFreed.thread, std::this_thread::get_id());
        const auto& caches = skins().artworkCaches();
        // Silver must have left the cache of the page in use, while ember-walnut, now on screen,
        // must still be there. Emptying the whole cache would fail the second check.
        EXPECT_EQ (c.effects ? caches.effects.count ("silver-console") : caches.main.count ("silver-console"), 0u);
        EXPECT_EQ (c.effects ? caches.effects.count ("ember-walnut") : caches.main.count ("ember-walnut"), 1u);
    }
}

TEST_F (EditorSkinsFixture, AnExpansionThatCannotShowIsToldOncePerProcess)
{
    // The notice is remembered for the process, so a fixed id would already count as told when the
    // test is repeated.
    const auto chosen = unusedExpansionId ("expansion.vanished-");

    for (int editorNumber = 0; editorNumber < 2; ++editorNumber)
    {
        SCOPED_TRACE (editorNumber);
        // This clears retained art and the palette but not the memory of the notice, which is why
        // the second editor can prove that the notice is told once per process and not once per
        // editor.
        reopenFresh();
        select (chosen);
        openMain();

        // Each editor resolves the chosen expansion to silver twice, so four fallbacks in all lead
        // to a single notice, shown by the first editor.
        for (int reload = 0; reload < 2; ++reload)
        {
            if (reload > 0)
                editor->reloadNativeSkin();
            EXPECT_EQ (latestReload().request.selectedSkinId, chosen);
            answerWith ("silver-console");
        }

        EXPECT_EQ (editor->getNotices().shownCount(), editorNumber == 0 ? 1u : 0u);
        if (editorNumber == 0)
        {
            EXPECT_EQ (editor->getNotices().strip().getText(),
                       vornith::plugin::EditorNotices::missingSkinText ({}, "silver-console"));
        }
        EXPECT_EQ (editor->getSelectedSkinIdentifier(), chosen) << "the choice stays";
        EXPECT_EQ (state().pending.family, "silver-console");
    }
}

TEST_F (EditorSkinsFixture, TheSelectedExpansionsListedNameIsStoredWithoutAnotherReload)
{
    const auto chosen = unusedExpansionId ("expansion.walnut-grain-");
    openEditor();
    select (chosen);
    openMain();

    auto result = latestReload().success (chosen);
    result.fromExpansion = true;
    result.expansions.resize (2);
    result.expansions[0].id = "expansion.other-skin";
    result.expansions[0].name = "Other";
    // The chosen expansion is second in the list, so taking the first name instead of matching the
    // id would store "Other".
    result.expansions[1].id = chosen;
    result.expansions[1].name = "Walnut Grain";
    const auto reloadsBefore = fakes.reloads.size();
    latestReload().answer (result);
    // Pending messages are delivered before the count is compared, so a reload set off by a
    // preference broadcast would have had its chance to appear.
    dispatchPendingMessages();

    const juce::SharedResourcePointer<vornith::skin::SkinPreference> preference;
    EXPECT_EQ (preference->getExpansionDisplayName(), "Walnut Grain");
    EXPECT_EQ (editor->getSelectedSkinIdentifier(), chosen);
    EXPECT_EQ (fakes.reloads.size(), reloadsBefore) << "the same identifier broadcasts no change";
    ASSERT_EQ (menu().expansionSkins.size(), 2u);
    EXPECT_EQ (menu().expansionName (chosen), "Walnut Grain");
    EXPECT_TRUE (vornith::skin::ActiveSkinPalette::storage().fromExpansion);

    // The preference is shared and outlives this editor, so a persisted silver choice is put back
    // for the tests that follow.
    editor->setSelectedSkin (vornith::skin::SkinId::silverConsole, true);
}

//==============================================================================
TEST_F (EditorSkinsFixture, TheSelectedBuiltInSkinIsReadFromTheIdentifier)
{
    openEditor();
    // An expansion identifier has no built-in counterpart: getSelectedSkin answers silverConsole
    // for it, while the identifier itself is returned unchanged.
    const std::pair<const char*, vornith::skin::SkinId> cases[] {
        { "silver-console", vornith::skin::SkinId::silverConsole },
        { "ember-walnut", vornith::skin::SkinId::emberWalnut },
        { "black-console", vornith::skin::SkinId::blackConsole },
        { "expansion.walnut-grain", vornith::skin::SkinId::silverConsole },
    };

    for (const auto& [identifier, skin] : cases)
    {
        SCOPED_TRACE (identifier);
        editor->setSelectedSkinIdentifier (identifier, false);
        EXPECT_EQ (editor->getSelectedSkinIdentifier(), identifier);
        EXPECT_EQ (editor->getSelectedSkin(), skin);
    }

    // Only a persisted choice reaches the file a new preference reads.
    editor->setSelectedSkin (vornith::skin::SkinId::blackConsole, false);
    // A separately constructed preference reads the stored choice, not the session's. It still
    // finds silver-console after black was chosen without persisting, which relies on earlier
    // tests having left silver stored.
    EXPECT_EQ (vornith::skin::SkinPreference().getIdentifier(), "silver-console");
    editor->setSelectedSkin (vornith::skin::SkinId::emberWalnut, true);
    EXPECT_EQ (vornith::skin::SkinPreference().getIdentifier(), "ember-walnut");
    // Restores the stored choice, because the ember-walnut written just above would otherwise be
    // read by later tests.
    editor->setSelectedSkin (vornith::skin::SkinId::silverConsole, true);
}
} // namespace quarmelo::test
