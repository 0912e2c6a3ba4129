// The instrument's wireframe look: hairlines, knobs and modulation rings,
// captions and read-outs, panels, and its dark popup menus.

#include "Rendering.h"
#include "UI/Look/DisplayGlyphs.h"
#include "UI/Look/Fonts.h"
#include "UI/Look/Hairline.h"
#include "UI/Look/KnobGeometry.h"
#include "UI/Look/MenuMetrics.h"
#include "UI/Look/PrintedCaptions.h"
#include "UI/Look/QuarmeloLookAndFeel.h"
#include "UI/Skin/ActiveSkinPalette.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace vornith::wireframe;
using quarmelo::looktest::maxAlphaIn;
using quarmelo::looktest::render;

// Tests the look in three ways: geometry helpers by their numbers, drawing by probing pixels of
// rendered pictures, and equivalence by comparing two whole pictures. Probe points are mostly
// derived from the same helpers the drawing is expected to follow, such as knobCircleIn,
// pointOnScale and knobAngle, so a failing probe means that drawing and geometry disagree.
// Pictures start transparent, which makes an alpha of 0 proof that nothing was painted there. The
// text tests at the end compare a reused look with a fresh one, because a look keeps text between
// draws.
constexpr float pi = juce::MathConstants<float>::pi;

TEST (WireframeLook, HairlineIsAWholeNumberOfDevicePixels)
{
    struct Case
    {
        float scale, width;
    };

    // Width times scale is a whole pixel count of at least one: 1.5 gives 2 pixels, 1.25 gives 1,
    // and 0.5 needs 2 units to fill one pixel. Zero, negative, NaN and infinite scales fall back
    // to one unit.
    const Case cases[] {
        { 1.0f, 1.0f }, { 2.0f, 1.0f }, { 1.5f, 2.0f / 1.5f }, { 1.25f, 1.0f / 1.25f }, { 3.0f, 1.0f },
        { 0.5f, 2.0f }, { 0.0f, 1.0f }, { -2.0f, 1.0f }, { std::nanf (""), 1.0f }, { INFINITY, 1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.scale);
        EXPECT_FLOAT_EQ (hairlineWidthAtScale (c.scale), c.width);
    }

    // hairlineWidth finds the scale from the graphics context, so it has to be called while a
    // picture is being painted.
    for (const float scale : { 1.0f, 1.5f, 2.0f })
        render (4, 4, scale, [scale] (juce::Graphics& g) { EXPECT_FLOAT_EQ (hairlineWidth (g), hairlineWidthAtScale (scale)); });
}

TEST (WireframeLook, ButtonOutlineIsAWholeNumberOfDevicePixels)
{
    QuarmeloLookAndFeel look;
    juce::TextButton button ("OK");
    button.setBounds (0, 0, 40, 20);

    for (const float scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        const auto picture = render (40, 20, scale, [&] (juce::Graphics& g) {
            look.drawButtonBackground (g, button, juce::Colours::red, false, false);
        });
        // One unit at both scales: one device pixel at 1x, two at 2x, both crisp.
        const int middle = picture.getHeight() / 2;
        const int outline = (int) scale;
        // Both probes lie at half height on the left side, away from the corners: the last pixel
        // of the outline, then the first one inside it. At 2x these are columns 1 and 2.
        EXPECT_EQ (picture.getPixelAt (outline - 1, middle), juce::Colour (0xFF000000u));
        EXPECT_EQ (picture.getPixelAt (outline, middle), juce::Colour (0xFFFFFFFFu)); // white inside, whatever the colour asked
    }
}

TEST (WireframeLook, DisabledButtonUsesThePaleColoursAndFadedText)
{
    QuarmeloLookAndFeel look;
    juce::TextButton button ("OK");
    button.setBounds (0, 0, 60, 24);
    button.setEnabled (false);

    const auto picture = render (60, 24, 1.0f, [&] (juce::Graphics& g) {
        // Highlighted and pressed are both passed as true, and the disabled colours must still
        // win.
        look.drawButtonBackground (g, button, juce::Colours::red, true, true);
    });
    EXPECT_EQ (picture.getPixelAt (0, 12), QuarmeloLookAndFeel::disabledStroke);
    EXPECT_EQ (picture.getPixelAt (4, 4), QuarmeloLookAndFeel::disabledFill);

    // Solid ink of the text is 45 % opaque; only the thickening stroke over
    // the fill's edges adds a little.
    const auto text = render (60, 24, 4.0f, [&] (juce::Graphics& g) { look.drawButtonText (g, button, false, false); });
    // The 4x scale makes the letter strokes wide enough to hold fully covered pixels, which show
    // the text's opacity without edge blending.
    int solid = 0, opaque = 0;
    for (int y = 0; y < text.getHeight(); ++y)
        for (int x = 0; x < text.getWidth(); ++x)
        {
            const auto alpha = text.getPixelAt (x, y).getAlpha();
            // 0.45 of 255 is about 115. Edge pixels of partial coverage fall outside this band and
            // are not counted.
            solid += std::abs ((int) alpha - 115) <= 2 ? 1 : 0;
            // Two layers of 45 % on top of each other reach about 178, so a pixel above 200 means
            // that the text was not faded.
            opaque += alpha > 200 ? 1 : 0;
        }
    EXPECT_GT (solid, 50);
    EXPECT_EQ (opaque, 0);
}

TEST (WireframeLook, KnobScaleSweeps270DegreesAndStopsAtItsEnds)
{
    // Angles run clockwise from twelve o'clock. The scale starts at 225 degrees, lower left, and
    // adds 270 degrees to end at 495, lower right. Values outside 0 to 1 are held at the ends:
    // without that, 1.3 would run on to 576 degrees.
    EXPECT_FLOAT_EQ (knobAngle (-0.2f), 5.0f * pi / 4.0f);
    EXPECT_FLOAT_EQ (knobAngle (0.0f), 5.0f * pi / 4.0f);
    EXPECT_NEAR (knobAngle (0.5f), 2.0f * pi, 1.0e-5f);
    EXPECT_NEAR (knobAngle (1.3f), 11.0f * pi / 4.0f, 1.0e-5f);

    // The y axis points down, so a point above the centre has the smaller y: 10 - 5 = 5.
    const auto top = pointOnScale ({ 10.0f, 10.0f }, 5.0f, 0.0f);
    EXPECT_FLOAT_EQ (top.y, 5.0f); // twelve o'clock is up
}

TEST (WireframeLook, DetentTicksMarkTheScaleOnlyForTwoOrMoreDetents)
{
    QuarmeloLookAndFeel look;
    const juce::Rectangle<float> area (10.0f, 10.0f, 40.0f, 40.0f);
    const auto knob = knobCircleIn (area, 1.0f);
    // The ticks are probed 4 units outside the knob's edge, where the knob body itself does not
    // reach.
    const auto tickAtStart = pointOnScale (knob.centre, knob.radius + 4.0f, knobAngle (0.0f));
    const auto tickAtEnd = pointOnScale (knob.centre, knob.radius + 4.0f, knobAngle (1.0f));
    const auto tickInMiddle = pointOnScale (knob.centre, knob.radius + 4.0f, knobAngle (0.5f));

    auto drawn = [&] (int detents) {
        return render (60, 60, 1.0f, [&] (juce::Graphics& g) { look.drawRotary (g, area, { 0.5f, detents, true, false }); });
    };

    // A single detent has no neighbour to be spaced from, so the scale stays bare.
    const auto none = drawn (1);
    EXPECT_EQ (quarmelo::looktest::pixelAt (none, tickAtStart.x, tickAtStart.y).getAlpha(), 0);

    const auto two = drawn (2);
    EXPECT_GT (quarmelo::looktest::pixelAt (two, tickAtStart.x, tickAtStart.y).getAlpha(), 100);
    EXPECT_GT (quarmelo::looktest::pixelAt (two, tickAtEnd.x, tickAtEnd.y).getAlpha(), 100);
    // Two detents belong at the two ends of the scale, so ink at the middle would mean that they
    // were spread wrongly.
    EXPECT_EQ (quarmelo::looktest::pixelAt (two, tickInMiddle.x, tickInMiddle.y).getAlpha(), 0);
}

TEST (WireframeLook, SliderKnobTakesItsDetentsFromTheSlidersProperty)
{
    QuarmeloLookAndFeel look;
    juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    slider.setBounds (0, 0, 60, 60);
    // This key is the contract between a slider and the look; a different spelling on either side
    // would lose the ticks.
    slider.getProperties().set ("quarmelo-detent-count", 5);

    const auto viaSlider = render (60, 60, 1.0f, [&] (juce::Graphics& g) {
        // The start and end angles JUCE passes, 0 and 1 here, must have no effect: the picture has
        // to equal a direct draw that takes no angles at all.
        look.drawRotarySlider (g, 5, 5, 50, 50, 0.25f, 0.0f, 1.0f, slider);
    });
    const auto direct = render (60, 60, 1.0f, [&] (juce::Graphics& g) {
        look.drawRotary (g, { 5.0f, 5.0f, 50.0f, 50.0f }, { 0.25f, 5, true, false });
    });
    EXPECT_FALSE (quarmelo::looktest::differ (viaSlider, direct));

    slider.setEnabled (false);
    // Without the property the count is taken as 0, and the slider's own enabled state becomes the
    // third knob argument.
    slider.getProperties().remove ("quarmelo-detent-count");
    const auto disabled = render (60, 60, 1.0f, [&] (juce::Graphics& g) {
        look.drawRotarySlider (g, 5, 5, 50, 50, 0.25f, 0.0f, 1.0f, slider);
    });
    const auto disabledDirect = render (60, 60, 1.0f, [&] (juce::Graphics& g) {
        look.drawRotary (g, { 5.0f, 5.0f, 50.0f, 50.0f }, { 0.25f, 0, false, false });
    });
    EXPECT_FALSE (quarmelo::looktest::differ (disabled, disabledDirect));
    // Straight above the centre at (30, 30) and still within the body, while the value 0.25 lies
    // towards the upper left.
    EXPECT_EQ (disabled.getPixelAt (30, 15), QuarmeloLookAndFeel::disabledFill);
}

// The arc's braces hold the value, the depth, the marker's position and the polarity, with 0 for
// one-way and 1 for both ways. A one-way arc joins the value to value plus depth; a two-way arc
// extends by the depth's size to both sides. Both are cut to the scale's 0 to 1.
TEST (WireframeLook, RingsRunFromTheValueByTheDepth)
{
    struct Case
    {
        const char* name;
        ModRingArc arc;
        float from, to;
        bool dashed, visible;
    };

    // For example, 0.8 - 0.5 one-way covers 0.3 to 0.8. The same numbers both ways give 0.3 to
    // 1.3, which is cut to 1.0.
    const Case cases[] {
        { "UNI 0.8 + 0.5 stops at the end", { 0.8f, 0.5f, 0.0f, 0 }, 0.8f, 1.0f, false, true },
        { "UNI 0.8 - 0.5 dashed", { 0.8f, -0.5f, 0.0f, 0 }, 0.3f, 0.8f, true, true },
        { "BI 0.8 - 0.5 both ways, solid", { 0.8f, -0.5f, 0.0f, 1 }, 0.3f, 1.0f, false, true },
        { "BI 0.2 + 0.5 stops at the start", { 0.2f, 0.5f, 0.0f, 1 }, 0.0f, 0.7f, false, true },
        { "depth beyond 1 is clamped", { 0.5f, 3.0f, 0.0f, 0 }, 0.5f, 1.0f, false, true },
        { "no depth, no arc", { 0.4f, 0.0f, 0.0f, 0 }, 0.4f, 0.4f, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto sweep = ringSweepFor (c.arc);
        // The start is the lower end even for a negative depth, so for one-way arcs the direction
        // survives only in the dashed flag.
        EXPECT_NEAR (sweep.startAngle, knobAngle (c.from), 1.0e-5f);
        EXPECT_NEAR (sweep.endAngle, knobAngle (c.to), 1.0e-5f);
        EXPECT_EQ (sweep.dashed, c.dashed);
        EXPECT_EQ (sweep.isVisible(), c.visible);
    }
}

// Keeps the picture together with the knob circle it was drawn around, so that probes can be given
// as scale positions instead of pixels.
struct RingPicture
{
    juce::Image image;
    KnobCircle knob;

    // Returns the alpha at a scale position on the ring's centre line, 3.5 units outside the
    // knob's edge. A positive distance moves the probe further outwards, a negative one towards
    // the knob.
    juce::uint8 alphaAt (float position, float distanceFromRing = 0.0f) const
    {
        const auto p = pointOnScale (knob.centre, knob.radius + 3.5f + distanceFromRing, knobAngle (position));
        // floor picks the pixel that contains the point; rounding could pick its neighbour and
        // miss a thin ring.
        return image.getPixelAt ((int) std::floor (p.x), (int) std::floor (p.y)).getAlpha();
    }
};

// Draws one arc with a new look. The area leaves a margin of 20 units on each side for what is
// drawn outside the knob, and the circle must come from the same area or every probe would be
// displaced.
RingPicture ringPicture (const ModRingArc& arc)
{
    QuarmeloLookAndFeel look;
    const juce::Rectangle<float> area (20.0f, 20.0f, 60.0f, 60.0f);
    auto image = render (100, 100, 1.0f, [&] (juce::Graphics& g) { look.drawModulationRing (g, area, arc); });
    return { image, knobCircleIn (area, 1.0f) };
}

TEST (WireframeLook, RingIsDrawnWhereItsSweepSays)
{
    ModRingArc up { 0.8f, 0.5f, 0.0f, 0 };
    // Hovering gives the arc its strong colour, which lets the probe below expect more than 200.
    up.hovered = true;
    const auto solid = ringPicture (up);
    EXPECT_GT (solid.alphaAt (0.9f), 200);
    // The arc covers 0.8 to 1.0, so halfway round the scale is bare.
    EXPECT_EQ (solid.alphaAt (0.5f), 0);

    // Unipolar downwards: dashed, so some points along the arc are bare.
    ModRingArc down { 0.8f, -0.5f, 0.0f, 0 };
    down.hovered = true;
    const auto dashed = ringPicture (down);
    int lit = 0, bare = 0;

    // Stays just inside the arc's ends at 0.3 and 0.8. A step of 0.005 is 1.35 degrees of the 270,
    // giving about 92 samples over dashes and gaps.
    for (float p = 0.32f; p < 0.78f; p += 0.005f)
    {
        const auto alpha = dashed.alphaAt (p);
        // Samples on the soft edge of a dash, with an alpha between 1 and 200, count as neither
        // lit nor bare.
        lit += alpha > 200 ? 1 : 0;
        bare += alpha == 0 ? 1 : 0;
    }

    EXPECT_GT (lit, 5);
    EXPECT_GT (bare, 5);
    EXPECT_EQ (dashed.alphaAt (0.2f), 0);

    // Not hovered: the arc is grey (alpha 0.55).
    const auto quiet = ringPicture ({ 0.8f, 0.5f, 0.0f, 0 });
    EXPECT_NEAR (quiet.alphaAt (0.9f), 0.55f * 255.0f, 3.0f);
}

TEST (WireframeLook, RingWithoutDepthStillShowsItsMarkerAndBadge)
{
    // The value is 0.5 and the marker stands at 0.25, so each can be probed without touching the
    // other.
    ModRingArc arc { 0.5f, 0.0f, 0.25f, 0 };
    // With no depth there is no arc to draw, but the drawing must not stop there: an assigned ring
    // still owes its marker and badge.
    arc.assigned = true;
    arc.extraRoutes = 2;
    const auto picture = ringPicture (arc);

    EXPECT_EQ (picture.alphaAt (0.25f, 1.0f), 255); // the marker, opaque
    EXPECT_EQ (picture.alphaAt (0.5f, 0.0f), 0);    // no arc at the value
    // The badge's place follows from the knob circle, and the probe sits 4 units to the right of
    // its centre.
    const auto badge = badgeCentre (picture.knob.centre, picture.knob.radius);
    EXPECT_EQ (quarmelo::looktest::pixelAt (picture.image, badge.x + 4.0f, badge.y).getAlpha(), 255);
}

TEST (WireframeLook, BadgeShowsAPlusFromTenRoutes)
{
    QuarmeloLookAndFeel look;
    auto badge = [&] (int count) {
        return render (40, 40, 2.0f, [&] (juce::Graphics& g) { look.drawModulationBadge (g, { 30.0f, 30.0f }, 10.0f, count, 1.0f); });
    };

    // All counts from 10 up have to give the same picture, so 10 and 99 are compared.
    EXPECT_FALSE (quarmelo::looktest::differ (badge (10), badge (99)));
    EXPECT_TRUE (quarmelo::looktest::differ (badge (9), badge (10)));
    // Shows that lower counts are told apart, which also rules out a badge that ignores its count
    // below ten.
    EXPECT_TRUE (quarmelo::looktest::differ (badge (1), badge (9)));
}

TEST (WireframeLook, CaptionsArePrintedShortAndAtTheirCapHeights)
{
    struct Case
    {
        const char* caption;
        float size;
        const char* printed;
        float capHeight;
    };

    // Size and wording both matter. DELAY gets the large capitals at 10 and 12 but not at 9, while
    // CUTOFF stays small even at 12. Matching is case-sensitive: "delay" stays small and
    // "Resonance" is not shortened. The brand name has a height of its own, even at size 9.
    const Case cases[] {
        { "RESONANCE", 9.0f, "RESO", 9.29f },  { "FEEDBACK", 9.0f, "FDBK", 9.29f },
        { "PREDELAY", 9.0f, "P.DLY", 9.29f },  { "MACRO 3", 9.0f, "M3", 9.29f },
        { "DELAY", 12.0f, "DELAY", 11.5f },    { "DELAY", 9.0f, "DELAY", 9.29f },
        { "DELAY", 10.0f, "DELAY", 11.5f },    { "FILTER 2", 12.0f, "FILTER 2", 11.5f },
        { "OSC 1", 12.0f, "OSC 1", 11.5f },    { "delay", 12.0f, "delay", 9.29f },
        { "Resonance", 9.0f, "Resonance", 9.29f }, { "CUTOFF", 12.0f, "CUTOFF", 9.29f },
        { "QUARMELO", 9.0f, "QUARMELO", 16.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.caption);
        const auto caption = printedCaptionFor (c.caption, c.size);
        EXPECT_EQ (caption.text, c.printed);
        // The height is measured from the font that was returned, so a substituted typeface is
        // noticed as well as a wrong size.
        EXPECT_NEAR (vornith::ui::measuredCapHeight (caption.font), c.capHeight, 0.01f);
        EXPECT_EQ (caption.brand, juce::String (c.caption) == "QUARMELO");
    }

    // The static form gives just the shortened text and needs no size.
    EXPECT_EQ (QuarmeloLookAndFeel::printedCaption ("MACRO 1"), "M1");
}

TEST (WireframeLook, EngravedCaptionInkIsItsCapHeightPlusTheInkSpread)
{
    QuarmeloLookAndFeel look;
    constexpr float scale = 4.0f;
    const auto picture = render (120, 40, scale, [&] (juce::Graphics& g) {
        look.drawEngravedText (g, "RESONANCE", { 0, 0, 120, 40 }, 9.0f, 1.0f, 1.0f, juce::Justification::centred);
    });

    int top = -1, bottom = -1;
    // Scans row by row for the first and last row of ink. A row counts once a pixel is more than
    // half opaque, which keeps faint antialiased edges from adding to the height.
    for (int y = 0; y < picture.getHeight(); ++y)
        if (maxAlphaIn (picture, { 0, y, picture.getWidth(), 1 }) > 127)
        {
            top = top < 0 ? y : top;
            bottom = y;
        }

    // 9.29 of cap height and 0.28 of stroke around it, centred on the area.
    EXPECT_NEAR ((float) (bottom - top + 1) / scale, 9.29f + 0.28f, 0.5f);
    // The bottom row is included in the ink, hence the + 1: the centre lies halfway between the
    // top of the first row and the bottom of the last. At 4x the tolerance of 0.5 is two device
    // rows.
    EXPECT_NEAR ((float) (bottom + top + 1) * 0.5f / scale, 20.0f, 0.5f);
}

TEST (WireframeLook, DisplayTextDrawsTheDropDownMarkAsAChevron)
{
    QuarmeloLookAndFeel look;
    const juce::Rectangle<int> area (0, 0, 80, 20);

    const auto withMark = render (80, 20, 1.0f, [&] (juce::Graphics& g) {
        look.drawDisplayText (g, juce::String::fromUTF8 ("SAW \xe2\x96\xbe"), area, 8.0f, 1.0f, 1.0f, juce::Justification::centred);
    });
    // The chevron sits in the right-most 9 units, centred on x = 75.5.
    EXPECT_GT (maxAlphaIn (withMark, { 72, 8, 8, 5 }), 150);

    // The text is fitted into what is left: 80 - 9 - 3 units.
    const auto text = look.displayTextPath ("SAW", { 0.0f, 0.0f, 68.0f, 20.0f }, juce::Justification::centred);
    const auto textOnly = render (80, 20, 1.0f, [&] (juce::Graphics& g) { g.fillPath (text); });
    const auto centre = text.getBounds().getCentre();
    EXPECT_GT (quarmelo::looktest::pixelAt (withMark, centre.x, text.getBounds().getY() + 0.5f).getAlpha(), 100);
    // Confirms that the probed point really has ink when the path is filled by itself; otherwise a
    // failure above would say nothing about the position.
    EXPECT_GT (quarmelo::looktest::pixelAt (textOnly, centre.x, text.getBounds().getY() + 0.5f).getAlpha(), 100);
}

TEST (WireframeLook, MultiplicationSignAloneIsACross)
{
    QuarmeloLookAndFeel look;
    const auto cross = render (20, 20, 1.0f, [&] (juce::Graphics& g) {
        // The spaces around the sign must not stop it from being recognised as standing alone.
        look.drawDisplayText (g, juce::String::fromUTF8 (" \xc3\x97 "), { 0, 0, 20, 20 }, 8.0f, 1.0f, 1.0f,
                              juce::Justification::centred);
    });

    EXPECT_GT (cross.getPixelAt (7, 7).getAlpha(), 100);   // on a diagonal, (cx - 3, cy - 3)
    // Column 12 covers 12 to 13, the mirror image of column 7 about the centre at x = 10.
    EXPECT_GT (cross.getPixelAt (12, 7).getAlpha(), 100);
    EXPECT_EQ (cross.getPixelAt (10, 4).getAlpha(), 0);    // nothing but the cross (a "?" would be here)
    // The cross keeps its own small size and does not stretch to the edges of the area.
    EXPECT_EQ (maxAlphaIn (cross, { 0, 0, 5, 20 }), 0);
}

TEST (WireframeLook, EmptyTabStillHighlightsItsOnlyCell)
{
    QuarmeloLookAndFeel look;
    // An empty list of labels has to count as one cell, since a width shared among no cells would
    // have no meaning.
    const auto tab = render (100, 20, 1.0f, [&] (juce::Graphics& g) { look.drawTab (g, { 0.0f, 0.0f, 100.0f, 20.0f }, {}, 0, true); });

    EXPECT_EQ (tab.getPixelAt (50, 10), juce::Colour (0xFFE8E8E8u));
    EXPECT_EQ (tab.getPixelAt (94, 10), juce::Colour (0xFFE8E8E8u)); // the highlight spans the full width
}

TEST (WireframeLook, TabCellsAreDividedAndTheSelectedOneRaised)
{
    QuarmeloLookAndFeel look;
    const auto tab = render (90, 20, 1.0f, [&] (juce::Graphics& g) {
        look.drawTab (g, { 0.0f, 0.0f, 90.0f, 20.0f }, { "A", "B", "C" }, 1, true);
    });

    EXPECT_LT (tab.getPixelAt (30, 1).getBrightness(), 0.3f); // divider at the second cell's left (x = 30.17)
    // The selected index counts from 0, so 1 is the middle cell. The probes near the top left of
    // the cells stay clear of the letters.
    EXPECT_EQ (tab.getPixelAt (35, 4), juce::Colour (0xFFE8E8E8u)); // selected cell
    EXPECT_EQ (tab.getPixelAt (5, 4), juce::Colour (0xFFFFFFFFu));  // unselected
}

TEST (WireframeLook, MeterBarRisesFromTheBottom)
{
    QuarmeloLookAndFeel look;
    // Of the 106 units, 3 are left free at the top and at the bottom. A level of 0.25 fills 25 of
    // the remaining 100, and 103 - 25 = 78 is the bar's top.
    const auto meter = render (10, 106, 1.0f, [&] (juce::Graphics& g) { look.drawMeterBar (g, { 0.0f, 0.0f, 10.0f, 106.0f }, 0.25f); });

    // H = 100: the bar covers y 78..103.
    EXPECT_LT (meter.getPixelAt (5, 90).getBrightness(), 0.5f);
    EXPECT_EQ (meter.getPixelAt (5, 60), juce::Colour (0xFFFFFFFFu));
}

TEST (WireframeLook, IconsWithoutSizeDrawNothing)
{
    // Scaling a point or into an empty box has no finite transform.
    QuarmeloLookAndFeel look;
    // A path with a single point is not empty, yet its bounds have neither width nor height, so
    // testing for an empty path would not be enough.
    juce::Path dot;
    dot.startNewSubPath (3.0f, 3.0f);
    juce::Path bar;
    bar.addRectangle (0.0f, 0.0f, 10.0f, 2.0f);

    const auto picture = render (20, 20, 1.0f, [&] (juce::Graphics& g) {
        look.drawIcon (g, {}, { 0.0f, 0.0f, 20.0f, 20.0f }, true);
        look.drawIcon (g, dot, { 0.0f, 0.0f, 20.0f, 20.0f }, true);
        // Here the path has a size and the box has no width, which is the other way for the scale
        // to lose its meaning.
        look.drawScreenGlyph (g, bar, { 5.0f, 5.0f, 0.0f, 10.0f }, true);
    });
    EXPECT_EQ (maxAlphaIn (picture, picture.getBounds()), 0);

    const auto glyph = render (20, 20, 1.0f, [&] (juce::Graphics& g) { look.drawScreenGlyph (g, bar, { 0.0f, 0.0f, 20.0f, 20.0f }, false); });
    EXPECT_NEAR (glyph.getPixelAt (10, 10).getAlpha(), 0.35f * 255.0f, 2.0f); // fitted across, faded
    EXPECT_NEAR (glyph.getPixelAt (1, 10).getAlpha(), 0.35f * 255.0f, 2.0f);
    // The bar keeps its proportions of 10 by 2. Stretched to fill the square box, it would put ink
    // up here.
    EXPECT_EQ (glyph.getPixelAt (10, 4).getAlpha(), 0);

    // A straight line is fitted along its length and centred across it.
    juce::Path line;
    // The height is zero but the length is not, so this must be drawn, unlike the point above: the
    // scale has to come from the length alone.
    line.startNewSubPath (0.0f, 0.0f);
    line.lineTo (10.0f, 0.0f);
    const auto minus = render (20, 20, 1.0f, [&] (juce::Graphics& g) { look.drawIcon (g, line, { 0.0f, 0.0f, 20.0f, 20.0f }, true); });
    // Columns 3 and 16 mirror each other about the centre at x = 10, so the line must reach both
    // ways.
    EXPECT_GT (minus.getPixelAt (3, 10).getAlpha(), 100);
    EXPECT_GT (minus.getPixelAt (16, 10).getAlpha(), 100);
    EXPECT_EQ (minus.getPixelAt (10, 6).getAlpha(), 0);
}

TEST (WireframeLook, MenuItemWidthGrowsPastItsNarrowSize)
{
    QuarmeloLookAndFeel look;
    int width = 0, height = 0;

    // The second argument asks for a separator, which gets its own height of 10 and not the
    // standard height passed in.
    look.getIdealPopupMenuItemSize ({}, true, 20, width, height);
    EXPECT_EQ (width, 220);
    EXPECT_EQ (height, 10);
    EXPECT_EQ (look.getPopupMenuBorderSize(), 9);

    look.getIdealPopupMenuItemSize ("Init", false, 20, width, height);
    EXPECT_EQ (width, 220);
    // 32 is the least height: a standard height of 20 is raised to it, and 40 below passes through
    // unchanged.
    EXPECT_EQ (height, 32);
    look.getIdealPopupMenuItemSize ("Init", false, 40, width, height);
    EXPECT_EQ (height, 40);

    // Find texts exactly 130 and 131 units wide in the menu font (the widest
    // of its two weights, rounded up) and check the step at 130.
    const auto font = vornith::ui::menuFont (9.0f, false);
    bool found130 = false, found131 = false;

    // Wide and narrow letters are combined because repeating one letter would step over the exact
    // widths needed. Both loops end as soon as the two widths have been found.
    for (int wide = 0; wide < 20 && ! (found130 && found131); ++wide)
        for (int narrow = 0; narrow < 40 && ! (found130 && found131); ++narrow)
        {
            const auto text = juce::String::repeatedString ("W", wide) + juce::String::repeatedString ("i", narrow);
            const int textWidth = vornith::ui::menuTextWidth (text, font);

            if (textWidth != 130 && textWidth != 131)
                continue;

            look.getIdealPopupMenuItemSize (text, false, 20, width, height);
            // The item adds 90 to the text width and is never narrower than 220, so 130 still
            // gives 220 and 131 is the first to give 221.
            EXPECT_EQ (width, textWidth == 130 ? 220 : 221) << text;
            (textWidth == 130 ? found130 : found131) = true;
        }

    // Without this the test would pass silently if no text happened to have the widths in
    // question.
    EXPECT_TRUE (found130 && found131);
}

TEST (WireframeLook, MenusOpenInTheArtboardsMenuLayer)
{
    QuarmeloLookAndFeel look;
    juce::Component desktopParent, artboard, layer, page, target;
    // The look recognises these two components by their IDs alone, as they are plain components
    // here.
    artboard.setComponentID ("quarmelo.artboard");
    layer.setComponentID ("quarmelo.menu-layer");
    artboard.addAndMakeVisible (layer);
    artboard.addAndMakeVisible (page);
    page.addAndMakeVisible (target);

    // A parent is named in the options as well, to show that the target's artboard takes
    // precedence over it.
    const auto options = juce::PopupMenu::Options().withTargetComponent (&target).withParentComponent (&desktopParent);
    EXPECT_EQ (look.getParentComponentForMenuOptions (options), &layer);
    // The layer was added before the page and so lay behind it. Asking for the parent also changes
    // the order of the children, since the menu would otherwise open underneath the page.
    EXPECT_EQ (artboard.getChildComponent (artboard.getNumChildComponents() - 1), &layer); // brought to the front

    // An artboard without a menu layer hosts the menu itself.
    artboard.removeChildComponent (&layer);
    EXPECT_EQ (look.getParentComponentForMenuOptions (options), &artboard);

    // Outside any artboard the options' own parent (or the desktop) holds it.
    juce::Component loose;
    EXPECT_EQ (look.getParentComponentForMenuOptions (juce::PopupMenu::Options().withTargetComponent (&loose)), nullptr);
    EXPECT_EQ (look.getParentComponentForMenuOptions (
                   juce::PopupMenu::Options().withTargetComponent (&loose).withParentComponent (&desktopParent)),
               &desktopParent);
}

TEST (WireframeLook, TooltipStaysInsideItsParentArea)
{
    QuarmeloLookAndFeel look;
    const juce::Rectangle<int> parent (100, 50, 60, 10);
    const auto bounds = look.getTooltipBounds ("A tooltip far wider and taller than its parent area", { 150, 55 }, parent);

    // The wanted size exceeds the area in both directions, so nothing is left to shift and the
    // area itself is the result.
    EXPECT_EQ (bounds, parent); // cut to the area and placed at its top-left

    const juce::Rectangle<int> roomy (0, 0, 1000, 800);
    // Just 5 units remain to the right and below the mouse, so the tooltip has to move back to
    // fit.
    const auto nearCorner = look.getTooltipBounds ("Cutoff", { 995, 795 }, roomy);
    EXPECT_TRUE (roomy.contains (nearCorner));
}

TEST (WireframeLook, TickedInactiveMenuItemIsFadedMenuAccent)
{
    QuarmeloLookAndFeel look;
    // Read from the shared palette, so the expected tint is whichever one is mounted.
    const auto accent = vornith::skin::ActiveSkinPalette::storage().palette.menuAccent;
    const juce::Colour custom (0xFF00FF00u);

    const auto item = render (220, 32, 1.0f, [&] (juce::Graphics& g) {
        // The flags are separator, active, highlighted, ticked and submenu. The item is
        // highlighted but inactive, and it is given its own green text colour.
        look.drawPopupMenuItem (g, { 0, 0, 220, 32 }, false, false, true, true, false, "Ribbon", {}, nullptr, &custom);
    });

    // The tick's corner at (x + 22.5, cy + 4.5); the ground under it is the
    // faint accent wash.
    const auto tick = item.getPixelAt (22, 20);
    const auto ground = item.getPixelAt (12, 6);
    EXPECT_NEAR (ground.getAlpha(), 0.035f * 255.0f, 2.0f);
    EXPECT_GT (tick.getAlpha(), ground.getAlpha());
    // The ratio of red to green identifies the tint independently of the fading. The green custom
    // colour would give 0. The tolerance allows for rounding at low alpha, and the lower limit
    // prevents a division by zero.
    EXPECT_NEAR (tick.getFloatRed() / std::max (tick.getFloatGreen(), 0.01f), accent.getFloatRed() / accent.getFloatGreen(), 0.15f);
    // Text at 45 % over the wash of 3.5 % comes to about 120, and the limit is 126. The region
    // starts right of the tick, which is not bound by it.
    EXPECT_LE (maxAlphaIn (item, { 45, 0, 150, 32 }), (int) (0.45f * 255.0f) + 12); // text at 45 %
}

TEST (WireframeLook, LitMenuItemIsRaisedAndOutlined)
{
    QuarmeloLookAndFeel look;
    const auto item = render (220, 32, 1.0f, [&] (juce::Graphics& g) {
        // Active and highlighted together, unlike the item above, with a submenu and neither an
        // icon nor a colour of its own.
        look.drawPopupMenuItem (g, { 0, 0, 220, 32 }, false, true, true, false, true, "Skin", {}, nullptr, nullptr);
    });

    // High enough in the row to miss the text, so this is the raised ground alone.
    EXPECT_EQ (item.getPixelAt (40, 6), juce::Colour (0xFF282726u));
    EXPECT_GT (item.getPixelAt (9, 16).getBrightness(), 0.6f); // the light outline at x + 9.75
    EXPECT_GT (maxAlphaIn (item, { 183, 8, 8, 16 }), 200);       // the submenu arrow
}
} // namespace

namespace
{
// One text to draw and the method to use for it: engraved as a caption, otherwise as a display
// read-out. The bytes are UTF-8, so they have to be converted as such.
struct TextCase
{
    bool engraved;
    const char* text;
};

// Draws with fixed settings, so two pictures of the same case and scale can differ only through
// what the look has kept from earlier draws.
juce::Image drawText (QuarmeloLookAndFeel& look, const TextCase& c, float scale)
{
    // A fractional origin as well as a fractional scale, as on a scaled page.
    return render (90, 24, scale, [&] (juce::Graphics& g) {
        g.addTransform (juce::AffineTransform::translation (0.37f, 0.61f));
        const juce::Rectangle<int> area (3, 2, 80, 18);
        const auto text = juce::String::fromUTF8 (c.text);
        if (c.engraved)
            look.drawEngravedText (g, text, area, 9.0f, 1.0f, 0.8f, juce::Justification::centred);
        else
            look.drawDisplayText (g, text, area, 9.0f, 0.4f, 0.8f, juce::Justification::centredLeft);
    });
}
} // namespace

TEST (WireframeLook, TextDrawnAgainIsPixelForPixelWhatAFreshLookDraws)
{
    // The cases take different routes: a shortened caption, the brand name, a plain read-out and
    // one with the drop-down mark.
    const TextCase cases[] {
        { true, "RESONANCE" }, { true, "QUARMELO" }, { false, "440 HZ" }, { false, "SAW \xe2\x96\xbe" },
    };
    QuarmeloLookAndFeel look; // draws every case at every scale, twice: the second round comes from its cache

    // Within a round, 1.1433 returns after 2.0 has been drawn, so text kept for one scale and
    // reused at another would show. The second round repeats everything with the cache filled.
    for (int round = 0; round < 2; ++round)
        for (const float scale : { 1.0f, 1.1433f, 2.0f, 1.1433f })
            for (const auto& c : cases)
            {
                SCOPED_TRACE (juce::String (c.text) + " at " + juce::String (scale) + ", round " + juce::String (round));
                // Made anew for each comparison, so it has nothing kept from an earlier draw and
                // serves as the reference.
                QuarmeloLookAndFeel fresh;
                const auto expected = drawText (fresh, c, scale);
                // Two blank pictures would also be equal, so the reference has to contain ink
                // first.
                EXPECT_GT (maxAlphaIn (expected, expected.getBounds()), 100);
                EXPECT_FALSE (quarmelo::looktest::differ (drawText (look, c, scale), expected));
            }
}

TEST (WireframeLook, AChangingReadOutShowsItsNewText)
{
    QuarmeloLookAndFeel look;
    QuarmeloLookAndFeel fresh;
    const auto first = drawText (look, { false, "1.00" }, 1.1433f);
    // Area, size and scale are the same as before and the two texts are equally long, so nothing
    // but the characters tells them apart.
    const auto second = drawText (look, { false, "7.50" }, 1.1433f);

    EXPECT_TRUE (quarmelo::looktest::differ (first, second));
    // Differing from the first picture is not enough, since leftovers of "1.00" would differ too;
    // it has to match a look that never drew the old text.
    EXPECT_FALSE (quarmelo::looktest::differ (second, drawText (fresh, { false, "7.50" }, 1.1433f)));
}
