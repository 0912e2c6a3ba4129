// The pure parts of the effects board's painting: which component pixels
// show a canvas rectangle, the hint's ink and band, and the drop marker's
// strokes.

#include "UI/Skin/ActiveSkinPalette.h"
#include "UI/SkinSession/Effects/EffectsBoardMarks.h"
#include "UI/SkinSession/Effects/EffectsCanvasFit.h"
#include "UI/SkinSession/Effects/EffectsPedalPlacement.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
namespace effects = vornith::skin::native::effects;
using vornith::skin::ActiveSkinPalette;
using vornith::skin::native::MarkerGeometry;

constexpr int intMax = std::numeric_limits<int>::max();
constexpr int intMin = std::numeric_limits<int>::min();

TEST (EffectsCanvasFit, RepaintsCoverTheScaledAreaGrownByAPixel)
{
    struct Case
    {
        const char* name;
        juce::Rectangle<int> area;
        juce::Point<int> canvas;
        int width, height;
        juce::Rectangle<int> expected;
    };
    // The scale is the smaller of the two ratios and the spare room is split evenly. Doubled, 10
    // to 15 becomes 20 to 30, and a pixel on each side gives 19 with a width of 12. In the wide
    // band the scale stays 1 and the offset is (600 - 300) / 2 = 150, hence 159. At the int limits
    // x is held in range while y still gives -1 and a height of 10. A canvas with no width gives
    // an empty area.
    const Case cases[] {
        { "one to one", { 10, 10, 5, 5 }, { 300, 96 }, 300, 96, { 9, 9, 7, 7 } },
        { "doubled", { 10, 10, 5, 5 }, { 300, 96 }, 600, 192, { 19, 19, 12, 12 } },
        { "centred in a wide band", { 10, 10, 5, 5 }, { 300, 96 }, 600, 96, { 159, 9, 7, 7 } },
        { "centred in a tall band", { 10, 10, 5, 5 }, { 300, 96 }, 300, 196, { 9, 59, 7, 7 } },
        // x0 = 5.5 floors to 5, x1 = 8 stays: a fractional edge widens outward.
        { "halved", { 11, 11, 5, 5 }, { 300, 96 }, 150, 48, { 4, 4, 5, 5 } },
        { "empty area still repaints its edge", { 10, 10, 0, 0 }, { 300, 96 }, 300, 96, { 9, 9, 2, 2 } },
        { "right edge beyond int range", { intMax - 1, 0, 4, 4 }, { 300, 96 }, 600, 192, { intMax - 1, -1, 2, 10 } },
        { "left edge below int range", { intMin, 0, 4, 4 }, { 300, 96 }, 600, 192, { intMin, -1, 2, 10 } },
        { "no canvas", { 10, 10, 5, 5 }, { 0, 96 }, 300, 96, {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ (effects::canvasRepaintArea (c.area, c.canvas, c.width, c.height), c.expected) << c.name;
}

TEST (EffectsCanvasFit, PaintingAndRepaintingAgreeOnTheFit)
{
    // Width allows a scale of 2 and height about 3, so 2 is used. The canvas is then 192 high, and
    // half of the remaining 100 pixels is the offset of 50 in the expected corner.
    const auto fit = effects::canvasFit ({ 300, 96 }, 600, 292);
    const auto corner = juce::Point<float> (300.0f, 96.0f).transformedBy (fit);
    EXPECT_FLOAT_EQ (corner.x, 600.0f);
    EXPECT_FLOAT_EQ (corner.y, 50.0f + 192.0f);
    // The empty area at the canvas's far corner grows to 2 by 2 pixels round that point, so its
    // centre is the corner itself and can be compared with the one the painting transform gave.
    EXPECT_EQ (effects::canvasRepaintArea ({ 300, 96, 0, 0 }, { 300, 96 }, 600, 292).getCentre(), juce::Point<int> (600, 242));
}

// The ties at 0.5 and 2.5 go down while 1.5 goes up, which rounding halves upwards or away from
// zero would get wrong. The value 2.4999 is no tie and rounds in the ordinary way.
TEST (EffectsPedalPlacement, HalvesRoundToEven)
{
    for (const auto& [value, expected] : { std::pair { 0.5, 0 }, std::pair { 1.5, 2 }, std::pair { 2.5, 2 },
                                           std::pair { -0.5, 0 }, std::pair { -1.5, -2 }, std::pair { 2.4999, 2 } })
        EXPECT_EQ (effects::roundHalfEven (value), expected) << value;
}

TEST (EffectsPedalPlacement, AnyFiniteShiftStaysWhereSumsFitInInt)
{
    // A translation of 1e300 canvas pixels per native unit is finite, so a
    // skin may carry it; a plain cast of the shift would be undefined.
    constexpr int far = 1 << 28;
    // The limit is 2 to the power 28, or 268435456, an eighth of the int range, so several such
    // shifts and coordinates can be added without overflow. The value -268435455.5 is a tie just
    // inside the limit and goes to the even neighbour, -268435456. Not-a-number becomes 0, that
    // is, no shift.
    const std::pair<double, int> cases[] = {
        { 1.0e300, far }, { -1.0e300, -far }, { 3.0e9, far }, { -3.0e9, -far },
        { 268435456.4, far }, { -268435455.5, -268435456 }, { std::numeric_limits<double>::quiet_NaN(), 0 },
    };

    for (const auto& [value, expected] : cases)
        EXPECT_EQ (effects::roundHalfEven (value), expected) << value;
}

/** Puts the palette slot back whatever a test stored. */
struct PaletteRestore
{
    // Runs on every way out of a test, including the early return of a failed ASSERT, so a stored
    // palette does not leak into the next test. It stores the default palette with no expansion,
    // not the one that was there before.
    ~PaletteRestore() { ActiveSkinPalette::store ({}, false); }
};

TEST (EffectsBoardMarks, HintInkFollowsTheSkinFamilyUnlessAnExpansionIsMounted)
{
    PaletteRestore restore;
    // The palette slot is shared by the tests in the process, so the starting state is set here
    // instead of being assumed.
    ActiveSkinPalette::store ({}, false);
    EXPECT_EQ (effects::reorderHintInk ("silver-console-effects"), juce::Colour (0xFF303330u));
    EXPECT_EQ (effects::reorderHintInk ("black-effects"), juce::Colour (0xFF303330u));
    EXPECT_EQ (effects::reorderHintInk ("ember-walnut-effects"), juce::Colour (0xFFDDD8CDu));
    EXPECT_EQ (effects::reorderHintInk ("Ember-walnut"), juce::Colour (0xFF303330u)) << "the prefix is exact";

    vornith::skin::native::SkinPalette expansion;
    expansion.inkOnPanel = juce::Colour (0xFF123456u);
    // The second argument marks an expansion as mounted. From here on the skin's id no longer
    // matters: both ids give the expansion's ink, even the one whose prefix chose the light ink
    // above.
    ActiveSkinPalette::store (expansion, true);
    EXPECT_EQ (effects::reorderHintInk ("ember-walnut-effects"), juce::Colour (0xFF123456u));
    EXPECT_EQ (effects::reorderHintInk ("silver-console-effects"), juce::Colour (0xFF123456u));
}

TEST (EffectsBoardMarks, HintIsFilledInItsBandOnly)
{
    PaletteRestore restore;
    ActiveSkinPalette::store ({}, false);
    juce::Image image (juce::Image::ARGB, 1536, 872, true);
    {
        // The inner scope destroys the Graphics before the pixels are read, so that drawing is
        // finished by then.
        juce::Graphics g (image);
        effects::drawReorderHint (g, image.getWidth(), "ember-walnut-effects");
    }

    // A margin of 300 is left on each side, so a board 1536 wide has a band 936 wide, and its rows
    // run from 194 up to but not including 218.
    const juce::Rectangle<int> band (300, 194, 1536 - 600, 24);
    juce::Rectangle<int> ink;
    int opaque = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto pixel = image.getPixelAt (x, y);
            if (pixel.getAlpha() == 0)
                continue;
            ink = ink.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : ink.getUnion ({ x, y, 1, 1 });
            // Only fully opaque pixels are compared with the exact ink. Those on the edges of the
            // letters are partly covered, and their stored colour may be off by rounding.
            if (pixel.getAlpha() == 255)
            {
                ++opaque;
                EXPECT_EQ (pixel, juce::Colour (0xFFDDD8CDu)) << x << "," << y;
            }
        }
    // Guards the checks after it: with no ink at all, the colour comparison would have run on no
    // pixels and passed.
    ASSERT_GT (opaque, 100);
    EXPECT_TRUE (band.contains (ink)) << ink.toString();
    // Centred: the ink's middle is the band's middle, to a pixel.
    EXPECT_NEAR (ink.getCentreX(), band.getCentreX(), 1);
    EXPECT_NEAR (ink.getCentreY(), band.getCentreY(), 2);
    EXPECT_GT (ink.getWidth(), 300) << "one line of 34 letters";
}

TEST (EffectsBoardMarks, HintNeedsABoardWiderThanItsMargins)
{
    // At 600 the two margins of 300 use up the whole width and leave a band of 0, the largest
    // board on which nothing may be drawn. The height of 240 still takes in the band's rows, so
    // the blank result is due to the width.
    juce::Image image (juce::Image::ARGB, 600, 240, true);
    {
        juce::Graphics g (image);
        effects::drawReorderHint (g, image.getWidth(), "silver-console-effects");
    }
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << x << "," << y;
}

TEST (EffectsBoardMarks, MarkerLinesAreTwoPixelsInTheAccent)
{
    PaletteRestore restore;
    vornith::skin::native::SkinPalette palette;
    palette.accent = juce::Colour (0xFF20C040u);
    ActiveSkinPalette::store (palette, true);

    // The three strokes lie apart from one another, so each can be probed alone. A stroke 2 wide
    // centred on y = 20 fills rows 19 and 20, and one on x = 60 fills columns 59 and 60; the
    // pixels just outside must stay empty.
    MarkerGeometry marker;
    marker.lineStart = { 10.0f, 20.0f };
    marker.lineEnd = { 50.0f, 20.0f };
    marker.leftArmStart = { 60.0f, 5.0f };
    marker.leftArmEnd = { 60.0f, 15.0f };
    marker.rightArmStart = { 70.0f, 5.0f };
    marker.rightArmEnd = { 70.0f, 15.0f };

    juce::Image image (juce::Image::ARGB, 80, 30, true);
    {
        juce::Graphics g (image);
        effects::drawDropMarker (g, marker);
    }
    for (const auto& [x, y] : { std::pair { 30, 19 }, std::pair { 30, 20 }, std::pair { 59, 10 }, std::pair { 60, 10 },
                                std::pair { 69, 10 }, std::pair { 70, 10 } })
        EXPECT_EQ (image.getPixelAt (x, y), palette.accent) << x << "," << y;
    for (const auto& [x, y] : { std::pair { 30, 18 }, std::pair { 30, 21 }, std::pair { 58, 10 }, std::pair { 61, 10 },
                                std::pair { 71, 10 }, std::pair { 65, 10 } })
        EXPECT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << x << "," << y;
}
} // namespace

namespace
{
// Below half size the width grows as 1 divided by the scale: 0.25 gives 4. At 0.1 that would be
// 10, which is cut to 6. A scale of 0 gives the plain width of 2, so there is no division by zero.
TEST (EffectsBoardMarks, MarkerWidthIsTwoCanvasPixelsAndAtLeastOneDevicePixelWithinItsBounds)
{
    struct Case
    {
        float devicePixelsPerCanvasPixel, expected;
    };
    // Its bounds keep 3 pixels round its points: no stroke wider than 6.
    for (const auto& c : { Case { 2.0f, 2.0f }, Case { 1.0f, 2.0f }, Case { 0.5f, 2.0f }, Case { 0.25f, 4.0f },
                           Case { 0.1f, 6.0f }, Case { 0.0f, 2.0f } })
        EXPECT_FLOAT_EQ (effects::dropMarkerThickness (c.devicePixelsPerCanvasPixel), c.expected)
            << c.devicePixelsPerCanvasPixel;
    // A scale that does not divide evenly: the width is about 2.564 canvas pixels and must not be
    // rounded to a whole number, or the stroke would no longer match one device pixel.
    EXPECT_NEAR (effects::dropMarkerThickness (0.39f), 1.0f / 0.39f, 1.0e-5f);
}

TEST (EffectsBoardMarks, AMarkerOnABoardShownAtAQuarterCoversAWholeDevicePixelAndStaysInItsBounds)
{
    PaletteRestore restore;
    ActiveSkinPalette::store ({}, false);

    // A horizontal line 8 canvas pixels below a housing, as a grounded view
    // gives it, its caret pointing back up.
    MarkerGeometry marker;
    marker.lineStart = { 376.0f, 400.0f };
    marker.lineEnd = { 424.0f, 400.0f };
    marker.leftArmStart = { 394.0f, 406.0f };
    marker.leftArmEnd = { 400.0f, 400.0f };
    marker.rightArmStart = { 400.0f, 400.0f };
    marker.rightArmEnd = { 406.0f, 406.0f };
    // The box round all the points, grown by 3 on each side: 376 - 3 and 400 - 3 for the corner,
    // 48 + 6 for the width and 6 + 6 for the height.
    marker.bounds = { 373, 397, 54, 12 };

    juce::Image image (juce::Image::ARGB, 200, 200, true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        // At this scale the marker is drawn 4 canvas pixels thick, which is 1 device pixel. The
        // line's centre falls on device y = 100, a border between two rows, so its ink is shared
        // between rows 99 and 100; the test therefore adds up a column instead of expecting one
        // opaque pixel.
        g.addTransform (juce::AffineTransform::scale (0.25f));
        effects::drawDropMarker (g, marker);
    }

    // Down a column through the line (canvas x 384, device x 96): the
    // coverage adds up to at least one opaque pixel.
    int coverage = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        coverage += image.getPixelAt (96, y).getAlpha();
    EXPECT_GE (coverage, 255);

    // The bounds scale to 93.25 to 106.75 across and 99.25 to 102.25 down. They are widened to
    // whole pixels, and one more is allowed on each side for softened edges.
    const auto allowed = (marker.bounds.toFloat() * 0.25f).getSmallestIntegerContainer().expanded (1);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                EXPECT_TRUE (allowed.contains (x, y)) << x << "," << y;
}
} // namespace
