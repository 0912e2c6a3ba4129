// The file rules of effects skins: relative paths, shadow bounds, pedal
// positions and the PNG rule for order backgrounds and shadows.

#include "EffectsSkinWriter.h"
#include "PngWriter.h"
#include "TestFolders.h"

#include "UI/Skin/EffectsSkinFiles.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
using quarmelo::test::jsonObject;
using quarmelo::test::PngParts;
using quarmelo::test::refusalOf;
using quarmelo::test::RgbaPicture;
using quarmelo::test::ScratchFolder;
using quarmelo::test::setKey;
using quarmelo::test::sha256Hex;
using namespace vornith::skin::native;

// A row with an empty refusal must be accepted. The path is judged after its dots are resolved:
// "art/../orders/a.png" ends below the root and passes, while "art/../../x.png" ends one level
// above it. "../effects-other/skin.json" lands in a sibling whose name begins with the root's own
// name, so comparing the two paths as plain text prefixes would let it through.
TEST (EffectsSkinFiles, ChildStaysBelowItsRoot)
{
    ScratchFolder scratch;
    const auto root = scratch.child ("effects");

    struct Row
    {
        const char* path;
        const char* refusal;
    };

    const Row rows[] = {
        { "art/chassis.json", "" },
        { "art/../orders/a.png", "" },
        { "", "FX package path must be relative" },
        { "/etc/passwd", "FX package path must be relative" },
        { "~/skin.json", "FX package path must be relative" },
        { "..", "FX package path escapes its root" },
        { ".", "FX package path escapes its root" },
        { "../effects-other/skin.json", "FX package path escapes its root" },
        { "art/../../x.png", "FX package path escapes its root" },
    };

    for (const auto& row : rows)
        EXPECT_EQ (refusalOf ([&] { effects::child (root, row.path); }), juce::String (row.refusal)) << row.path;

    // The ".." is folded away in the file returned, so it equals the file reached by the direct
    // path.
    EXPECT_EQ (effects::child (root, "art/../orders/a.png"), root.getChildFile ("orders/a.png"));
}

TEST (EffectsSkinFiles, ShadowBoundsAreWholePixelsInsideTheCanvas)
{
    struct Row
    {
        const char* name;
        juce::var bounds;
        const char* refusal;
    };

    const Row rows[] = {
        { "inside", juce::Array<juce::var> { 0, 0, 300, 96 }, "" },
        { "whole reals", juce::Array<juce::var> { 2.0, 3.0, 4.0, 5.0 }, "" },
        { "absent", {}, "Missing FX shadow bounds" },
        { "three numbers", juce::Array<juce::var> { 0, 0, 4 }, "Missing FX shadow bounds" },
        { "a fraction", juce::Array<juce::var> { 0, 0, 4.5, 5 }, "FX shadow bounds must be integers" },
        { "text", juce::Array<juce::var> { 0, "0", 4, 5 }, "FX shadow bounds must be integers" },
        { "left of the canvas", juce::Array<juce::var> { -1, 0, 4, 5 }, "FX shadow bounds escape canvas" },
        { "no width", juce::Array<juce::var> { 0, 0, 0, 5 }, "FX shadow bounds escape canvas" },
        { "past the right edge", juce::Array<juce::var> { 297, 0, 4, 5 }, "FX shadow bounds escape canvas" },
        { "past the bottom", juce::Array<juce::var> { 0, 92, 4, 5 }, "FX shadow bounds escape canvas" },
        { "wider than 32 bits", juce::Array<juce::var> { 0, 0, (juce::int64) 1 << 40, 5 }, "FX shadow bounds escape canvas" },
    };

    for (const auto& row : rows)
    {
        auto shadow = jsonObject();

        // Leaves the key out altogether for the "absent" row, rather than storing a void value
        // under it.
        if (! row.bounds.isVoid())
            setKey (shadow, "bounds", row.bounds);

        EXPECT_EQ (refusalOf ([&] { effects::shadowBounds (shadow, { 300, 96 }); }), juce::String (row.refusal))
            << row.name;
    }

    auto shadow = jsonObject();
    // Mixes a real with integers and looks at the rectangle returned; the rows above look at
    // refusals alone.
    setKey (shadow, "bounds", juce::Array<juce::var> { 2.0, 3, 4, 5 });
    EXPECT_EQ (effects::shadowBounds (shadow, { 300, 96 }), juce::Rectangle<int> (2, 3, 4, 5));
}

// Slot origins lie 260 apart, from 128 to 1168. 1428 and -132 keep that spacing but lie one slot
// beyond either end, so checking the spacing alone would not do; 129 and 0 are off it, and 128
// twice leaves a slot empty.
TEST (EffectsSkinFiles, PositionsAreTheFiveSlotOriginsEachOnce)
{
    const std::pair<EffectsPositions, bool> rows[] = {
        { EffectsSkinPackage::defaultPositions, true },
        { { 128, 388, 648, 908, 1168 }, true },
        { { 128, 128, 388, 648, 908 }, false },
        { { 129, 388, 648, 908, 1168 }, false },
        { { 1428, 388, 648, 908, 1168 }, false },
        { { -132, 388, 648, 908, 1168 }, false },
        { { 0, 388, 648, 908, 1168 }, false },
    };

    for (const auto& row : rows)
    {
        const auto& positions = row.first; // named, not bound: the lambda captures it
        EXPECT_EQ (refusalOf ([&] { effects::validatePositions (positions); }),
                   row.second ? juce::String() : juce::String ("FX destination order is invalid"))
            << positions[0] << " " << positions[1];
    }
}

struct PngRow
{
    const char* name;
    // Called as its row runs, so the pictures are built inside the test and not while the table is
    // initialised.
    std::function<juce::MemoryBlock()> bytes;
    // Gets the true digest of the row's bytes and returns the one to hand to the loader, so a row
    // can spoil the digest and leave the file sound.
    std::function<juce::String (const juce::String&)> digest;
    const char* refusal;
};

juce::String same (const juce::String& digest)
{
    return digest;
}

const PngRow pngRows[] = {
    { "sound", [] { return PngParts::of ({ 20, 10, 4 }).bytes(); }, same, "" },
    { "digest in upper case", [] { return PngParts::of ({ 20, 10, 4 }).bytes(); },
      [] (const juce::String& d) { return d.toUpperCase(); }, "" },
    { "empty file", [] { return juce::MemoryBlock(); }, same, "Missing or oversized FX PNG" },
    { "digest of other bytes", [] { return PngParts::of ({ 20, 10, 4 }).bytes(); },
      [] (const juce::String&) { return sha256Hex (PngParts::of ({ 20, 10, 5 }).bytes()); }, "FX PNG hash mismatch" },
    { "digest of 63 digits", [] { return PngParts::of ({ 20, 10, 4 }).bytes(); },
      [] (const juce::String& d) { return d.dropLastCharacters (1); }, "FX PNG hash mismatch" },
    { "another size", [] { return PngParts::of ({ 20, 11, 4 }).bytes(); }, same, "FX PNG canvas header differs" },
    { "too short for a header", [] {
          // A PNG holds its width and height in bytes 16 to 23, after the signature and the IHDR
          // length and type. Reading both takes 24 bytes, so 23 cut off the last byte of the
          // height.
          const auto whole = PngParts::of ({ 20, 10, 4 }).bytes();
          return juce::MemoryBlock (whole.getData(), 23);
      }, same, "FX PNG canvas header differs" },
    { "not a PNG", [] { return juce::MemoryBlock (juce::String::repeatedString ("x", 64).toRawUTF8(), 64); }, same,
      "FX PNG canvas header differs" },
    { "declared size over broken pixels", [] {
          // The header still says 20 x 10 and the digest is taken over these damaged bytes, so the
          // size, digest and header checks pass and decoding is what fails.
          auto parts = PngParts::of ({ 20, 10, 4 });
          parts.chunk ("IDAT").data = juce::MemoryBlock ("broken", 6);
          return parts.bytes();
      }, same, "Invalid FX PNG image" },
};

TEST (EffectsSkinFiles, PngRuleChecksSizeDigestAndHeaderBeforeDecoding)
{
    ScratchFolder scratch;

    for (const auto& row : pngRows)
    {
        const auto bytes = row.bytes();
        const auto file = scratch.child ("picture.png");
        // Each row starts from a new file of no bytes, so nothing of the row before is left under
        // the shared name.
        file.deleteFile();
        file.create();

        // JUCE's replaceWithData deletes the file when given no bytes, which would turn the "empty
        // file" row into a missing one.
        if (! bytes.isEmpty())
            file.replaceWithData (bytes.getData(), bytes.getSize());

        juce::Image image;
        const auto refusal = refusalOf ([&] { image = effects::loadPng (file, row.digest (sha256Hex (bytes)), { 20, 10 }); });
        EXPECT_EQ (refusal, juce::String (row.refusal)) << row.name;

        if (refusal.isEmpty())
            EXPECT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, 20, 10)) << row.name;
    }

    // An absent file gets the same sentence as an empty one, before the empty digest or the 1 x 1
    // canvas can matter.
    EXPECT_EQ (refusalOf ([&] { effects::loadPng (scratch.child ("none.png"), {}, { 1, 1 }); }),
               "Missing or oversized FX PNG");
}

TEST (EffectsSkinFiles, PngRuleRefusesFilesOver64MiB)
{
    ScratchFolder scratch;
    const auto file = scratch.child ("big.png");
    const auto bytes = PngParts::of ({ 20, 10, 4 }).bytes();
    file.replaceWithData (bytes.getData(), bytes.getSize());
    // Sparse: the size is all the rule looks at before reading.
    std::filesystem::resize_file (file.getFullPathName().toStdString(), 64 * 1024 * 1024 + 1);

    // The digest is that of the picture before it was lengthened, so a loader that hashed first
    // would answer "FX PNG hash mismatch" instead.
    EXPECT_EQ (refusalOf ([&] { effects::loadPng (file, sha256Hex (bytes), { 20, 10 }); }), "Missing or oversized FX PNG");
}

TEST (EffectsSkinFiles, PngRuleDecodesThePicturesPixels)
{
    ScratchFolder scratch;
    const RgbaPicture picture (20, 10, 4);
    const auto bytes = PngParts::of (picture).bytes();
    const auto file = scratch.child ("picture.png");
    file.replaceWithData (bytes.getData(), bytes.getSize());

    const auto image = effects::loadPng (file, sha256Hex (bytes), { 20, 10 });
    // Stops here on a wrong size, since the pixel read below would then mean nothing.
    ASSERT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, 20, 10));
    const auto pixel = image.getPixelAt (7, 3);
    EXPECT_EQ (pixel.getRed(), picture.pixel (7, 3)[0]);
    EXPECT_EQ (pixel.getGreen(), picture.pixel (7, 3)[1]);
    EXPECT_EQ (pixel.getBlue(), picture.pixel (7, 3)[2]);
}
} // namespace
