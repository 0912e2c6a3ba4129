// Text as outlines: ellipsizing, placement by ink, letter spacing, fitting,
// and read-outs that keep their baseline whatever they show.

#include "TextMeasure.h"
#include "UI/Look/Fonts.h"
#include "UI/Look/QuarmeloLookAndFeel.h"
#include "UI/Look/TextPaths.h"

#include <gtest/gtest.h>

using vornith::ui::artworkFont;
using vornith::ui::artworkTextPath;
using vornith::ui::ellipsizedArtworkText;
using vornith::ui::menuTextPath;
using vornith::wireframe::QuarmeloLookAndFeel;

namespace
{
// Largest accepted difference in the units of the paths, which leaves room for float rounding in
// scaling and moving.
constexpr float tolerance = 0.01f;
// Spans x 10 to 410 and y 20 to 80, with its centre at 210, 50. The origin is not 0, 0, so a
// placement that forgets to add it shows up.
const juce::Rectangle<float> roomy { 10.0f, 20.0f, 400.0f, 60.0f };

// The size is given as a cap height, not as a font height, which is why the tests can compare ink
// heights with the same number.
juce::Font printed (float capHeight = 9.0f)
{
    return artworkFont (capHeight, vornith::ui::printedFace);
}

// Measures the advance, spaces included, not the ink. That matters for the ellipsis tests:
// "FILTER" followed by two spaces is wider here than "FILTER" alone, although both leave the same
// ink.
float width (const juce::String& text, const juce::Font& font = printed())
{
    return quarmelo::test::advanceWidth (font, text);
}
} // namespace

TEST (Ellipsizing, FollowsTheRulesForEveryWidth)
{
    const auto font = printed();
    // Limits are measured from the same font instead of written as numbers, so they stay right if
    // the typeface changes.
    const auto full = width ("FILTER CUTOFF");
    const auto dots = width ("...");

    struct Case
    {
        juce::String text;
        float maximumWidth;
        juce::String expected;
    };

    // Zero and negative widths give nothing even for a short text. A width exactly equal to the
    // text counts as fitting, so the comparison must not be strict. With nine tenths of the width
    // of the dots there is no room even for them, and the result is empty rather than a cut
    // ellipsis.
    const Case cases[] {
        { "FILTER", 0.0f, "" },
        { "FILTER", -5.0f, "" },
        { "FILTER CUTOFF", full, "FILTER CUTOFF" },
        { "FILTER  ", width ("FILTER  "), "FILTER  " }, // fits: trailing spaces stay
        { "FILTER CUTOFF", dots * 0.9f, "" },
        { "", 10.0f, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("'" + c.text + "' in " + juce::String (c.maximumWidth));
        EXPECT_EQ (ellipsizedArtworkText (c.text, font, c.maximumWidth), c.expected);
    }
}

TEST (Ellipsizing, ShortensToTheLongestFittingStartWithoutASpaceBeforeTheDots)
{
    const auto font = printed();

    // Room for "FILTER " and the dots: the space is dropped, not kept before them.
    const auto room = width ("FILTER ...");
    // "FILTER " plus dots would fit exactly, yet the result is "FILTER...", which is narrower than
    // the room. The expected text is therefore not always the one that uses up the width.
    EXPECT_EQ (ellipsizedArtworkText ("FILTER CUTOFF", font, room), "FILTER...");

    // The rooms are an exact fit, a fit with half a unit to spare, and one that reaches into the
    // second word, where the inner space must be kept.
    for (const float room2 : { width ("FI..."), width ("FIL...") + 0.5f, width ("FILTER C...") })
    {
        const auto shortened = ellipsizedArtworkText ("FILTER CUTOFF", font, room2);
        SCOPED_TRACE (shortened);
        EXPECT_TRUE (shortened.endsWith ("..."));
        // Dropping three characters removes the dots, so the check looks at the last character
        // that was kept from the text.
        EXPECT_FALSE (shortened.dropLastCharacters (3).endsWithChar (' '));
        EXPECT_LE (width (shortened), room2);
        // One more character would not have fitted.
        const auto kept = shortened.dropLastCharacters (3);
        // Takes one character more than was kept. If the result is "FI...", the next candidate is
        // "FIL...", and its width has to exceed the room.
        const auto next = juce::String ("FILTER CUTOFF").substring (0, kept.length() + 1);
        // The candidate is trimmed as the function trims its own, or a space would count towards
        // its width. The small allowance covers the case where the next candidate measures the
        // same as the room but for rounding.
        EXPECT_GT (width (next.trimEnd() + "..."), room2 - 1.0e-4f);
    }
}

TEST (MenuTextPath, EmptyTextGivesAnEmptyPathThatIsNotMoved)
{
    const auto path = menuTextPath ("", vornith::ui::menuFont (9.0f, false), roomy, juce::Justification::centred);
    EXPECT_TRUE (path.isEmpty());
    // A default rectangle lies at 0, 0 with no size; had the empty path been given a place in the
    // roomy rectangle, its position would differ.
    EXPECT_EQ (path.getBounds(), juce::Rectangle<float>());
}

TEST (MenuTextPath, PlacesTheInkByJustificationAndCentresItVertically)
{
    const auto font = vornith::ui::menuFont (9.0f, false);
    // The expected size comes from a plain JUCE layout and not from menuTextPath, so an error
    // there cannot cancel itself out.
    const auto natural = quarmelo::test::plainOutline (font, "Load Preset").getBounds();

    struct Case
    {
        juce::Justification justification;
        float left;
    };

    // Left edges are worked out from the ink width, so side bearings play no part: the ink itself
    // touches the edge. The topLeft case expects the same place as centredLeft, because the
    // vertical part of the justification is not used and the centre line is checked for each case.
    const Case cases[] {
        { juce::Justification::centredLeft, roomy.getX() },
        { juce::Justification::centredRight, roomy.getRight() - natural.getWidth() },
        { juce::Justification::centred, roomy.getCentreX() - natural.getWidth() * 0.5f },
        { juce::Justification::topLeft, roomy.getX() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.justification.getFlags());
        const auto ink = menuTextPath ("Load Preset", font, roomy, c.justification).getBounds();
        EXPECT_NEAR (ink.getX(), c.left, tolerance);
        EXPECT_NEAR (ink.getWidth(), natural.getWidth(), tolerance); // never scaled
        EXPECT_NEAR (ink.getHeight(), natural.getHeight(), tolerance);
        EXPECT_NEAR (ink.getCentreY(), roomy.getCentreY(), tolerance);
    }
}

TEST (MenuTextPath, TextTooWideIsEllipsizedNotScaled)
{
    const auto font = vornith::ui::menuFont (9.0f, false);
    // Half a unit more than "Load..." needs. Should the space after it be tried too, it is dropped
    // before the dots, which leads to the same text.
    const juce::Rectangle<float> narrow { 0.0f, 0.0f, width ("Load...", font) + 0.5f, 20.0f };
    const auto ink = menuTextPath ("Load Preset", font, narrow, juce::Justification::centredLeft).getBounds();
    const auto expected = quarmelo::test::plainOutline (font, "Load...").getBounds();
    // Matching both width and height of the plain "Load..." rules out a longer text that was
    // squeezed into the 20 high rectangle.
    EXPECT_NEAR (ink.getWidth(), expected.getWidth(), tolerance);
    EXPECT_NEAR (ink.getHeight(), expected.getHeight(), tolerance);
}

TEST (ArtworkTextPath, CapitalsInARoomyRectangleKeepTheirNaturalSize)
{
    // Both cap heights are well under the 60 of the rectangle, so neither its width nor its height
    // limits the text and any scaling would be a mistake.
    for (const float capHeight : { 9.0f, 24.0f })
    {
        const auto font = printed (capHeight);
        const auto natural = quarmelo::test::plainOutline (font, "HEIGHT").getBounds();
        const auto ink = artworkTextPath ("HEIGHT", font, roomy, juce::Justification::centred, 1.0f).getBounds();
        EXPECT_NEAR (ink.getWidth(), natural.getWidth(), tolerance);
        EXPECT_NEAR (ink.getHeight(), capHeight, tolerance);
        EXPECT_NEAR (ink.getCentreX(), roomy.getCentreX(), tolerance);
        EXPECT_NEAR (ink.getCentreY(), roomy.getCentreY(), tolerance);
    }
}

TEST (ArtworkTextPath, TrackingMovesEachGlyphByItsIndexTimesTheStep)
{
    const auto font = printed (9.0f);
    // Tracking 1 is the reference, since its step is zero; the loop measures how much wider or
    // narrower the ink gets than this.
    const auto plain = artworkTextPath ("HEIGHT", font, roomy, juce::Justification::centredLeft, 1.0f).getBounds();

    // A value below 1 pulls the letters together. At 0.9 the step is about -1.06, so the ink ends
    // up about 5.3 narrower than the plain one.
    for (const float tracking : { 1.0f, 1.08f, 1.5f, 0.9f })
    {
        SCOPED_TRACE (tracking);
        const auto ink = artworkTextPath ("HEIGHT", font, roomy, juce::Justification::centredLeft, tracking).getBounds();
        // The last of six glyphs moves five steps; all-capital ink keeps scale 1.
        const auto step = 9.0f * (tracking - 1.0f) * 0.5f * 2.3541667f;
        // For 1.08 the step is 9 * 0.08 * 0.5 * 2.3541667 = 0.8475, and five steps widen the ink
        // by about 4.24. The first glyph has index 0 and does not move, so there are five steps
        // and not six.
        EXPECT_NEAR (ink.getWidth() - plain.getWidth(), 5.0f * step, tolerance);
        // Left-justified ink has to start at the same edge whatever the tracking, which means that
        // the placement is done after the letters have been spaced.
        EXPECT_NEAR (ink.getX(), roomy.getX(), tolerance);
    }
}

TEST (ArtworkTextPath, FitsTextToItsRectangleAndCapHeight)
{
    const auto font = printed (9.0f);

    // Too wide: shrinks uniformly to the width.
    const juce::Rectangle<float> narrow { 0.0f, 0.0f, 20.0f, 30.0f };
    const auto natural = quarmelo::test::plainOutline (font, "RESONANCE").getBounds();
    const auto squeezed = artworkTextPath ("RESONANCE", font, narrow, juce::Justification::centred, 1.0f).getBounds();
    EXPECT_NEAR (squeezed.getWidth(), 20.0f, tolerance);
    // The height shrinks by the same factor as the width, 20 divided by the natural width; a text
    // squeezed only sideways would keep its height and fail here.
    EXPECT_NEAR (squeezed.getHeight(), natural.getHeight() * 20.0f / natural.getWidth(), tolerance);

    // A descender: the whole ink is brought to the cap height.
    const auto descending = artworkTextPath ("Gqy", font, roomy, juce::Justification::centred, 1.0f).getBounds();
    // The ink of this text reaches from the top of the G to below the baseline, and that whole
    // extent becomes 9. Its capital is therefore drawn smaller than a G in a text without
    // descenders.
    EXPECT_NEAR (descending.getHeight(), 9.0f, tolerance);

    // Too low a rectangle: the ink fills its height.
    const juce::Rectangle<float> low { 0.0f, 0.0f, 400.0f, 4.0f };
    // The cap height asks for 9 but the rectangle offers 4, so the smaller of the two decides.
    EXPECT_NEAR (artworkTextPath ("HEIGHT", font, low, juce::Justification::centred, 1.0f).getBounds().getHeight(), 4.0f,
                 tolerance);

    // Lower case without ascenders grows towards the cap height.
    EXPECT_NEAR (artworkTextPath ("ace", font, roomy, juce::Justification::centred, 1.0f).getBounds().getHeight(), 9.0f,
                 tolerance);
}

TEST (ArtworkTextPath, EmptyOrBlankTextGivesAnEmptyPath)
{
    EXPECT_TRUE (artworkTextPath ("", printed(), roomy, juce::Justification::centred, 1.2f).isEmpty());
    // Spaces have an advance but no ink, so there are no bounds to scale or place by. Tracking 1.2
    // makes sure that spacing the glyphs apart does not turn them into something drawn.
    EXPECT_TRUE (artworkTextPath ("   ", printed(), roomy, juce::Justification::centred, 1.2f).isEmpty());
}

TEST (DrawArtworkText, FillsTheTextInTheCurrentColour)
{
    // The last argument clears the image, so a pixel that was not drawn on has alpha 0.
    juce::Image image (juce::Image::ARGB, 120, 40, true);
    {
        // The graphics context lives only inside this block, so that drawing has ended before the
        // pixels are read.
        juce::Graphics g (image);
        g.setColour (juce::Colours::red);
        vornith::ui::drawArtworkText (g, "HEIGHT", printed (20.0f), { 0.0f, 0.0f, 120.0f, 40.0f },
                                      juce::Justification::centred, 1.0f);
    }

    // The centre of the first stem of the H, and the empty margin above.
    const auto ink = artworkTextPath ("HEIGHT", printed (20.0f), { 0.0f, 0.0f, 120.0f, 40.0f },
                                      juce::Justification::centred, 1.0f)
                         .getBounds();
    // One pixel in from the left edge avoids the column that the stem may cover only in part, so
    // the colour can be compared exactly.
    EXPECT_EQ (image.getPixelAt ((int) ink.getX() + 1, (int) ink.getCentreY()).getARGB(), 0xFFFF0000u);
    // Ink about 20 high, centred in 40, starts near row 10, so row 2 lies clear of it.
    EXPECT_EQ (image.getPixelAt (60, 2).getAlpha(), 0);
}

namespace
{
// Where a path's baseline ended up: its ink bottom, less the part of the
// text's natural ink that hangs below the baseline, scaled as the ink was.
float baselineOf (const juce::Path& drawn, const juce::Font& font, const juce::String& text)
{
    // The plain layout puts its baseline at y 0, so the bottom of these bounds is directly the
    // depth of the ink below the baseline.
    const auto natural = quarmelo::test::plainOutline (font, text).getBounds();
    const auto ink = drawn.getBounds();
    // If the natural ink is 10 high with 3 below the baseline and is drawn 20 high, 6 units hang
    // below, and the baseline lies 6 above the drawn bottom. Only heights enter, so horizontal
    // condensing does not disturb the result. The text must have ink, or the division is by zero.
    return ink.getBottom() - natural.getBottom() * (ink.getHeight() / natural.getHeight());
}
} // namespace

TEST (FixedCapTextPath, ReadOutsShareOneBaselineWhateverTheyShow)
{
    // Two faces and two sizes are used, but baselines are compared only within one font. "gap" has
    // descenders and no capitals, so centring each text by its own ink would put it on another
    // line than "42".
    for (const auto& font : { artworkFont (9.0f, vornith::ui::screenFace), artworkFont (14.0f, vornith::ui::printedFace) })
    {
        const auto digits = QuarmeloLookAndFeel::fixedCapTextPath ("42", font, roomy, juce::Justification::centred);
        const auto letters = QuarmeloLookAndFeel::fixedCapTextPath ("ABC", font, roomy, juce::Justification::centred);
        const auto lower = QuarmeloLookAndFeel::fixedCapTextPath ("gap", font, roomy, juce::Justification::centred);

        EXPECT_NEAR (baselineOf (digits, font, "42"), baselineOf (letters, font, "ABC"), tolerance);
        EXPECT_NEAR (baselineOf (digits, font, "42"), baselineOf (lower, font, "gap"), tolerance);
    }
}

TEST (FixedCapTextPath, TextTooWideIsCondensedOnlyHorizontally)
{
    const auto font = artworkFont (9.0f, vornith::ui::screenFace);
    const auto wide = QuarmeloLookAndFeel::fixedCapTextPath ("1234567890", font, roomy, juce::Justification::centredLeft)
                          .getBounds();
    // Shares its left edge, top and height with the roomy rectangle and differs only in width, so
    // the two results can be compared directly. Half the natural width forces condensing.
    const juce::Rectangle<float> narrow { 10.0f, 20.0f, wide.getWidth() * 0.5f, 60.0f };
    const auto condensed =
        QuarmeloLookAndFeel::fixedCapTextPath ("1234567890", font, narrow, juce::Justification::centredLeft).getBounds();

    EXPECT_NEAR (condensed.getWidth(), narrow.getWidth(), tolerance);
    // Height and top stay as in the wide version; scaling in proportion would have halved the
    // height as well.
    EXPECT_NEAR (condensed.getHeight(), wide.getHeight(), tolerance);
    EXPECT_NEAR (condensed.getY(), wide.getY(), tolerance);
    EXPECT_NEAR (condensed.getX(), narrow.getX(), tolerance);
}

TEST (FixedCapTextPath, TheReferenceWordFillsTheCapHeightCentredInTheRectangle)
{
    const auto font = artworkFont (12.0f, vornith::ui::screenFace);
    const auto ink = QuarmeloLookAndFeel::fixedCapTextPath ("Wavetable", font, roomy, juce::Justification::centredRight)
                         .getBounds();
    EXPECT_NEAR (ink.getHeight(), 12.0f, tolerance);
    // With a cap height of 12 and the centre at y 50, the ink runs from 44 to 56. Right
    // justification is used so that the last check also covers that edge.
    EXPECT_NEAR (ink.getCentreY(), roomy.getCentreY(), tolerance);
    EXPECT_NEAR (ink.getRight(), roomy.getRight(), tolerance);
}

TEST (FixedCapTextPath, EmptyTextGivesAnEmptyPath)
{
    EXPECT_TRUE (QuarmeloLookAndFeel::fixedCapTextPath ("", printed(), roomy, juce::Justification::centred).isEmpty());
}
