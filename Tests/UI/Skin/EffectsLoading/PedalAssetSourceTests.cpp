// Where a version 3 effects skin takes its pedal views from: its own folder,
// the built-in Silver pedals when they are exactly the ones it names, or the
// Silver skin beside the Ember one; on skin folders written at test time.

#include "TestFolders.h"

#include "State/Files/Sha256Hex.h"
#include "UI/Skin/EffectsPedalAssets.h"

#include <gtest/gtest.h>

namespace
{
using quarmelo::test::refusalOf;
using quarmelo::test::ScratchFolder;
using vornith::skin::native::choosePedalAssetFolder;

// The builtin cases that leave no usable folder all expect this one text, whatever made the
// candidate fail, so a rejection reason that leaked out to the user would break them.
const char* const updateMessage =
    "This skin uses pedal artwork from a different QUARMELO version. Update QUARMELO or reinstall the skin.";

juce::String digestOf (const juce::String& text) { return vornith::state::sha256HexOfText (text); }

// The target must hold an object, because getDynamicObject gives null for other kinds of var.
// Copies of a var share the object behind them, so a property set through a const reference or a
// local copy shows up in the descriptor it was taken from.
void setProperty (const juce::var& target, const juce::String& key, const juce::var& value)
{
    target.getDynamicObject()->setProperty (key, value);
}

juce::var newObject() { return juce::var (new juce::DynamicObject()); }

// The descriptor and the files on disk both build their paths here, so they cannot drift apart.
// Engine 2, slot 4 gives "pedals/engine2/slot4/skin.json", relative to the effects folder.
juce::String viewPath (int engine, int slot)
{
    return "pedals/engine" + juce::String (engine) + "/slot" + juce::String (slot) + "/skin.json";
}

// The engine and slot make the 25 texts of an edition differ from one another, and the edition
// makes the same view differ between editions. Either difference changes the digest.
juce::String viewText (int engine, int slot, const juce::String& edition)
{
    return "{\"view\": \"" + juce::String (engine) + "-" + juce::String (slot) + "\", \"edition\": \"" + edition + "\"}";
}

/** A grounded version 3 descriptor whose 25 pedal views name the manifests
    of one edition of the pedal artwork. */
juce::var descriptorFor (const juce::String& id, const juce::String& edition)
{
    auto descriptor = newObject();
    setProperty (descriptor, "schema", "quarmelo-native-effects-skin/v3");
    setProperty (descriptor, "id", id);
    setProperty (descriptor, "reorderPresentation", "grounded-marker-v1");
    // The canvas is part of what Ember sharing compares, which is why one case there changes 360
    // to 361.
    setProperty (descriptor, "canvas", juce::Array<juce::var> { 640, 360 });
    juce::Array<juce::var> pedals;

    for (int engine = 0; engine < 5; ++engine)
    {
        juce::Array<juce::var> views;

        for (int slot = 0; slot < 5; ++slot)
        {
            auto view = newObject();
            setProperty (view, "manifest", viewPath (engine, slot));
            // The digest comes from the generated text, not from a file, so a descriptor can name
            // an edition that was never written to disk.
            setProperty (view, "sha256", digestOf (viewText (engine, slot, edition)));
            views.add (view);
        }

        auto pedal = newObject();
        setProperty (pedal, "engineSlot", engine);
        setProperty (pedal, "views", views);
        pedals.add (pedal);
    }

    setProperty (descriptor, "pedals", pedals);
    return descriptor;
}

// Writes the 25 files whose digests descriptorFor records for the same edition. Files already
// there are overwritten, so a later call with another edition replaces the earlier one.
void writeViews (const juce::File& effects, const juce::String& edition)
{
    for (int engine = 0; engine < 5; ++engine)
    {
        for (int slot = 0; slot < 5; ++slot)
        {
            const auto file = effects.getChildFile (viewPath (engine, slot));
            // Creates the missing parent folders as well; without them the text below could not be
            // written.
            file.getParentDirectory().createDirectory();
            file.replaceWithText (viewText (engine, slot, edition));
        }
    }
}

// A source of this kind carries no digest, unlike the Ember one, so a match rests on the view
// digests in the borrowing descriptor. A new object is made per call, so a case that edits its
// source leaves other fixtures alone.
juce::var builtinSource()
{
    auto source = newObject();
    setProperty (source, "location", "builtin");
    setProperty (source, "skin", "silver-console");
    return source;
}

/** A skin root with the installed Silver pedals of edition "installed" and
    a Silver-family skin elsewhere that borrows them. */
struct BuiltinSharing
{
    // Declared first because the paths below are initialised from it in declaration order.
    ScratchFolder scratch;
    juce::File root = scratch.child ("bundle/skins");
    juce::File installed = root.getChildFile ("silver-console/effects");
    // This folder lies outside the skin root, so a returned path shows plainly which of the two
    // candidates was taken.
    juce::File own = scratch.child ("bank/.quarmelo-skin/silver-console/effects");
    juce::var descriptor = descriptorFor ("silver-console-night", "installed");

    BuiltinSharing()
    {
        writeViews (installed, "installed");
        // The skin's own folder exists but starts empty. Unless a test writes views into it, the
        // installed pedals are the only candidate that can match, and spoiling them leaves none.
        own.createDirectory();
        setProperty (descriptor, "pedalAssetSource", builtinSource());
    }

    juce::File choose() const { return choosePedalAssetFolder (descriptor, 3, own, root); }
    // The chosen folder is dropped here; only the refusal text matters to the callers.
    juce::String refusal() const { return refusalOf ([&] { choose(); }); }
};

/** "ember-walnut" and "silver-console" side by side in one skins folder;
    the Ember descriptor names the Silver descriptor by its digest. */
struct EmberSharing
{
    // Both descriptors start from the same edition, so their canvas and 25 view bindings agree,
    // but they come from separate calls and can be changed independently. Only the Silver
    // effects.json is written; no view files exist in this fixture.
    ScratchFolder scratch;
    juce::File skins = scratch.child ("skins");
    juce::File silver = skins.getChildFile ("silver-console/effects");
    juce::File ember = skins.getChildFile ("ember-walnut/effects");
    juce::var silverDescriptor = descriptorFor ("silver-console", "installed");
    juce::var descriptor = descriptorFor ("ember-walnut", "installed");
    juce::String silverSha256;

    EmberSharing()
    {
        ember.createDirectory();
        writeSilver();
    }

    // Call this again after editing silverDescriptor, so that the file and the digest naming it
    // stay in step. It also installs a new pedalAssetSource, which discards earlier edits to that
    // object.
    void writeSilver()
    {
        const auto text = juce::JSON::toString (silverDescriptor);
        silver.createDirectory();
        silver.getChildFile ("effects.json").replaceWithText (text);
        // The digest is taken from the text in memory, so it fits the file only while
        // replaceWithText writes that text byte for byte.
        silverSha256 = digestOf (text);
        auto source = newObject();
        setProperty (source, "skin", "silver-console");
        setProperty (source, "effectsSha256", silverSha256);
        setProperty (descriptor, "pedalAssetSource", source);
    }

    // No skin root is passed: the Silver skin has to be found from the position of the given
    // folder alone.
    juce::File choose (const juce::File& folder) const { return choosePedalAssetFolder (descriptor, 3, folder, {}); }
    juce::String refusal (const juce::File& folder) const { return refusalOf ([&] { choose (folder); }); }
    juce::String refusal() const { return refusal (ember); }
};
} // namespace

TEST (EffectsPedalAssets, WithoutASourceTheDescriptorsOwnFolderHoldsThePedals)
{
    ScratchFolder scratch;
    const auto descriptor = descriptorFor ("silver-console", "own");
    // The scratch folder holds no views at all, yet it is returned for version 3 and for version 2
    // alike: without a source, the choice does not depend on the files being there.
    EXPECT_EQ (choosePedalAssetFolder (descriptor, 3, scratch.folder(), {}), scratch.folder());
    EXPECT_EQ (choosePedalAssetFolder (descriptor, 2, scratch.folder(), {}), scratch.folder());
}

TEST (EffectsPedalAssets, BuiltinSharingTakesTheInstalledPedalsWhenTheyMatch)
{
    BuiltinSharing f;
    // Now both folders hold the named edition, so the result shows that the installed pedals are
    // preferred over the skin's own copy.
    writeViews (f.own, "installed");
    EXPECT_EQ (f.choose(), f.installed);
}

TEST (EffectsPedalAssets, BuiltinSharingFallsBackToItsOwnFolderWhenTheInstalledSilverDiffers)
{
    BuiltinSharing f;
    f.descriptor = descriptorFor ("silver-console-night", "carried");
    // The new descriptor replaces the one the fixture prepared, so the source has to be set again;
    // otherwise the test would take the path without sharing.
    setProperty (f.descriptor, "pedalAssetSource", builtinSource());
    writeViews (f.own, "carried");
    EXPECT_EQ (f.choose(), f.own);

    // Without a skin root only its own folder is a candidate.
    EXPECT_EQ (choosePedalAssetFolder (f.descriptor, 3, f.own, {}), f.own);
}

TEST (EffectsPedalAssets, BuiltinSharingRejectsCandidatesSilentlyAndThenTellsTheUserToUpdate)
{
    struct Case
    {
        const char* name;
        std::function<void (BuiltinSharing&)> change;
    };

    // The skin's own folder stays empty in these cases, so rejecting the installed pedals is
    // enough to reach the update message. Most cases spoil a single view out of 25, which shows
    // that one bad view rules out the whole folder.
    const std::vector<Case> cases {
        { "neither folder holds the named edition",
          [] (BuiltinSharing& f) { f.descriptor = descriptorFor ("silver-console-night", "future");
                                   setProperty (f.descriptor, "pedalAssetSource", builtinSource()); } },
        { "one installed view changed",
          [] (BuiltinSharing& f) { f.installed.getChildFile (viewPath (2, 4)).replaceWithText ("changed"); } },
        { "one installed view missing",
          [] (BuiltinSharing& f) { f.installed.getChildFile (viewPath (4, 0)).deleteFile(); } },
        { "a view digest spelt in upper case",
          [] (BuiltinSharing& f)
          {
              // The local var shares its object with the descriptor, so the edit below reaches the
              // descriptor. The digest keeps its value and changes only in spelling.
              const auto view = f.descriptor["pedals"][1]["views"][3];
              setProperty (view, "sha256", view["sha256"].toString().toUpperCase());
          } },
        { "a view path climbing out",
          [] (BuiltinSharing& f) { setProperty (f.descriptor["pedals"][0]["views"][0], "manifest", "../effects/x.json"); } },
        { "a pedal with four views",
          [] (BuiltinSharing& f) { f.descriptor["pedals"][3]["views"].getArray()->remove (4); } },
        { "an installed view that is a link",
          [] (BuiltinSharing& f)
          {
              const auto file = f.installed.getChildFile (viewPath (0, 1));
              const auto moved = f.scratch.child ("moved.json");
              // The file is moved away first so that its path is free for the link. The link leads
              // to the same bytes, so the digest would still match and only the link itself can be
              // the reason for refusal.
              file.moveFileTo (moved);
              moved.createSymbolicLink (file, true);
          } },
        { "an installed view over 8 MiB",
          [] (BuiltinSharing& f)
          {
              // This is 8388609 one-byte characters, a single byte more than 8 MiB.
              f.installed.getChildFile (viewPath (1, 1))
                  .replaceWithText (juce::String::repeatedString ("x", 8 * 1024 * 1024 + 1));
          } },
        { "the installed effects folder is a link",
          [] (BuiltinSharing& f)
          {
              const auto moved = f.scratch.child ("elsewhere");
              // The views inside stay intact and reachable through the link, so this case turns on
              // the folder, not on its contents.
              f.installed.moveFileTo (moved);
              moved.createSymbolicLink (f.installed, true);
          } },
    };

    for (const auto& c : cases)
    {
        // A new fixture per case is needed because the changes alter both the descriptor and the
        // files on disk.
        BuiltinSharing f;
        c.change (f);
        EXPECT_EQ (f.refusal(), updateMessage) << c.name;
    }
}

TEST (EffectsPedalAssets, BuiltinSharingBelongsToGroundedSilverVersion3Skins)
{
    struct Case
    {
        const char* name;
        // The version is passed by reference so that a case can change it too; cases that leave it
        // alone run with 3.
        std::function<void (BuiltinSharing&, int&)> change;
        const char* expected;
    };

    const char* const layout = "Built-in pedal sharing requires the Silver grounded layout";
    // The installed pedals stay valid throughout, so these refusals come from the descriptor or
    // the version, not from a failed file match. Removing a pedal has its own message, apart from
    // the layout one.
    const std::vector<Case> cases {
        { "version 2", [] (BuiltinSharing&, int& version) { version = 2; }, layout },
        { "an Ember id", [] (BuiltinSharing& f, int&) { setProperty (f.descriptor, "id", "ember-walnut"); }, layout },
        { "translated pedals",
          [] (BuiltinSharing& f, int&) { setProperty (f.descriptor, "reorderPresentation", "translated-pedals-v1"); },
          layout },
        { "another skin named",
          [] (BuiltinSharing& f, int&) { setProperty (f.descriptor["pedalAssetSource"], "skin", "black-console"); },
          layout },
        { "four pedals",
          [] (BuiltinSharing& f, int&) { f.descriptor["pedals"].getArray()->remove (0); },
          "FX needs all five pedal modules" },
    };

    for (const auto& c : cases)
    {
        BuiltinSharing f;
        int version = 3;
        c.change (f, version);
        // Calls the function directly because the fixture's own refusal() always passes version 3.
        EXPECT_EQ (refusalOf ([&] { choosePedalAssetFolder (f.descriptor, version, f.own, f.root); }), c.expected)
            << c.name;
    }
}

TEST (EffectsPedalAssets, TheEmberSkinTakesThePedalsOfTheSilverSkinBesideIt)
{
    EmberSharing f;
    EXPECT_EQ (f.choose (f.ember), f.silver);

    // An upper-case digest is well formed, but the digest of the bytes is
    // compared in lower case as it is written.
    setProperty (f.descriptor["pedalAssetSource"], "effectsSha256", f.silverSha256.toUpperCase());
    EXPECT_EQ (f.refusal(), "Shared pedal descriptor hash mismatch");
}

TEST (EffectsPedalAssets, EmberSharingRefusals)
{
    struct Case
    {
        const char* name;
        std::function<void (EmberSharing&)> change;
        const char* expected;
    };

    // Cases that edit silverDescriptor call writeSilver again, so the digest still fits and the
    // refusal comes from comparing the descriptors. The "changed" case skips that on purpose: one
    // added space leaves the JSON meaning alone but alters the bytes. Dropping the first of 64 hex
    // digits leaves 63, which is refused as malformed before any comparison of digests.
    const std::vector<Case> cases {
        { "a Silver id", [] (EmberSharing& f) { setProperty (f.descriptor, "id", "silver-console"); },
          "Shared pedals require the Ember grounded package layout" },
        { "translated pedals", [] (EmberSharing& f) { setProperty (f.descriptor, "reorderPresentation", "translated-pedals-v1"); },
          "Shared pedals require the Ember grounded package layout" },
        { "source not an object", [] (EmberSharing& f) { setProperty (f.descriptor, "pedalAssetSource", "silver-console"); },
          "Invalid shared pedal source" },
        { "source names another skin",
          [] (EmberSharing& f) { setProperty (f.descriptor["pedalAssetSource"], "skin", "black-console"); },
          "Invalid shared pedal source" },
        { "digest of 63 digits",
          [] (EmberSharing& f) { setProperty (f.descriptor["pedalAssetSource"], "effectsSha256", f.silverSha256.substring (1)); },
          "Invalid shared pedal source" },
        { "Silver folder is a link elsewhere",
          [] (EmberSharing& f)
          {
              const auto elsewhere = f.scratch.child ("elsewhere");
              // The whole skin folder moves out of skins and a link takes its place, so the
              // expected path still exists but resolves to somewhere outside the skins folder.
              f.skins.getChildFile ("silver-console").moveFileTo (elsewhere);
              elsewhere.createSymbolicLink (f.skins.getChildFile ("silver-console"), true);
          },
          "Shared pedal source escapes skin root" },
        { "Silver skin absent",
          [] (EmberSharing& f) { f.skins.getChildFile ("silver-console").deleteRecursively(); },
          "Shared pedal source escapes skin root" },
        { "Silver descriptor absent", [] (EmberSharing& f) { f.silver.getChildFile ("effects.json").deleteFile(); },
          "Shared pedal descriptor missing or oversized" },
        { "Silver descriptor empty", [] (EmberSharing& f) { f.silver.getChildFile ("effects.json").replaceWithText ({}); },
          "Shared pedal descriptor missing or oversized" },
        { "Silver descriptor changed",
          [] (EmberSharing& f) { f.silver.getChildFile ("effects.json").appendText (" "); },
          "Shared pedal descriptor hash mismatch" },
        { "Silver descriptor shares pedals itself",
          [] (EmberSharing& f) { setProperty (f.silverDescriptor, "pedalAssetSource", builtinSource()); f.writeSilver(); },
          "Shared pedal bindings or source identity differ" },
        { "Silver descriptor of version 2",
          [] (EmberSharing& f) { setProperty (f.silverDescriptor, "schema", "quarmelo-native-effects-skin/v2"); f.writeSilver(); },
          "Shared pedal bindings or source identity differ" },
        { "Silver descriptor of another family",
          [] (EmberSharing& f) { setProperty (f.silverDescriptor, "id", "black-console"); f.writeSilver(); },
          "Shared pedal bindings or source identity differ" },
        { "another canvas",
          [] (EmberSharing& f) { setProperty (f.silverDescriptor, "canvas", juce::Array<juce::var> { 640, 361 }); f.writeSilver(); },
          "Shared pedal bindings or source identity differ" },
        { "one view bound to another manifest",
          [] (EmberSharing& f) { setProperty (f.silverDescriptor["pedals"][2]["views"][1], "sha256", digestOf ("x")); f.writeSilver(); },
          "Shared pedal bindings or source identity differ" },
    };

    for (const auto& c : cases)
    {
        EmberSharing f;
        c.change (f);
        // The case name is printed on failure, since the cases share one assertion and several
        // share a message.
        EXPECT_EQ (f.refusal(), c.expected) << c.name;
    }
}

TEST (EffectsPedalAssets, TheEmberLayoutMustBeEmberWalnutEffects)
{
    EmberSharing f;
    // The folder exists beside a valid Silver skin and the descriptor is unchanged, so only the
    // name "ember-copy" can cause the refusal.
    const auto renamed = f.skins.getChildFile ("ember-copy/effects");
    renamed.createDirectory();
    EXPECT_EQ (f.refusal (renamed), "Shared pedals require the Ember grounded package layout");

    // Here the skin folder has the right name and only the last part, "fx" instead of "effects",
    // is wrong.
    const auto notEffects = f.skins.getChildFile ("ember-walnut/fx");
    notEffects.createDirectory();
    EXPECT_EQ (f.refusal (notEffects), "Shared pedals require the Ember grounded package layout");

    // A skins folder that does not exist cannot be resolved.
    EXPECT_EQ (f.refusal (f.scratch.child ("nowhere/skins/ember-walnut/effects")), "Shared skin root missing");
}
