// The dark menu look and the looks built on it: the production chrome with
// its light-CPU toggle, and the compact controls of the routing page.

#include "Rendering.h"
#include "UI/Look/CompactControlLook.h"
#include "UI/Look/Fonts.h"
#include "UI/Look/MenuLookAndFeel.h"
#include "UI/Look/MenuMetrics.h"
#include "UI/Look/TextLine.h"
#include "UI/Look/ProductionChromeLook.h"
#include "UI/Skin/ActiveSkinPalette.h"

#include <gtest/gtest.h>

namespace
{
using namespace vornith::ui;
using quarmelo::looktest::maxAlphaIn;
using quarmelo::looktest::render;

// Reads the shared palette at each call, so the result follows whatever a ScopedMenuAccent has set
// at that moment.
juce::Colour menuAccent() { return vornith::skin::ActiveSkinPalette::storage().palette.menuAccent; }

/** Sets the active palette's menu accent for one test and puts it back. */
struct ScopedMenuAccent
{
    // The old accent is stored in the initialiser list, before the body overwrites it. Reading it
    // later would save the new colour and lose the old one.
    explicit ScopedMenuAccent (juce::Colour colour) : saved (menuAccent())
    {
        vornith::skin::ActiveSkinPalette::storage().palette.menuAccent = colour;
    }
    // Runs on an early return from a failed ASSERT too, so the shared palette does not carry a
    // test colour into the next test. Nested guards undo themselves in reverse order.
    ~ScopedMenuAccent() { vornith::skin::ActiveSkinPalette::storage().palette.menuAccent = saved; }

    juce::Colour saved;
};

TEST (ChromeLook, NavigationCaptionsArePrintedSmallerThanPlainButtons)
{
    struct Case
    {
        const char* id;
        int height;
        float capHeight;
    };

    // The cap height is 0.27 of the button height, held between 6 and 10, and the captions of
    // pages 0 to 3 then lose 2. A height of 10 gives 2.7, raised to 6, less 2 makes 4, so a
    // caption may end below the lower clamp. A height of 60 gives 16.2, cut to 10.
    const Case cases[] {
        { "quarmelo.navigation.0", 30, 30.0f * 0.27f - 2.0f }, // 6.1
        { "quarmelo.navigation.3", 40, 8.0f },                 // clamped to 10 first, then 2 less
        { "quarmelo.navigation.1", 10, 4.0f },
        { "quarmelo.settings", 20, 6.0f },                     // the lower clamp
        { "quarmelo.settings", 30, 8.1f },
        { "quarmelo.settings", 60, 10.0f },
        { "quarmelo.navigation.4", 30, 8.1f },                 // not one of the four pages
    };

    ProductionChromeLook look;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " " + juce::String (c.height));
        juce::TextButton button ("SYNTH");
        // Text and button type are the same in all cases, so the component ID alone selects the
        // smaller caption.
        button.setComponentID (c.id);
        EXPECT_NEAR (measuredCapHeight (look.getTextButtonFont (button, c.height)), c.capHeight, 0.01f);
    }
}

struct LightCpuPicture
{
    juce::Image image;

    // Looks from x 20 to the right edge, past the toggle box, and takes bottom as exclusive. The
    // threshold of 100 passes over faint edge pixels. The image has to be wider than 20.
    bool inkRightOfTheBox (int top, int bottom) const { return maxAlphaIn (image, { 20, top, image.getWidth() - 20, bottom - top }) > 100; }
};

// Calls paintButton directly with the given flags, so the picture needs neither a window nor a
// mouse. The height is fixed at 22, on which the pixel positions in the tests rely.
LightCpuPicture lightCpu (int width, bool on, bool switching, bool highlighted = false)
{
    LightCpuButton button;
    button.setBounds (0, 0, width, 22);
    button.setToggleState (on, juce::dontSendNotification);
    button.switching = switching;
    return { render (width, 22, 1.0f, [&] (juce::Graphics& g) { button.paintButton (g, highlighted, false); }) };
}

TEST (ChromeLook, LightCpuLabelFitsTheButtonWidth)
{
    LightCpuButton button;
    EXPECT_EQ (button.getComponentID(), "quarmelo.light-cpu");
    EXPECT_EQ (button.getButtonText(), "Light CPU Mode");
    EXPECT_EQ (button.getTitle(), "Light CPU Mode");
    EXPECT_TRUE (button.getWantsKeyboardFocus());

    // Too narrow for one line and under 70: the box alone.
    EXPECT_FALSE (lightCpu (60, true, false).inkRightOfTheBox (0, 22));

    // 70 wide: "Light CPU" over "Mode".
    const auto twoLines = lightCpu (70, true, false);
    // The rows are split at the middle, and each half must hold ink of its own, one half for each
    // line of the label.
    EXPECT_TRUE (twoLines.inkRightOfTheBox (0, 11));
    EXPECT_TRUE (twoLines.inkRightOfTheBox (11, 22));

    // Wide enough for the one-line label: its ink straddles the middle row.
    const auto oneLineFont = artworkFont (7.0f, printedFace);
    // Rounding up keeps a fractional text width from losing room when it becomes a whole number of
    // pixels.
    const int oneLineWidth = (int) std::ceil (TextLine (oneLineFont, "Light CPU Mode").getWidth()) + 26;
    const auto oneLine = lightCpu (oneLineWidth, true, false);
    EXPECT_TRUE (oneLine.inkRightOfTheBox (10, 12));
    // Rows 0 to 4 stay empty, as a single small line in the middle does not reach them.
    EXPECT_FALSE (oneLine.inkRightOfTheBox (0, 5));
}

TEST (ChromeLook, LightCpuBoxShowsADashWhileSwitching)
{
    // 22 high: an 11-unit box at y 5.5; the dash on row 11 from x 6 to 13.
    for (const bool on : { false, true })
    {
        SCOPED_TRACE (on);
        const auto switching = lightCpu (60, on, true);
        // Covers x 7 to 11, inside both ends of the dash, so partly covered end pixels do not
        // matter.
        EXPECT_GT (maxAlphaIn (switching.image, { 7, 11, 5, 1 }), 60);
        // Zero is expected for both toggle states: while switching, the dash takes the place of
        // the check mark and does not join it.
        EXPECT_EQ (maxAlphaIn (switching.image, { 11, 8, 2, 2 }), 0); // no check mark's upper stroke
    }

    const auto checked = lightCpu (60, true, false);
    // The same four pixels are inked when the button is simply on, which gives the zero above its
    // meaning.
    EXPECT_GT (maxAlphaIn (checked.image, { 11, 8, 2, 2 }), 60);

    const auto unchecked = lightCpu (60, false, false);
    // The patch is the inside of the box only and leaves out its outline, which is drawn in every
    // state.
    EXPECT_EQ (maxAlphaIn (unchecked.image, { 6, 7, 7, 7 }), 0); // an empty box
}

TEST (ChromeLook, LightCpuIsDrawnInTheSkinsMenuAccent)
{
    const ScopedMenuAccent accent (juce::Colour (0xFF20C060u));
    const auto hovered = lightCpu (60, true, false, true);
    // At a width of 60 there is no label, so this point shows nothing but the highlight behind the
    // button.
    const auto ground = hovered.image.getPixelAt (40, 3);

    // An opacity of 0.12 gives an alpha of 30.6, and the allowance of 2 covers rounding to whole
    // levels.
    EXPECT_NEAR (ground.getAlpha(), 0.12f * 255.0f, 2.0f);
    const auto opaque = ground.withAlpha ((juce::uint8) 255);
    // At an alpha near 31 a colour channel is stored in about 31 steps, each worth some 8 levels
    // once scaled back up. Rounding can thus shift it by about 4, which is the tolerance here.
    EXPECT_NEAR (opaque.getRed(), 0x20, 4);
    EXPECT_NEAR (opaque.getGreen(), 0xC0, 4);
    EXPECT_NEAR (opaque.getBlue(), 0x60, 4);
    EXPECT_EQ (lightCpu (60, true, false).image.getPixelAt (40, 3).getAlpha(), 0);
}

TEST (ChromeLook, LightCpuButtonLightsUpWhileTheMouseIsOverIt)
{
    // The state a mouse entering and leaving sets; the button paints from it.
    LightCpuButton button;
    button.setBounds (0, 0, 60, 22);

    // Sets the state directly and takes a snapshot, so the button has to work out its own
    // highlight. The lightCpu helper skips that step by passing the flag itself.
    button.setState (juce::Button::buttonOver);
    const auto over = button.createComponentSnapshot (button.getLocalBounds(), false);
    button.setState (juce::Button::buttonDown);
    const auto down = button.createComponentSnapshot (button.getLocalBounds(), false);
    button.setState (juce::Button::buttonNormal);
    const auto away = button.createComponentSnapshot (button.getLocalBounds(), false);

    EXPECT_NEAR (over.getPixelAt (40, 3).getAlpha(), 0.12f * 255.0f, 2.0f);
    // A pressed button keeps the same fill as one under the mouse, so pressing does not make the
    // highlight blink off.
    EXPECT_NEAR (down.getPixelAt (40, 3).getAlpha(), 0.12f * 255.0f, 2.0f);
    EXPECT_EQ (away.getPixelAt (40, 3).getAlpha(), 0);
}

TEST (MenuLook, HighlightedInactiveItemHasNoFillButTheHighlightInkFaded)
{
    MenuLookAndFeel look;
    // An opaque colour is used for the highlight so that any transparency found in the ink comes
    // from the fading of the inactive item.
    look.setColour (juce::PopupMenu::highlightedTextColourId, juce::Colour (0xFFFF0000u));

    const auto item = render (200, 31, 1.0f, [&] (juce::Graphics& g) {
        // The flags after the area are separator, active, highlighted, ticked and submenu, so this
        // item is inactive but highlighted.
        look.drawPopupMenuItem (g, { 0, 0, 200, 31 }, false, false, true, false, false, "Waveform", {}, nullptr, nullptr);
    });

    EXPECT_EQ (item.getPixelAt (2, 2).getAlpha(), 0);
    // Full ink has alpha 255, and 0.45 of that is 114.75. Taking the largest alpha finds a pixel
    // that the letters cover completely; the area starts at x 28 to leave out the tick column.
    EXPECT_NEAR (maxAlphaIn (item, { 28, 0, 150, 31 }), 0.45f * 255.0f, 2.0f);

    const auto lit = render (200, 31, 1.0f, [&] (juce::Graphics& g) {
        look.drawPopupMenuItem (g, { 0, 0, 200, 31 }, false, true, true, false, false, "Waveform", {}, nullptr, nullptr);
    });
    // The same point was empty for the inactive item, so the fill depends on the item being active
    // and not on the highlight alone.
    EXPECT_EQ (lit.getPixelAt (2, 2), juce::Colour (0xFF282726u));
}

TEST (MenuLook, TickedItemIsMenuAccentEvenWithItsOwnColour)
{
    // Blue for the accent and pure red for the item's own colour make the two easy to tell apart
    // by comparing channels.
    const ScopedMenuAccent accent (juce::Colour (0xFF2040FFu));
    MenuLookAndFeel look;
    const juce::Colour own (0xFFFF0000u);

    const auto item = render (200, 31, 1.0f, [&] (juce::Graphics& g) {
        look.drawPopupMenuItem (g, { 0, 0, 200, 31 }, false, true, false, true, false, "Ribbon", {}, nullptr, &own);
    });

    // The tick's corner (x + 13, cy + 4) and the text in the accent, not red.
    const auto tick = item.getPixelAt (13, 19);
    // The row centre is at 15.5, so 4 below it falls in pixel row 19.
    EXPECT_GT (tick.getAlpha(), 100);
    EXPECT_GT (tick.getBlue(), tick.getRed());
}

TEST (MenuLook, ItemSizesAndFonts)
{
    MenuLookAndFeel look;
    int width = 0, height = 0;

    // A separator ignores the suggested height of 20 and takes 8.
    look.getIdealPopupMenuItemSize ({}, true, 20, width, height);
    EXPECT_EQ (width, 100);
    EXPECT_EQ (height, 8);

    look.getIdealPopupMenuItemSize ("OK", false, 20, width, height);
    // Short texts are held at the smallest width of 100, since the text plus 60 would be less.
    EXPECT_EQ (width, 100);
    EXPECT_EQ (height, 31);

    const juce::String longText ("Open user presets folder");
    look.getIdealPopupMenuItemSize (longText, false, 20, width, height);
    const int textWidth = menuTextWidth (longText, menuFont (9.0f, false));
    // Guards the next check: only a text wider than 40 takes the sum with 60 past the minimum of
    // 100.
    EXPECT_GT (textWidth, 40);
    EXPECT_EQ (width, textWidth + 60);

    juce::ComboBox box;
    EXPECT_NEAR (measuredCapHeight (look.getComboBoxFont (box)), 9.0f, 0.01f);
    EXPECT_NEAR (measuredCapHeight (look.getPopupMenuFont()), 9.0f, 0.01f);
}

TEST (CompactLook, ComboTextLeavesRoomForTheArrow)
{
    CompactControlLook look;

    // The label gets the box width less 32 and never less than zero: 100 leaves 68, 33 leaves 1,
    // and 30 would give -2 but stays at 0.
    for (const auto& [boxWidth, labelWidth] : { std::pair { 30, 0 }, std::pair { 32, 0 }, std::pair { 33, 1 }, std::pair { 100, 68 } })
    {
        SCOPED_TRACE (boxWidth);
        juce::ComboBox box;
        juce::Label label;
        box.setSize (boxWidth, 24);
        look.positionComboBoxText (box, label);
        // Left inset 8, with one unit free above and below, which turns the 24 of the box into 22.
        EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (8, 1, labelWidth, 22));
        EXPECT_NEAR (measuredCapHeight (label.getFont()), 9.0f, 0.01f);
    }
}

TEST (CompactLook, ComboArrowSitsSixteenUnitsFromTheRightEdge)
{
    CompactControlLook look;
    juce::ComboBox box;

    // Two widths show that the arrow is placed from the right edge and not at a fixed x.
    for (const int width : { 30, 120 })
    {
        SCOPED_TRACE (width);
        const auto picture = render (width, 20, 1.0f, [&] (juce::Graphics& g) {
            look.drawComboBox (g, width, 20, false, 0, 0, width, 20, box);
        });

        // The arrow's tip is at (w - 16, 11); left and right of it the ground.
        EXPECT_GT (picture.getPixelAt (width - 17, 10).getRed(), 0x60);
        // Ground colour five rows above the tip shows that the space over the arrow is not filled.
        EXPECT_EQ (picture.getPixelAt (width - 16, 6), juce::Colour (0xFF121211u));
        EXPECT_EQ (picture.getPixelAt (0, 10).getAlpha(), 255); // outline, inset by half a unit
    }
}

TEST (CompactLook, ToggledButtonIsRaisedWithAMediumLabel)
{
    CompactControlLook look;
    juce::TextButton button ("ALL NOTES");
    button.setBounds (0, 0, 80, 24);

    // Captures the button by reference, so a call made after the toggle state changes paints the
    // new state. The colour handed in is transparent, which means that the opaque greys come from
    // the look itself.
    auto background = [&] (bool over) {
        return render (80, 24, 1.0f, [&] (juce::Graphics& g) { look.drawButtonBackground (g, button, {}, over, false); });
    };

    EXPECT_EQ (background (false).getPixelAt (40, 12), juce::Colour (0xFF121211u));
    EXPECT_EQ (background (true).getPixelAt (40, 12), juce::Colour (0xFF282726u));

    button.setToggleState (true, juce::dontSendNotification);
    // Toggled without the mouse over it, the button gets the same fill as an untoggled one under
    // the mouse.
    EXPECT_EQ (background (false).getPixelAt (40, 12), juce::Colour (0xFF282726u));
    // Compares typeface pointers, which works only while equal fonts share one typeface object;
    // the size is not checked here.
    EXPECT_EQ (look.getTextButtonFont (button, 24).getTypefacePtr(), menuFont (9.0f, true).getTypefacePtr());

    button.setToggleState (false, juce::dontSendNotification);
    EXPECT_EQ (look.getTextButtonFont (button, 24).getTypefacePtr(), menuFont (9.0f, false).getTypefacePtr());
}

TEST (CompactLook, MenuHighlightKeepsTheAccentItWasBuiltWith)
{
    // The order matters: each look is built while its own accent is active, and both guards stay
    // alive to the end. They then unwind, the second back to the first colour and the first back
    // to the original.
    const ScopedMenuAccent first (juce::Colour (0xFF112233u));
    CompactControlLook before;
    const ScopedMenuAccent second (juce::Colour (0xFF445566u));
    CompactControlLook after;

    // The palette already holds the second colour at this point, so the look has kept its own copy
    // since it was built. A look must be built anew to take up a changed accent.
    EXPECT_EQ (before.findColour (juce::PopupMenu::highlightedTextColourId), juce::Colour (0xFF112233u));
    EXPECT_EQ (after.findColour (juce::PopupMenu::highlightedTextColourId), juce::Colour (0xFF445566u));
}
} // namespace
