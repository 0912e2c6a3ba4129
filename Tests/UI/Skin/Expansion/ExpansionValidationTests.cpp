// Validating an expansion skin against the built-in layout: a skin derived
// from a generated built-in root passes, and each way it can differ from
// the layout, be a proof or be damaged is refused with its own sentence.

#include "GeneratedSkinRoot.h"
#include "PngWriter.h"
#include "TestFolders.h"

#include "UI/Skin/EffectsSkinPackage.h"
#include "UI/Skin/ExpansionSkinPackage.h"
#include "UI/Skin/Package.h"

#include <gtest/gtest.h>

#include <atomic>

namespace quarmelo::test
{
namespace
{
using vornith::skin::native::ExpansionSkinPackage;
using vornith::skin::native::Package;

// A juce::var that holds an object or array shares it by reference, so writing through a const
// var, even a temporary such as m["controls"][0], changes the document it came from. The edits in
// the mutation table rely on this. The var must hold an object, because getDynamicObject gives
// null for anything else.
void set (const juce::var& object, const juce::String& key, const juce::var& value)
{
    object.getDynamicObject()->setProperty (key, value);
}

// Writes into the shared array. juce::Array::set appends when the index lies past the end, so an
// index that is too high would lengthen the list instead of changing the intended entry.
void setAt (const juce::var& list, int index, const juce::var& value)
{
    list.getArray()->set (index, value);
}

// juce::Array::remove ignores an index outside the list. A case that removes index 31 or 119
// therefore depends on the generated skin having that many entries; with fewer, the skin would
// stay unchanged and the expected sentence would not appear.
void removeFrom (const juce::var& list, int index)
{
    list.getArray()->remove (index);
}

// These paths are relative to the skin folder and double as keys of the generated skin's file
// table, so they must match it in spelling and letter case.
const juce::String mainManifest = "silver-console/skin.json";
const juce::String keyboardManifest = "silver-console/keyboard/keyboard.json";
const juce::String projectionFile = "silver-console/projection.json";
const juce::String effectsManifest = "silver-console/effects/effects.json";

/** The order background of the effects descriptor at `index`, a pedal order
    the default rack does not show, so only the full check decodes it. */
juce::String orderBackgroundPath (const GeneratedExpansion& skin, int index)
{
    // Entry paths in the descriptor are relative to the effects folder, hence the prefix that
    // turns one into a key of the file table.
    const auto effects = juce::JSON::parse (skin.files.at (effectsManifest).toString());
    return "silver-console/effects/" + effects["orderBaselines"]["entries"][index]["path"].toString();
}

// Google Test builds a new fixture for each test, so tests share no files. Within one test the
// folders are reused: the built-in layout stays in skins while the expansion skin under User/Bank
// is rewritten at each call of refusal.
class ExpansionValidation : public testing::Test
{
protected:
    juce::File layoutRoot() const { return scratch.child ("skins"); }
    juce::File skinFolder() const { return scratch.child ("User/Bank/.quarmelo-skin"); }

    /** Writes the skin and validates it; its sentence or "". */
    juce::String refusal (const GeneratedExpansion& skin, bool proofAllowed = false, bool checkAllOrders = true,
                          const ExpansionSkinPackage::CancelTest& cancel = {},
                          std::shared_ptr<const Package>* mainOut = nullptr) const
    {
        // Tests call this repeatedly with different skins. Clearing the folder first keeps files
        // of the previous skin from lying beside the new one and changing the verdict.
        skinFolder().deleteRecursively();
        skin.writeTo (skinFolder());
        return refusalOf ([&]
        {
            // Reading and validating both happen inside the lambda, so a refusal from either step
            // comes back as the sentence. Mind the argument order: validate takes checkAllOrders
            // last, while refusal takes it second so that tests can leave out the cancel test and
            // the output pointer.
            ExpansionSkinPackage::read (skinFolder()).validate (layoutRoot(), proofAllowed, cancel, mainOut,
                                                                checkAllOrders);
        });
    }

    // The scratch folder must be declared before the root, which is built inside it. Members are
    // destroyed in reverse order, so the folder also outlives the root.
    ScratchFolder scratch;
    GeneratedSkinRoot root { scratch.child ("skins") };
};

// The positive control for the refusal tests: without it, a validator that refused every skin for
// some other reason could not be told from one that finds the intended difference.
TEST_F (ExpansionValidation, ADerivedSkinPassesAndHandsBackItsMainPage)
{
    for (const int schema : { 1, 2 })
    {
        GeneratedExpansion skin (root);
        skin.schema = schema;
        // Schema 1 is paired with version 0 and schema 2 with version 3, so both descriptor forms
        // go through the full check.
        skin.version = schema == 1 ? 0 : 3;
        std::shared_ptr<const Package> main;

        // An assertion that ends the test is needed here and on the pointers below, since main is
        // dereferenced afterwards and would still be null after a refusal.
        ASSERT_EQ (refusal (skin, false, true, {}, &main), "") << schema;
        ASSERT_NE (main, nullptr);
        EXPECT_FALSE (main->proofOnly);
        // The skin written by refusal is still on disk, so reading it again gives the digest its
        // descriptor lists for the main manifest. The returned page must carry that same digest,
        // which ties it to the file that was listed.
        EXPECT_EQ (main->manifestSha256, ExpansionSkinPackage::read (skinFolder()).hashFor (mainManifest));
        ASSERT_NE (main->keyboard, nullptr);
        // The generated layout has a 64 by 48 canvas. The canvas case of the mutation table sets
        // the width to 65, one pixel off this value.
        EXPECT_EQ (main->canvas, juce::Point<int> (64, 48));
    }
}

TEST_F (ExpansionValidation, ProofArtworkPassesOnlyWhereProofsAreAdmitted)
{
    auto skin = GeneratedExpansion (root);
    // The same proof skin is validated twice with only the flag changed, so the different verdicts
    // can come from nothing else. The mutation table covers proofs in the main page, the effects
    // page and a single pedal view separately.
    skin.asProof();

    EXPECT_EQ (refusal (skin, false), "Expansion main artwork is only a proof");
    EXPECT_EQ (refusal (skin, true), "");
}

/** One change to the derived skin (or to the built-in root) and the
    sentence validation must refuse it with. */
struct Mutation
{
    // Printed when a case fails. Several cases expect the same sentence, so the sentence alone
    // would not tell which one went wrong.
    const char* what;
    // Edits the skin in memory, before refusal writes it to disk.
    std::function<void (GeneratedExpansion&)> change;
    // Compared for equality with the whole message, so rewording a refusal in the validator means
    // changing it here too.
    const char* sentence;
    // Edits the built-in layout on disk instead of the skin. The empty default lets most cases
    // leave it out, and the test takes a backup only where it is set.
    std::function<void (const juce::File& silverConsole)> changeRoot = {};
};

// The edit receives the parsed manifest by reference, so it may change values in place or replace
// the document.
void editMain (GeneratedExpansion& skin, const std::function<void (juce::var&)>& edit)
{
    skin.editJson (mainManifest, edit);
}

void editEffects (GeneratedExpansion& skin, const std::function<void (juce::var&)>& edit)
{
    skin.editJson (effectsManifest, edit);
}

// Makes the effects descriptor claim the built-in pedal views in place of its own. The table
// combines it with a second change, such as another skin name or an escaping chassis path, and it
// is that second change the expected sentence names.
void shareBuiltInPedals (juce::var& effects)
{
    juce::var source (new juce::DynamicObject());
    set (source, "location", "builtin");
    set (source, "skin", "silver-console");
    set (effects, "pedalAssetSource", source);
}

// Rewrites a file of the generated built-in root in place. The file must exist and parse, because
// the edits dereference the objects inside it, and the caller has to restore the root afterwards.
void editRootJson (const juce::File& file, const std::function<void (juce::var&)>& edit)
{
    auto value = juce::JSON::parse (file);
    edit (value);
    file.replaceWithText (juce::JSON::toString (value, true));
}

/** A non-default pedal order's view of the delay pedal (slot 0). */
juce::String delayViewAtSlotZero (const GeneratedExpansion& skin)
{
    // As with the order backgrounds, the view's manifest path is relative to the effects folder
    // and needs the prefix to become a key of the file table.
    const auto effects = juce::JSON::parse (skin.files.at (effectsManifest).toString());
    return "silver-console/effects/" + effects["pedals"][0]["views"][0]["manifest"].toString();
}

// Each row starts from a fresh valid skin and breaks one thing, or two where pedals are shared, so
// that the check under test is the first to object. When adding a row, keep the rest of the skin
// valid; otherwise an earlier check answers with its own sentence and the row fails.
std::vector<Mutation> mutations()
{
    return {
        { "main package of another schema",
          [] (auto& s) { editMain (s, [] (auto& m) { set (m, "schema", "quarmelo-native-skin-package/v2"); }); },
          "Expansion requires a Silver-layout native main package" },
        { "main id only beginning with silver",
          [] (auto& s) { editMain (s, [] (auto& m) { set (m, "id", "silverware"); }); },
          "Expansion requires a Silver-layout native main package" },
        { "canvas", [] (auto& s) { editMain (s, [] (auto& m) { setAt (m["canvas"], 0, 65); }); },
          "Expansion main layout differs from the supported contract" },
        { "required control ids",
          [] (auto& s) { editMain (s, [] (auto& m) { m["requiredControlIds"].getArray()->add ("resonance"); }); },
          "Expansion main layout differs from the supported contract" },
        { "displays", [] (auto& s) { editMain (s, [] (auto& m) { setAt (m["displays"][0]["quad"][0], 0, 31); }); },
          "Expansion main layout differs from the supported contract" },
        { "a control fewer", [] (auto& s) { editMain (s, [] (auto& m) { removeFrom (m["controls"], 0); }); },
          "Expansion main control coverage differs" },
        { "control bounds", [] (auto& s) { editMain (s, [] (auto& m) { setAt (m["controls"][0]["bounds"], 0, 43); }); },
          "Expansion main control identity differs" },
        { "control ref", [] (auto& s) { editMain (s, [] (auto& m) { set (m["controls"][0], "ref", "KN-other"); }); },
          "Expansion main control identity differs" },
        { "a rotary frame fewer",
          [] (auto& s) { editMain (s, [] (auto& m) { removeFrom (m["controls"][0]["frames"], 1); }); },
          "Expansion rotary states differ" },
        { "rotary frame value",
          [] (auto& s) { editMain (s, [] (auto& m) { set (m["controls"][0]["frames"][1], "value", 0.25); }); },
          "Expansion rotary values differ" },
        { "a glass plane fewer",
          [] (auto& s) { editMain (s, [] (auto& m) { removeFrom (m["optics"]["planes"], 1); }); },
          "Expansion display material coverage differs" },
        { "glass plane bounds",
          [] (auto& s) { editMain (s, [] (auto& m) { setAt (m["optics"]["planes"][0]["bounds"], 1, 7); }); },
          "Expansion display material geometry differs" },
        { "keyboard path escaping the folder",
          [] (auto& s) { editMain (s, [] (auto& m) { set (m["keyboard"], "path", "../keyboard.json"); }); },
          "Expansion requires the complete native keyboard package" },
        { "no keyboard", [] (auto& s) { editMain (s, [] (auto& m) { m.getDynamicObject()->removeProperty ("keyboard"); }); },
          "Expansion requires the complete native keyboard package" },
        { "keyboard bounds", [] (auto& s) { s.editJson (keyboardManifest, [] (auto& k) { setAt (k["bounds"], 0, 3); }); },
          "Expansion keyboard geometry differs" },
        { "keyboard notes", [] (auto& s) { s.editJson (keyboardManifest, [] (auto& k) { set (k, "lastNote", 80); }); },
          "Expansion keyboard geometry differs" },
        { "a keyboard state fewer",
          [] (auto& s) { s.editJson (keyboardManifest, [] (auto& k) { removeFrom (k["frames"], 31); }); },
          "Expansion keyboard state coverage differs" },
        { "keyboard state masks",
          [] (auto& s) { s.editJson (keyboardManifest, [] (auto& k) { set (k["frames"][3], "mask", 4); }); },
          "Expansion keyboard state identity differs" },
        { "built-in projection reference escaping its folder", [] (auto&) {},
          "Invalid installed projection reference",
          [] (const juce::File& b) { editRootJson (b.getChildFile ("skin.json"), [] (auto& m) { set (m, "projectionFile", "../p.json"); }); } },
        { "projection framing",
          [] (auto& s) { s.editJson (projectionFile, [] (auto& p) { setAt (p["framing"]["crop"], 2, 63); }); },
          "Expansion projection differs from supported native geometry" },
        { "projection controls",
          [] (auto& s) { s.editJson (projectionFile, [] (auto& p) { set (p, "controls", juce::Array<juce::var>()); }); },
          "Expansion projection differs from supported native geometry" },
        { "effects of another family", [] (auto& s) { editEffects (s, [] (auto& e) { set (e, "id", "ember-walnut-effects"); }); },
          "Expansion FX must be Silver-layout artwork" },
        { "pedals shared from another skin",
          [] (auto& s) { editEffects (s, [] (auto& e) { shareBuiltInPedals (e); set (e["pedalAssetSource"], "skin", "ember-walnut"); }); },
          "Expansion FX may only share the built-in Zivare Viduvor pedal views" },
        { "order backgrounds kept elsewhere",
          [] (auto& s) { editEffects (s, [] (auto& e)
          {
              // The archive entry alone is the difference here: the order backgrounds and their
              // list stay as generated, so the refusal rests on where the descriptor says they are
              // stored.
              juce::var archive (new juce::DynamicObject());
              set (archive, "storage", "shared-pedals");
              set (e["orderBaselines"], "archive", archive);
          }); },
          "Expansion FX must carry its own order backgrounds" },
        { "effects canvas", [] (auto& s) { editEffects (s, [] (auto& e) { setAt (e["canvas"], 1, 97); }); },
          "Expansion FX layout differs" },
        { "reorder presentation",
          [] (auto& s) { editEffects (s, [] (auto& e) { set (e, "reorderPresentation", "grounded-marker-v1"); }); },
          "Expansion FX layout differs" },
        { "chassis projection",
          [] (auto& s) { editEffects (s, [] (auto& e) { set (e["chassis"], "projection", juce::var (new juce::DynamicObject())); }); },
          "Expansion FX chassis projection differs" },
        { "rail correction", [] (auto& s) { editEffects (s, [] (auto& e) { set (e["orderBaselines"], "correctRailControls", true); }); },
          "Expansion FX order presentation differs" },
        { "an order background fewer",
          [] (auto& s) { editEffects (s, [] (auto& e) { removeFrom (e["orderBaselines"]["entries"], 119); }); },
          "Expansion needs complete FX order backgrounds" },
        { "order backgrounds of swapped orders",
          [] (auto& s) { editEffects (s, [] (auto& e)
          {
              // Five pedals have 5! = 120 orders, and the row above drops index 119, the last of
              // them. Swapping two orders instead keeps the count and leaves every order present
              // once, so a check of the count or of duplicates would pass; only comparing which
              // entry carries which order finds it.
              auto& entries = *e["orderBaselines"]["entries"].getArray();
              // Kept before the first write, which replaces the property of entry 0. Without this
              // copy both entries would end up with the same order, a duplicate instead of a swap.
              const auto first = entries[0]["engineOrder"];
              set (entries[0], "engineOrder", entries[1]["engineOrder"]);
              set (entries[1], "engineOrder", first);
          }); },
          "Expansion FX order coverage differs" },
        { "four pedals", [] (auto& s) { editEffects (s, [] (auto& e) { removeFrom (e["pedals"], 4); }); },
          "Expansion needs five complete FX modules" },
        { "four built-in pedals", [] (auto&) {}, "Expansion needs five complete FX modules",
          [] (const juce::File& b) { editRootJson (b.getChildFile ("effects/effects.json"), [] (auto& e) { removeFrom (e["pedals"], 0); }); } },
        { "pedal engine slot", [] (auto& s) { editEffects (s, [] (auto& e) { set (e["pedals"][1], "engineSlot", 0); }); },
          "Expansion FX identities differ" },
        { "four views of a pedal", [] (auto& s) { editEffects (s, [] (auto& e) { removeFrom (e["pedals"][2]["views"], 0); }); },
          "Expansion needs five views of each FX module" },
        { "view origin", [] (auto& s) { editEffects (s, [] (auto& e) { set (e["pedals"][2]["views"][1], "nativeOriginX", 389); }); },
          "Expansion FX destination geometry differs" },
        { "view raster origin", [] (auto& s) { editEffects (s, [] (auto& e) { setAt (e["pedals"][3]["views"][4]["rasterOrigin"], 1, 9); }); },
          "Expansion FX destination geometry differs" },
        { "shared pedals with a chassis path escaping the folder",
          [] (auto& s) { editEffects (s, [] (auto& e) { shareBuiltInPedals (e); set (e["chassis"], "manifest", "../chassis.json"); }); },
          "Invalid expansion FX chassis path" },
        { "shared pedals under a proof board",
          [] (auto& s) { editEffects (s, [] (auto& e) { shareBuiltInPedals (e); set (e, "proofOnly", true); }); },
          "Expansion FX artwork is only a proof" },
        { "proof main page", [] (auto& s) { editMain (s, [] (auto& m) { set (m, "proofOnly", true); }); },
          "Expansion main artwork is only a proof" },
        { "proof effects page", [] (auto& s) { editEffects (s, [] (auto& e) { set (e, "proofOnly", true); }); },
          "Expansion FX artwork is only a proof" },
        { "a proof view of another pedal order",
          [] (auto& s) { s.editJson (delayViewAtSlotZero (s), [] (auto& v) { set (v, "proofOnly", true); }); },
          "Expansion FX view is only a proof" },
        { "an order background listed with another digest",
          [] (auto& s) { editEffects (s, [] (auto& e) { set (e["orderBaselines"]["entries"][7], "sha256", juce::String::repeatedString ("0", 64)); }); },
          "Expansion FX order image is invalid" },
        { "an order background of another size",
          [] (auto& s) { s.replaceFile (orderBackgroundPath (s, 7), PngParts::of ({ 300, 95, 5 }, false).bytes()); },
          "Expansion FX PNG header differs" },
        { "an order background that is not a PNG",
          [] (auto& s) { s.replaceFile (orderBackgroundPath (s, 7), juce::MemoryBlock ("GIF89a, and more bytes than a header", 36)); },
          "Expansion FX PNG header differs" },
        { "a projection nested deeper than any skin needs",
          [] (auto& s)
          {
              // The brackets balance, so this is well-formed JSON and only its depth of 200000 can
              // be the reason for refusal. A parser that recursed once per level could exhaust the
              // stack, so the limit has to act during or before parsing.
              const auto deep = juce::String::repeatedString ("[", 200000) + juce::String::repeatedString ("]", 200000);
              s.replaceFile (projectionFile, juce::MemoryBlock (deep.toRawUTF8(), deep.getNumBytesAsUTF8()));
          },
          "Invalid skin metadata JSON" },
        { "an order background cut short",
          [] (auto& s)
          {
              // The picture starts out with the right size, 300 by 96, and loses its second half.
              // Its header survives at the front, so the header check that refuses the 300 by 95
              // picture passes and the damage shows only on decoding, which has a different
              // sentence.
              auto png = PngParts::of ({ 300, 96, 5 }, false).bytes();
              png.setSize (png.getSize() / 2);
              s.replaceFile (orderBackgroundPath (s, 7), png);
          },
          "Expansion FX order canvas differs" },
    };
}

// Runs the whole table in one test and puts the built-in root back after each case that changed
// it, so that cases do not depend on their order.
TEST_F (ExpansionValidation, EachLayoutDifferenceHasItsSentence)
{
    const auto builtIn = root.silverConsole();

    for (const auto& mutation : mutations())
    {
        const auto saved = scratch.child ("saved-root");
        // An earlier case may have left its backup here. It must go first, or old files would mix
        // with the new copy and later be restored into the root.
        saved.deleteRecursively();

        if (mutation.changeRoot)
        {
            // Stops the test if the backup fails, since a changed root could then not be put back
            // for the cases that follow.
            ASSERT_TRUE (builtIn.copyDirectoryTo (saved));
            mutation.changeRoot (builtIn);
        }

        // Generated after any change to the root and before the change to the skin, so both edits
        // are in place when validation compares the two.
        GeneratedExpansion skin (root);
        mutation.change (skin);
        // A mismatch is recorded without leaving the loop, so the root is still restored below and
        // the remaining cases still run.
        EXPECT_EQ (refusal (skin), mutation.sentence) << mutation.what;

        if (mutation.changeRoot)
        {
            // Copying over the changed folder would leave behind any file the case had added, so
            // the folder is deleted before the backup returns.
            ASSERT_TRUE (builtIn.deleteRecursively());
            ASSERT_TRUE (saved.copyDirectoryTo (builtIn));
        }
    }

    EXPECT_EQ (refusal (GeneratedExpansion (root)), "") << "the root was put back";
}

TEST_F (ExpansionValidation, AnEntryPointListedInAnotherCaseIsRefusedBeforeAnythingReadsIt)
{
    GeneratedExpansion skin (root);
    // The same bytes move to a name that differs only in the capital P, while the descriptor still
    // names the lower-case path. On a file system that ignores case the file would open under
    // either name, so the listing has to be compared exactly.
    skin.files["silver-console/Projection.json"] = skin.files.at (projectionFile);
    skin.files.erase (projectionFile);
    skin.writeTo (skinFolder());

    const auto package = ExpansionSkinPackage::read (skinFolder());
    EXPECT_EQ (package.projection, projectionFile) << "the descriptor parses";
    // Validation gives this sentence, not read, which accepted the same folder just above.
    EXPECT_EQ (refusal (skin), "Missing expansion skin entry point");
}

TEST_F (ExpansionValidation, ADescriptorNestedDeeperThanAnySkinNeedsIsRefusedUnparsed)
{
    GeneratedExpansion skin (root);
    // Writes a valid skin first and then overwrites only package.json, so the descriptor is the
    // one thing wrong. Its brackets balance too, leaving the depth of 300000 as the reason for
    // refusal.
    skin.writeTo (skinFolder());
    const auto deep = "{\"files\": " + juce::String::repeatedString ("[", 300000) + juce::String::repeatedString ("]", 300000) + "}";
    skinFolder().getChildFile ("package.json").replaceWithText (deep);
    EXPECT_EQ (refusalOf ([this] { ExpansionSkinPackage::read (skinFolder()); }), "Invalid skin metadata JSON");
}

TEST_F (ExpansionValidation, ALayoutRootInAnUnverifiedStoreIsRefused)
{
    // A skin root inside a folder named like a shared artwork store is
    // trusted only with that store's inventory, which this one lacks.
    const auto store = scratch.child (juce::String::repeatedString ("ab", 32));
    // The folder name is "ab" 32 times, 64 hexadecimal digits, the length of a SHA-256 digest in
    // text.
    ASSERT_TRUE (store.createDirectory());
    // The link leads to the same root that passes in other tests, so only the path it is reached
    // by can cause the refusal.
    ASSERT_TRUE (layoutRoot().createSymbolicLink (store.getChildFile ("skins"), true));

    GeneratedExpansion skin (root);
    skin.writeTo (skinFolder());
    const auto package = ExpansionSkinPackage::read (skinFolder());
    // Calls validate directly, because the refusal helper always passes the ordinary layout root.
    EXPECT_EQ (refusalOf ([&] { package.validate (store.getChildFile ("skins"), false, {}, nullptr, true); }),
               "Installed layout reference failed verification");
}

TEST_F (ExpansionValidation, WithoutAllOrdersNoOrderBackgroundIsDecoded)
{
    // A background no pedal order of the default rack shows is broken: only
    // the full check decodes it.
    GeneratedExpansion skin (root);
    auto png = PngParts::of ({ 300, 96, 5 }, false).bytes();
    png.setSize (png.getSize() / 2);
    skin.replaceFile (orderBackgroundPath (skin, 7), png);

    // One damaged skin, two verdicts: the first call turns the check of all orders off and passes,
    // the second turns it on and meets the cut picture.
    EXPECT_EQ (refusal (skin, false, false), "");
    EXPECT_EQ (refusal (skin, false, true), "Expansion FX order canvas differs");
}

TEST_F (ExpansionValidation, CancellationAtAnyStepIsReportedAsSuch)
{
    const GeneratedExpansion skin (root);

    // Each number lets that many cancel checks go by before cancelling, so validation is stopped
    // at different depths. The largest still requires more than 2000 checks in a full run; with
    // fewer, validation would finish, return an empty sentence and fail the expectation.
    for (const int allowedChecks : { 0, 40, 200, 400, 2000 })
    {
        // Atomic, so the count stays right even if the cancel test is called from several threads.
        std::atomic<int> checks { 0 };
        // With 0 the first call already cancels; with 40 the first 40 calls return false and the
        // 41st returns true. The count only grows, so once cancelled the answer stays true.
        const auto cancel = [&] { return checks++ >= allowedChecks; };
        const auto sentence = refusal (skin, false, true, cancel);
        // Either wording is accepted, since the message may depend on the step that was
        // interrupted. What must not appear is an empty sentence or one that blames the skin.
        EXPECT_TRUE (sentence.containsIgnoreCase ("cancel") || sentence.containsIgnoreCase ("obsolete"))
            << allowedChecks << ": " << sentence;
    }
}
} // namespace
} // namespace quarmelo::test
