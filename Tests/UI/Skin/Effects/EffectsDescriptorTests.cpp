// The effects skin descriptor reader on small skins written at test time:
// what a sound descriptor of each version yields, then one change per row
// against a sound skin for every edge the reader must refuse or accept.

#include "EffectsSkinWriter.h"
#include "PngWriter.h"
#include "TestFolders.h"

#include "UI/Skin/EffectsDescriptorReader.h"

#include <gtest/gtest.h>

namespace
{
using quarmelo::test::EffectsBaselines;
using quarmelo::test::EffectsSkinOptions;
using quarmelo::test::EffectsSkinWriter;
using quarmelo::test::jsonObject;
using quarmelo::test::refusalOf;
using quarmelo::test::ScratchFolder;
using quarmelo::test::setKey;
using namespace vornith::skin::native;

/** The composite and pedal sources as a skin's own writer declares them:
    the parts of its manifest, and a fixed pedal folder. */
EffectsDescriptorSources sourcesOf (const EffectsSkinWriter& writer, juce::File pedalFolder = {})
{
    EffectsDescriptorSources sources;
    // The parts are copied into the function when it is built, so later changes to the writer
    // don't reach a reader that holds these sources. The arguments are ignored because the writer
    // already knows the answer.
    sources.compositeParts = [parts = writer.compositeParts()] (const juce::var&, const juce::File&, const CancelTest&)
    { return parts; };
    // A default File means no separate pedal folder, and the folder passed in by the reader is
    // handed back. Any other value sends every pedal lookup to that folder, as the Ember layout
    // needs.
    sources.pedalAssetFolder = [pedalFolder] (const juce::var&, int, const juce::File& folder)
    { return pedalFolder == juce::File() ? folder : pedalFolder; };
    return sources;
}

EffectsSkinPackage readSkin (const EffectsSkinWriter& writer, const EffectsPositions& positions,
                             const EffectsDescriptorSources& sources, bool shared = false)
{
    EffectsSkinPackage package;
    // The empty braces stand for no cancel test. A refusal leaves through this call, so a package
    // is returned only when the whole read succeeded.
    readEffectsDescriptor (package, writer.descriptorFile, writer.sha256, positions, {}, shared, sources);
    return package;
}

EffectsSkinPackage readSkin (const EffectsSkinWriter& writer)
{
    return readSkin (writer, EffectsSkinPackage::defaultPositions, sourcesOf (writer));
}

TEST (EffectsDescriptor, Version1DecodesEveryPedalWithItsShadows)
{
    ScratchFolder scratch;
    EffectsSkinWriter writer (scratch.child ("effects"), { 1 });
    // Reads with the default positions and unshared. The writer's own digest is passed along, so
    // the read starts from a descriptor that matches its file.
    const auto package = readSkin (writer);

    EXPECT_EQ (package.id, "silver-console-effects");
    EXPECT_EQ (package.descriptorSha256, writer.sha256);
    EXPECT_FALSE (package.selectsDestinations);
    EXPECT_FALSE (package.proofOnly);
    EXPECT_EQ (package.canvas, juce::Point<int> (300, 96));
    EXPECT_EQ (package.chassis->controls.size(), 4u);
    // One step between pedal positions is 260 native units and moves the picture by 56 pixels. The
    // shadow numbers below follow from it: position 2 is 128 + 2 * 260 = 648, and its left edge is
    // 8 + 2 * 56 = 120.
    EXPECT_DOUBLE_EQ (package.translationPerNativeX.x, 56.0 / 260.0);

    // The total is rebuilt from its parts so that picture memory left out of the package's count,
    // or counted twice, fails the comparison at the end.
    std::uint64_t expectedBytes = package.chassis->decodedBytes;

    for (int engine = 0; engine < 5; ++engine)
    {
        const auto& pedal = package.pedals[(size_t) engine];
        // A missing view has to stop the test here, because the lines below dereference it.
        ASSERT_NE (pedal.view, nullptr);
        EXPECT_EQ (pedal.engineSlot, engine);
        EXPECT_EQ (pedal.nativeOriginX, EffectsSkinPackage::defaultPositions[(size_t) engine]);
        EXPECT_EQ (pedal.view->controls.size(), (size_t) EffectsSkinWriter::rotaryCounts[(size_t) engine]);
        ASSERT_EQ (pedal.shadows.size(), 5u);
        EXPECT_EQ (pedal.shadows[2].nativeX, 648);
        EXPECT_EQ (pedal.shadows[2].bounds, juce::Rectangle<int> (120, 52, 52, 6));
        // The bounds place the shadow on the canvas, while the decoded picture is just the 52 x 6
        // cut-out with its own origin at 0, 0.
        EXPECT_EQ (pedal.shadows[2].alpha.getBounds(), juce::Rectangle<int> (0, 0, 52, 6));
        EXPECT_TRUE (pedal.shadows[2].alpha.hasAlphaChannel());
        EXPECT_TRUE (package.viewSources[(size_t) engine].empty());
        // Each pedal adds its view and five shadows of 52 x 6 pixels at 4 bytes, which is 1248
        // bytes a shadow and 6240 for the five.
        expectedBytes += pedal.view->decodedBytes + 5 * 52 * 6 * 4;
    }

    EXPECT_EQ (package.decodedBytes, expectedBytes);
}

TEST (EffectsDescriptor, Version2DeclaresEveryViewAndDecodesOnlyTheChassis)
{
    ScratchFolder scratch;
    EffectsSkinWriter writer (scratch.child ("effects"), { 2, false, EffectsBaselines::pngFiles });
    const auto package = readSkin (writer);

    EXPECT_TRUE (package.selectsDestinations);
    EXPECT_EQ (package.presentation, ReorderPresentation::Translated);
    EXPECT_EQ (package.sourceSceneSha256, EffectsSkinWriter::sceneSha256 ("silver-console:board"));
    // The views are declared but not yet decoded, so the chassis accounts for all the memory. The
    // null pedal views checked below are the other half of the same rule.
    EXPECT_EQ (package.decodedBytes, package.chassis->decodedBytes);
    // Five pedals can stand in 5! = 120 orders, and each one needs its own background. They are
    // separate PNG files here, so there is no archive, and no background picture has been loaded
    // yet either.
    EXPECT_EQ (package.orderBaselines.size(), 120u);
    EXPECT_EQ (package.orderArchive, nullptr);
    EXPECT_FALSE (package.orderBaseline.isValid());

    for (int engine = 0; engine < 5; ++engine)
    {
        EXPECT_EQ (package.pedals[(size_t) engine].view, nullptr);
        const auto& views = package.viewSources[(size_t) engine];
        ASSERT_EQ (views.size(), 5u);

        for (int slot = 0; slot < 5; ++slot)
        {
            const auto& view = views[(size_t) slot];
            EXPECT_EQ (view.destinationSlot, slot);
            // The origins run 128, 388, 648, 908 and 1168, one for each destination slot. A view's
            // index in the list, its slot and its origin must all agree.
            EXPECT_EQ (view.nativeOriginX, 128 + 260 * slot);
            EXPECT_EQ (view.rasterOrigin, EffectsSkinWriter::rasterOrigin (slot));
            EXPECT_TRUE (view.manifest.existsAsFile());
            EXPECT_EQ (view.sourceSceneSha256, package.sourceSceneSha256);
            EXPECT_EQ (view.shadow["path"].toString(), "shadows/" + juce::String (EffectsSkinWriter::engineNames[(size_t) engine]) + "-" + juce::String (slot) + ".png");
            // A translated view draws a shadow picture, so its marker stays empty. The grounded
            // skins below have it the other way round.
            EXPECT_TRUE (view.marker.bounds.isEmpty());
        }
    }
}

TEST (EffectsDescriptor, Version3GroundedReadsMarkersCompositeScenesAndTheArchive)
{
    ScratchFolder scratch;
    EffectsSkinWriter writer (scratch.child ("effects"), { 3, true, EffectsBaselines::tileArchive, true });
    const auto package = readSkin (writer);

    EXPECT_EQ (package.presentation, ReorderPresentation::GroundedMarker);
    EXPECT_TRUE (package.correctRailControls);
    // Version 3 also names a composite source. Its digest is taken from the descriptor, while the
    // digests of the single parts come from the sources handed to the reader.
    EXPECT_EQ (package.compositeSourceSha256, writer.descriptor["compositeSource"]["sha256"].toString());
    ASSERT_NE (package.orderArchive, nullptr);
    // Each of the 120 entries has an image number in the archive, and entry 7 is sampled to show
    // that the numbers follow the order of the entries. The size check must stop the test first,
    // since the next line indexes the list.
    ASSERT_EQ (package.archiveImages.size(), 120u);
    EXPECT_EQ (package.archiveImages[7], 7u);

    const auto& lofiAtSlot2 = package.viewSources[3][2];
    // The scene digest belongs to this pedal's composite part, unlike version 2, where a view
    // takes over the digest of the whole package.
    EXPECT_EQ (lofiAtSlot2.sourceSceneSha256, EffectsSkinWriter::sceneSha256 ("pedal-lofi"));
    EXPECT_TRUE (lofiAtSlot2.shadow.isVoid());
    // Housing visible over (120, 8, 52, 44): the marker's anchor is 8 px below
    // the middle of its bottom edge.
    EXPECT_EQ (lofiAtSlot2.marker.leftArmEnd, juce::Point<float> (146.0f, 60.0f));
    // The housing ends at y = 8 + 44 = 52 and its middle is x = 120 + 26 = 146, which puts the
    // anchor at 146, 60. The bounds reach 27 pixels to either side of it, from 119 to 173, one
    // pixel beyond the housing on each side, and run from y = 57 to 69.
    EXPECT_EQ (lofiAtSlot2.marker.bounds, juce::Rectangle<int> (119, 57, 54, 12));
}

TEST (EffectsDescriptor, EveryWrittenSkinReadsWhole)
{
    // These combinations are not covered by the tests above: the tile archive on a translated
    // skin, version 3 without backgrounds, and version 3 with PNG backgrounds in both
    // presentations. A grounded skin always has backgrounds and rail correction here, because the
    // reader refuses it otherwise.
    const EffectsSkinOptions skins[] = {
        { 2, false, EffectsBaselines::tileArchive },
        { 3, false, EffectsBaselines::none },
        { 3, false, EffectsBaselines::pngFiles, true },
        { 3, true, EffectsBaselines::pngFiles, true },
    };

    for (const auto& options : skins)
    {
        // Names the options in any failure below, since the same checks run for each skin.
        SCOPED_TRACE (juce::String (options.version) + (options.grounded ? " grounded " : " translated ")
                      + juce::String ((int) options.baselines));
        ScratchFolder scratch;
        EffectsSkinWriter writer (scratch.child ("effects"), options);
        const auto package = readSkin (writer);

        EXPECT_EQ (package.orderBaselines.size(), options.baselines == EffectsBaselines::none ? 0u : 120u);
        EXPECT_EQ (package.orderArchive != nullptr, options.baselines == EffectsBaselines::tileArchive);
        EXPECT_EQ (package.correctRailControls, options.correctRailControls);

        for (const auto& views : package.viewSources)
        {
            ASSERT_EQ (views.size(), 5u);
            // A view carries either a shadow or a marker, never both and never neither, and the
            // presentation decides which. Sampling the last slot also shows that the list is
            // filled to its end.
            EXPECT_EQ (views[4].shadow.isVoid(), options.grounded);
            EXPECT_EQ (views[4].marker.bounds.isEmpty(), ! options.grounded);
        }
    }
}

TEST (EffectsDescriptor, EmberLayoutTakesItsPedalsFromSilver)
{
    ScratchFolder scratch;
    quarmelo::test::EmberLayoutWriter layout (scratch.child ("skins"));
    // The second folder sends the pedal lookups to Silver, while the descriptor and the chassis
    // still come from Ember.
    const auto package = readSkin (layout.ember, EffectsSkinPackage::defaultPositions,
                                   sourcesOf (layout.ember, layout.silver.folder));

    EXPECT_EQ (package.id, "ember-walnut-effects");
    EXPECT_EQ (package.chassis->id, "ember-walnut-chassis");
    // Two steps up from the manifest lead past its art folder to the skin's root, which has to be
    // Silver's.
    EXPECT_EQ (package.viewSources[0][0].manifest.getParentDirectory().getParentDirectory(), layout.silver.folder);
    // Shows that the pedals could not have been read from Ember by accident. The comparison of the
    // two pedal lists then proves that both descriptors declare the same ones.
    EXPECT_FALSE (layout.ember.folder.getChildFile ("art/delay-0.json").exists());
    EXPECT_EQ (juce::JSON::toString (layout.ember.descriptor["pedals"], false, 15),
               juce::JSON::toString (layout.silver.descriptor["pedals"], false, 15));
}

//==============================================================================
// One table of edits against sound skins, each read as the loader would.

/** What a row may change besides the descriptor object: the digest the
    reader is given, the positions asked for, and the composite parts. */
struct Read
{
    // The writer is shared between rows and edits go straight into it, so a row's changes stay
    // there until writerFor puts the pristine descriptor back. It must remain the first member,
    // because the default for the parts below reads it.
    EffectsSkinWriter& writer;
    EffectsPositions positions = EffectsSkinPackage::defaultPositions;
    // Applied to the digest of the descriptor as finally written, just before the read. A row can
    // thus hand over a wrong or differently spelled digest without knowing the real one. By
    // default the digest passes through unchanged.
    std::function<juce::String (const juce::String&)> digest = [] (const juce::String& written) { return written; };
    // A copy for this row alone. Adding an entry changes what the reader is told about the parts
    // but nothing in the written skin.
    std::map<juce::String, juce::String> parts = writer.compositeParts();
    /** Set by rows that write the descriptor's text themselves. */
    bool written = false;

    // A juce::var holding an object or an array refers to shared data, so the copy returned here
    // still points into the writer's descriptor. Setting a key through it changes what gets
    // written, and that is why these accessors can be const and return by value.
    juce::var descriptor() const { return writer.descriptor; }
    juce::var pedal (int engine) const { return writer.pedal (engine); }
    juce::var view (int engine, int slot) const { return writer.view (engine, slot); }
    juce::var baselines() const { return writer.descriptor["orderBaselines"]; }
    juce::var projectionControl (const juce::var& part, int index) const { return part["projection"]["controls"][index]; }

    void writeText (const juce::String& text)
    {
        // Raises the flag so that the test loop doesn't write the descriptor object over this text
        // afterwards.
        writer.writeText (text);
        written = true;
    }

    /** A file next to the descriptor, named by `path` relative to it. */
    juce::var file (const juce::String& path, const juce::MemoryBlock& bytes) const
    {
        const auto target = writer.folder.getChildFile (path);
        // The path may name a folder that the skin doesn't have yet, so the folder is made first.
        // The returned reference carries the digest of the same bytes, which lets a row test what
        // comes after the hash check.
        target.getParentDirectory().createDirectory();
        target.replaceWithData (bytes.getData(), bytes.getSize());
        auto reference = jsonObject();
        setKey (reference, "path", path);
        setKey (reference, "sha256", quarmelo::test::sha256Hex (bytes));
        return reference;
    }

    /** Copies part manifest `path` to `newPath` after `edit` changes it and
        points `part` at the copy. */
    void editPart (const juce::var& part, const juce::String& newPath, const std::function<void (juce::var&)>& edit) const
    {
        // The manifest is changed in a copy under a new name because its skin is used by other
        // rows, and only the descriptor is restored between them. The digest is renewed along with
        // the path, since otherwise the read would stop at a hash mismatch and never reach the
        // rule that the row is about.
        auto manifest = juce::JSON::parse (writer.folder.getChildFile (part["manifest"].toString()));
        edit (manifest);
        const auto text = juce::JSON::toString (manifest, false);
        const juce::MemoryBlock bytes (text.toRawUTF8(), text.getNumBytesAsUTF8());
        const auto written = file (newPath, bytes);
        setKey (part, "manifest", newPath);
        setKey (part, "sha256", written["sha256"]);
    }
};

void remove (const juce::var& object, const char* key)
{
    // The value has to hold an object, as the pointer is used without a check. Removing a key
    // differs from setting it to an empty value, and the rows use it for fields that are missing
    // altogether.
    object.getDynamicObject()->removeProperty (key);
}

juce::var list (std::initializer_list<juce::var> values)
{
    return juce::Array<juce::var> (values);
}

juce::MemoryBlock pngOf (const quarmelo::test::RgbaPicture& picture, bool withAlpha)
{
    return quarmelo::test::PngParts::of (picture, withAlpha).bytes();
}

/** A PNG of a small alpha picture whose header declares another size. */
juce::MemoryBlock pngDeclaring (std::uint32_t width, std::uint32_t height)
{
    // Only the header is replaced and the pixel data stays that of a 4 x 4 picture. The file
    // remains tiny however large a size it declares.
    auto parts = quarmelo::test::PngParts::of ({ 4, 4, 9 }, true);
    parts.chunk ("IHDR").data = quarmelo::test::PngParts::header (width, height, 8, 6);
    return parts.bytes();
}

using Check = std::function<void (const EffectsSkinPackage&)>;

// One change against a sound skin and the outcome it must have. The name is printed on failure and
// is the only way to find the row again, so it should be unique.
struct EdgeRow
{
    const char* name;
    EffectsSkinOptions options;
    std::function<void (Read&)> edit;
    // The exact message expected, or "" when the edited skin must still be accepted. Because the
    // text is compared whole, a row also pins down which check speaks first.
    const char* refusal;
    // Runs only when the read was accepted, so it has no effect on a row that expects a refusal.
    Check check = {};
};

// Base skins for the rows. The bare version 1 skin differs from the plain one by its last option,
// which leaves out the receiver shadows. The two grounded skins differ in how they store the order
// backgrounds, as PNG files or as one tile archive.
const EffectsSkinOptions v1 { 1 };
const EffectsSkinOptions v1Bare { 1, false, EffectsBaselines::none, false, "silver-console", false };
const EffectsSkinOptions v2 { 2 };
const EffectsSkinOptions v2Orders { 2, false, EffectsBaselines::pngFiles };
const EffectsSkinOptions v3Grounded { 3, true, EffectsBaselines::pngFiles, true };
const EffectsSkinOptions v3Archive { 3, true, EffectsBaselines::tileArchive, true };

juce::String paddedTo (const juce::String& text, int bytes)
{
    // Trailing spaces leave the JSON's meaning alone, so just the file size changes. The length is
    // counted in UTF-8 bytes, as the file is, and the text must be shorter than the size asked
    // for.
    return text + juce::String::repeatedString (" ", bytes - (int) text.getNumBytesAsUTF8());
}

// Limits are tried from both sides where possible, so that an off-by-one error fails one row of
// the pair. A version 1 pedal at raster x 248 ends at the canvas width of 300 and passes, while
// 249 is refused. Native origin 1535 passes and 1536 doesn't. A row should break one rule only,
// unless it is there to show which of two checks comes first.
const EdgeRow edgeRows[] = {
    // The descriptor file and its digest.
    { "descriptor of exactly 4 MiB", v2, [] (Read& r) {
          // 4 * 1024 * 1024 is 4194304 bytes, the largest size accepted. The next row adds a
          // single byte and must be refused.
          r.writeText (paddedTo (juce::JSON::toString (r.descriptor(), false), 4 * 1024 * 1024));
      }, "" },
    { "descriptor one byte over 4 MiB", v2, [] (Read& r) {
          r.writeText (paddedTo (juce::JSON::toString (r.descriptor(), false), 4 * 1024 * 1024 + 1));
      }, "FX descriptor is missing or oversized" },
    { "empty descriptor", v2, [] (Read& r) { r.writeText ({}); }, "FX descriptor is missing or oversized" },
    { "upper-case digest", v2, [] (Read& r) { r.digest = [] (const juce::String& d) { return d.toUpperCase(); }; }, "",
      [] (const EffectsSkinPackage& p) {
          // The first check alone would also pass for a digest made of decimal digits only, where
          // upper and lower case look the same. The second makes sure that there was a letter to
          // convert.
          EXPECT_EQ (p.descriptorSha256, p.descriptorSha256.toLowerCase());
          EXPECT_TRUE (p.descriptorSha256.containsAnyOf ("abcdef"));
      } },
    { "digest of 63 characters", v2, [] (Read& r) { r.digest = [] (const juce::String& d) { return d.dropLastCharacters (1); }; },
      "FX descriptor hash mismatch" },
    { "digest of other bytes", v2, [] (Read& r) {
          // Swaps the first character for another hex digit. The digest keeps its length and form,
          // so the refusal can come only from comparing it with the file's bytes.
          r.digest = [] (const juce::String& d) { return d.replaceSection (0, 1, d[0] == 'a' ? "b" : "a"); };
      }, "FX descriptor hash mismatch" },
    { "text that is not JSON", v2, [] (Read& r) { r.writeText ("{ \"schema\": "); }, "Unsupported FX skin descriptor" },
    { "nesting deeper than any descriptor", v2, [] (Read& r) {
          // The text is balanced, valid JSON nested 100000 levels deep. It must end in the
          // ordinary refusal, not in a parser that recurses until the stack is used up.
          r.writeText (juce::String::repeatedString ("[", 100000) + juce::String::repeatedString ("]", 100000));
      }, "Unsupported FX skin descriptor" },
    { "schema version 4", v2, [] (Read& r) { setKey (r.descriptor(), "schema", "quarmelo-native-effects-skin/v4"); },
      "Unsupported FX skin descriptor" },

    // Presentation, identity and canvas.
    { "version 1 with a presentation", v1,
      [] (Read& r) { setKey (r.descriptor(), "reorderPresentation", "translated-pedals-v1"); },
      "Unsupported FX reorder presentation" },
    { "version 2 with an unknown presentation", v2,
      [] (Read& r) { setKey (r.descriptor(), "reorderPresentation", "floating-v1"); },
      "Unsupported FX reorder presentation" },
    { "version 2 without a presentation", v2, [] (Read& r) { remove (r.descriptor(), "reorderPresentation"); }, "",
      [] (const EffectsSkinPackage& p) { EXPECT_EQ (p.presentation, ReorderPresentation::Translated); } },
    { "empty id", v2, [] (Read& r) { setKey (r.descriptor(), "id", ""); }, "FX identity/proof status missing" },
    { "proof status as text", v2, [] (Read& r) { setKey (r.descriptor(), "proofOnly", "false"); },
      "FX identity/proof status missing" },
    { "canvas [8192, 1] passes its own check", v2, [] (Read& r) { setKey (r.descriptor(), "canvas", list ({ 8192, 1 })); },
      "FX chassis canvas mismatch" },
    { "canvas [0, 10]", v2, [] (Read& r) { setKey (r.descriptor(), "canvas", list ({ 0, 10 })); },
      "FX canvas out of range" },
    { "canvas [8193, 10]", v2, [] (Read& r) { setKey (r.descriptor(), "canvas", list ({ 8193, 10 })); },
      "FX canvas out of range" },
    { "canvas [100]", v2, [] (Read& r) { setKey (r.descriptor(), "canvas", list ({ 100 })); }, "FX canvas missing" },
    { "canvas of a fraction", v2, [] (Read& r) { setKey (r.descriptor(), "canvas", list ({ 300.5, 96 })); },
      "FX canvas out of range" },

    // The chassis and the translation vector.
    { "chassis outside its folder", v2,
      [] (Read& r) { setKey (r.descriptor()["chassis"], "manifest", "../elsewhere/skin.json"); },
      "FX package path escapes its root" },
    { "chassis by an absolute path", v2,
      [] (Read& r) { setKey (r.descriptor()["chassis"], "manifest", "/tmp/skin.json"); },
      "FX package path must be relative" },
    { "chassis with another digest", v2,
      [] (Read& r) { setKey (r.descriptor()["chassis"], "sha256", EffectsSkinWriter::sceneSha256 ("x")); },
      "Skin manifest SHA256 mismatch" },
    { "chassis projection with a doubled identity", v2, [] (Read& r) {
          // Gives the second control the identity rail-0, which another control of the chassis
          // already has. Identities must be unique inside one projection, not just between
          // modules.
          setKey (r.projectionControl (r.descriptor()["chassis"], 1), "sourceId", "rail-0");
      }, "Duplicate FX projection identity" },
    { "translation [8, 0]", v2,
      [] (Read& r) { setKey (r.descriptor(), "translationPerNativeX", list ({ 8, 0 })); },
      "Invalid FX translation vector" },
    { "translation [0, 1]", v2,
      [] (Read& r) { setKey (r.descriptor(), "translationPerNativeX", list ({ 0, 1 })); },
      "Invalid FX translation vector" },
    { "translation [7.5, -3]", v2,
      [] (Read& r) { setKey (r.descriptor(), "translationPerNativeX", list ({ 7.5, -3 })); }, "",
      [] (const EffectsSkinPackage& p) { EXPECT_EQ (p.translationPerNativeX, juce::Point<double> (7.5, -3.0)); } },
    { "translation of one number", v2,
      [] (Read& r) { setKey (r.descriptor(), "translationPerNativeX", list ({ 0.2 })); },
      "Measured FX translation vector missing" },
    { "four pedals", v2, [] (Read& r) { r.descriptor()["pedals"].getArray()->remove (4); },
      "FX needs all five pedal modules" },

    // Positions: version 1 ignores them, versions 2 and 3 check them once
    // the chassis has loaded.
    { "version 1 with equal positions", v1, [] (Read& r) { r.positions = { 128, 128, 388, 648, 908 }; }, "" },
    { "version 2 with equal positions", v2, [] (Read& r) { r.positions = { 128, 128, 388, 648, 908 }; },
      "FX destination order is invalid" },
    { "equal positions and a chassis of another size", v2, [] (Read& r) {
          // Two faults at once: position 128 appears twice, and the canvas is 301 wide over a
          // chassis of 300. The canvas message must win, which shows that the positions are
          // checked only after the chassis has been compared.
          r.positions = { 128, 128, 388, 648, 908 };
          setKey (r.descriptor(), "canvas", list ({ 301, 96 }));
      }, "FX chassis canvas mismatch" },

    // Version 1 pedals.
    { "version 1 engine slot twice", v1, [] (Read& r) { setKey (r.pedal (1), "engineSlot", 0); },
      "Invalid/duplicate FX engine slot" },
    { "version 1 engine slot 5", v1, [] (Read& r) { setKey (r.pedal (1), "engineSlot", 5); },
      "Invalid/duplicate FX engine slot" },
    { "version 1 origin 1536", v1, [] (Read& r) { setKey (r.pedal (0), "nativeOriginX", 1536); },
      "Invalid FX authored module origin" },
    { "version 1 origin 1535", v1, [] (Read& r) { setKey (r.pedal (0), "nativeOriginX", 1535); }, "" },
    { "version 1 raster origin of one number", v1, [] (Read& r) { setKey (r.pedal (0), "rasterOrigin", list ({ 3 })); },
      "FX pedal raster origin missing" },
    { "version 1 pedal past the right edge", v1,
      [] (Read& r) { setKey (r.pedal (0), "rasterOrigin", list ({ 249, 8 })); }, "FX pedal crop escapes canvas" },
    { "version 1 pedal at the right edge", v1,
      [] (Read& r) { setKey (r.pedal (0), "rasterOrigin", list ({ 248, 8 })); }, "" },
    { "only some pedals with shadows", v1, [] (Read& r) { remove (r.pedal (3), "shadowBySlot"); },
      "Incomplete per-pedal receiver shadow coverage" },
    { "no pedal with shadows", v1Bare, [] (Read&) {}, "",
      [] (const EffectsSkinPackage& p) {
          // Leaving the shadows out of every pedal is allowed and yields empty lists. The row
          // before this one shows that leaving them out of one pedal is not.
          for (const auto& pedal : p.pedals)
              EXPECT_TRUE (pedal.shadows.empty());
      } },
    { "four receiver shadows", v1, [] (Read& r) { r.pedal (2)["shadowBySlot"].getArray()->remove (4); },
      "FX receiver shadows require all five positions" },
    { "receiver shadow at a position twice", v1,
      [] (Read& r) { setKey (r.pedal (2)["shadowBySlot"][4], "nativeX", 128); }, "Invalid FX shadow position" },
    { "receiver shadow between positions", v1,
      [] (Read& r) { setKey (r.pedal (2)["shadowBySlot"][4], "nativeX", 1000); }, "Invalid FX shadow position" },
    { "receiver shadow of fractional bounds", v1,
      [] (Read& r) { setKey (r.pedal (2)["shadowBySlot"][0], "bounds", list ({ 8, 52, 52.5, 6 })); },
      "FX shadow bounds escape canvas" },
    { "receiver shadow without bounds", v1,
      [] (Read& r) { remove (r.pedal (2)["shadowBySlot"][0], "bounds"); }, "Missing FX shadow bounds" },
    { "receiver shadow file missing", v1,
      [] (Read& r) { setKey (r.pedal (2)["shadowBySlot"][0], "path", "shadows/none.png"); },
      "Missing or oversized FX shadow" },
    { "receiver shadow digest in upper case", v1, [] (Read& r) {
          // Receiver shadow digests are compared as they are written, so upper case is refused
          // here. The descriptor's own digest, view digests and background digests are accepted in
          // upper case and stored in lower case.
          const auto& shadow = r.pedal (2)["shadowBySlot"][0];
          setKey (shadow, "sha256", shadow["sha256"].toString().toUpperCase());
      }, "FX shadow hash mismatch" },
    { "receiver shadow without alpha", v1, [] (Read& r) {
          // The picture has the right size of 52 x 6 and a matching digest, which leaves the
          // absent alpha channel as its sole fault.
          const auto shadow = r.file ("shadows/opaque.png", pngOf ({ 52, 6, 5 }, false));
          // The new reference holds just a path and a digest, so the position and the bounds of
          // the entry it replaces are filled in again. Without them an earlier check would refuse
          // the shadow.
          setKey (shadow, "nativeX", 128);
          setKey (shadow, "bounds", list ({ 8, 52, 52, 6 }));
          r.pedal (2)["shadowBySlot"].getArray()->set (0, shadow);
      }, "Invalid FX shadow alpha image" },
    { "receiver shadow declaring 60000 x 60000 pixels", v1, [] (Read& r) {
          // Decoded at 4 bytes a pixel, this size would need 14.4 billion bytes. The file matches
          // its digest, so the read gets as far as the picture and must refuse it there.
          const auto shadow = r.file ("shadows/huge.png", pngDeclaring (60000, 60000));
          setKey (shadow, "nativeX", 128);
          setKey (shadow, "bounds", list ({ 8, 52, 52, 6 }));
          r.pedal (2)["shadowBySlot"].getArray()->set (0, shadow);
      }, "Invalid FX shadow alpha image" },

    // Version 2 and 3 identity and chassis.
    { "version 2 of another family", v2, [] (Read& r) { setKey (r.descriptor(), "id", "black-console-effects"); },
      "FX source identity missing" },
    { "version 2 without a scene", v2, [] (Read& r) { remove (r.descriptor(), "sourceSceneSha256"); },
      "FX source identity missing" },
    { "version 3 with a scene of 63 digits", v3Grounded,
      [] (Read& r) { setKey (r.descriptor(), "sourceSceneSha256", juce::String::repeatedString ("a", 63)); },
      "Invalid optional FX source scene hash" },
    { "Ember descriptor over a Silver chassis", v2, [] (Read& r) { setKey (r.descriptor(), "id", "ember-walnut-effects"); },
      "FX chassis source scene mismatch" },
    { "chassis of another scene", v2,
      [] (Read& r) { setKey (r.descriptor(), "sourceSceneSha256", EffectsSkinWriter::sceneSha256 ("other")); },
      "FX chassis source scene mismatch" },
    { "chassis with three rotaries", v2, [] (Read& r) {
          // Removing index 3 leaves three of the four rotaries. The manifest copy has a fresh
          // digest, so it still loads as a valid chassis and fails on the count.
          r.editPart (r.descriptor()["chassis"], "art/chassis-3.json",
                      [] (juce::var& m) { m["controls"].getArray()->remove (3); });
      }, "FX chassis needs four lower-rail rotaries" },
    { "chassis rotary of 128 frames", v2, [] (Read& r) {
          // Takes one frame out of the middle of the 129, leaving 128 for this one rotary. The
          // other three stay complete, so the rule has to be checked for each rotary and not just
          // for the first.
          r.editPart (r.descriptor()["chassis"], "art/chassis-128.json",
                      [] (juce::var& m) { m["controls"][2]["frames"].getArray()->remove (64); });
      }, "Production FX chassis needs 129 states per rotary" },
    { "proof chassis rotary of 128 frames", v2, [] (Read& r) {
          // The same shortened rotary as in the row above, but the skin is marked as a proof. The
          // count of 129 binds production skins only, so this one is accepted.
          setKey (r.descriptor(), "proofOnly", true);
          r.editPart (r.descriptor()["chassis"], "art/chassis-128.json",
                      [] (juce::var& m) { m["controls"][2]["frames"].getArray()->remove (64); });
      }, "" },
    { "chassis rotary frame off its value", v2, [] (Read& r) {
          // Frame 5 of 129 stands for 5 / 128 = 0.0390625. Adding 0.0001 keeps the frames in
          // ascending order and still has to be noticed.
          r.editPart (r.descriptor()["chassis"], "art/chassis-off.json",
                      [] (juce::var& m) { setKey (m["controls"][1]["frames"][5], "value", 5.0 / 128.0 + 1.0e-4); });
      }, "FX chassis rotary state contract differs" },

    // Pedals and their five views.
    { "version 2 engine slot as text", v2, [] (Read& r) { setKey (r.pedal (1), "engineSlot", "1"); },
      "Invalid/duplicate FX engine slot" },
    { "four views", v2, [] (Read& r) { r.pedal (1)["views"].getArray()->remove (4); },
      "FX requires five destination views per identity" },
    { "views out of order", v2, [] (Read& r) { r.pedal (1)["views"].getArray()->swap (1, 2); },
      "FX destination views must be unique and sorted" },
    { "view at another origin", v2, [] (Read& r) { setKey (r.view (1, 2), "nativeOriginX", 650); },
      "FX view logical origin mismatch" },
    { "view raster origin of fractions", v2, [] (Read& r) { setKey (r.view (1, 2), "rasterOrigin", list ({ 1.5, 8 })); },
      "FX pedal raster origin missing" },
    { "view raster origin at the canvas width", v2,
      [] (Read& r) { setKey (r.view (1, 2), "rasterOrigin", list ({ 300, 8 })); }, "FX view origin outside canvas" },
    { "view digest of 63 digits", v2,
      [] (Read& r) { setKey (r.view (1, 2), "sha256", juce::String::repeatedString ("b", 63)); },
      "FX view hash missing" },
    { "view digest in upper case", v2, [] (Read& r) {
          // Views accept an upper-case digest, unlike the version 1 receiver shadows, and the
          // package keeps it in lower case.
          setKey (r.view (1, 2), "sha256", r.view (1, 2)["sha256"].toString().toUpperCase());
      }, "", [] (const EffectsSkinPackage& p) {
          EXPECT_EQ (p.viewSources[1][2].sha256, p.viewSources[1][2].sha256.toLowerCase());
          // Makes sure that the digest contains a letter, as otherwise the comparison above would
          // prove nothing.
          EXPECT_TRUE (p.viewSources[1][2].sha256.containsAnyOf ("abcdef"));
      } },
    { "one identity on the chassis and a pedal", v2,
      [] (Read& r) { setKey (r.projectionControl (r.view (4, 0), 0), "sourceId", "rail-2"); },
      "FX source identity belongs to multiple modules" },
    { "one identity on two pedals", v2, [] (Read& r) {
          // The identity is changed in all five views of the pedal so that they still agree with
          // one another. Changing a single view could be refused as a view that alters its
          // control, which is a different rule.
          for (int slot = 0; slot < 5; ++slot)
              setKey (r.projectionControl (r.view (4, slot), 0), "sourceId", "delay-knob-0");
      }, "FX source identity belongs to multiple modules" },
    { "view 3 moving a control's frame", v2,
      [] (Read& r) { setKey (r.projectionControl (r.view (0, 3), 1)["frameNativeDocument"], "y", 601); },
      "FX destination view changes control identity or logical bounds" },
    { "view 3 binding a control elsewhere", v2,
      [] (Read& r) { setKey (r.projectionControl (r.view (0, 3), 1), "parameterIds", list ({ "delay.knob9" })); },
      "FX destination view changes control identity or logical bounds" },
    { "view 3 renaming a control", v2,
      [] (Read& r) { setKey (r.projectionControl (r.view (0, 3), 1), "sourceId", "delay-knob-x"); },
      "FX destination view changes control identity or logical bounds" },
    { "translated view without a shadow", v2, [] (Read& r) { remove (r.view (3, 1), "shadow"); },
      "Translated FX view shadow missing" },
    { "view shadow past the canvas", v2,
      [] (Read& r) { setKey (r.view (3, 1)["shadow"], "bounds", list ({ 290, 52, 52, 6 })); },
      "FX shadow bounds escape canvas" },
    { "view shadow of fractional bounds", v2,
      [] (Read& r) { setKey (r.view (3, 1)["shadow"], "bounds", list ({ 64, 52, 52.5, 6 })); },
      "FX shadow bounds must be integers" },
    { "view shadow above its folder", v2,
      [] (Read& r) { setKey (r.view (3, 1)["shadow"], "path", "../shadow.png"); }, "FX package path escapes its root" },
    { "view shadow digest of text", v2, [] (Read& r) { setKey (r.view (3, 1)["shadow"], "sha256", "none"); },
      "FX view shadow hash missing" },

    // Version 3 composite parts and presentation.
    { "view of another composite part", v3Grounded,
      [] (Read& r) { setKey (r.view (2, 3), "sourcePartId", "pedal-lofi"); },
      "FX destination changes composite source identity" },
    { "view of an unknown composite part", v3Grounded,
      [] (Read& r) { setKey (r.view (2, 0), "sourcePartId", "pedal-fuzz"); }, "Unknown FX composite source part" },
    { "composite part nobody names", v3Grounded,
      [] (Read& r) { r.parts["pedal-fuzz"] = EffectsSkinWriter::sceneSha256 ("fuzz"); },
      "Unused FX composite source part" },
    { "version 3 projection checks presentation", v3Grounded, [] (Read& r) {
          // The edit goes into a nested object of the projection's control, which is shared with
          // the descriptor, so it is written along with it. The refusal shows that version 3
          // checks this presentation data while reading the descriptor.
          setKey (r.projectionControl (r.view (1, 0), 7)["r17Presentation"], "offOpacity", 1);
      }, "R17 LED identity or dimming differs" },
    { "grounded views with two housings", v3Grounded, [] (Read& r) {
          // The reference is set in each of the five views for the same reason as above: the views
          // must stay alike, so that the number of housings is what gets refused and not a
          // difference between views.
          for (int slot = 0; slot < 5; ++slot)
              setKey (r.projectionControl (r.view (1, slot), 0), "ref", "PN-900");
      }, "FX marker requires exactly one housing plane per view" },

    // Order backgrounds.
    { "119 order backgrounds", v2Orders, [] (Read& r) { r.baselines()["entries"].getArray()->remove (119); },
      "FX order baselines require all120 permutations" },
    { "grounded without order backgrounds", v3Grounded, [] (Read& r) { remove (r.descriptor(), "orderBaselines"); },
      "Grounded FX presentation requires all120 order backgrounds and rail correction" },
    { "grounded without rail correction", v3Grounded,
      [] (Read& r) { setKey (r.baselines(), "correctRailControls", false); },
      "Grounded FX presentation requires all120 order backgrounds and rail correction" },
    { "backgrounds at frame 31", v2Orders, [] (Read& r) { setKey (r.baselines(), "baselineFrame", 31); },
      "Unsupported FX order baseline correction" },
    { "another correction", v2Orders, [] (Read& r) { setKey (r.baselines(), "correction", "display-rgb-v2"); },
      "Unsupported FX order baseline correction" },
    { "rail correction as text", v2Orders, [] (Read& r) { setKey (r.baselines(), "correctRailControls", "true"); },
      "FX rail correction status must be boolean" },
    { "engine order of four", v2Orders,
      [] (Read& r) { setKey (r.baselines()["entries"][5], "engineOrder", list ({ 0, 1, 2, 3 })); },
      "FX baseline engine order missing" },
    { "engine order naming an engine twice", v2Orders,
      [] (Read& r) { setKey (r.baselines()["entries"][5], "engineOrder", list ({ 0, 1, 2, 3, 3 })); },
      "Invalid FX baseline engine order" },
    { "engine order twice", v2Orders, [] (Read& r) {
          // Entry 5 receives its own copy of entry 4's order. Both orders are valid on their own,
          // so only the comparison between entries can refuse them.
          setKey (r.baselines()["entries"][5], "engineOrder", r.baselines()["entries"][4]["engineOrder"].clone());
      }, "Duplicate FX order baseline" },
    { "background digest of text", v2Orders, [] (Read& r) { setKey (r.baselines()["entries"][5], "sha256", "x"); },
      "FX order baseline hash missing" },
    { "background digest in upper case", v2Orders, [] (Read& r) {
          // Order backgrounds treat case as views do: upper case is accepted and the package holds
          // lower case.
          const auto& entry = r.baselines()["entries"][5];
          setKey (entry, "sha256", entry["sha256"].toString().toUpperCase());
      }, "", [] (const EffectsSkinPackage& p) {
          EXPECT_EQ (p.orderBaselines[5].sha256, p.orderBaselines[5].sha256.toLowerCase());
          // Guards against a digest of digits only, for which the comparison above would hold
          // without any conversion.
          EXPECT_TRUE (p.orderBaselines[5].sha256.containsAnyOf ("abcdef"));
      } },
    { "background below the root", v2Orders,
      [] (Read& r) { setKey (r.baselines()["entries"][5], "path", "orders/../../x.png"); },
      "FX package path escapes its root" },
    { "archive digest of text", v3Archive, [] (Read& r) { setKey (r.baselines()["archive"], "sha256", "x"); },
      "Invalid FX order archive reference" },
    { "archive in the pedal folder of a skin with its own pedals", v3Archive,
      [] (Read& r) { setKey (r.baselines()["archive"], "storage", "shared-pedals"); },
      "Invalid shared order archive storage" },
    { "archive of another family", v3Archive,
      [] (Read& r) { setKey (r.baselines()["archive"], "skin", "ember-walnut"); }, "Order archive skin differs" },
    { "archive of another source picture", v3Archive, [] (Read& r) {
          // The entry now names another source picture than the one the archive was built from.
          // The digest is well formed, so it passes the check of its form and fails when it is
          // compared with the archive.
          setKey (r.baselines()["entries"][9], "sha256", EffectsSkinWriter::sceneSha256 ("other"));
      }, "FX order archive source identity differs" },
    { "archive index of another digest", v3Archive, [] (Read& r) {
          // The archive file itself is untouched and only the digest that the descriptor expects
          // for its index changes. The mismatch must be found even though the archive is sound.
          setKey (r.baselines()["archive"], "indexSha256", EffectsSkinWriter::sceneSha256 ("other"));
      }, "Order archive index identity differs" },
};

/** One written skin per set of options, shared by the rows that use it;
    each row starts from the skin's pristine descriptor. */
class EdgeSkins
{
public:
    EffectsSkinWriter& writerFor (const EffectsSkinOptions& options)
    {
        // The key also names the skin's folder. It is made from five options: version 1 without
        // grounding, rail correction or shadows gives "1t", the number of its baselines setting
        // and "--". If rows start to vary another option, it has to join the key, or two different
        // skins would share one writer.
        const auto key = juce::String (options.version) + (options.grounded ? "g" : "t") + juce::String ((int) options.baselines)
                         + (options.correctRailControls ? "c" : "-") + (options.receiverShadows ? "s" : "-");
        auto found = writers.find (key);

        if (found == writers.end())
        {
            auto writer = std::make_unique<EffectsSkinWriter> (scratch.child (key), options);
            // Cloned before any row can touch the descriptor. A plain copy of the var would share
            // the same object and be changed by the first edit.
            pristine[key] = writer->descriptor.clone();
            found = writers.emplace (key, std::move (writer)).first;
        }

        // A new clone for each request, so edits land on this copy and the pristine one stays as
        // it was. Files on disk are not restored, which is why rows add files under new names and
        // never overwrite the skin's own. The descriptor file is the exception and is written
        // again for each row.
        found->second->descriptor = pristine[key].clone();
        // The writer lives behind a unique_ptr, so this reference stays valid when other skins are
        // added to the map.
        return *found->second;
    }

private:
    // Declared first and therefore destroyed last, so the folder outlives the writers that work in
    // it.
    ScratchFolder scratch;
    std::map<juce::String, std::unique_ptr<EffectsSkinWriter>> writers;
    std::map<juce::String, juce::var> pristine;
};

TEST (EffectsDescriptor, EveryEdgeIsReadAsDescribed)
{
    EdgeSkins skins;

    for (const auto& row : edgeRows)
    {
        // The order matters: fetch the restored skin, apply the edit, write the descriptor and
        // only then take its digest. A digest taken earlier would belong to the text of the row
        // before.
        auto& writer = skins.writerFor (row.options);
        Read read { writer };
        row.edit (read);

        // Rows that wrote raw text have already produced the file and its digest. Writing the
        // object here would replace the very text they test.
        if (! read.written)
            writer.write();

        // Built here and not by sourcesOf because a row may have changed the parts. No pedal
        // folder function is set, so these reads go without one.
        EffectsDescriptorSources sources;
        sources.compositeParts = [parts = read.parts] (const juce::var&, const juce::File&, const CancelTest&) { return parts; };
        // Each row gets a fresh package, so nothing from an earlier read can satisfy a check.
        EffectsSkinPackage package;
        const auto refusal = refusalOf ([&] {
            readEffectsDescriptor (package, writer.descriptorFile, read.digest (writer.sha256), read.positions, {}, false,
                                   sources);
        });

        // A failed comparison doesn't end the loop, so a single run reports all the rows that are
        // off.
        EXPECT_EQ (refusal, juce::String (row.refusal)) << row.name;

        if (refusal.isEmpty() && row.check)
        {
            SCOPED_TRACE (row.name);
            row.check (package);
        }
    }
}

TEST (EffectsDescriptor, CancellationStopsTheRead)
{
    ScratchFolder scratch;
    EffectsSkinWriter writer (scratch.child ("effects"), { 2 });
    EffectsSkinPackage package;

    EXPECT_EQ (refusalOf ([&] {
                   // The cancel test answers true from its first call, so the read must stop
                   // although the skin itself is sound. The chassis pointer is still null
                   // afterwards, which shows that the read gave up before storing one.
                   readEffectsDescriptor (package, writer.descriptorFile, writer.sha256,
                                          EffectsSkinPackage::defaultPositions, [] { return true; }, false,
                                          sourcesOf (writer));
               }),
               "Obsolete FX load request");
    EXPECT_EQ (package.chassis, nullptr);
}

TEST (EffectsDescriptor, SharedReadsTakePartsFromTheProcessCache)
{
    ScratchFolder scratch;
    EffectsSkinWriter writer (scratch.child ("effects"), { 1 });
    // The first package is still held during the second read, so its parts are in use when they
    // are asked for again. The test says nothing about how long the cache keeps parts that nobody
    // holds.
    const auto first = readSkin (writer, EffectsSkinPackage::defaultPositions, sourcesOf (writer), true);
    const auto second = readSkin (writer, EffectsSkinPackage::defaultPositions, sourcesOf (writer), true);
    const auto own = readSkin (writer);

    EXPECT_TRUE (first.shared);
    // Compares pointers, not contents: both packages must hold the very same chassis object, and
    // the same goes for the pedal view below.
    EXPECT_EQ (first.chassis, second.chassis);
    EXPECT_EQ (first.pedals[3].view, second.pedals[3].view);
    // An unshared read of the same files gets its own chassis even though a shared one is already
    // loaded. The package also records which kind of read produced it.
    EXPECT_NE (own.chassis, first.chassis);
    EXPECT_FALSE (own.shared);
}
} // namespace
