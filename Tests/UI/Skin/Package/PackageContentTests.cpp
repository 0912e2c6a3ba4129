// What a loaded main-page skin holds: accepted edges, packed and file
// pictures with their budget, frame choice and drawing.

#include "ArtPackageWriter.h"
#include "GlassOpticsWriter.h"
#include "KeyboardWriter.h"
#include "SkinFormatFiles.h"
#include "SkinPackageFixture.h"

#include "UI/Skin/SkinImageReference.h"
#include "UI/Skin/SkinManifestValues.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using quarmelo::test::appendTo;
using quarmelo::test::numbers;
using quarmelo::test::SkinPackageFixture;
using vornith::skin::native::ControlArt;
using vornith::skin::native::Package;

// A juce::var that holds an object shares it by reference, so a const reference, or a copy
// obtained by indexing into the manifest, is enough to change the fixture's own manifest.
void set (const juce::var& object, const juce::String& key, const juce::var& value)
{
    SkinPackageFixture::set (object, key, value);
}

// Baseline for the tests below: each of them departs from this skin, so a failure here usually
// explains failures there.
TEST (PackageLoad, ReadsTheSoundSkinWhole)
{
    SkinPackageFixture fixture;
    fixture.write();
    const auto package = fixture.load();

    EXPECT_EQ (package->id, "test-skin");
    EXPECT_EQ (package->manifestSha256, fixture.sha256);
    EXPECT_FALSE (package->proofOnly);
    EXPECT_EQ (package->canvas, juce::Point<int> (64, 48));
    EXPECT_EQ (package->background.getBounds(), juce::Rectangle<int> (0, 0, 64, 48));
    EXPECT_FALSE (package->foreground.isValid());
    // The size checks on controls and displays are ASSERTs because the lines after them index
    // element 0.
    ASSERT_EQ (package->controls.size(), 1u);
    EXPECT_EQ (package->controls[0].parameterIds, juce::StringArray ("filter.frequency"));
    EXPECT_EQ (package->controls[0].frames.size(), 3u);
    ASSERT_EQ (package->displays.size(), 1u);
    EXPECT_EQ (package->displays[0].bounds, juce::Rectangle<int> (30, 4, 30, 36));
    EXPECT_TRUE (package->missingControlIds.isEmpty());
    // Background and three 8 x 8 frames, four bytes a pixel.
    EXPECT_EQ (package->decodedBytes, (std::uint64_t) (64 * 48 + 3 * 64) * 4);
    // Comparing every byte with a picture built from the same arguments shows that decoding
    // neither shifts nor rescales the colours.
    EXPECT_EQ (quarmelo::test::picturePixels (package->background).bytes, quarmelo::test::RgbaPicture (64, 48, 1).bytes);
}

TEST (PackageLoad, AcceptsTheEdgesOfEveryRule)
{
    // Each row calls write or writeText itself, because two rows must alter the text rather than
    // the object. The 64.0 row relies on the written JSON containing exactly "[64, 48]", since
    // replace leaves the text unchanged when it finds no match. The shared edge is x = 12, where a
    // rotary at x 4 and 8 wide ends. Quad corners may equal the canvas size, here 64 and 48. The 8
    // MiB row pads with trailing spaces, which JSON permits, and counts UTF-8 bytes.
    const std::vector<std::pair<const char*, std::function<void (SkinPackageFixture&)>>> edges {
        { "canvas width 64.0", [] (SkinPackageFixture& f) { f.write(); f.writeText (f.manifestFile.loadFileAsString().replace ("[64, 48]", "[64.0, 48]")); } },
        { "no controls or displays", [] (SkinPackageFixture& f) { set (f.manifest, "controls", juce::Array<juce::var>()); set (f.manifest, "displays", juce::Array<juce::var>()); set (f.manifest, "requiredControlIds", juce::Array<juce::var>()); f.write(); } },
        { "controls sharing an edge", [] (SkinPackageFixture& f) { appendTo (f.manifest["controls"], f.rotary ("resonance", { 12, 4, 8, 8 }, { 0, 1 })); f.write(); } },
        { "quad corners on the canvas edge", [] (SkinPackageFixture& f) { set (f.manifest, "displays", juce::Array<juce::var> { SkinPackageFixture::display ("screen", { { 30, 0 }, { 64, 0 }, { 64, 48 }, { 30, 48 } }) }); f.write(); } },
        { "quad counter-clockwise", [] (SkinPackageFixture& f) { set (f.manifest, "displays", juce::Array<juce::var> { SkinPackageFixture::display ("screen", { { 30, 4 }, { 32, 38 }, { 58, 40 }, { 60, 6 } }) }); f.write(); } },
        { "foreground null", [] (SkinPackageFixture& f) { set (f.manifest, "foreground", juce::var()); f.write(); } },
        { "manifest of exactly 8 MiB", [] (SkinPackageFixture& f) { const auto text = juce::JSON::toString (f.manifest, true); f.writeText (text + juce::String::repeatedString (" ", 8 * 1024 * 1024 - text.getNumBytesAsUTF8())); } },
    };

    // A fresh fixture per row keeps one row's edits and files out of the next. An empty refusal
    // means that load raised no error.
    for (const auto& [name, prepare] : edges)
    {
        SkinPackageFixture fixture;
        prepare (fixture);
        EXPECT_EQ (quarmelo::test::refusalOf ([&] { fixture.load(); }), "") << name;
    }
}

TEST (PackageLoad, ReadsGlassOpticsAndKeyboardAndChargesBoth)
{
    SkinPackageFixture fixture;
    const auto folder = fixture.manifestFile.getParentDirectory();
    // The optics and keyboard files go to disk first, because the manifest needs the references
    // that writing them yields; fixture.write comes last so that it includes both.
    const auto optics = quarmelo::test::GlassOpticsWriter::standard();
    set (fixture.manifest, "optics", optics.writeTo (folder, "glass/"));

    quarmelo::test::KeyboardWriter keyboard;
    keyboard.canvas = { 64, 48 };
    // Spans x 2 to 22 and y 40 to 46, inside the 64 x 48 canvas and below the rotary, which ends
    // at y 12.
    keyboard.bounds = { 2, 40, 20, 6 };
    const auto written = keyboard.writeTo (folder, "keys/");
    juce::var reference (new juce::DynamicObject());
    set (reference, "path", written.manifestPath);
    set (reference, "sha256", written.sha256);
    set (fixture.manifest, "keyboard", reference);
    fixture.write();

    const auto package = fixture.load();
    ASSERT_NE (package->keyboard, nullptr);
    EXPECT_EQ (package->keyboard->bounds, keyboard.bounds);
    EXPECT_EQ (package->optics.size, optics.lutSize);
    ASSERT_EQ (package->optics.planes.size(), optics.planes.size());

    const auto side = (std::uint64_t) optics.lutSize;
    // The lookup table is a cube: lutSize entries along each of three axes, at four bytes an
    // entry.
    auto opticsBytes = side * side * side * 4;

    // A mask picture and two maps of three floats per plane pixel.
    for (const auto& plane : optics.planes)
        opticsBytes += (std::uint64_t) (plane.bounds.getWidth() * plane.bounds.getHeight()) * (4 + 2 * 3 * 4);

    // The fixture's own pictures: 3072 background pixels and 192 frame pixels, times four bytes,
    // make 13056.
    const std::uint64_t pictures = (64 * 48 + 3 * 64) * 4;
    EXPECT_EQ (package->decodedBytes, pictures + opticsBytes + package->keyboard->decodedBytes);
    // The sum above takes the keyboard's share from the package itself, so this line pins that
    // share on its own: 32 x 120 pixels x 4 bytes = 15360.
    EXPECT_EQ (package->keyboard->decodedBytes, (std::uint64_t) 32 * 20 * 6 * 4);
}

TEST (PackageLoad, ProofListsMissingControlsThatProductionRefuses)
{
    SkinPackageFixture fixture;
    // Listed twice on purpose: the missing list keeps one entry per requirement and does not merge
    // duplicates. Without proofOnly, a missing control makes load refuse the skin.
    appendTo (fixture.manifest["requiredControlIds"], "resonance");
    appendTo (fixture.manifest["requiredControlIds"], "resonance");
    set (fixture.manifest, "proofOnly", true);
    fixture.write();

    const auto package = fixture.load();
    EXPECT_TRUE (package->proofOnly);
    EXPECT_EQ (package->missingControlIds, juce::StringArray ("resonance", "resonance"));
}

TEST (PackageLoad, TakesPackedPicturesFromTheArtPackageUncharged)
{
    SkinPackageFixture fixture;
    quarmelo::test::ArtPackageWriter writer;
    writer.addPicture ({ 64, 48, 1 });
    writer.addPicture ({ 8, 8, 2 });
    // The second argument is the index of a picture in the order added, so the addPicture calls
    // must keep their order.
    writer.addAsset ("background", 0);
    writer.addAsset ("frame", 1);
    const auto sha256 = writer.layout().writeTo (fixture.manifestFile.getSiblingFile ("art.qoblirn"));

    juce::var art (new juce::DynamicObject());
    set (art, "path", "art.qoblirn");
    set (art, "sha256", sha256);
    set (fixture.manifest, "artPackage", art);
    // The new object replaces the file reference outright, so the background has an assetId but
    // neither path nor sha256.
    set (fixture.manifest, "background", juce::var (new juce::DynamicObject()));
    set (fixture.manifest["background"], "assetId", "background");
    auto packedFrame = juce::var (new juce::DynamicObject());
    set (packedFrame, "assetId", "frame");
    set (packedFrame, "value", 0.5);
    // Only the middle frame becomes packed. Its value of 0.5 keeps the frames increasing between
    // the two file frames at the ends.
    fixture.manifest["controls"][0]["frames"].getArray()->set (1, packedFrame);
    fixture.write();

    const auto package = fixture.load();
    // The art package's decoded total, then only the two file frames.
    EXPECT_EQ (package->decodedBytes, (std::uint64_t) (64 * 48 + 64) * 4 + 2 * 64 * 4);
    EXPECT_EQ (quarmelo::test::picturePixels (package->background).bytes, quarmelo::test::RgbaPicture (64, 48, 1).bytes);

    // No write is needed here, because refusal writes the changed manifest before it loads.
    set (fixture.manifest["background"], "assetId", "none");
    EXPECT_EQ (fixture.refusal(), "Missing packed art asset");
}

TEST (PackageImages, BudgetIsChargedFromTheHeaderBeforeDecoding)
{
    SkinPackageFixture fixture;
    const auto folder = fixture.manifestFile.getParentDirectory();
    const auto reference = fixture.manifest["background"];

    // The picture needs 64 x 48 x 4 = 12288 bytes, and the budget has room for 12287.
    std::uint64_t nearlyFull = Package::decodedBudget - 64 * 48 * 4 + 1;
    EXPECT_EQ (quarmelo::test::refusalOf ([&] { vornith::skin::native::readImage (folder, reference, nearlyFull, nullptr, {}); }),
               "Skin decoded memory budget exceeded");
    // A refused picture must leave the running total as it was.
    EXPECT_EQ (nearlyFull, Package::decodedBudget - 64 * 48 * 4 + 1);

    // An 8192 x 8192 header over a few bytes of data: refused from the
    // header alone, 256 MiB never allocated.
    auto parts = quarmelo::test::PngParts::of ({ 4, 4, 9 });
    parts.chunk ("IHDR").data = quarmelo::test::PngParts::header (8192, 8192, 8, 2);
    const auto huge = fixture.rawFile ("pictures/huge.png", parts.bytes());
    // The picture needs 256 MiB, so this start goes over only while half the budget is at most 256
    // MiB. A side of 8192 is still a permitted PNG size, which leaves the budget as the reason for
    // refusal.
    std::uint64_t halfFull = Package::decodedBudget / 2 + 1;
    EXPECT_EQ (quarmelo::test::refusalOf ([&] { vornith::skin::native::readImage (folder, huge, halfFull, nullptr, {}); }),
               "Skin decoded memory budget exceeded");

    // Filling the budget to the last byte is allowed; only going beyond it is refused.
    std::uint64_t exact = Package::decodedBudget - 64 * 48 * 4;
    const auto image = vornith::skin::native::readImage (folder, reference, exact, nullptr, {});
    EXPECT_EQ (exact, Package::decodedBudget);
    EXPECT_EQ (image.getFormat(), juce::Image::ARGB);

    // The last argument is a size the PNG must match, and an empty one demands nothing. Here the
    // height is one row short of the picture's 48.
    std::uint64_t empty = 0;
    EXPECT_EQ (quarmelo::test::refusalOf ([&] { vornith::skin::native::readImage (folder, reference, empty, nullptr, { 64, 47 }); }),
               "PNG dimensions differ from declared keyboard bounds");
}

TEST (ManifestValues, NumbersMustBeFiniteJsonNumbers)
{
    using vornith::skin::native::readNumber;
    // Calls the reader directly, because JSON text has no way to write infinity or NaN.
    const auto refusal = [] (const juce::var& value) { return quarmelo::test::refusalOf ([&] { readNumber (value); }); };

    EXPECT_EQ (refusal (std::numeric_limits<double>::infinity()), "Nonfinite coordinate");
    EXPECT_EQ (refusal (std::numeric_limits<double>::quiet_NaN()), "Nonfinite coordinate");
    // A juce::var converts a bool or a void value to a number without complaint, so the reader has
    // to look at the type first.
    EXPECT_EQ (refusal (true), "Expected numeric coordinate");
    EXPECT_EQ (refusal (juce::var()), "Expected numeric coordinate");
    // A value beyond 32 bits is still a number; range limits belong to readInteger.
    EXPECT_EQ (refusal ((juce::int64) 1 << 40), "");
    EXPECT_EQ (vornith::skin::native::readInteger (2.0, 1, 8192), 2);
}

// The frames carry empty images, since choosing a frame depends on the values alone.
ControlArt rotaryAt (const std::vector<float>& values)
{
    ControlArt control;

    for (const auto value : values)
        control.frames.push_back ({ value, {} });

    return control;
}

TEST (ControlArt, ClosestFrameChoosesTheNearestAndTheEarlierOnATie)
{
    const auto control = rotaryAt ({ 0.0f, 0.25f, 0.5f, 1.0f });
    // 0.125 and 0.75 lie exactly midway between two frames and are exact in binary, so they are
    // true ties and the earlier frame wins. At 0.13 the distances are 0.13 and 0.12, so 0.25 wins.
    // Infinity shows the first frame while 2.0 shows the last, so nonfinite input is not simply
    // clamped.
    const struct { float value; float shown; } cases[] {
        { std::numeric_limits<float>::quiet_NaN(), 0.0f },
        { std::numeric_limits<float>::infinity(), 0.0f },
        { -0.5f, 0.0f },
        { 0.0f, 0.0f },
        { 0.125f, 0.0f },
        { 0.13f, 0.25f },
        { 0.75f, 0.5f },
        { 0.76f, 1.0f },
        { 1.0f, 1.0f },
        { 2.0f, 1.0f },
    };

    for (const auto& c : cases)
        EXPECT_EQ (control.closestFrame (c.value).value, c.shown) << c.value;
}

TEST (PackageDrawing, DrawsTheChosenFrameAtItsBoundsAndRefusesUnknownIds)
{
    SkinPackageFixture fixture;
    set (fixture.manifest, "foreground", juce::var());
    fixture.write();
    const auto package = fixture.load();

    // Starts fully transparent, so any alpha above zero must come from the package.
    juce::Image canvas (juce::Image::ARGB, 64, 48, true);
    {
        // The inner scope ends the Graphics before the pixels are read, so pending drawing has
        // reached the image.
        juce::Graphics g (canvas);
        EXPECT_FALSE (package->drawControl (g, "resonance", 0.5f));
        package->drawForeground (g);
    }
    EXPECT_EQ (canvas.getPixelAt (5, 5).getAlpha(), 0);

    {
        juce::Graphics g (canvas);
        // With frames at 0, 0.5 and 1, the value 0.6 is 0.1 from the middle frame and 0.4 from the
        // last.
        EXPECT_TRUE (package->drawControl (g, "cutoff", 0.6f));
    }
    // Must be built from the same arguments as the fixture's middle frame; if the fixture changes
    // its pictures, this changes too.
    const quarmelo::test::RgbaPicture middle (8, 8, 101);
    const auto* expected = middle.pixel (0, 0);
    const auto drawn = canvas.getPixelAt (4, 4);
    EXPECT_EQ (drawn.getRed(), expected[0]);
    EXPECT_EQ (drawn.getGreen(), expected[1]);
    EXPECT_EQ (drawn.getBlue(), expected[2]);
    // One pixel diagonally outside the rotary's top-left corner at (4, 4), so drawing that spills
    // over its bounds shows up here.
    EXPECT_EQ (canvas.getPixelAt (3, 3).getAlpha(), 0);
}
} // namespace
