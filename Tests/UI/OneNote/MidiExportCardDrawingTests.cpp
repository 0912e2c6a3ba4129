// How the MIDI export card draws: piano-roll geometry, the action tiles, the
// close cross, the combo box's text area and the spinner, checked as
// numbers and as pixels of rendered images.

#include "MidiExportCardRig.h"

#include "UI/Look/Fonts.h"
#include "UI/Skin/ActiveSkinPalette.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace onenote_test;
using Note = MidiExportCard::Note;

namespace
{
// The accent is read from the active palette at each call, so the expected colours follow the skin
// in use instead of a fixed value.
juce::Colour accent()
{
    return vornith::skin::ActiveSkinPalette::storage().palette.menuAccent;
}

/** How far apart two colours are, the largest channel difference. */
int distance (juce::Colour a, juce::Colour b)
{
    // Alpha counts like the other channels, so a pixel that should be opaque but was never painted
    // is far from its expected colour.
    return juce::jmax (std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()), std::abs (a.getAlpha() - b.getAlpha()));
}

juce::Image render (int w, int h, std::function<void (juce::Graphics&)> draw)
{
    // The image starts out fully transparent, so an alpha of 0 later proves that nothing was
    // painted at that pixel.
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (image);
    draw (g);
    return image;
}

juce::Colour over (juce::Colour base, juce::Colour ink, float alpha)
{
    // Ink's own alpha is replaced by 1 and the given alpha sets the mix, which is what painting
    // translucent ink on an opaque base leaves behind.
    return base.interpolatedWith (ink.withAlpha (1.0f), alpha);
}
} // namespace

// The lane runs from x 38 to 482 and from y 148 to 235. Time is spread over its 444 units, so 960
// of 3840 is 111 wide. The 87 units of height are divided by the highest pitch minus the lowest
// plus one, with the highest pitch on top, and each bar is one unit lower than its row but at
// least 1.5.
TEST (MidiExportCardDrawing, PianoRollRowsPositionsAndWidths)
{
    struct Case
    {
        std::vector<Note> notes;
        double length;
        size_t index;
        juce::Rectangle<float> expected;
    };
    const Case cases[] {
        // One note fills the lane: range 1, rows 86 high.
        { { { 0, 960, 60, 1.0f } }, 3840, 0, { 38, 148, 111, 86 } },
        // A range of 88: rows stay 1.5 high rather than vanishing.
        { { { 0, 960, 20, 1.0f }, { 960, 960, 107, 1.0f } }, 3840, 0, { 38, 148 + 87 * 87 / 88.0f, 111, 1.5f } },
        { { { 0, 960, 20, 1.0f }, { 960, 960, 107, 1.0f } }, 3840, 1, { 149, 148, 111, 1.5f } },
        // Two notes an octave apart: 13 rows of 87 / 13.
        { { { 1920, 480, 60, 1.0f }, { 0, 480, 72, 1.0f } }, 3840, 0, { 260, 148 + 12 * 87 / 13.0f, 55.5f, 87 / 13.0f - 1 } },
        // A very short note is 1.5 wide, but never past x 482.
        { { { 100, 1, 60, 1.0f } }, 3840, 0, { 38 + 100 / 3840.0f * 444, 148, 1.5f, 86 } },
        { { { 3839.9, 0.05, 60, 1.0f } }, 3840, 0, { 38 + 3839.9f / 3840 * 444, 148, 482 - (38 + 3839.9f / 3840 * 444), 86 } },
        // A note starting at the phrase end gets no width; one running past it stops there.
        { { { 3840, 960, 60, 1.0f } }, 3840, 0, { 482, 148, 0, 86 } },
        { { { 1920, 3840, 60, 1.0f } }, 3840, 0, { 260, 148, 222, 86 } },
    };
    for (size_t i = 0; i < std::size (cases); ++i)
    {
        const auto& c = cases[i];
        const auto bars = MidiExportCard::pianoRoll (c.notes, c.length);
        // The roll holds one bar per note in the order given, not sorted by time or pitch; the
        // index below relies on that.
        ASSERT_EQ (bars.size(), c.notes.size());
        const auto area = bars[c.index].area;
        EXPECT_NEAR (area.getX(), c.expected.getX(), 1e-3) << i;
        EXPECT_NEAR (area.getY(), c.expected.getY(), 1e-3) << i;
        EXPECT_NEAR (area.getWidth(), c.expected.getWidth(), 1e-3) << i;
        EXPECT_NEAR (area.getHeight(), c.expected.getHeight(), 1e-3) << i;
        EXPECT_LE (area.getRight(), 482.0f + 1e-3f) << i;
    }
}

// Alpha is 0.4 plus 0.6 times the velocity, so a velocity of 0.5 gives 0.7 and even a silent note
// stays visible.
TEST (MidiExportCardDrawing, LouderNotesAreMoreOpaque)
{
    const auto bars = MidiExportCard::pianoRoll ({ { 0, 10, 60, 0.0f }, { 0, 10, 61, 0.5f }, { 0, 10, 62, 1.0f } }, 100);
    EXPECT_FLOAT_EQ (bars[0].alpha, 0.4f);
    EXPECT_FLOAT_EQ (bars[1].alpha, 0.7f);
    EXPECT_FLOAT_EQ (bars[2].alpha, 1.0f);
}

TEST (MidiExportCardDrawing, ThePreviewShowsStatusOrTheRollAtTheCardsScale)
{
    CardRig rig;
    auto& card = rig.open ({}, 1.5f);
    // This must stop the test on an empty phrase, since back() is called on both the bars and the
    // notes below.
    ASSERT_FALSE (card.notes.empty());
    // The last note: nothing is drawn over it.
    const auto bar = MidiExportCard::pianoRoll (card.notes, card.length).back().area;
    // pianoRoll works in unscaled card units while the snapshot has the card's real pixels, hence
    // the factor of 1.5 the card was opened with.
    const auto centre = (bar.getCentre() * 1.5f).toInt();
    const auto expected = over (juce::Colour (0xFF10100Fu), accent(), card.notes.back().velocity * 0.6f + 0.4f);

    const auto roll = card.createComponentSnapshot (card.getLocalBounds(), true, 1.0f);
    EXPECT_LE (distance (roll.getPixelAt (centre.x, centre.y), expected), 3);

    // The status is set straight on the card and a new snapshot taken. The same pixel must then
    // show the bare lane colour, not the bar.
    card.status = MidiExportCard::dragRefusedText;
    const auto message = card.createComponentSnapshot (card.getLocalBounds(), true, 1.0f);
    EXPECT_LE (distance (message.getPixelAt (centre.x, centre.y), juce::Colour (0xFF10100Fu)), 3)
        << "the message replaces the roll";
    EXPECT_LE (distance (message.getPixelAt (20, 100), juce::Colour (0xFF121211u)), 1) << "the card's fill";
}

TEST (MidiExportCardDrawing, ActionTileInkFollowsTheEnabledState)
{
    const juce::Colour body (0xFF222221u);
    struct Case { bool enabled; juce::Colour ink; };
    for (const auto& c : { Case { true, juce::Colour (0xFFDCE0DEu) },
                           Case { false, over (body, juce::Colour (0xFF949B9Cu), 0.55f) } })
    {
        for (const auto* text : { "DRAG MIDI", "SAVE MIDI" })
        {
            // At scale 4 the icon's strokes are wide enough to hold fully inked pixels.
            const auto image = render (920, 176, [&] (juce::Graphics& g)
            {
                MidiExportCard::paintAction (g, { 0, 0, 920, 176 }, text, 4.0f, c.enabled, false, false, false);
            });
            // Body and outline are both darker than the ink, and softened stroke edges are
            // mixtures of ink and body, so the brightest pixel is one that the ink covers fully.
            // Starting at -1 means that the first pixel is taken whatever its colour.
            int brightest = -1;
            juce::Colour found;
            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                {
                    const auto p = image.getPixelAt (x, y);
                    const int level = p.getRed() + p.getGreen() + p.getBlue();
                    if (level > brightest)
                        brightest = level, found = p;
                }
            EXPECT_LE (distance (found, c.ink), 2) << text << " enabled " << (int) c.enabled;
            // At scale 4 this pixel lies about 1.5 units below the top edge, halfway along the
            // tile.
            EXPECT_LE (distance (image.getPixelAt (460, 6), body), 1) << "the body between the edge and the ink";
        }
    }
}

// Being pressed wins over hovering for the fill, while focus changes only the outline. The fill is
// read near the left end at half height and the outline in the middle of the top edge. At scale 2,
// half a unit is one pixel, so the outline covers the first two pixel rows and row 1 is fully
// inside it.
TEST (MidiExportCardDrawing, ActionTileBodyFollowsTheMouseAndFocus)
{
    struct Case { bool over, down, focused; juce::Colour fill, edge; };
    const Case cases[] {
        { false, false, false, juce::Colour (0xFF222221u), juce::Colour (0xFF3C3B3Au) },
        { true, false, false, juce::Colour (0xFF2B2B29u), juce::Colour (0xFF3C3B3Au) },
        { true, true, false, juce::Colour (0xFF30302Eu), juce::Colour (0xFF3C3B3Au) },
        { false, false, true, juce::Colour (0xFF222221u), accent() },
    };
    for (const auto& c : cases)
    {
        const auto image = render (460, 88, [&] (juce::Graphics& g)
        {
            MidiExportCard::paintAction (g, { 0, 0, 460, 88 }, "SAVE MIDI", 2.0f, true, c.over, c.down, c.focused);
        });
        EXPECT_LE (distance (image.getPixelAt (20, 44), c.fill), 1);
        EXPECT_LE (distance (image.getPixelAt (230, 1), c.edge), 2) << "a two-pixel outline half a unit in";
    }
}

TEST (MidiExportCardDrawing, TheCloseCrossShowsItsBackgroundOnlyUnderTheMouse)
{
    MidiExportCard::CardButton close ("X");
    close.setSize (56, 52);
    for (const bool hovered : { false, true })
    {
        // paintButton is called directly with the hover flag, so no mouse or window is needed.
        const auto image = render (56, 52, [&] (juce::Graphics& g) { close.paintButton (g, hovered, false); });
        const auto edge = image.getPixelAt (28, 2);
        if (hovered)
            EXPECT_LE (distance (edge, juce::Colour (0xFF282726u)), 1);
        else
            EXPECT_EQ (edge.getAlpha(), 0);
        // The tolerance is wide because this pixel need not be fully covered by the strokes. Since
        // distance includes alpha, it must still be nearly opaque even without the hover
        // background.
        EXPECT_LE (distance (image.getPixelAt (28, 26), juce::Colour (0xFF949B9Cu)), 40) << "the cross's centre";
        // Nine pixels above the centre there is only background, so alpha is 255 when hovered and
        // 0 otherwise.
        EXPECT_EQ (image.getPixelAt (28, 17).getAlpha(), hovered ? 255 : 0) << "nothing above the cross";
    }
}

// The units come from the box's height, with 36 as the full size. At 22 high the scale is about
// 0.61, so the left margin of 13 becomes 7.9, rounded to 8, the text width is 283 - 29.3, rounded
// to 254, and the font is 5.5.
TEST (MidiExportCardDrawing, TheComboBoxTextAreaAndFontFollowItsHeight)
{
    MidiExportCard::Look look;
    struct Case { int width, height, x, textWidth; float font; };
    // The text area starts 13 units in and is 48 units narrower than the box
    // (so it ends 35 units before the right edge).
    for (const auto& c : { Case { 472, 36, 13, 424, 9.0f }, Case { 283, 22, 8, 254, 5.5f }, Case { 708, 54, 20, 636, 13.5f } })
    {
        juce::ComboBox box;
        box.setSize (c.width, c.height);
        juce::Label label;
        look.positionComboBoxText (box, label);
        EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (c.x, 0, c.textWidth, c.height)) << c.height;
        EXPECT_FLOAT_EQ (look.getComboBoxFont (box).getHeight(), vornith::ui::menuFont (c.font, false).getHeight());
        // Positioning the text must also set the label's font, and to the same height that
        // getComboBoxFont reports.
        EXPECT_FLOAT_EQ (label.getFont().getHeight(), vornith::ui::menuFont (c.font, false).getHeight());
    }

    // A box 20 wide is narrower than the 48 units taken off, so the text width must stop at 0 and
    // not turn negative.
    juce::ComboBox narrow;
    narrow.setSize (20, 36);
    juce::Label label;
    look.positionComboBoxText (narrow, label);
    EXPECT_EQ (label.getWidth(), 0);
}

// The angle depends only on the time within the current 1200 ms turn, so 1500 ms looks like 300
// ms, a quarter turn.
TEST (MidiExportCardDrawing, TheSpinnerTurnsOncePerTwelveHundredMilliseconds)
{
    using vornith::ui::LoadingSpinner;
    constexpr float pi = juce::MathConstants<float>::pi;
    struct Case { juce::uint32 ms; float angle; };
    for (const auto& c : { Case { 0, 0 }, Case { 300, pi / 2 }, Case { 600, pi }, Case { 1200, 0 }, Case { 1500, pi / 2 } })
        EXPECT_NEAR (LoadingSpinner::angleAt (c.ms), c.angle, 1e-5) << c.ms;
    EXPECT_FLOAT_EQ (LoadingSpinner::arcRadians, 1.4f * pi);

    // Drawn: the bright arc runs 252 degrees clockwise from the clock's
    // angle; the rest of the ring stays dim.
    juce::uint32 now = 0;
    // The spinner reads time through this lambda, so changing now moves the arc for the next
    // snapshot without any waiting.
    LoadingSpinner spinner ([&] { return now; });
    spinner.setSize (200, 200);
    // Angles start at twelve o'clock and grow clockwise, so x takes the sine and y the negative
    // cosine. A radius of 72 falls on the ring at this size.
    const auto pointAt = [] (float angle) { return juce::Point<float> (100 + 72 * std::sin (angle), 100 - 72 * std::cos (angle)).toInt(); };
    struct Probe { juce::uint32 ms; float angle; bool bright; };
    // The arc is about 4.4 radians long, so at 0 ms the probe at 4.2 is still on it and the one at
    // 4.6 is past its end. At 300 ms it starts at pi / 2, which leaves 0.2 dim and puts pi / 2 +
    // 4.2 just inside the end.
    const Probe probes[] {
        { 0, 0.2f, true }, { 0, 4.2f, true }, { 0, 4.6f, false }, { 0, 6.0f, false },
        { 300, 0.2f, false }, { 300, pi / 2 + 0.2f, true }, { 300, pi / 2 + 4.2f, true },
    };
    for (const auto& p : probes)
    {
        now = p.ms;
        const auto image = spinner.createComponentSnapshot (spinner.getLocalBounds(), true, 1.0f);
        const auto at = pointAt (p.angle);
        EXPECT_LE (distance (image.getPixelAt (at.x, at.y), p.bright ? accent() : juce::Colour (0xFF3C3B3Au)), 8)
            << p.ms << " ms at " << p.angle;
    }
}

TEST (MidiExportCardDrawing, HidingTheSpinnerStopsItsTimer)
{
    vornith::ui::LoadingSpinner spinner;
    // JUCE components start out hidden, and hiding a hidden one changes nothing, so the spinner
    // must be shown first. Starting the timer by hand makes sure that there is one to stop.
    spinner.setVisible (true);
    spinner.startTimerHz (20);
    spinner.setVisible (false);
    EXPECT_FALSE (spinner.isTimerRunning());
}
