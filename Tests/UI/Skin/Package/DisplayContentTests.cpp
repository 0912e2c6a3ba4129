// Display content: warping flat content into a display quad, and lighting
// it through the glass optics' maps, shaper and colour table.

#include "GlassOpticsWriter.h"
#include "TestFolders.h"

#include "UI/Skin/DisplayContent.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
using namespace quarmelo::test;
using namespace vornith::skin::native;

// Turns the seeded bytes, read in red, green, blue, alpha order, into an ARGB picture. The same
// size and seed are used wherever a test needs known, uneven content; another seed stands for
// content in which everything changed.
juce::Image contentPicture (int width, int height, std::uint32_t seed)
{
    const RgbaPicture pixels (width, height, seed);
    // The pixels start uncleared, which is fine because the loop below writes each of them. The
    // software image type keeps them in plain memory.
    juce::Image image (juce::Image::ARGB, width, height, false, juce::SoftwareImageType());

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const auto* p = pixels.pixel (x, y);
            image.setPixelAt (x, y, juce::Colour (p[0], p[1], p[2], p[3]));
        }

    return image;
}

juce::Image solidImage (int width, int height, juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, width, height, false, juce::SoftwareImageType());
    image.clear (image.getBounds(), colour);
    return image;
}

/** Whether two pictures have the same size and the same bytes in every pixel. */
bool identical (const juce::Image& a, const juce::Image& b)
{
    // Size and format must agree before any bytes are compared: otherwise the loop could read past
    // the smaller picture or set different pixel layouts against each other.
    if (a.getBounds() != b.getBounds() || a.getFormat() != b.getFormat())
        return false;

    const juce::Image::BitmapData left (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData right (b, juce::Image::BitmapData::readOnly);

    // Rows are compared one at a time and only over width times pixel stride, because a line may
    // end in padding bytes that belong to no pixel.
    for (int y = 0; y < left.height; ++y)
        if (std::memcmp (left.getLinePointer (y), right.getLinePointer (y), (size_t) (left.width * left.pixelStride)) != 0)
            return false;

    return true;
}

// The quad has the content's own size, so each result pixel centre falls on the matching content
// pixel centre. The colours may still differ by one step from rounding, but the alpha must be
// exactly 255.
TEST (ProjectContent, OverItsOwnBoundsReproducesTheContent)
{
    const auto content = contentPicture (16, 9, 7);
    const auto plane = DisplayPlane::fromQuad ("display", { { { 0, 0 }, { 16, 0 }, { 16, 9 }, { 0, 9 } } }, { 16, 9 });
    const auto projected = projectContent (plane, content, {});

    ASSERT_EQ (projected.getBounds(), content.getBounds());

    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 16; ++x)
        {
            const auto expected = content.getPixelAt (x, y);
            const auto actual = projected.getPixelAt (x, y);
            EXPECT_NEAR (actual.getRed(), expected.getRed(), 1) << x << "," << y;
            EXPECT_NEAR (actual.getGreen(), expected.getGreen(), 1) << x << "," << y;
            EXPECT_NEAR (actual.getBlue(), expected.getBlue(), 1) << x << "," << y;
            EXPECT_EQ (actual.getAlpha(), 255) << x << "," << y;
        }
}

TEST (ProjectContent, CoversExactlyTheQuad)
{
    // A triangle-like quad: the pixel centres beyond its slanted edge stay
    // transparent, those inside take content.
    const auto plane = DisplayPlane::fromQuad ("display", { { { 0, 0 }, { 20, 0 }, { 20, 20 }, { 10, 20 } } }, { 40, 40 });
    const auto projected = projectContent (plane, solidImage (8, 8, juce::Colours::orange), {});

    // The result spans the quad's bounding box, 20 by 20, and not the 40 by 40 size given to the
    // plane.
    ASSERT_EQ (projected.getBounds(), juce::Rectangle<int> (0, 0, 20, 20));
    // The slanted edge lies at x = y / 2. At the centre of row 10 that is 10.5 / 2 = 5.25, so
    // pixel 15 is inside, while pixel 2 with its centre at 2.5 is outside.
    EXPECT_EQ (projected.getPixelAt (15, 10), juce::Colours::orange);
    EXPECT_EQ (projected.getPixelAt (0, 19).getAlpha(), 0); // left of the edge 0,0 -> 10,20
    EXPECT_EQ (projected.getPixelAt (2, 10).getAlpha(), 0);
    EXPECT_EQ (projected.getPixelAt (19, 19), juce::Colours::orange);
}

TEST (ProjectContent, RefusesMissingContentAndStopsWhenCancelled)
{
    const auto plane = DisplayPlane::fromQuad ("display", { { { 0, 0 }, { 4, 0 }, { 4, 4 }, { 0, 4 } } }, { 4, 4 });

    EXPECT_EQ (refusalOf ([&] { projectContent (plane, {}, {}); }), "Invalid display content");

    int rows = 0;
    // The callback says no twice and yes on the third question, so the warp gives up when it asks
    // for the second of its four rows.
    EXPECT_EQ (refusalOf ([&] { projectContent (plane, solidImage (4, 4, juce::Colours::red), [&] { return ++rows > 2; }); }),
               "Obsolete skin load request");
    EXPECT_EQ (rows, 3); // once before the work, then once per row
}

TEST (ProjectContent, AnEarlierProjectionGivesTheSamePictureAsWarpingAfresh)
{
    // A tilted quad that magnifies, so most result pixels blend four content
    // pixels that neighbouring result pixels share.
    const auto plane = DisplayPlane::fromQuad ("display", { { { 1.5, 2 }, { 40, 3.25 }, { 38, 30 }, { 2, 28 } } }, { 48, 32 });
    const auto before = contentPicture (19, 13, 5);
    // A plain juce::Image copy shares its pixels with the original, so the edits below would also
    // change the earlier content and leave nothing to tell apart.
    auto fewChanged = before.createCopy();
    fewChanged.setPixelAt (0, 0, juce::Colours::white);
    fewChanged.setPixelAt (18, 12, juce::Colours::red);
    // Only the transparency is asked to change here, so a comparison that looked at colour alone
    // could miss this pixel.
    fewChanged.setPixelAt (9, 6, before.getPixelAt (9, 6).withAlpha ((juce::uint8) 3));

    struct Case
    {
        const char* name;
        juce::Image content;
        juce::Image earlierContent;
    };
    const Case cases[] {
        { "a few pixels changed", fewChanged, before },
        { "every pixel changed", contentPicture (19, 13, 6), before },
        { "nothing changed", before.createCopy(), before },
        { "earlier content of another size", fewChanged, contentPicture (19, 14, 5) },
    };

    for (const auto& c : cases)
    {
        // The earlier content and the picture made from it travel together, and both come from the
        // same plane as the new warp; reuse is only meaningful under that condition.
        const EarlierProjection earlier { c.earlierContent, projectContent (plane, c.earlierContent, {}) };
        // The warp without an earlier projection is the reference, and the comparison is byte for
        // byte: reuse may save work but may not shift a single rounding.
        EXPECT_TRUE (identical (projectContent (plane, c.content, {}, earlier), projectContent (plane, c.content, {}))) << c.name;
    }

    // The content matches apart from a few pixels, but its picture is a cleared 3 by 3 one that
    // does not fit the quad. Anything taken from it would show as transparent pixels.
    const EarlierProjection wrongSize { before, juce::Image (juce::Image::ARGB, 3, 3, true) };
    EXPECT_TRUE (identical (projectContent (plane, fewChanged, {}, wrongSize), projectContent (plane, fewChanged, {})));
}

/** Optics read from the standard fixture with one plane changed. */
struct LitFixture
{
    // The change is applied to the writer before the files are written, so the optics under test
    // come through the real reader and not from edits made in memory.
    explicit LitFixture (const std::function<void (GlassOpticsWriter&)>& change = {})
    {
        auto writer = GlassOpticsWriter::standard();

        // A default-constructed std::function is empty, and calling it would throw.
        if (change)
            change (writer);

        std::uint64_t counter = 0;
        optics = readGlassOptics (scratch.folder(), writer.writeTo (scratch.folder()), { 64, 48 }, counter, nullptr, {});
    }

    // The reference points into the fixture's optics, so it must not outlive the fixture.
    const GlassTransfer& plane() const { return optics.planes[0]; }

    juce::Image light (const juce::Image& content, juce::Rectangle<int> contentRect) const
    {
        return applyGlassTransfer (optics, plane(), content, contentRect, {}, {});
    }

    // Declared before the optics, so the folder is removed only after they have been destroyed.
    ScratchFolder scratch;
    GlassOptics optics;
};

// With transmission 1 and reflection 0 the glass passes white on unchanged, so each channel
// reaches the top of the colour table: index 2 of 0 to 2 on all three axes.
TEST (GlassTransfer, WhiteContentThroughFullTransmissionGivesTheLastTexel)
{
    const LitFixture fixture ([] (GlassOpticsWriter& w)
                              {
                                  std::fill (w.planes[0].transmission.begin(), w.planes[0].transmission.end(), 1.0f);
                                  std::fill (w.planes[0].reflection.begin(), w.planes[0].reflection.end(), 0.0f);
                              });
    const auto bounds = fixture.plane().bounds;
    const auto lit = fixture.light (solidImage (bounds.getWidth(), bounds.getHeight(), juce::Colours::white), bounds);
    const auto last = GlassOpticsWriter::texelColour (2, 2, 2, 3);

    // The result starts at 0,0 wherever the plane lies, so the loops below index it without adding
    // the plane's position.
    ASSERT_EQ (lit.getBounds(), bounds.withZeroOrigin());

    for (int y = 0; y < bounds.getHeight(); ++y)
        for (int x = 0; x < bounds.getWidth(); ++x)
            EXPECT_EQ (lit.getPixelAt (x, y), last) << x << "," << y;
}

// Transmission keeps its standard values, since black stays black whatever share of it passes.
// Only the reflection has to be zeroed to reach the table's first entry.
TEST (GlassTransfer, BlackContentThroughNoReflectionGivesTheFirstTexel)
{
    const LitFixture fixture ([] (GlassOpticsWriter& w)
                              { std::fill (w.planes[0].reflection.begin(), w.planes[0].reflection.end(), 0.0f); });
    const auto bounds = fixture.plane().bounds;
    const auto lit = fixture.light (solidImage (bounds.getWidth(), bounds.getHeight(), juce::Colours::black), bounds);

    EXPECT_EQ (lit.getPixelAt (3, 3), GlassOpticsWriter::texelColour (0, 0, 0, 3));
}

TEST (GlassTransfer, ContentOutsideThePlaneShowsTheReflectionAlone)
{
    const LitFixture fixture;
    const auto bounds = fixture.plane().bounds;
    const auto elsewhere = bounds.translated (40, 30);
    // The rectangle is cut to 5 by 5 to match the content picture; a rectangle of another size is
    // refused, as the refusal test below checks.
    const auto outside = fixture.light (solidImage (5, 5, juce::Colours::white), elsewhere.withSize (5, 5));
    const auto black = fixture.light (solidImage (bounds.getWidth(), bounds.getHeight(), juce::Colours::black), bounds);

    // Matching the all-black picture shows that a place without content emits nothing, instead of
    // repeating the nearest content pixel.
    for (int y = 0; y < bounds.getHeight(); ++y)
        for (int x = 0; x < bounds.getWidth(); ++x)
            EXPECT_EQ (outside.getPixelAt (x, y), black.getPixelAt (x, y)) << x << "," << y;

    // The reflection of 0.125 lights the glass: not the first texel.
    EXPECT_NE (black.getPixelAt (0, 0), GlassOpticsWriter::texelColour (0, 0, 0, 3));
}

TEST (GlassTransfer, MaskGivesCoverage)
{
    const LitFixture fixture ([] (GlassOpticsWriter& w)
                              {
                                  auto& mask = w.planes[0].mask;

                                  // Every mask pixel is rewritten: columns 0 to 5 get alpha 0 and
                                  // the rest 128. The checks read column 2 and column 8, one on
                                  // each side of that step.
                                  for (int y = 0; y < mask.height; ++y)
                                      for (int x = 0; x < mask.width; ++x)
                                          mask.pixel (x, y)[3] = x < 6 ? 0 : 128;
                              });
    const auto bounds = fixture.plane().bounds;
    const auto lit = fixture.light (solidImage (bounds.getWidth(), bounds.getHeight(), juce::Colours::grey), bounds);

    // An uncovered pixel must be zero in all four channels, so no colour is left behind under the
    // zero alpha.
    EXPECT_EQ (lit.getPixelAt (2, 2).getARGB(), 0u);
    EXPECT_EQ (lit.getPixelAt (8, 2).getAlpha(), 128);
}

TEST (GlassTransfer, RefusesInputItCannotLight)
{
    const LitFixture fixture;
    const auto bounds = fixture.plane().bounds;
    const auto content = solidImage (bounds.getWidth(), bounds.getHeight(), juce::Colours::white);
    // This is a copy, so dropping one transmission value leaves the fixture's own plane whole for
    // the other refusals.
    auto shortMaps = fixture.plane();
    shortMaps.transmission.pop_back();

    EXPECT_EQ (refusalOf ([&] { applyGlassTransfer (GlassOptics(), fixture.plane(), content, bounds, {}, {}); }),
               "Invalid glass composition input");
    EXPECT_EQ (refusalOf ([&] { applyGlassTransfer (fixture.optics, fixture.plane(), {}, bounds, {}, {}); }),
               "Invalid glass composition input");
    EXPECT_EQ (refusalOf ([&] { applyGlassTransfer (fixture.optics, shortMaps, content, bounds, {}, {}); }),
               "Invalid glass map dimensions");
    // Expanding by 1 adds a pixel on each side, making the rectangle two wider and two taller than
    // the content.
    EXPECT_EQ (refusalOf ([&] { applyGlassTransfer (fixture.optics, fixture.plane(), content, bounds.expanded (1), {}, {}); }),
               "Glass emission bounds differ");
    EXPECT_EQ (refusalOf ([&] { applyGlassTransfer (fixture.optics, fixture.plane(), content, bounds, {}, [] { return true; }); }),
               "Obsolete skin load request");
}

TEST (GlassTransfer, AnEarlierLightingGivesTheSamePictureAsLightingAfresh)
{
    // Maps that differ pixel by pixel, and a mask with uncovered pixels, so a
    // result taken from the wrong place shows.
    const LitFixture fixture ([] (GlassOpticsWriter& w)
                              {
                                  auto& plane = w.planes[0];
                                  for (size_t n = 0; n < plane.transmission.size(); ++n)
                                  {
                                      // Transmission is at most 100 / 140, about 0.71, and
                                      // reflection at most 88 / 500, or 0.176. Even white
                                      // therefore stays below 1, where clipping could hide a
                                      // difference. Neighbouring entries always differ.
                                      plane.transmission[n] = (float) (n * 37 % 101) / 140.0f;
                                      plane.reflection[n] = (float) (n * 53 % 89) / 500.0f;
                                  }
                                  // The mask is 0 at 0,0, 61 at 1,0 and 17 at 0,1, so coverage
                                  // changes from pixel to pixel in both directions.
                                  for (int y = 0; y < plane.mask.height; ++y)
                                      for (int x = 0; x < plane.mask.width; ++x)
                                          plane.mask.pixel (x, y)[3] = (std::uint8_t) ((x * 61 + y * 17) % 256);
                              });
    const auto bounds = fixture.plane().bounds;
    const auto before = contentPicture (bounds.getWidth(), bounds.getHeight(), 3);
    // Lights without any earlier picture and serves as the reference for each reuse below. It
    // takes the offset so that shifted cases are compared with an equally shifted lighting.
    const auto lightAfresh = [&] (const juce::Image& content, juce::Point<int> offset)
    { return applyGlassTransfer (fixture.optics, fixture.plane(), content, bounds, offset, {}); };

    auto fewChanged = before.createCopy();
    fewChanged.setPixelAt (0, 0, juce::Colours::white);
    fewChanged.setPixelAt (bounds.getWidth() - 1, bounds.getHeight() - 1, juce::Colours::red);
    // Same colour, other transparency: the same premultiplied black is not
    // the same emission for every alpha.
    fewChanged.setPixelAt (3, 2, before.getPixelAt (3, 2).withAlpha ((juce::uint8) 7));

    struct Case
    {
        const char* name;
        juce::Image content;
        juce::Image earlierContent;
        juce::Point<int> offset;
    };
    const Case cases[] {
        { "a few pixels changed", fewChanged, before, {} },
        { "every pixel changed", contentPicture (bounds.getWidth(), bounds.getHeight(), 4), before, {} },
        { "nothing changed", before.createCopy(), before, {} },
        { "shifted, part outside the content", fewChanged, before, { 3, -2 } },
        { "earlier content of another size", fewChanged, contentPicture (bounds.getWidth() + 1, bounds.getHeight(), 3), {} },
    };

    for (const auto& c : cases)
    {
        // Content one pixel wider than the plane's bounds would be refused for lighting, so that
        // case pairs it with the picture lit from the right-sized content. Only the content's size
        // then tells that the pair cannot be reused.
        const EarlierLighting earlier { c.earlierContent, c.earlierContent.getBounds() == before.getBounds()
                                                              ? lightAfresh (c.earlierContent, c.offset)
                                                              : lightAfresh (before, c.offset) };
        const auto reused = applyGlassTransfer (fixture.optics, fixture.plane(), c.content, bounds, c.offset, {}, earlier);
        EXPECT_TRUE (identical (reused, lightAfresh (c.content, c.offset))) << c.name;
    }

    // An earlier picture of another size is not read at all.
    const EarlierLighting wrongSize { before, juce::Image (juce::Image::ARGB, 2, 2, true) };
    EXPECT_TRUE (identical (applyGlassTransfer (fixture.optics, fixture.plane(), fewChanged, bounds, {}, {}, wrongSize),
                            lightAfresh (fewChanged, {})));
}

TEST (GlassTransfer, NoEarlierPictureIsTakenForContentOfAnotherFormat)
{
    // White reads as the same bytes from an RGB and an ARGB picture, four at
    // a time: only the format tells that the earlier content is not this
    // one. The earlier pictures are red, so taking from them shows.
    const LitFixture fixture;
    const auto bounds = fixture.plane().bounds;
    const auto white = solidImage (bounds.getWidth(), bounds.getHeight(), juce::Colours::white);
    const auto whiteRgb = white.convertedToFormat (juce::Image::RGB);
    // Red has the same size as the lit result, so a size check cannot turn it away in place of the
    // format check.
    const auto red = solidImage (bounds.getWidth(), bounds.getHeight(), juce::Colours::red);

    EXPECT_TRUE (identical (applyGlassTransfer (fixture.optics, fixture.plane(), white, bounds, {}, {}, { whiteRgb, red }),
                            applyGlassTransfer (fixture.optics, fixture.plane(), white, bounds, {}, {})));

    // The white content is stretched over a 12 by 8 quad, and the red earlier picture is 12 by 8
    // as well, so again only the content's format differs.
    const auto plane = DisplayPlane::fromQuad ("display", { { { 0, 0 }, { 12, 0 }, { 12, 8 }, { 0, 8 } } }, { 12, 8 });
    EXPECT_TRUE (identical (projectContent (plane, white, {}, { whiteRgb, solidImage (12, 8, juce::Colours::red) }),
                            projectContent (plane, white, {})));
}

TEST (GlassTransfer, DecodeTableFollowsTheSrgbCurve)
{
    const auto& table = decodedChannels();

    EXPECT_EQ (table[0], 0.0f);
    // 10 / 255 is about 0.039, below the sRGB threshold of 0.04045, so this entry lies on the
    // straight part of the curve. Entry 128, about 0.502, lies on the power part.
    EXPECT_FLOAT_EQ (table[10], (10.0f / 255.0f) / 12.92f);
    EXPECT_NEAR (table[128], 0.2158605f, 1e-6f);
    // The last entry gets a small tolerance because the power formula need not land on exactly 1
    // in floating point.
    EXPECT_NEAR (table[255], 1.0f, 1e-6f);
}
} // namespace
