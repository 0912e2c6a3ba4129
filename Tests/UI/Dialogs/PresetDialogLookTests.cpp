// The dialog look without a window: its colours, fonts, combo-box text
// placement and what its drawing leaves in a picture.

#include "UI/Dialogs/PresetDialogLook.h"
#include "UI/Look/Fonts.h"
#include "UI/Skin/ActiveSkinPalette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace
{
using vornith::ui::PresetDialogLook;

// The expected shades are written out here instead of being read from the look, so a change of
// shade there shows up as a failure.
const juce::Colour ground { 0xff121211u };
const juce::Colour raised { 0xff282726u };
const juce::Colour edge { 0xff3c3b3au };
const juce::Colour ink { 0xffdce0deu };

/** Puts a palette with a distinct menu accent in force for one test. */
struct AccentInForce
{
    explicit AccentInForce (juce::Colour accent)
    {
        // Works on a copy of the saved palette, so the accent is the only colour that changes.
        auto palette = saved.palette;
        palette.menuAccent = accent;
        vornith::skin::ActiveSkinPalette::store (palette, true);
    }
    // Puts back the flag along with the palette, since the constructor stored true for it whatever
    // it was before. As a destructor it also runs when an ASSERT leaves the test early.
    ~AccentInForce() { vornith::skin::ActiveSkinPalette::store (saved.palette, saved.fromExpansion); }

    // The initialiser runs before the constructor's body, so this copy holds the state from before
    // the new accent.
    const vornith::skin::ActiveSkinPalette saved = vornith::skin::ActiveSkinPalette::storage();
};

TEST (PresetDialogLook, SetsTheDialogColoursWithTheAccentOfItsMoment)
{
    const juce::Colour accent { 0xff11aa33u };
    // The accent comes before the look, so that it is already in force when the look's constructor
    // runs.
    AccentInForce inForce (accent);
    PresetDialogLook look;

    struct Expected
    {
        int id;
        juce::Colour colour;
    };
    const Expected table[] = {
        { juce::AlertWindow::backgroundColourId, ground },
        { juce::ComboBox::backgroundColourId, ground },
        { juce::TextEditor::backgroundColourId, ground },
        { juce::PopupMenu::backgroundColourId, ground },
        { juce::AlertWindow::textColourId, ink },
        { juce::ComboBox::textColourId, ink },
        { juce::TextEditor::textColourId, ink },
        { juce::Label::textColourId, ink },
        { juce::TextButton::textColourOffId, ink },
        { juce::TextButton::textColourOnId, ink },
        { juce::PopupMenu::textColourId, ink },
        { juce::CaretComponent::caretColourId, ink },
        { juce::TextEditor::highlightedTextColourId, ink },
        { juce::PopupMenu::highlightedTextColourId, ink },
        { juce::AlertWindow::outlineColourId, edge },
        { juce::ComboBox::outlineColourId, edge },
        { juce::TextEditor::outlineColourId, edge },
        { juce::TextEditor::focusedOutlineColourId, accent },
        { juce::ComboBox::focusedOutlineColourId, accent },
        { juce::TextEditor::highlightColourId, accent.withAlpha (0.35f) },
        { juce::PopupMenu::highlightedBackgroundColourId, raised },
    };
    // The id of a failing row is printed in hex, the way JUCE's headers write colour ids.
    for (const auto& row : table)
        EXPECT_EQ (look.findColour (row.id), row.colour) << std::hex << row.id;
}

TEST (PresetDialogLook, UsesTheArtworkAndMenuFonts)
{
    PresetDialogLook look;
    // Two fonts count as the same when name, style and height agree. The heights may be compared
    // exactly because the same size is expected to go through the same font function on both
    // sides.
    const auto same = [] (const juce::Font& a, const juce::Font& b)
    {
        return a.getTypefaceName() == b.getTypefaceName() && a.getTypefaceStyle() == b.getTypefaceStyle()
               && a.getHeight() == b.getHeight();
    };
    EXPECT_TRUE (same (look.getAlertWindowTitleFont(), vornith::ui::artworkFont (14.0f, vornith::ui::printedFace)));
    EXPECT_TRUE (same (look.getAlertWindowMessageFont(), vornith::ui::menuFont (9.0f, false)));
    EXPECT_TRUE (same (look.getAlertWindowFont(), vornith::ui::artworkFont (9.0f, vornith::ui::printedFace)));
    // The 14 given to artworkFont is the height of the capitals, not the font's full height, so it
    // is measured on the glyphs.
    EXPECT_NEAR (vornith::ui::measuredCapHeight (look.getAlertWindowTitleFont()), 14.0f, 0.2f);
}

TEST (PresetDialogLook, ComboTextLeavesRoomForTheChevronAndVanishesWhenNarrow)
{
    PresetDialogLook look;
    struct Case
    {
        int width, height;
        juce::Rectangle<int> label;
    };
    // The label starts at 8, 1 and is 34 narrower and 2 lower than the box, neither below 0. So
    // 120 gives 86 and 35 gives 1, while 34 and 30 both give 0, and a height of 1 gives 0 rather
    // than -1.
    for (const auto& c : { Case { 120, 24, { 8, 1, 86, 22 } }, Case { 35, 24, { 8, 1, 1, 22 } },
                           Case { 34, 24, { 8, 1, 0, 22 } }, Case { 30, 24, { 8, 1, 0, 22 } },
                           Case { 120, 1, { 8, 1, 86, 0 } } })
    {
        juce::ComboBox box;
        juce::Label label;
        box.setSize (c.width, c.height);
        look.positionComboBoxText (box, label);
        EXPECT_EQ (label.getBounds(), c.label) << c.width << " x " << c.height;
        EXPECT_EQ (label.getFont().getTypefaceName(), vornith::ui::menuFont (9.0f, false).getTypefaceName());
    }
}

// Runs the drawing on a transparent picture, so a pixel that nothing touched reads as alpha 0. A
// juce::Image is a handle to shared pixels, so the one returned holds what was drawn through g.
juce::Image drawn (int width, int height, const std::function<void (juce::Graphics&)>& draw)
{
    juce::Image picture (juce::Image::ARGB, width, height, true);
    juce::Graphics g (picture);
    draw (g);
    return picture;
}

TEST (PresetDialogLook, ButtonsAreFlatCardsThatLightUpUnderTheMouse)
{
    PresetDialogLook look;
    juce::TextButton button ("Close");
    button.setSize (80, 30);

    struct Case
    {
        bool highlighted, down;
        juce::Colour fill;
    };
    // Either state alone is enough for the raised fill; only with neither does the button keep the
    // ground colour.
    for (const auto& c : { Case { false, false, ground }, Case { true, false, raised }, Case { false, true, raised } })
    {
        // Red stands for the button's own colour, which the look must ignore; it is unlike both
        // expected fills. Only the background is drawn, so no text covers the middle pixel.
        const auto picture = drawn (80, 30, [&] (juce::Graphics& g)
                                    { look.drawButtonBackground (g, button, juce::Colours::red, c.highlighted, c.down); });
        EXPECT_EQ (picture.getPixelAt (40, 15), c.fill) << c.highlighted << c.down;
        // The outline runs along the edge; the button's own colour never shows.
        EXPECT_EQ (picture.getPixelAt (40, 0), edge);
    }
}

// Focus needs the box in a window, and so the X server.
TEST (RealWindowDialogLook, AComboBoxOutlineTakesTheAccentOnlyWithFocus)
{
    const juce::Colour accent { 0xff11aa33u };
    AccentInForce inForce (accent);
    PresetDialogLook look;
    juce::ComboBox box;
    box.setSize (100, 24);

    // Drawn before the box has a window, and so without focus. The second picture repeats the same
    // call, so focus is the only thing that differs.
    const auto picture = drawn (100, 24, [&] (juce::Graphics& g)
                                { look.drawComboBox (g, 100, 24, false, 0, 0, 100, 24, box); });
    EXPECT_EQ (picture.getPixelAt (50, 12), raised);
    EXPECT_EQ (picture.getPixelAt (50, 0), edge);

    // The chevron is stroked in the ink near the right end, centred vertically.
    int brightest = 0;
    // The stroke is smoothed and no single pixel of it can be relied on, so the brightest of this
    // 9 x 6 patch counts. Red runs from 0x28 in the fill to 0xdc in the ink; passing 0x90 takes a
    // pixel covered by more than half.
    for (int x = 82; x <= 90; ++x)
        for (int y = 9; y <= 14; ++y)
            brightest = std::max (brightest, (int) picture.getPixelAt (x, y).getRed());
    EXPECT_GT (brightest, 0x90);

    // The order matters: JUCE gives keyboard focus only to a component that wants it and is
    // showing on screen.
    box.setWantsKeyboardFocus (true);
    box.addToDesktop (0);
    box.setVisible (true);
    box.grabKeyboardFocus();
    // Without focus the last check would merely look at the plain outline again, so the test stops
    // here.
    ASSERT_TRUE (box.hasKeyboardFocus (true));
    const auto focused = drawn (100, 24, [&] (juce::Graphics& g)
                                { look.drawComboBox (g, 100, 24, false, 0, 0, 100, 24, box); });
    box.removeFromDesktop();
    // The same pixel that held the edge colour in the first picture.
    EXPECT_EQ (focused.getPixelAt (50, 0), accent);
}

// An alert window puts itself on the desktop, and so needs the X server.
TEST (RealWindowDialogLook, TheAlertCardIsRoundedOverASoftShadow)
{
    PresetDialogLook look;
    // Title, message and the layout below are empty, so no text covers the pixels that are
    // checked.
    juce::AlertWindow window ("", "", juce::MessageBoxIconType::NoIcon);
    window.setSize (300, 120);
    juce::AttributedString nothing;
    juce::TextLayout layout;
    layout.createLayout (nothing, 100.0f);

    // The picture reaches below the window, where the shadow falls.
    const auto picture = drawn (300, 130, [&] (juce::Graphics& g)
                                { look.drawAlertBox (g, window, { 10, 10, 280, 100 }, layout); });
    EXPECT_EQ (picture.getPixelAt (150, 60), ground);
    // Below the card and beside its rounded lower corner only the faint
    // shadow shows; above it, nothing.
    for (const auto at : { juce::Point<int> { 150, 120 }, juce::Point<int> { 2, 117 } })
        EXPECT_EQ (picture.getPixelAt (at.x, at.y), juce::Colours::black.withAlpha ((juce::uint8) 51))
            << at.toString();
    // This point is just outside the rounded upper corner, and the shadow must not reach it.
    EXPECT_EQ (picture.getPixelAt (1, 0).getAlpha(), 0);
    // Along the top edge the outline shows.
    EXPECT_EQ (picture.getPixelAt (150, 1), edge);
}
} // namespace
