// The chrome's undo, redo and settings icons: glyph size, states, colour.

#include "Rendering.h"
#include "UI/Look/ProductionIcons.h"
#include "UI/Skin/ActiveSkinPalette.h"

#include <gtest/gtest.h>

namespace
{
using namespace vornith::ui;
using quarmelo::looktest::render;

// Checks the icons in three layers: the bare glyph path by its bounds, the painters by probing
// pixels of a rendered picture, and the button component through snapshots. The ink is fully
// opaque, so a probed alpha equals the opacity the painter applied for that state. The braced
// state flags run in the order enabled, hovered, pressed, focused. The skin test writes to a
// palette shared by the whole process and has to put it back.
const juce::Colour ink { 0xFFF1EADBu };

TEST (ProductionIcons, GlyphIsSizedFromTheButtonWithinTwelveToTwenty)
{
    struct Case
    {
        float side, glyph;
    };

    // The inner area is the button less one unit all round; the glyph is
    // 0.62 of its width, kept to 12..20.
    for (const auto c : { Case { 16.0f, 12.0f }, Case { 30.0f, 0.62f * 28.0f }, Case { 40.0f, 20.0f } })
    {
        // Inner widths of 14, 28 and 38 give 8.68, 17.36 and 23.56 before the limits, so the cases
        // cover the lower limit, the free range and the upper limit.
        SCOPED_TRACE (c.side);
        const juce::Rectangle<float> inner (1.0f, 1.0f, c.side - 2.0f, c.side - 2.0f);

        for (const auto icon : { ProductionIcon::undo, ProductionIcon::redo, ProductionIcon::settings })
        {
            const auto bounds = productionIconGlyph (icon, inner).getBounds();
            // The longer side is compared because the icons differ in proportion: the settings
            // glyph is wider than it is high.
            EXPECT_NEAR (std::max (bounds.getWidth(), bounds.getHeight()), c.glyph, 1.0e-3f);
            EXPECT_NEAR (bounds.getCentreX(), inner.getCentreX(), 1.0e-3f);
        }
    }
}

TEST (ProductionIcons, RedoIsTheUndoArrowMirrored)
{
    const juce::Rectangle<float> inner (1.0f, 1.0f, 30.0f, 30.0f);
    const auto undo = productionIconGlyph (ProductionIcon::undo, inner);
    const auto redo = productionIconGlyph (ProductionIcon::redo, inner);

    // The arrow's tip is at its left for undo and at its right for redo.
    juce::Path::Iterator undoPoints (undo), redoPoints (redo);
    // next() has to run before x1 is valid, and this relies on both paths starting at the arrow's
    // tip.
    ASSERT_TRUE (undoPoints.next() && redoPoints.next());
    // The inner centre is x = 16, so a tip at 16 - d for undo must appear at 16 + d for redo.
    EXPECT_NEAR (undoPoints.x1 - inner.getCentreX(), inner.getCentreX() - redoPoints.x1, 1.0e-3f);
    EXPECT_NEAR (undo.getBounds().getWidth(), redo.getBounds().getWidth(), 1.0e-3f);
}

TEST (ProductionIcons, SettingsLinesAreSpacedByTheButtonHeight)
{
    // gap = 0.17 of the inner height kept to 3..5: 3 at 16 high, 5 at 40.
    for (const auto& [side, gap] : { std::pair { 16.0f, 3.0f }, std::pair { 40.0f, 5.0f } })
    {
        const juce::Rectangle<float> inner (1.0f, 1.0f, side - 2.0f, side - 2.0f);
        // Three lines enclose two gaps. At 16 the inner height is 14 and 0.17 of it is 2.38,
        // raised to 3; at 40 it is 38, giving 6.46, cut to 5.
        EXPECT_NEAR (productionIconGlyph (ProductionIcon::settings, inner).getBounds().getHeight(), 2.0f * gap, 1.0e-4f);
    }
}

TEST (ProductionIcons, DisabledIconShowsNoHoverOrFocusAndAFadedGlyph)
{
    // 17 high, so the middle settings line covers the pixel row 8 fully.
    const auto picture = render (16, 17, 1.0f, [] (juce::Graphics& g) {
        // Hover, press and focus are all set, so being disabled has to win over each of them.
        paintProductionIconInInk (g, { 0.0f, 0.0f, 16.0f, 17.0f }, ProductionIcon::settings, { false, true, true, true }, ink);
    });

    EXPECT_EQ (picture.getPixelAt (2, 2).getAlpha(), 0);  // no hover fill, no focus ring
    EXPECT_EQ (picture.getPixelAt (1, 8).getAlpha(), 0);
    EXPECT_NEAR (picture.getPixelAt (8, 8).getAlpha(), 0.3f * 255.0f, 2.0f);

    const auto enabled = render (16, 17, 1.0f, [] (juce::Graphics& g) {
        paintProductionIconInInk (g, { 0.0f, 0.0f, 16.0f, 17.0f }, ProductionIcon::settings, { true, true, false, false }, ink);
    });
    // The glyph is 12 wide and spans x 2 to 14, so column 1 shows the fill alone.
    EXPECT_NEAR (enabled.getPixelAt (1, 8).getAlpha(), 0.13f * 255.0f, 2.0f); // hover fill
    EXPECT_EQ (enabled.getPixelAt (8, 8).getAlpha(), 255);
}

TEST (ProductionIcons, PressAndFocusShowStrongerStates)
{
    const auto pressed = render (30, 30, 1.0f, [] (juce::Graphics& g) {
        paintProductionIconInInk (g, { 0.0f, 0.0f, 30.0f, 30.0f }, ProductionIcon::undo, { true, false, true, false }, ink);
    });
    // The glyph starts at about x = 6.3, which leaves column 4 inside the fill but clear of the
    // arrow.
    EXPECT_NEAR (pressed.getPixelAt (4, 15).getAlpha(), 0.24f * 255.0f, 2.0f);

    const auto focused = render (30, 30, 1.0f, [] (juce::Graphics& g) {
        paintProductionIconInInk (g, { 0.0f, 0.0f, 30.0f, 30.0f }, ProductionIcon::undo, { true, false, false, true }, ink);
    });
    // The focus ring runs along the inner area's edge, over the hover fill.
    EXPECT_GT (focused.getPixelAt (1, 15).getAlpha(), focused.getPixelAt (4, 15).getAlpha());
}

TEST (ProductionIcons, IconFollowsTheMountedSkinOnTheNextPaint)
{
    // A reference is essential here: changing a copy would leave the painter's colour as it was.
    auto& palette = vornith::skin::ActiveSkinPalette::storage().palette;
    const auto saved = palette.navigationInk;
    palette.navigationInk = juce::Colour (0xFF2060C0u);

    const auto picture = render (16, 17, 1.0f, [] (juce::Graphics& g) {
        paintProductionIcon (g, { 0.0f, 0.0f, 16.0f, 17.0f }, ProductionIcon::settings, true, false, false, false);
    });
    // Restored before the check so that later tests in the same process draw with the original
    // ink.
    palette.navigationInk = saved;

    EXPECT_EQ (picture.getPixelAt (8, 8), juce::Colour (0xFF2060C0u));
}

TEST (ProductionIcons, DisabledButtonIgnoresTheMouseOverIt)
{
    ProductionIconButton redo ("Redo", ProductionIcon::redo);
    redo.drawsIcon = true;
    redo.setBounds (0, 0, 40, 40);

    redo.setState (juce::Button::buttonOver);
    const auto hovered = redo.createComponentSnapshot (redo.getLocalBounds(), false);
    EXPECT_NEAR (hovered.getPixelAt (3, 20).getAlpha(), 0.13f * 255.0f, 2.0f);

    redo.setEnabled (false);
    // Disabling makes JUCE recompute the button's state, so the over state is forced again to test
    // the painting itself.
    redo.setState (juce::Button::buttonOver);
    const auto disabled = redo.createComponentSnapshot (redo.getLocalBounds(), false);
    EXPECT_EQ (disabled.getPixelAt (3, 20).getAlpha(), 0);
    // The maximum over the whole snapshot shows that the faded glyph is the strongest thing drawn.
    EXPECT_NEAR (quarmelo::looktest::maxAlphaIn (disabled, disabled.getBounds()), 0.3f * 255.0f, 3.0f);
}

TEST (ProductionIcons, ButtonShowsItsNameUntilTheChromeSwitchesToIcons)
{
    ProductionIconButton undo ("Undo", ProductionIcon::undo);
    // Only the visible text is upper-cased; the name and the title keep the spelling passed in.
    EXPECT_EQ (undo.getButtonText(), "UNDO");
    EXPECT_EQ (undo.getName(), "Undo");
    EXPECT_EQ (undo.getTitle(), "Undo");
    EXPECT_TRUE (undo.getWantsKeyboardFocus());
    EXPECT_FALSE (undo.drawsIcon);

    undo.setBounds (0, 0, 40, 40);
    juce::LookAndFeel_V4 plain;
    undo.setLookAndFeel (&plain);
    const auto asText = undo.createComponentSnapshot (undo.getLocalBounds(), false);
    undo.drawsIcon = true;
    const auto asIcon = undo.createComponentSnapshot (undo.getLocalBounds(), false);
    // The look is declared after the button and so destroyed first; it must be detached before
    // that.
    undo.setLookAndFeel (nullptr);

    // As text the plain look fills the whole button; as an icon only the glyph shows.
    EXPECT_EQ (asText.getPixelAt (3, 3).getAlpha(), 255);
    EXPECT_EQ (asIcon.getPixelAt (3, 3).getAlpha(), 0);
    EXPECT_GT (quarmelo::looktest::maxAlphaIn (asIcon, { 10, 10, 20, 20 }), 200);
}
} // namespace
