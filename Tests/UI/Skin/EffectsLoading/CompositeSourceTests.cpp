// The composite source manifest of a version 3 effects skin: where it may
// lie, its digest, and every rule of its constituents and parts, on small
// manifests written at test time.

#include "TestFolders.h"

#include "State/Files/Sha256Hex.h"
#include "UI/Skin/EffectsCompositeSource.h"

#include <gtest/gtest.h>

namespace
{
using quarmelo::test::refusalOf;
using quarmelo::test::ScratchFolder;
using vornith::skin::native::EffectsCompositeSource;

// The scenes and images of these tests exist as digests of short texts; no file is written for
// them, and the reader accepts a manifest without looking for any.
juce::String digestOf (const juce::String& text) { return vornith::state::sha256HexOfText (text); }

// The var holds a counted reference to the new object, so copying the var shares the object
// instead of duplicating it. The helpers below rely on that to edit a manifest in place, and call
// clone() where a separate object is needed.
juce::var object (std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    auto* made = new juce::DynamicObject();

    for (const auto& [key, value] : properties)
        made->setProperty (key, value);

    return juce::var (made);
}

const juce::String sceneA = digestOf ("scene A");
const juce::String sceneB = digestOf ("scene B");

/** A manifest of two scenes, an image and two parts, one per scene. */
juce::var soundManifest()
{
    // Each part repeats the digest of a scene it names among its constituents: chassis gives scene
    // A and lists scene-a, delay_pedal gives scene B and lists scene-b. The cases further down
    // break one such link at a time, addressing the entries by index, so the order here matters to
    // them.
    return object ({
        { "schema", "quarmelo-native-effects-composite-source/v1" },
        { "constituents",
          juce::Array<juce::var> { object ({ { "id", "scene-a" }, { "kind", "scene" }, { "sha256", sceneA } }),
                                   object ({ { "id", "scene-b" }, { "kind", "scene" }, { "sha256", sceneB } }),
                                   object ({ { "id", "wood.png" }, { "kind", "image" }, { "sha256", digestOf ("wood") } }) } },
        { "parts",
          juce::Array<juce::var> {
              object ({ { "id", "chassis" }, { "sourceSceneSha256", sceneA },
                        { "constituentIds", juce::Array<juce::var> { "scene-a", "wood.png" } } }),
              object ({ { "id", "delay_pedal" }, { "sourceSceneSha256", sceneB },
                        { "constituentIds", juce::Array<juce::var> { "scene-b" } } }) } },
    });
}

// Holds one manifest in its own scratch folder. A test edits `manifest` first and calls write()
// afterwards, since the digest in the reference is taken from the text written at that moment;
// editing later leaves the file and its reference as they were.
struct CompositeFixture
{
    ScratchFolder scratch;
    // Built from `scratch`, so it must stay declared after it: members are initialised in the
    // order of declaration.
    juce::File effects = scratch.child ("skins/silver-console/effects");
    juce::var manifest = soundManifest();
    juce::String path = "source/composite.json";
    // Empty until write() has run; then the digest of the text last written.
    juce::String sha256;

    /** Writes the manifest and returns the descriptor's reference to it. */
    juce::var write()
    {
        // One string serves for both the file and the digest, so the two agree however the JSON is
        // laid out.
        const auto text = juce::JSON::toString (manifest);
        effects.getChildFile (path).getParentDirectory().createDirectory();
        effects.getChildFile (path).replaceWithText (text);
        sha256 = digestOf (text);
        return object ({ { "manifest", path }, { "sha256", sha256 } });
    }

    // Gives the sentence read() refuses with, or empty text when it accepts; the source it returns
    // is dropped.
    juce::String refusal (const juce::var& reference) const
    {
        return refusalOf ([&] { EffectsCompositeSource::read (reference, effects); });
    }
};

// Changes the object behind the var, and so every var that shares it, although `target` is const.
// The target must hold an object, for getDynamicObject() gives null for anything else.
void setProperty (const juce::var& target, const char* key, const juce::var& value)
{
    target.getDynamicObject()->setProperty (key, value);
}

// The var returned refers to the same object as the manifest's entry, so setting a property on it
// changes the manifest.
juce::var constituent (const juce::var& manifest, int index) { return manifest["constituents"][index]; }
juce::var part (const juce::var& manifest, int index) { return manifest["parts"][index]; }

// Clones every item so that the entries are separate objects. Their ids are still equal, so the
// lists of 129 and 27 made with it also show that the count is refused before a duplicate is
// noticed.
juce::var manyOf (const juce::var& item, int count)
{
    juce::Array<juce::var> list;

    for (int i = 0; i < count; ++i)
        list.add (item.clone());

    return list;
}
} // namespace

TEST (EffectsCompositeSource, ASoundManifestGivesEveryPartItsScene)
{
    CompositeFixture f;
    const auto source = EffectsCompositeSource::read (f.write(), f.effects);

    EXPECT_EQ (source.sha256, f.sha256);
    // Two parts give two entries; the image in the constituents adds none.
    ASSERT_EQ (source.sceneByPart.size(), 2u);
    EXPECT_EQ (source.sceneByPart.at ("chassis"), sceneA);
    EXPECT_EQ (source.sceneByPart.at ("delay_pedal"), sceneB);
}

// Each case turns a sound reference into a faulty one while the manifest on disk stays valid. Some
// of the refused paths, such as "source/../source/composite.json" and "./source/composite.json",
// still lead to the real file with the right digest: the rule is about how the path is written,
// not only where it ends.
TEST (EffectsCompositeSource, TheReferenceAndItsPathAreCheckedBeforeTheFileIsRead)
{
    struct Case
    {
        const char* name;
        // Takes the sound reference and returns the one to try. The cases that change a property
        // do so on a clone, which leaves the sound reference as it was.
        std::function<juce::var (const juce::var&)> reference;
        const char* expected;
    };

    const auto withPath = [] (const juce::String& path)
    {
        // Captures the path by value because the function returned outlives this call.
        return [path] (const juce::var& sound) { auto r = sound.clone(); setProperty (r, "manifest", path); return r; };
    };

    const std::vector<Case> cases {
        { "not an object", [] (const juce::var&) { return juce::var ("source/composite.json"); },
          "Invalid FX composite source reference" },
        { "upper-case digest",
          [] (const juce::var& sound)
          { auto r = sound.clone(); setProperty (r, "sha256", sound["sha256"].toString().toUpperCase()); return r; },
          "Invalid FX composite source reference" },
        { "63-digit digest",
          [] (const juce::var& sound)
          { auto r = sound.clone(); setProperty (r, "sha256", sound["sha256"].toString().dropLastCharacters (1)); return r; },
          "Invalid FX composite source reference" },
        { "path not a string",
          [] (const juce::var& sound) { auto r = sound.clone(); setProperty (r, "manifest", 7); return r; },
          "Invalid FX composite source reference" },
        { "empty path", withPath (""), "FX package path must be relative" },
        { "parent segment", withPath ("source/../source/composite.json"), "FX composite source path contains traversal" },
        { "leading slash", withPath ("/source/composite.json"), "FX composite source path contains traversal" },
        { "dot segment", withPath ("./source/composite.json"), "FX composite source path contains traversal" },
        { "trailing slash", withPath ("source/"), "FX composite source path contains traversal" },
        { "drive colon", withPath ("C:source/composite.json"), "FX composite source path must be portable" },
        { "two slashes", withPath ("source//composite.json"), "FX composite source path must be portable" },
        { "backslash", withPath ("source\\composite.json"), "FX composite source path must be portable" },
        { "absent file", withPath ("source/other.json"), "Missing or oversized FX composite source manifest" },
        { "wrong digest",
          [] (const juce::var& sound) { auto r = sound.clone(); setProperty (r, "sha256", digestOf ("other")); return r; },
          "FX composite source manifest hash mismatch" },
    };

    for (const auto& c : cases)
    {
        // A new fixture per case, so no file or reference carries over from the one before.
        CompositeFixture f;
        const auto sound = f.write();
        EXPECT_EQ (f.refusal (c.reference (sound)), c.expected) << c.name;
    }
}

// The reference keeps the digest of the sound manifest while the file's contents are replaced. The
// sentence therefore tells which check stopped the read: the size sentence for 0 bytes and for cap
// + 1, the digest sentence once the size is accepted.
TEST (EffectsCompositeSource, SizeLimitsOfTheManifestFile)
{
    CompositeFixture f;
    const auto reference = f.write();
    const auto file = f.effects.getChildFile (f.path);

    file.replaceWithText ({});
    EXPECT_EQ (f.refusal (reference), "Missing or oversized FX composite source manifest");

    // A space takes one byte in UTF-8, so the number of characters is the size of the file.
    file.replaceWithText (juce::String::repeatedString (" ", (int) EffectsCompositeSource::largestManifestBytes + 1));
    EXPECT_EQ (f.refusal (reference), "Missing or oversized FX composite source manifest");

    // Exactly at the cap the file is read; its digest decides.
    file.replaceWithText (juce::String::repeatedString (" ", (int) EffectsCompositeSource::largestManifestBytes));
    EXPECT_EQ (f.refusal (reference), "FX composite source manifest hash mismatch");
}

// The path in the reference is "source/composite.json" throughout and passes the rules on its
// text; what changes is where the link at that path leads.
TEST (EffectsCompositeSource, ALinkMayNotLeadTheManifestOutOfTheEffectsFolder)
{
    CompositeFixture f;
    const auto reference = f.write();
    const auto inside = f.effects.getChildFile (f.path);
    const auto outside = f.scratch.child ("elsewhere/composite.json");
    outside.getParentDirectory().createDirectory();
    // Moving the file keeps its bytes, so the digest still matches and the place it lies in is
    // what gets refused.
    ASSERT_TRUE (inside.moveFileTo (outside));

    // The file the call is made on is the target and the argument is the link to create, so this
    // puts a link at `inside` that points to `outside`.
    ASSERT_TRUE (outside.createSymbolicLink (inside, true));
    EXPECT_EQ (f.refusal (reference), "FX composite source link escapes root");

    // The same file reached through a link that stays inside is read.
    const auto kept = f.effects.getChildFile ("source/kept.json");
    ASSERT_TRUE (outside.moveFileTo (kept));
    // The old link now points to a place the file has left, so it is removed before a new one is
    // made under the same name.
    inside.deleteFile();
    ASSERT_TRUE (kept.createSymbolicLink (inside, true));
    EXPECT_EQ (f.refusal (reference), "");

    // A link that leads nowhere cannot be resolved.
    kept.deleteFile();
    EXPECT_EQ (f.refusal (reference), "Missing or oversized FX composite source manifest");
}

// Each case breaks one thing in a sound manifest, which is then written with a matching digest, so
// the refusal comes from the rule about the contents and not from the digest check.
TEST (EffectsCompositeSource, EveryRuleOfConstituentsAndParts)
{
    struct Case
    {
        const char* name;
        // Edits the fixture's manifest in place, before it is written.
        std::function<void (juce::var&)> change;
        const char* expected;
    };

    // The count cases fill their lists with clones of one entry. In the scene cases the second
    // part still gives scene B as its source: naming scene-a offers only the digest of scene A,
    // and naming wood.png offers no scene at all, so both get the same sentence.
    const std::vector<Case> cases {
        { "other schema", [] (juce::var& m) { setProperty (m, "schema", "quarmelo-native-effects-composite-source/v2"); },
          "Unsupported FX composite source schema" },
        { "no constituents", [] (juce::var& m) { setProperty (m, "constituents", juce::Array<juce::var>()); },
          "FX composite constituents missing or oversized" },
        { "129 constituents", [] (juce::var& m) { setProperty (m, "constituents", manyOf (constituent (m, 0), 129)); },
          "FX composite constituents missing or oversized" },
        { "constituent id of 97 characters",
          [] (juce::var& m) { setProperty (constituent (m, 2), "id", juce::String::repeatedString ("a", 97)); },
          "Invalid FX composite constituent" },
        { "constituent id with a slash", [] (juce::var& m) { setProperty (constituent (m, 2), "id", "images/wood"); },
          "Invalid FX composite constituent" },
        { "unknown kind", [] (juce::var& m) { setProperty (constituent (m, 2), "kind", "video"); },
          "Invalid FX composite constituent" },
        { "upper-case constituent digest",
          [] (juce::var& m) { setProperty (constituent (m, 0), "sha256", sceneA.toUpperCase()); },
          "Invalid FX composite constituent" },
        { "constituent twice", [] (juce::var& m) { setProperty (constituent (m, 1), "id", "scene-a"); },
          "Duplicate FX composite constituent" },
        { "no parts", [] (juce::var& m) { setProperty (m, "parts", juce::Array<juce::var>()); },
          "FX composite parts missing or oversized" },
        { "27 parts", [] (juce::var& m) { setProperty (m, "parts", manyOf (part (m, 0), 27)); },
          "FX composite parts missing or oversized" },
        { "part id empty", [] (juce::var& m) { setProperty (part (m, 1), "id", ""); }, "Invalid FX composite part" },
        { "part scene upper case",
          [] (juce::var& m) { setProperty (part (m, 1), "sourceSceneSha256", sceneB.toUpperCase()); },
          "Invalid FX composite part" },
        { "part without constituents", [] (juce::var& m) { setProperty (part (m, 1), "constituentIds", juce::Array<juce::var>()); },
          "FX composite part constituents missing" },
        { "part naming an unknown constituent",
          [] (juce::var& m) { setProperty (part (m, 1), "constituentIds", juce::Array<juce::var> { "scene-b", "moon" }); },
          "Unknown or duplicate FX part constituent" },
        { "part naming one constituent twice",
          [] (juce::var& m) { setProperty (part (m, 1), "constituentIds", juce::Array<juce::var> { "scene-b", "scene-b" }); },
          "Unknown or duplicate FX part constituent" },
        { "part whose only scene has another digest",
          [] (juce::var& m) { setProperty (part (m, 1), "constituentIds", juce::Array<juce::var> { "scene-a" }); },
          "FX composite part does not name its actual source scene" },
        { "part naming only an image",
          [] (juce::var& m) { setProperty (part (m, 1), "constituentIds", juce::Array<juce::var> { "wood.png" }); },
          "FX composite part does not name its actual source scene" },
        { "part id twice", [] (juce::var& m) { setProperty (part (m, 1), "id", "chassis"); }, "Duplicate FX composite part" },
    };

    for (const auto& c : cases)
    {
        CompositeFixture f;
        // Must come before write(), or the file would hold the sound manifest.
        c.change (f.manifest);
        EXPECT_EQ (f.refusal (f.write()), c.expected) << c.name;
    }

    // The edges that pass: 96-character ids, 128 constituents, 26 parts.
    CompositeFixture f;
    setProperty (constituent (f.manifest, 2), "id", juce::String::repeatedString ("w", 96));
    setProperty (part (f.manifest, 0), "constituentIds", juce::Array<juce::var> { "scene-a" });
    // Copies the array, so the entries added below reach the manifest only when the copy is set
    // back.
    auto constituents = *f.manifest["constituents"].getArray();

    // Starts at the 3 constituents already there and adds extra3 to extra127, which makes 128.
    // They all repeat the digest of scene A: ids must be unique, digests need not be.
    for (int i = (int) constituents.size(); i < 128; ++i)
        constituents.add (object ({ { "id", "extra" + juce::String (i) }, { "kind", "recipe" }, { "sha256", sceneA } }));

    juce::Array<juce::var> parts;

    // All 26 parts name the same scene and constituent, which is allowed; a constituent may not be
    // repeated within one part, but several parts may share it.
    for (int i = 0; i < 26; ++i)
        parts.add (object ({ { "id", "part" + juce::String (i) }, { "sourceSceneSha256", sceneB },
                             { "constituentIds", juce::Array<juce::var> { "scene-b" } } }));

    setProperty (f.manifest, "constituents", constituents);
    setProperty (f.manifest, "parts", parts);
    // A refusal would throw out of read(), so getting a size at all shows that every edge was
    // accepted.
    EXPECT_EQ (EffectsCompositeSource::read (f.write(), f.effects).sceneByPart.size(), 26u);
}
