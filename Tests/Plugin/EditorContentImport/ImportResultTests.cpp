// What the editor does once content is installed, over fake editor services:
// presets rescanned, the skin list rebuilt, a single new skin cached, applied
// and its panel closed only while that panel is the one showing and the
// user kept the skin they had; otherwise at most the skin in use reloaded.

#include "Plugin/Editor/ContentImport/ContentImportResults.h"
#include "UI/Skin/Package.h"

#include "TestFolders.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace
{
using vornith::plugin::ContentImportResults;
using vornith::plugin::MainArtworkCache;
using Result = ContentImportResults::Result;

/** The editor as the result handling sees it, writing down every call. */
struct FakeEditor : ContentImportResults::Panels
{
    // The services that act write to the log in the order they are called. The two questions, for
    // the current skin and for a listed skin, leave no entry, so the handler may ask them as often
    // as it likes.
    FakeEditor()
    {
        auto& s = services;
        s.rescanPresets = [this] { log.push_back ("rescan"); };
        s.currentSkinIdentifier = [this] { return skin; };
        // The completion is held back until finishRefreshes(), which gives a test room to close
        // the panel or choose another skin in between.
        s.refreshExpansionSkinList = [this] (std::function<void()> done)
        {
            log.push_back ("refresh");
            pendingRefreshes.push_back (std::move (done));
        };
        s.hasExpansionSkin = [this] (const juce::String& id) { return listedSkins.contains (id); };
        s.cacheMainArtwork = [this] (const juce::String& id, const MainArtworkCache& entry)
        {
            log.push_back ("cache " + id);
            cache[id] = entry;
        };
        // Only logged: skin keeps its value, so a test that wants the user to switch skins sets
        // the member itself.
        s.setSelectedSkinIdentifier = [this] (const juce::String& id, bool persist)
        { log.push_back ("select " + id + (persist ? " saved" : " for the session")); };
        s.reloadNativeSkin = [this] { log.push_back ("reload " + skin); };
        s.showNotice = [this] (const juce::String& text, int ms) { log.push_back ("notice " + text + " " + juce::String (ms)); };
    }

    // Import 0 stands for no panel. Without the first check, a closed panel, where showing is 0,
    // would count as showing for import 0.
    bool isShowing (std::uint64_t import) const override { return import != 0 && import == showing; }
    // Logged even when the import is not the one showing, so a needless dismissal makes the
    // comparison of the log fail.
    void dismiss (std::uint64_t import) override
    {
        log.push_back ("dismiss " + juce::String ((juce::int64) import));
        if (import == showing)
            showing = 0;
    }

    /** Lets the skin list refreshes that were asked for complete. */
    void finishRefreshes()
    {
        // The list is moved out first because a completion may ask for another refresh, which
        // would otherwise grow the vector being walked. clear() then puts the moved-from vector
        // into a known state.
        auto refreshes = std::move (pendingRefreshes);
        pendingRefreshes.clear();
        for (auto& done : refreshes)
            done();
    }

    vornith::plugin::ImportResultServices services;
    juce::String skin = "silver-console";
    juce::StringArray listedSkins { "expansion.aurora", "expansion.borealis" };
    // Matches the import number 1 that the tests pass to callbackFor, so by default the panel of
    // the import under test is showing.
    std::uint64_t showing = 1;
    std::vector<juce::String> log;
    std::vector<std::function<void()>> pendingRefreshes;
    std::map<juce::String, MainArtworkCache> cache;
};

// Builds a record that qualifies for the cache: its package is set and its skin id is that of the
// installed skin. The tests spoil one of these at a time.
Result::MainArtwork artworkOf (const juce::String& skinId)
{
    Result::MainArtwork artwork;
    artwork.skinId = skinId;
    artwork.validationKey = "key-7f3a";
    artwork.manifestSha256 = "9c1e4b";
    artwork.manifestFile = "/content/skins/" + skinId + "/main/manifest.json";
    artwork.projection = juce::JSON::parse (R"({"scale": 0.5})");
    artwork.package = std::make_shared<vornith::skin::native::Package>();
    return artwork;
}

// Artwork is added only for a single skin. With none or several the record keeps its default,
// while the preset count is 3 in each case.
Result installed (juce::StringArray skins)
{
    Result result;
    result.presetCount = 3;
    result.skinCount = skins.size();
    result.message = "Installed.";
    result.skinIds = skins;
    if (skins.size() == 1)
        result.mainArtwork = artworkOf (skins[0]);
    return result;
}

const juce::String importedNotice = "notice Content imported. Your current sound is unchanged. 7000";

TEST (ContentImportResults, WhatAnInstallationLeadsToDependsOnSkinsPanelAndTheUsersChoice)
{
    struct Case
    {
        const char* why;
        const char* skinAtStart;
        const char* skinWhenInstalled;
        juce::StringArray skins;
        // 1 is the panel of the import under test, 2 that of a later import, and 0 means that none
        // is open.
        std::uint64_t showingWhenInstalled;
        std::uint64_t showingAfterRefresh;
        // Null leaves the skin as it was; otherwise this skin is in use by the time the refresh
        // completes.
        const char* chosenDuringRefresh;
        std::vector<juce::String> expected;
    };
    // The skin is applied only if one listed skin was installed, panel 1 shows both before and
    // after the refresh, and the skin in use is still the one from the start. If a case fails only
    // at the end, as when the panel goes from 1 to 0 during the refresh, the log stops at
    // "refresh". A skin that is already in use is reloaded instead of selected.
    const Case cases[] = {
        { "one new skin, panel open, no skin switch", "silver-console", "silver-console", { "expansion.aurora" }, 1, 1,
          nullptr,
          { "rescan", "refresh", "cache expansion.aurora", "select expansion.aurora saved", "dismiss 1",
            importedNotice } },
        { "an update of the skin in use", "expansion.aurora", "expansion.aurora", { "expansion.aurora" }, 1, 1, nullptr,
          { "rescan", "refresh", "cache expansion.aurora", "reload expansion.aurora", "dismiss 1", importedNotice } },
        { "two skins while an expansion skin is in use", "expansion.aurora", "expansion.aurora",
          { "expansion.aurora", "expansion.borealis" }, 1, 1, nullptr,
          { "rescan", "refresh", "reload expansion.aurora" } },
        { "two skins while a built-in skin is in use", "silver-console", "silver-console",
          { "expansion.aurora", "expansion.borealis" }, 1, 1, nullptr, { "rescan", "refresh" } },
        { "presets only while a built-in skin is in use", "silver-console", "silver-console", {}, 1, 1, nullptr,
          { "rescan", "refresh" } },
        { "presets only while an expansion skin is in use", "expansion.borealis", "expansion.borealis", {}, 1, 1,
          nullptr, { "rescan", "refresh", "reload expansion.borealis" } },
        { "panel closed while the list was rebuilt", "silver-console", "silver-console", { "expansion.aurora" }, 1, 0,
          nullptr, { "rescan", "refresh" } },
        { "panel cancelled before the installation finished", "silver-console", "silver-console",
          { "expansion.aurora" }, 0, 0, nullptr, { "rescan", "refresh" } },
        { "panel replaced by the next import's", "silver-console", "silver-console", { "expansion.aurora" }, 2, 2,
          nullptr, { "rescan", "refresh" } },
        { "another skin chosen before the installation finished", "silver-console", "ember-walnut",
          { "expansion.aurora" }, 1, 1, nullptr, { "rescan", "refresh" } },
        { "another skin chosen while the list was rebuilt", "expansion.aurora", "expansion.aurora",
          { "expansion.aurora" }, 1, 1, "expansion.borealis", { "rescan", "refresh" } },
        { "the new skin is not in the rebuilt list", "silver-console", "silver-console", { "expansion.unlisted" }, 1,
          1, nullptr, { "rescan", "refresh" } },
    };

    for (const auto& c : cases)
    {
        FakeEditor editor;
        // The services read the editor's members when they are called, so the skin and panel set
        // after this line are the ones the handler sees.
        ContentImportResults results (editor.services, editor);
        editor.skin = c.skinWhenInstalled;
        editor.showing = c.showingWhenInstalled;

        results.callbackFor (1, c.skinAtStart) (installed (c.skins));
        // Exactly one refresh is asked for, and it is still open here, so the changes below fall
        // between the installation and its follow-up.
        EXPECT_EQ (editor.pendingRefreshes.size(), 1u) << c.why;

        editor.showing = c.showingAfterRefresh;
        if (c.chosenDuringRefresh != nullptr)
            editor.skin = c.chosenDuringRefresh;
        editor.finishRefreshes();

        EXPECT_EQ (editor.log, c.expected) << c.why;
        // The notice closes the log of the cases in which the skin was applied or reloaded for its
        // panel. There, dismiss has set showing to 0; elsewhere it keeps its value, so a replacing
        // panel 2 is still 2.
        const bool applied = ! c.expected.empty() && c.expected.back() == importedNotice;
        EXPECT_EQ (editor.showing, applied ? 0u : c.showingAfterRefresh) << c.why << ": the panel stays open";
    }
}

TEST (ContentImportResults, TheCachedArtworkIsTheRecordsFieldByField)
{
    FakeEditor editor;
    ContentImportResults results (editor.services, editor);
    const auto result = installed ({ "expansion.aurora" });

    results.callbackFor (1, "silver-console") (result);
    editor.finishRefreshes();

    ASSERT_EQ (editor.cache.count ("expansion.aurora"), 1u);
    const auto& entry = editor.cache["expansion.aurora"];
    // The key joins five parts with line breaks: skin id, manifest file, manifest hash, validation
    // key and the word "playback". A change in one of them gives another key.
    EXPECT_EQ (entry.loadKey, "expansion.aurora\n/content/skins/expansion.aurora/main/manifest.json\n9c1e4b\nkey-7f3a\nplayback");
    // Comparing shared pointers compares addresses, so an equal copy of the package would fail.
    EXPECT_EQ (entry.package, result.mainArtwork.package) << "shared, not copied";
    EXPECT_EQ (entry.manifest, "/content/skins/expansion.aurora/main/manifest.json");
    EXPECT_EQ (entry.manifestSha256, "9c1e4b");
    // Compared as one-line JSON text, so what counts is the content of the projection and not
    // which object holds it.
    EXPECT_EQ (juce::JSON::toString (entry.projection, true), juce::JSON::toString (result.mainArtwork.projection, true));
}

TEST (ContentImportResults, ArtworkThatIsNotTheNewSkinsReadyPackageIsNotCachedButTheSkinIsStillApplied)
{
    struct Case
    {
        const char* why;
        std::function<void (Result::MainArtwork&)> change;
    };
    // The first two changes each break one condition, the package being there and the id matching;
    // the third empties the record and breaks both.
    const Case cases[] = {
        { "no decoded package", [] (Result::MainArtwork& a) { a.package.reset(); } },
        { "another skin's artwork", [] (Result::MainArtwork& a) { a.skinId = "expansion.borealis"; } },
        { "no artwork at all", [] (Result::MainArtwork& a) { a = {}; } },
    };
    for (const auto& c : cases)
    {
        FakeEditor editor;
        ContentImportResults results (editor.services, editor);
        auto result = installed ({ "expansion.aurora" });
        c.change (result.mainArtwork);

        results.callbackFor (1, "silver-console") (result);
        editor.finishRefreshes();

        EXPECT_TRUE (editor.cache.empty()) << c.why;
        // Apart from the missing cache entry, this is the log of a normal installation: the
        // artwork has no say in whether the skin is selected.
        EXPECT_EQ (editor.log, (std::vector<juce::String> { "rescan", "refresh", "select expansion.aurora saved",
                                                             "dismiss 1", importedNotice }))
            << c.why;
    }
}

TEST (ContentImportResults, TheProofFlagIsSetOnlyWhenTheSwitchIsExactlyOne)
{
    struct Case
    {
        const char* value;
        bool permitted;
    };
    // The near misses rule out looser readings: " 1" would pass if blanks were trimmed, "11" if
    // only the first character counted, and "0" if being set were enough.
    for (const auto& c : { Case { nullptr, false }, Case { "1", true }, Case { "0", false }, Case { "", false },
                           Case { "true", false }, Case { " 1", false }, Case { "11", false } })
    {
        const quarmelo::test::ScopedEnvironment proof ("QUARMELO_ALLOW_SKIN_PROOF", c.value);

        // The variable changes within one process, so it has to be read at each call. A value read
        // once and kept would already fail at the second case, which goes from unset to "1".
        EXPECT_EQ (ContentImportResults::cacheEntryFor (artworkOf ("expansion.aurora")).allowProof, c.permitted)
            << (c.value == nullptr ? "unset" : c.value);
    }
}

TEST (ContentImportResults, AResultArrivingAfterTheEditorIsGoneDoesNothing)
{
    FakeEditor editor;
    // Declared outside the block so that it outlives the handler it came from. The editor lives on
    // as well, so a stray call would show in its log.
    ContentImportResults::Callback callback;
    {
        ContentImportResults results (editor.services, editor);
        callback = results.callbackFor (1, "silver-console");

        // The list refresh outlives the handler too: its completion is dropped.
        results.callbackFor (1, "silver-console") (installed ({ "expansion.aurora" }));
    }
    // The open refresh completes first and the unused callback runs next, both without a handler.
    // The two log entries come from the call made while it still existed.
    editor.finishRefreshes();
    callback (installed ({ "expansion.aurora" }));

    EXPECT_EQ (editor.log, (std::vector<juce::String> { "rescan", "refresh" }));
}

TEST (ContentImportResults, WithoutASkinListTheFollowUpRunsAtOnceAndAppliesNothing)
{
    FakeEditor editor;
    // Both services are cleared before the handler is built, so it never sees a skin list.
    editor.services.refreshExpansionSkinList = nullptr;
    editor.services.hasExpansionSkin = nullptr;
    editor.skin = "expansion.aurora";
    ContentImportResults results (editor.services, editor);

    results.callbackFor (1, "expansion.aurora") (installed ({ "expansion.aurora" }));

    // No refresh is left to finish, so the follow-up has run inside the callback. With nothing
    // listed the new skin is neither cached nor selected and the panel stays, but the expansion
    // skin in use is still reloaded.
    EXPECT_EQ (editor.log, (std::vector<juce::String> { "rescan", "reload expansion.aurora" }));
    EXPECT_EQ (editor.showing, 1u);
}
} // namespace
