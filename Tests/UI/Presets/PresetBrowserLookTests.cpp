// The preset browser's look-and-feel, which draws each of the browser's
// buttons by its component identifier, and the browser's own star and
// pencil buttons, read back from small pictures.

#include "PaintingProbe.h"
#include "UI/Look/Fonts.h"
#include "UI/Presets/PresetBrowserLook.h"
#include "UI/Presets/PresetBrowserPainting.h"

#include <gtest/gtest.h>

namespace
{
using namespace vornith::ui;
using namespace quarmelo::presetpaint;

// These expected colours are written out as literals instead of being asked of the look, so a
// changed shade in the drawing code shows up as a failing comparison. All are opaque. The blue is
// also what the tests hand to ScopedAccent, so accent-coloured parts can be predicted from it.
const juce::Colour text { 0xFFDCE0DEu };
const juce::Colour muted { 0xFF949B9Cu };
const juce::Colour panel { 0xFF121211u };
const juce::Colour raised { 0xFF282726u };
const juce::Colour rule { 0xFF3C3B3Au };
const juce::Colour blue { 0xFF20C0F0u };

// One identifier and state to draw. The defaults describe an enabled, unselected, idle button, so
// a table row spells out only what comes before its last difference: { id, true, true, false, true
// } is selected, enabled, not hovered and pressed.
struct ButtonCase
{
    const char* id;
    bool toggled = false;
    bool enabled = true;
    bool over = false;
    bool down = false;
};

// Calls the look's drawing method directly, so hover and press come from the case and no mouse is
// needed. The canvas starts transparent, which lets the alpha of a faint fill be read back. Red is
// passed as the button's own background colour and appears in no expectation, so a look that used
// it would fail.
juce::Image backgroundOf (PresetBrowserLook& look, juce::TextButton& button, const ButtonCase& c)
{
    // Callers reuse one button across their cases, so identifier, toggle and enablement are all
    // set every time; otherwise a state would leak from one case into the next.
    button.setComponentID (c.id);
    button.setToggleState (c.toggled, juce::dontSendNotification);
    button.setEnabled (c.enabled);
    return paintOn (button.getWidth(), button.getHeight(), juce::Colours::transparentBlack, [&] (juce::Graphics& g)
                    { look.drawButtonBackground (g, button, juce::Colours::red, c.over, c.down); });
}

// Draws the caption or icon alone, without the button's background, on an opaque panel colour. Ink
// can then be found as whatever differs from that colour.
juce::Image captionOf (PresetBrowserLook& look, juce::TextButton& button, const ButtonCase& c)
{
    button.setComponentID (c.id);
    button.setToggleState (c.toggled, juce::dontSendNotification);
    button.setEnabled (c.enabled);
    return paintOn (button.getWidth(), button.getHeight(), panel,
                    [&] (juce::Graphics& g) { look.drawButtonText (g, button, c.over, c.down); });
}

TEST (PresetBrowserLook, ButtonBackgroundsByIdentifier)
{
    ScopedAccent accent (blue);
    PresetBrowserLook look;
    juce::TextButton button ("All Presets");
    // This size fixes the sample points used below: (73, 15) is the centre and (73, 0) the middle
    // of the top edge.
    button.setSize (146, 30);

    struct Case
    {
        ButtonCase button;
        juce::Colour fill;    // centre of the button
        juce::Colour outline; // middle of the top edge, over the fill
    };
    // Several identifiers appear both selected and unselected, which shows that the accent fill
    // needs the state as well as the identifier. A selected column heading or one-note button gets
    // the raised grey, not the accent.
    const Case cases[] {
        // Selected views and banks: flat, a faint accent fill, stronger while hovered or pressed.
        { { "preset.browser.filter.0", true }, blue.withAlpha (0.18f), blue.withAlpha (0.65f) },
        { { "preset.browser.filter.7", true, true, true }, blue.withAlpha (0.35f), blue.withAlpha (0.65f) },
        { { "preset.browser.bank.Experimental", true, true, false, true }, blue.withAlpha (0.35f), blue.withAlpha (0.65f) },
        { { "preset.browser.bank.Experimental", true }, blue.withAlpha (0.18f), blue.withAlpha (0.65f) },
        // The close button is flat in every state, with a full accent outline.
        { { "preset.browser.close" }, juce::Colours::transparentBlack, blue },
        { { "preset.browser.close", false, true, true }, blue.withAlpha (0.35f), blue },
        // Everything else is the compact look: dark, raised while hovered or on, grey edge.
        { { "preset.browser.filter.0" }, panel, rule },
        { { "preset.browser.bank.Experimental", false, true, true }, raised, rule },
        { { "preset.browser.column.0", true }, raised, rule },
        { { "preset.browser.one-note", true }, raised, rule },
        { { "preset.browser.library-actions" }, panel, rule },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.button.id) + (c.button.toggled ? " on" : "") + (c.button.over ? " over" : "")
                      + (c.button.down ? " down" : ""));
        const auto picture = backgroundOf (look, button, c.button);
        // Faint colours lose a little to premultiplied storage.
        EXPECT_TRUE (near (picture.getPixelAt (73, 15), c.fill, 5)) << picture.getPixelAt (73, 15).toDisplayString (true);
        // The fill's edge covers half of the top row, the outline all of it.
        const auto edge = c.fill.withMultipliedAlpha (0.5f).overlaidWith (c.outline);
        // For a selected, idle bank the half-covered fill has alpha 0.09 and the outline 0.65,
        // which combine to about 0.68. Where the fill is transparent or opaque, the result is just
        // the outline's colour.
        EXPECT_TRUE (near (picture.getPixelAt (73, 0), edge, 5)) << picture.getPixelAt (73, 0).toDisplayString (true);
    }
}

TEST (PresetBrowserLook, IconButtonsDrawTheirIconInsteadOfACaption)
{
    ScopedAccent accent (blue);
    PresetBrowserLook look;
    // The caption stays "Close" in every case, so a look that drew text as well as the icon would
    // upset the measured ink.
    juce::TextButton button ("Close");

    struct Case
    {
        ButtonCase button;
        int width, height;
        // Given as x, y, width and height. For the close button the centre is 14, so the X spans
        // 10 to 18, and half the stroke widens that to 9.35 to 18.65. That touches pixels 9 to 18,
        // hence a start of 9 and a width of 10.
        juce::Rectangle<int> ink; // expected ink box, within a pixel
        juce::Colour colour;
        bool centreInked;
    };
    const Case cases[] {
        // An X of half-width 4 around the centre, stroked 1.3 with round ends.
        { { "preset.browser.close" }, 28, 28, { 9, 9, 10, 10 }, text, true },
        // Crossing arrows in the accent, or muted while there is nothing to shuffle.
        { { "preset.browser.shuffle" }, 40, 36, { 9, 8, 22, 20 }, blue, true },
        { { "preset.browser.shuffle", false, false }, 40, 36, { 9, 8, 22, 20 }, muted, true },
        // An outlined star in a 16 x 16 square centred in the header.
        { { "preset.browser.favorite-heading" }, 56, 28, { 21, 7, 15, 14 }, text, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.button.id) + (c.button.enabled ? "" : " disabled"));
        button.setSize (c.width, c.height);
        const auto picture = captionOf (look, button, c.button);
        const auto ink = inkBounds (picture, picture.getBounds(), panel, 30);

        EXPECT_NEAR (ink.getX(), c.ink.getX(), 1);
        EXPECT_NEAR (ink.getY(), c.ink.getY(), 1);
        EXPECT_NEAR (ink.getRight(), c.ink.getRight(), 1);
        EXPECT_NEAR (ink.getBottom(), c.ink.getBottom(), 1);
        EXPECT_TRUE (near (strongestInk (picture, picture.getBounds(), panel), c.colour, 14));
        // Checked in both directions: the X and the arrows must cross the centre, while the
        // outlined star must leave it bare.
        EXPECT_EQ (distance (picture.getPixelAt (c.width / 2, c.height / 2), panel) > 60, c.centreInked);
    }
}

TEST (PresetBrowserLook, CaptionsByStateAndKind)
{
    ScopedAccent accent (blue);
    PresetBrowserLook look;
    juce::TextButton button;

    struct Case
    {
        ButtonCase button;
        const char* caption;
        juce::Colour colour;
        // Selects the heading layout: a narrower button, the printed face, a wider inset and the
        // last argument of the text comparison.
        bool column;
    };
    const Case cases[] {
        { { "preset.browser.column.1" }, "AUTHOR", text, true },
        { { "preset.browser.column.0", true }, "NAME", blue, true },
        { { "preset.browser.column.2", false, false }, "BANK", muted, true },
        { { "preset.browser.one-note", true }, "ONE NOTE: ON", blue, false },
        { { "preset.browser.one-note", false, false }, "ONE NOTE: OFF", muted, false },
        { { "preset.browser.filter.6" }, "Signature Presets", text, false },
        { { "preset.browser.bank.Classic Analog", true }, "Classic Analog", blue, false },
        { { "preset.browser.open-user-folder" }, "OPEN USER FOLDER", text, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.caption);
        button.setButtonText (c.caption);
        button.setSize (c.column ? 120 : 198, 28);
        const auto picture = captionOf (look, button, c.button);
        // Selection changes the expected font of ordinary buttons as well as their colour; a
        // heading keeps one font and changes colour only.
        const auto font = c.column ? artworkFont (9.0f, printedFace) : menuFont (9.0f, c.button.toggled);
        const auto inset = c.column ? 10.0f : 6.0f;
        // The caption's box is inset on both sides: 100 wide from x = 10 for a heading, 186 wide
        // from x = 6 for the others.
        const juce::Rectangle<float> area { inset, 0.0f, (float) button.getWidth() - 2.0f * inset, 28.0f };

        EXPECT_LT (textMismatch (picture, picture.getBounds(), panel, c.colour, c.caption, font, area, c.column), 0.1f);
        EXPECT_TRUE (near (strongestInk (picture, picture.getBounds(), panel), c.colour, 14));
    }
}

TEST (PresetBrowserLook, KeepsTheCompactLooksFontsAndMenus)
{
    PresetBrowserLook look;
    // A plain compact look serves as the reference, so the test holds whatever its fonts and
    // colours are and fails only when the two looks drift apart.
    CompactControlLook compact;
    juce::TextButton button ("X");
    button.setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (look.getTextButtonFont (button, 30), compact.getTextButtonFont (button, 30));
    EXPECT_EQ (look.findColour (juce::PopupMenu::backgroundColourId), compact.findColour (juce::PopupMenu::backgroundColourId));
}

TEST (PresetBrowserButtons, StarButtonStates)
{
    ScopedAccent accent (blue);
    const juce::Rectangle<float> bounds { 0.0f, 0.0f, 220.0f, 34.0f };

    struct Case
    {
        PresetBrowserStarButtonSnapshot state;
        juce::Colour fill;
        juce::Colour star;
        bool starFilled;
        juce::Colour caption;
    };
    const Case cases[] {
        { { true, false, false }, panel, text, false, text },
        { { true, true, false }, panel, blue, true, text },
        { { true, true, true }, raised, blue, true, text },
        { { false, true, false }, panel, muted, true, muted },
        { { false, false, true }, raised, muted, false, muted },
    };

    for (const auto& c : cases)
    {
        // Packs the state into digits for the failure message: 110 is enabled and favourite but
        // not highlighted, and 1 is highlighted only.
        SCOPED_TRACE ((c.state.enabled ? 100 : 0) + (c.state.favourite ? 10 : 0) + (c.state.highlighted ? 1 : 0));
        const auto picture = paintOn (220, 34, juce::Colours::transparentBlack,
                                      [&] (juce::Graphics& g) { paintPresetBrowserStarButton (g, bounds, c.state); });

        // Left of the star and clear of the edge, so only the fill is sampled.
        EXPECT_TRUE (near (picture.getPixelAt (5, 17), c.fill));
        EXPECT_TRUE (near (picture.getPixelAt (110, 0), rule));

        const juce::Rectangle<int> starSquare { 11, 8, 18, 18 };
        EXPECT_TRUE (near (strongestInk (picture, starSquare, c.fill), c.star, 14));
        // The star's centre takes the star's colour only when it is a favourite; an outlined star
        // shows the button's fill there. Disabling mutes the star but keeps it filled.
        EXPECT_EQ (near (picture.getPixelAt (20, 17), c.star, 14), c.starFilled);
        // The search area reaches 2 pixels beyond the star's square, so a star drawn too large or
        // off centre shifts the measured box instead of being cropped to fit.
        const auto starInk = inkBounds (picture, starSquare.expanded (2), c.fill);
        EXPECT_NEAR (starInk.toFloat().getCentreX(), 20.0f, 1.0f);
        EXPECT_NEAR (starInk.toFloat().getCentreY(), 17.0f, 1.0f);

        // The compared region starts at x = 36, past the star, and skips the top and bottom 2 rows
        // so that the outline is not mistaken for text.
        EXPECT_LT (textMismatch (picture, { 36, 2, 180, 30 }, c.fill, c.caption, "FAVORITE", menuFont (9.0f, false),
                                 { 40.0f, 0.0f, 170.0f, 34.0f }, false),
                   0.1f);
    }
}

TEST (PresetBrowserButtons, PencilOverTheLooksBackground)
{
    PresetBrowserLook look;
    juce::TextButton pencil;
    // The pencil is painted through a function that takes the button itself, so the look has to be
    // attached to it for its background to be drawn.
    pencil.setLookAndFeel (&look);
    pencil.setComponentID ("preset.browser.edit-metadata");
    pencil.setSize (30, 28);

    for (const bool enabled : { true, false })
    {
        SCOPED_TRACE (enabled ? "enabled" : "disabled");
        pencil.setEnabled (enabled);
        const auto picture = paintOn (30, 28, juce::Colours::transparentBlack, [&] (juce::Graphics& g)
                                      { paintPresetBrowserPencilButton (g, pencil, false, false); });

        // The compact look's dark fill and grey edge.
        EXPECT_TRUE (near (picture.getPixelAt (3, 25), panel));
        EXPECT_TRUE (near (picture.getPixelAt (15, 0), rule));

        // The pencil, scaled to 0.72 about (16, 12): from (9, 5)..(23, 19) to about (11, 7)..(21, 17).
        const auto ink = inkBounds (picture, { 2, 2, 26, 24 }, panel, 30);
        // The scaled shape runs from 10.96 to 21.04 across and 6.96 to 17.04 down; the expected
        // box allows about one more pixel on each side for the stroke. The area searched stays
        // inside the button's edge, so the grey outline does not count as ink.
        EXPECT_NEAR (ink.getX(), 10, 1);
        EXPECT_NEAR (ink.getY(), 6, 1);
        EXPECT_NEAR (ink.getRight(), 22, 1);
        EXPECT_NEAR (ink.getBottom(), 18, 1);
        // The tolerance is wider than for the other icons, since thin, scaled-down strokes may
        // never cover a pixel completely.
        EXPECT_TRUE (near (strongestInk (picture, { 2, 2, 26, 24 }, panel), enabled ? text : muted, 30));
    }
    // JUCE expects no component to be using a look when that look is destroyed, so the button lets
    // go of it before both leave scope.
    pencil.setLookAndFeel (nullptr);
}
} // namespace
