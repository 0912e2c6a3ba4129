// The skin reload job on generated skin roots: which skin it resolves and
// why, the sentence of each failure, the expansion road with its skipped
// validations and fallbacks, and the result it posts (or does not).

#include "MessagePump.h"
#include "ReloadFixture.h"

#include "UI/Skin/ArtworkDigest.h"
#include "UI/SkinReload/ExpansionSkinRoad.h"
#include "UI/SkinReload/SkinReloadJob.h"

#include <gtest/gtest.h>

namespace quarmelo::test
{
namespace
{
using vornith::skin::ExpansionSkinRoad;
using vornith::skin::SkinReloadJob;
using vornith::skin::SkinReloadRequest;
using vornith::skin::SkinReloadResult;
using vornith::skin::native::ExpansionSkinPackage;
using vornith::skin::native::Package;
using vornith::skin::native::SkinPalette;

using BuiltInReload = ReloadFixture;

// Runs the reload job on generated skin roots and installed expansions and checks which skin,
// manifest, projection, keys and error text come out. Most tests call resolve directly for its
// decisions, while a few go through run and pump the message loop to see what is posted. The
// expansion tests replace the artwork stage of validation with a counting fake that can also
// throw, change files or move the token. Table rows build their own root or empty the user folder
// first, so that one row's changes do not decide the next.
juce::MemoryBlock pngOfSize (int width, int height)
{
    juce::Image picture (juce::Image::ARGB, width, height, true);
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (picture, out);
    return out.getMemoryBlock();
}

TEST_F (BuiltInReload, TheSelectedCompleteSkinIsResolvedWithItsManifestAndProjection)
{
    const auto result = SkinReloadJob::resolve (request ("silver-console"));
    const auto manifest = silver().getChildFile ("skin.json");

    EXPECT_EQ (result.errorText, "");
    EXPECT_EQ (result.resolvedSkinId, "silver-console");
    EXPECT_EQ (result.selectedSkinId, "silver-console");
    // The generated root holds a complete silver skin and neither of the other two, so one flag is
    // set.
    EXPECT_EQ (result.builtInComplete, (std::array<bool, 3> { true, false, false }));
    EXPECT_EQ (result.manifest, manifest.getFullPathName());
    EXPECT_EQ (result.manifestSha256, kembrot::ui::runtime::artworkFileSha256 (manifest));
    // The file is parsed again here, and juce::var compares objects by pointer, so the two trees
    // need a comparison by content.
    EXPECT_TRUE (vornith::skin::native::same (result.projection,
                                              juce::JSON::parse (silver().getChildFile ("projection.json"))));
    EXPECT_FALSE (result.fromExpansion);
    // From here on, the fields that only an expansion fills must still hold their defaults.
    EXPECT_EQ (result.palette, SkinPalette {});
    EXPECT_EQ (result.validationKey, "");
    EXPECT_EQ (result.validatedPackage, nullptr);
}

TEST_F (BuiltInReload, TheEffectsPageNamesItsManifestAndReadsNoProjection)
{
    // With the file gone, any attempt to read a projection would end in an error text. It also
    // shows that a missing projection does not make the skin incomplete.
    silver().getChildFile ("projection.json").deleteFile();
    const auto result = SkinReloadJob::resolve (request ("silver-console", true));
    const auto manifest = silver().getChildFile ("effects/effects.json");

    EXPECT_EQ (result.errorText, "");
    EXPECT_TRUE (result.effectsPage);
    EXPECT_EQ (result.manifest, manifest.getFullPathName());
    EXPECT_EQ (result.manifestSha256, kembrot::ui::runtime::artworkFileSha256 (manifest));
    EXPECT_TRUE (result.projection.isVoid());
}

// One row of the fallback table. The change receives the folder that holds all skins, and an empty
// one leaves the root as generated.
struct FallbackCase
{
    const char* what;
    juce::String selected;
    std::function<void (const juce::File& skinRoot)> change;
    juce::String resolved;
    juce::String error;
};

TEST_F (BuiltInReload, IncompleteOrUnknownSelectionsFallBackToSilver)
{
    // A skin counts as complete only with both its main and its effects manifest, so deleting one
    // of them is enough.
    const auto removeSilverEffects = [] (const juce::File& skins)
    { skins.getChildFile ("silver-console/effects/effects.json").deleteFile(); };
    const auto copySilverAs = [] (const juce::String& id)
    {
        // The id is captured by value because the returned lambda runs long after this call has
        // ended.
        return [id] (const juce::File& skins)
        {
            skins.getChildFile ("silver-console").copyDirectoryTo (skins.getChildFile (id));

            // A plain copy would still call itself silver-console and fail the identity check
            // under its new folder name. The written value, such as "ember-walnut-copy", also
            // passes through the hyphen suffix rule.
            for (const auto* manifest : { "skin.json", "effects/effects.json" })
                editJson (skins.getChildFile (id).getChildFile (manifest), [&] (juce::var& v)
                          { v.getDynamicObject()->setProperty ("id", id + "-copy"); });
        };
    };

    // A complete selection is used, otherwise a complete silver skin takes its place without an
    // error. When silver is incomplete too, a built-in selection keeps its own id in the result
    // and the sentence, while a missing expansion is reported as silver-console.
    const std::vector<FallbackCase> cases {
        { "ember incomplete", "ember-walnut", {}, "silver-console", "" },
        { "black incomplete", "black-console", {}, "silver-console", "" },
        { "unknown id", "gold-console", {}, "silver-console", "" },
        { "expansion not installed", "expansion.gone", {}, "silver-console", "" },
        { "ember complete", "ember-walnut", copySilverAs ("ember-walnut"), "ember-walnut", "" },
        { "nothing complete", "black-console", removeSilverEffects, "black-console",
          "Complete Synth and FX artwork is not installed for black-console" },
        { "silver incomplete", "silver-console", removeSilverEffects, "silver-console",
          "Complete Synth and FX artwork is not installed for silver-console" },
        { "expansion gone, nothing complete", "expansion.gone", removeSilverEffects, "silver-console",
          "Complete Synth and FX artwork is not installed for silver-console" },
        { "ember, nothing complete", "ember-walnut", removeSilverEffects, "ember-walnut",
          "Complete Synth and FX artwork is not installed for ember-walnut" },
    };

    for (const auto& testCase : cases)
    {
        // The changes delete and copy files, so each row works on a root of its own and not on the
        // fixture's.
        ScratchFolder other;
        const GeneratedSkinRoot fresh (other.child ("skins"));

        if (testCase.change)
            testCase.change (fresh.root);

        auto made = request (testCase.selected);
        // The request names the fixture's root until this line points it at the row's.
        made.skinRoot = fresh.root.getFullPathName();
        const auto result = SkinReloadJob::resolve (made);

        EXPECT_EQ (result.resolvedSkinId, testCase.resolved) << testCase.what;
        EXPECT_EQ (result.errorText, testCase.error) << testCase.what;
        // The digest is empty exactly in the rows that report an error.
        EXPECT_EQ (result.manifestSha256.isEmpty(), testCase.error.isNotEmpty()) << testCase.what;
    }
}

// One row of the built-in failure table. Unlike the fallback rows, the change receives the silver
// skin's own folder.
struct MessageCase
{
    const char* what;
    std::function<void (const juce::File& silver)> change;
    const char* sentence;
    bool proofAllowed = false;
};

// Adds the key or replaces its value. The file must hold a JSON object at the top, because
// getDynamicObject gives null for anything else.
void setKey (const juce::File& file, const juce::String& key, const juce::var& value)
{
    ReloadFixture::editJson (file, [&] (juce::var& v) { v.getDynamicObject()->setProperty (key, value); });
}

TEST_F (BuiltInReload, EachFailureOfTheBuiltInRoadHasItsSentence)
{
    const auto mainManifest = [] (const juce::File& s) { return s.getChildFile ("skin.json"); };
    const auto writeProjection = [] (const juce::String& text)
    { return [text] (const juce::File& s) { s.getChildFile ("projection.json").replaceWithText (text); }; };

    // Leaves the projection only under its proof name. With named true the descriptor asks for
    // projection.json outright, and with false the empty string falls through to the same default
    // name. The flag is captured by value since it is gone once this outer lambda returns.
    const auto provedOnly = [&] (bool named)
    {
        return [&, named] (const juce::File& s)
        {
            setKey (mainManifest (s), "projectionFile", named ? "projection.json" : "");
            s.getChildFile ("projection.json").moveFileTo (s.getChildFile ("projection-proof.json"));
        };
    };

    // A skin that is complete but has a bad projection reports the sentence and does not fall
    // back, since silver is already the skin shown.
    const std::vector<MessageCase> cases {
        { "untouched", {}, "" },
        { "projection missing", [] (const juce::File& s) { s.getChildFile ("projection.json").deleteFile(); },
          "Measured projection missing or oversized" },
        { "projection too large",
          [] (const juce::File& s)
          {
              // One byte over 8 MiB. The padded text is still a valid object, so only its size can
              // be refused.
              const auto bytes = paddedTo ("{}", 8388609);
              s.getChildFile ("projection.json").replaceWithData (bytes.getData(), bytes.getSize());
          },
          "Measured projection missing or oversized" },
        { "projection at the limit",
          [] (const juce::File& s)
          {
              // Exactly 8 MiB, the largest projection still accepted.
              const auto bytes = paddedTo ("{}", 8388608);
              s.getChildFile ("projection.json").replaceWithData (bytes.getData(), bytes.getSize());
          },
          "" },
        { "projection an array", writeProjection ("[]"), "Invalid measured projection" },
        { "projection nested too deep",
          writeProjection (juce::String::repeatedString ("[", 5000) + juce::String::repeatedString ("]", 5000)),
          "Invalid measured projection" },
        { "projection outside", [&] (const juce::File& s) { setKey (mainManifest (s), "projectionFile", "../p.json"); },
          "Invalid projection path" },
        { "projection with dots", [&] (const juce::File& s) { setKey (mainManifest (s), "projectionFile", "a..json"); },
          "Invalid projection path" },
        { "source projection with dots",
          [&] (const juce::File& s)
          {
              // The first key must be emptied, because a non-empty projectionFile would win and
              // the source path would never be looked at.
              setKey (mainManifest (s), "projectionFile", "");
              // This path leads back to a file that exists, so the dots alone cause the refusal.
              setKey (mainManifest (s), "sourceProjection", "x/../projection.json");
          },
          "Invalid projection path" },
        { "projection elsewhere",
          [&] (const juce::File& s)
          {
              s.getChildFile ("projection.json").copyFileTo (s.getChildFile ("measured.json"));
              // Once the default is deleted, the projection can be found only through the name in
              // the descriptor.
              s.getChildFile ("projection.json").deleteFile();
              setKey (mainManifest (s), "projectionFile", "measured.json");
          },
          "" },
        { "proof projection without proofs", provedOnly (false), "Measured projection missing or oversized" },
        { "proof projection with proofs", provedOnly (false), "", true },
        // The proof stands in for the default name only, never for a name
        // the descriptor gives.
        { "proof projection for a named file", provedOnly (true), "Measured projection missing or oversized", true },
    };

    for (const auto& testCase : cases)
    {
        ScratchFolder other;
        const GeneratedSkinRoot fresh (other.child ("skins"));

        if (testCase.change)
            testCase.change (fresh.silverConsole());

        auto made = request ("silver-console");
        made.skinRoot = fresh.root.getFullPathName();
        made.proofAllowed = testCase.proofAllowed;
        const auto result = SkinReloadJob::resolve (made);

        EXPECT_EQ (result.errorText, testCase.sentence) << testCase.what;
        // The projection is an object exactly when there is no sentence, so a failed row must not
        // hand over a partly read one.
        EXPECT_EQ (result.projection.isObject(), juce::String (testCase.sentence).isEmpty()) << testCase.what;
    }
}

TEST_F (BuiltInReload, SharedMetadataThatDiffersFromTheBuildStopsTheJob)
{
    // A root inside a folder named like a shared store must prove its
    // metadata against that store's inventory; here there is none.
    const auto store = scratch.child (juce::String::repeatedString ("ab", 32));
    // The store folder's name is 64 hex digits, the length of a SHA-256 digest, and the skin root
    // lies directly inside it.
    const GeneratedSkinRoot inStore (store.getChildFile ("skins"));
    auto made = request ("silver-console");
    made.skinRoot = inStore.root.getFullPathName();

    const auto result = SkinReloadJob::resolve (made);

    EXPECT_EQ (result.errorText, "Installed shared artwork metadata differs from this build");
    // The skin is already chosen when the job stops, but no manifest has been named yet.
    EXPECT_EQ (result.resolvedSkinId, "silver-console");
    EXPECT_EQ (result.manifest, "");
}

//==============================================================================
/** Expansion reloads with the artwork stage of validation replaced: each
    test says what validation finds, and the fake counts its calls. */
class ExpansionReload : public ReloadFixture
{
protected:
    // Prepares an expansion with an accent colour but writes nothing to disk. Tests call install()
    // for that, often after changing the skin further.
    ExpansionReload()
    {
        auto& skin = expansion ("expansion.derived");
        skin.editDescriptor = [] (juce::DynamicObject& d)
        {
            // The raw pointer is not leaked: DynamicObject is reference counted, and the var built
            // from it below takes ownership.
            auto* colours = new juce::DynamicObject();
            colours->setProperty ("accent", "#123456");
            d.setProperty ("colours", juce::var (colours));
        };
    }

    // Writes whatever `derived` holds at the time, so changes to the skin must come before this
    // call.
    juce::File install() { return installExpansion (*derived); }

    // Reads the package back from disk on every call, so its key reflects the files as they are
    // now. at(0) throws when nothing is installed, and tests that install again empty the user
    // folder first so that the first entry is the right one.
    ExpansionSkinPackage installed() const
    {
        const auto all = ExpansionSkinPackage::discover (user(), false);
        return all.at (0);
    }

    // Counts across the whole test, including direct calls to the road, unless a test sets it back
    // to zero.
    std::atomic<int> validations { 0 };
    // Empty means that validation passes. A test may throw from it to refuse the artwork, or
    // change files and the token while validation is under way.
    std::function<void (const ExpansionSkinPackage&, const ExpansionSkinPackage::CancelTest&)> duringValidation;
    // One shared package for the whole test, so a result can be checked for this very object and
    // not just for equal content.
    std::shared_ptr<const Package> decoded = std::make_shared<Package>();

    // Declared after the members its lambda uses. They are therefore built before the fake is put
    // in place and destroyed only after the previous stage is back.
    ScopedArtworkStage stage { [this] (const ExpansionSkinPackage& package, const juce::File&, bool,
                                       const ExpansionSkinPackage::CancelTest& cancel,
                                       std::shared_ptr<const Package>* mainOut, bool checkAllOrders)
                               {
                                   // Counted before anything can throw, so a refused validation
                                   // counts as well.
                                   ++validations;
                                   EXPECT_FALSE (checkAllOrders) << "a reload checks the shown order only";

                                   // Runs before the package is handed out, so a throw leaves the
                                   // caller's pointer untouched.
                                   if (duringValidation)
                                       duringValidation (package, cancel);

                                   // A caller that wants no decoded page passes null, which must
                                   // not be written through.
                                   if (mainOut != nullptr)
                                       *mainOut = decoded;
                               } };
};

TEST_F (ExpansionReload, AValidExpansionIsResolvedWithItsPaletteAndValidatedPackage)
{
    const auto folder = install();
    const auto result = SkinReloadJob::resolve (request ("expansion.derived"));

    // Stops here on an error, since the checks below would only repeat that one failure.
    ASSERT_EQ (result.errorText, "");
    EXPECT_EQ (result.resolvedSkinId, "expansion.derived");
    EXPECT_TRUE (result.fromExpansion);
    // The six hex digits of the descriptor give an opaque colour, so "#123456" becomes 0xFF123456.
    EXPECT_EQ (result.palette.accent, juce::Colour (0xFF123456u));
    // The manifest comes from the installed bank skin, whose inner folder is also called
    // silver-console, and not from the built-in root.
    EXPECT_EQ (result.manifest, folder.getChildFile ("silver-console/skin.json").getFullPathName());
    EXPECT_TRUE (result.projection.isObject());
    EXPECT_EQ (result.validatedPackage, decoded);
    EXPECT_EQ (validations, 1);
    ASSERT_EQ (result.expansions.size(), 1u);

    // Rebuilds the expected key by hand: the package's own key for this skin root, plus a line
    // that says "playback". The request is made only to learn the root, so its empty selection
    // does not matter.
    const auto key = installed().validationKey (juce::File (request ("").skinRoot), false, {}) + "\nplayback";
    EXPECT_EQ (result.validationKey, key);
    // A successful resolve also marks the key, which lets a later reload skip the artwork stage.
    EXPECT_TRUE (ExpansionSkinPackage::wasValidated (key));

    // The effects page of the same expansion names the other manifest and leaves the projection
    // void.
    const auto effects = SkinReloadJob::resolve (request ("expansion.derived", true));
    EXPECT_EQ (effects.errorText, "");
    EXPECT_EQ (effects.manifest, folder.getChildFile ("silver-console/effects/effects.json").getFullPathName());
    EXPECT_TRUE (effects.projection.isVoid());
}

TEST_F (ExpansionReload, ValidationIsSkippedForAKeySeenBefore)
{
    // Each case installs the skin under its own bank name, so every case
    // starts from a key no earlier test marked.
    struct SkipCase
    {
        const char* what;
        // Runs after the skin is on disk and receives the key the job is about to compute, so a
        // row can plant it in the request or among the marked keys.
        std::function<void (SkinReloadRequest&, const juce::String& key)> before;
        int validations;
    };

    // Validation is skipped when the key equals the editor's last one or has been marked, and a
    // mark without the "\nplayback" ending is enough. The last row swaps the key's first line for
    // "/elsewhere" and keeps the rest, which must not count as a match.
    const std::vector<SkipCase> cases {
        { "new key", {}, 1 },
        { "editor's last key", [] (SkinReloadRequest& r, const juce::String& key) { r.lastValidatedExpansionKey = key; },
          0 },
        { "marked key", [] (SkinReloadRequest&, const juce::String& key) { ExpansionSkinPackage::markValidated (key); },
          0 },
        { "marked without playback",
          [] (SkinReloadRequest&, const juce::String& key)
          { ExpansionSkinPackage::markValidated (key.upToLastOccurrenceOf ("\nplayback", false, false)); },
          0 },
        { "marked for another root",
          [] (SkinReloadRequest&, const juce::String& key)
          { ExpansionSkinPackage::markValidated ("/elsewhere" + key.fromFirstOccurrenceOf ("\n", true, false)); },
          1 },
    };

    int bank = 0;

    for (const auto& testCase : cases)
    {
        // Removes the previous bank, because installed() takes the first package it finds.
        user().deleteRecursively();
        derived->writeAsBankSkin (user(), "Bank" + juce::String (++bank));
        auto made = request ("expansion.derived");
        const auto key = installed().validationKey (juce::File (made.skinRoot), false, {}) + "\nplayback";

        if (testCase.before)
            testCase.before (made, key);

        // Set to zero per row so that the count belongs to this resolve alone.
        validations = 0;
        const auto result = SkinReloadJob::resolve (made);

        EXPECT_EQ (result.errorText, "") << testCase.what;
        EXPECT_EQ (result.resolvedSkinId, "expansion.derived") << testCase.what;
        EXPECT_EQ (result.validationKey, key) << testCase.what;
        EXPECT_EQ (validations, testCase.validations) << testCase.what;
        // A skipped validation decodes nothing, so the package is null even though the expansion
        // is shown. Whoever uses the result must be ready for that.
        EXPECT_EQ (result.validatedPackage != nullptr, testCase.validations == 1) << testCase.what;
    }
}

TEST_F (ExpansionReload, FilesChangedDuringValidationAreRefusedAndTheBuiltInIsShown)
{
    install();
    // The fake itself accepts the artwork, so the refusal can come only from noticing that a file
    // is no longer the same.
    duringValidation = [&] (const ExpansionSkinPackage& package, const ExpansionSkinPackage::CancelTest&)
    {
        const auto art = package.folder.getChildFile ("silver-console/projection.json");
        // One trailing space keeps the JSON valid and its meaning unchanged, yet alters the bytes.
        art.replaceWithText (art.loadFileAsString() + " ");
    };

    // Asks the road directly, because the job replaces this failure with the built-in skin and its
    // sentence would not be seen.
    EXPECT_EQ (refusalOf ([&]
    {
        ExpansionSkinRoad::resolve (installed(), { juce::File (request ("").skinRoot), false, false, {}, {} });
    }),
               "Expansion artwork changed during validation");

    // The first half altered the installed files, so the second starts from a new copy.
    user().deleteRecursively();
    install();
    // Taken before the job runs, while the files are still as installed, because the fake changes
    // them again during validation.
    const auto firstKey = installed().validationKey (juce::File (request ("").skinRoot), false, {}) + "\nplayback";

    const auto result = SkinReloadJob::resolve (request ("expansion.derived"));
    // One call came from the road above and one from the job. The first failure left no mark that
    // would let the second skip validation.
    EXPECT_EQ (validations, 2);
    EXPECT_EQ (result.errorText, "");
    EXPECT_EQ (result.resolvedSkinId, "silver-console");
    EXPECT_EQ (result.validationKey, "");
    EXPECT_FALSE (result.fromExpansion);
    EXPECT_EQ (result.palette, SkinPalette {});
    EXPECT_EQ (result.validatedPackage, nullptr) << "the expansion's art must not reach the silver session";
    // The key must stay unmarked although the artwork stage returned normally, or a later reload
    // of the original files would be skipped on the strength of a failed run.
    EXPECT_FALSE (ExpansionSkinPackage::wasValidated (firstKey));
}

// One way for an expansion to fail. The two flags act inside the artwork stage, while the change
// alters the files before they are installed.
struct ExpansionFailure
{
    const char* what;
    std::function<void (GeneratedExpansion&)> change;
    bool failValidation = false;
    bool moveToken = false;
};

TEST_F (ExpansionReload, AnExpansionThatCannotBeShownFallsBackWithoutItsSentence)
{
    const auto oversizedProjection = [] (GeneratedExpansion& skin)
    { skin.replaceFile ("silver-console/projection.json", paddedTo ("{}", 8388609)); };
    // Two bytes of valid JSON that are an array, so neither size nor syntax is at fault.
    const auto arrayProjection = [] (GeneratedExpansion& skin)
    { skin.replaceFile ("silver-console/projection.json", paddedTo ("[]", 2)); };

    const std::vector<ExpansionFailure> cases {
        { "validation refuses", {}, true },
        { "cancelled while validating", {}, false, true },
        { "projection over 8 MiB", oversizedProjection },
        { "projection not an object", arrayProjection },
    };

    for (const auto& testCase : cases)
    {
        // Starts each row from a newly derived expansion, so a projection replaced by one row does
        // not reach the next.
        auto& skin = expansion ("expansion.failing");

        if (testCase.change)
            testCase.change (skin);

        user().deleteRecursively();
        install();
        auto made = request ("expansion.failing");
        // Set again in every row because it refers to that row's case and request, which are gone
        // when the row ends.
        duringValidation = [&] (const ExpansionSkinPackage&, const ExpansionSkinPackage::CancelTest& cancel)
        {
            if (testCase.failValidation)
                throw std::runtime_error ("Expansion main artwork differs from the layout");

            if (testCase.moveToken)
            {
                // The request is still generation 1 while the token now holds 2, which is how a
                // newer reload shows itself. The cancel test must see it at once, during
                // validation.
                made.token->store (2);
                EXPECT_TRUE (cancel());
                throw std::runtime_error ("cancelled");
            }
        };

        const auto result = SkinReloadJob::resolve (made);

        // The sentence thrown by the fake does not reach the result. The reload counts as a
        // success of the silver skin.
        EXPECT_EQ (result.errorText, "") << testCase.what;
        EXPECT_EQ (result.resolvedSkinId, "silver-console") << testCase.what;
        EXPECT_EQ (result.validationKey, "") << testCase.what;
        EXPECT_FALSE (result.fromExpansion) << testCase.what;
        EXPECT_EQ (result.validatedPackage, nullptr) << testCase.what;
        // The expansion that failed is still listed, even though it is not the skin shown.
        EXPECT_EQ (result.expansions.size(), 1u) << testCase.what;
    }
}

TEST_F (ExpansionReload, AnExpansionProjectionAtTheLimitIsShown)
{
    // Exactly 8 MiB, the accepted side of the edge. One byte more makes the expansion fall back to
    // silver.
    derived->replaceFile ("silver-console/projection.json", paddedTo (R"({"controls": []})", 8388608));
    install();

    const auto result = SkinReloadJob::resolve (request ("expansion.derived"));

    EXPECT_EQ (result.errorText, "");
    EXPECT_EQ (result.resolvedSkinId, "expansion.derived");
    EXPECT_TRUE (result.projection["controls"].isArray());
}

TEST_F (ExpansionReload, TheExpansionManifestIsCheckedAfterTheRoadAndReportsItsSentence)
{
    struct ManifestCase
    {
        const char* what;
        std::function<void (GeneratedExpansion&)> change;
        bool proofAllowed;
        const char* sentence;
    };

    // Faults in the manifest differ from faults in the projection: they are found once the
    // expansion has been chosen, so they end in an error text and not in a fallback.
    const std::vector<ManifestCase> cases {
        { "manifest at 4 MiB",
          [] (GeneratedExpansion& skin)
          {
              // The text is taken from the generated files in memory, as nothing has been
              // installed yet. Padding it to 4194304 bytes reaches the manifest limit exactly.
              const auto text = skin.files.at ("silver-console/skin.json").toString();
              skin.replaceFile ("silver-console/skin.json", paddedTo (text, 4194304));
          },
          false, "" },
        { "manifest over 4 MiB",
          [] (GeneratedExpansion& skin)
          {
              const auto text = skin.files.at ("silver-console/skin.json").toString();
              // One byte past the limit, with the same valid JSON inside.
              skin.replaceFile ("silver-console/skin.json", paddedTo (text, 4194305));
          },
          false, "Artwork manifest exceeds limit" },
        // Listed and installed with proofs admitted for expansions, shown in
        // an editor that admits none.
        { "proof artwork", [] (GeneratedExpansion& skin) { skin.asProof(); }, false, "Artwork is still a proof" },
        { "proof artwork admitted", [] (GeneratedExpansion& skin) { skin.asProof(); }, true, "" },
    };

    for (const auto& testCase : cases)
    {
        auto& skin = expansion ("expansion.manifest");
        testCase.change (skin);
        user().deleteRecursively();
        install();

        auto made = request ("expansion.manifest");
        // The two proof switches are separate. This one lets a proof expansion be found and
        // resolved, and the next decides whether its manifest passes the later check.
        made.expansionProofAllowed = true;
        made.proofAllowed = testCase.proofAllowed;
        const auto result = SkinReloadJob::resolve (made);

        EXPECT_EQ (result.errorText, testCase.sentence) << testCase.what;
        // Holds in the refused rows as well, which shows that silver did not take over.
        EXPECT_EQ (result.resolvedSkinId, "expansion.manifest") << testCase.what;
        EXPECT_TRUE (result.fromExpansion) << testCase.what;
    }
}

//==============================================================================
using ReloadJobRun = ReloadFixture;

TEST_F (ReloadJobRun, AStaleRequestPostsNothing)
{
    auto made = request ("silver-console");
    // The request keeps generation 1 while the token says 2, so it is out of date before the job
    // starts.
    made.token->store (2);
    int completions = 0;

    SkinReloadJob::run (made, [&] (SkinReloadResult&) { ++completions; });
    // Without pumping the loop the count would be zero even if a result had been posted.
    dispatchPendingMessages();

    EXPECT_EQ (completions, 0);
}

TEST_F (ReloadJobRun, TheResultArrivesOnTheMessageThreadWithItsEditor)
{
    // Declared before the request and alive until the end, so the result's component pointer can
    // still be resolved after the loop has run.
    juce::Component editor;
    auto made = request ("silver-console");
    made.editor = &editor;
    // Generation and token must agree, or the job would treat the request as stale and post
    // nothing. A 7 in place of the usual 1 shows that the number is carried through.
    made.generation = 7;
    made.token->store (7);
    made.proofAllowed = true;
    // Starts without a value, so a result that never arrived cannot be mistaken for a default one.
    std::optional<SkinReloadResult> received;

    SkinReloadJob::run (made, [&] (SkinReloadResult& result)
    {
        EXPECT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());
        // The callback is given a reference, so the result is moved out to outlast the call.
        received = std::move (result);
    });
    EXPECT_FALSE (received.has_value()) << "results arrive only through the message loop";
    dispatchPendingMessages();

    ASSERT_TRUE (received.has_value());
    EXPECT_EQ (received->editor.getComponent(), &editor);
    EXPECT_EQ (received->generation, 7u);
    EXPECT_TRUE (received->allowProof);
    EXPECT_EQ (received->resolvedSkinId, "silver-console");
}

TEST_F (ReloadJobRun, PreviewsAreReadOnTheErrorRoadToo)
{
    auto& skin = expansion ("expansion.pictured");
    // The source picture is larger than a preview. Fitted to a height of 64, its scale is 64 / 200
    // = 0.32, and the width becomes 100 * 0.32 = 32.
    skin.files["silver-console/preview.png"] = pngOfSize (100, 200);
    skin.editDescriptor = [] (juce::DynamicObject& d) { d.setProperty ("preview", "silver-console/preview.png"); };
    installExpansion (skin);
    // Makes silver incomplete, so that there is no skin to fall back to once the expansion is
    // refused.
    silver().getChildFile ("effects/effects.json").deleteFile();
    // The generic lambda takes whatever arguments the stage is given and refuses every package.
    // The previous stage returns when the test ends.
    ScopedArtworkStage failing ([] (auto&&...) { throw std::runtime_error ("refused"); });

    const auto result = SkinReloadJob::resolve (request ("expansion.pictured"));

    EXPECT_EQ (result.errorText, "Complete Synth and FX artwork is not installed for silver-console");
    // The expansion could not be shown, yet its preview is in the result.
    ASSERT_EQ (result.previews.count ("expansion.pictured"), 1u);
    EXPECT_EQ (result.previews.at ("expansion.pictured").getBounds(), juce::Rectangle<int> (0, 0, 32, 64));
}

TEST_F (ReloadJobRun, TheLoadKeyIsFourLines)
{
    // The four parts are joined by line feeds, and an empty last part still leaves the feed before
    // it.
    EXPECT_EQ (vornith::skin::skinLoadKey ("silver-console", "/s/skin.json", "ab12", ""),
               "silver-console\n/s/skin.json\nab12\n");

    const auto result = SkinReloadJob::resolve (request ("silver-console"));
    const auto lines = juce::StringArray::fromLines (result.loadKey());

    // Asserted first, because the lines are then read by index. The empty fourth one survives the
    // split and is counted.
    ASSERT_EQ (lines.size(), 4);
    EXPECT_EQ (lines[0], "silver-console");
    EXPECT_EQ (lines[1], silver().getChildFile ("skin.json").getFullPathName());
    EXPECT_EQ (lines[2], result.manifestSha256);
    EXPECT_EQ (lines[3], "");
}

TEST_F (ReloadJobRun, ARealValidationHandsBackTheDecodedMainPage)
{
    // This fixture installs no fake, so the real artwork stage decodes the generated pictures.
    const auto folder = installExpansion (expansion ("expansion.real"));
    const auto result = SkinReloadJob::resolve (request ("expansion.real"));

    ASSERT_EQ (result.errorText, "");
    EXPECT_EQ (result.resolvedSkinId, "expansion.real");
    // Must stop the test on null, as the next lines read through the pointer.
    ASSERT_NE (result.validatedPackage, nullptr);
    // Ties the decoded page to the very manifest bytes that the result reports.
    EXPECT_EQ (result.validatedPackage->manifestSha256, result.manifestSha256);
    EXPECT_EQ (result.validatedPackage->canvas, juce::Point<int> (64, 48));
}
} // namespace
} // namespace quarmelo::test
