/*
 * Paints single parts of the one-shot panel's look into a small image and compares chosen pixels
 * with the expected colours. Sample points are picked so that each falls on one feature: the
 * middle for a fill, row 0 for an outline, the centre for the cross. Colours that depend on the
 * accent are checked under a PaletteScope, since the palette is shared by the whole process. The
 * icon paths are checked by their bounds alone.
 */
#include "UI/Panels/OneShotPanelLook.h"
#include "UI/Skin/ActiveSkinPalette.h"

#include <gtest/gtest.h>

namespace
{
using vornith::ui::OneShotPanelLook;

/** The colour of one pixel after painting on transparent black. */
juce::Colour pixelOf (const std::function<void (juce::Graphics&)>& paint, int x, int y, int w = 100, int h = 30)
{
    // The last argument clears the image, so a spot left unpainted reads as fully transparent.
    juce::Image image (juce::Image::ARGB, w, h, true);
    {
        // The inner block ends the Graphics before the pixel is read, so all drawing has reached
        // the image by then.
        juce::Graphics g (image);
        paint (g);
    }
    return image.getPixelAt (x, y);
}

void expectColour (juce::Colour got, juce::Colour wanted, const char* what)
{
    EXPECT_NEAR (got.getAlpha(), wanted.getAlpha(), 2) << what;
    // ARGB pixels are stored multiplied by their alpha, so faint ones lose colour precision: at
    // alpha 40 one stored step is about 6 levels. Below that only the alpha is compared.
    if (wanted.getAlpha() > 40)
    {
        EXPECT_NEAR (got.getRed(), wanted.getRed(), 4) << what;
        EXPECT_NEAR (got.getGreen(), wanted.getGreen(), 4) << what;
        EXPECT_NEAR (got.getBlue(), wanted.getBlue(), 4) << what;
    }
}

// Sets the shared accent for one test. The old palette is copied before the change and put back by
// the destructor, even when a fatal check leaves the test early.
struct PaletteScope
{
    explicit PaletteScope (juce::Colour accent) : saved (vornith::skin::ActiveSkinPalette::storage().palette)
    {
        vornith::skin::ActiveSkinPalette::storage().palette.menuAccent = accent;
    }
    ~PaletteScope() { vornith::skin::ActiveSkinPalette::storage().palette = saved; }
    vornith::skin::native::SkinPalette saved;
};

TEST (OneShotPanelLook, SharedAndListColours)
{
    auto& look = OneShotPanelLook::shared();
    EXPECT_EQ (&look, &OneShotPanelLook::shared());
    EXPECT_EQ (look.findColour (0x1002800).getARGB(), 0xFF121211u);
    EXPECT_EQ (look.findColour (0x1002810).getARGB(), 0xFF3C3B3Au);
    EXPECT_EQ (look.findColour (0x1000400).getARGB(), 0xFF949B9Cu);
}

TEST (OneShotPanelLook, ButtonFillsAndOutlines)
{
    // An accent with far more blue than red, so it can be told from the neutral grey of the plain
    // outline.
    PaletteScope scope (juce::Colour (0xFF20C0F0u));
    auto& look = OneShotPanelLook::shared();
    juce::TextButton button ("X");
    button.setSize (100, 30);
    // Reads the middle of the button, clear of the outline. The red passed in as button colour
    // matches none of the expected fills, so it must be ignored.
    const auto fill = [&] (bool toggled, bool highlighted, bool down)
    {
        button.setToggleState (toggled, juce::dontSendNotification);
        return pixelOf ([&] (juce::Graphics& g)
                        { look.drawButtonBackground (g, button, juce::Colours::red, highlighted, down); }, 50, 15);
    };
    // Reads the middle of the top edge, away from the corners.
    const auto outline = [&] (bool toggled, bool down)
    {
        button.setToggleState (toggled, juce::dontSendNotification);
        return pixelOf ([&] (juce::Graphics& g)
                        { look.drawButtonBackground (g, button, juce::Colours::red, false, down); }, 50, 0);
    };

    expectColour (fill (false, false, false), juce::Colour (0xFF121211u), "plain");
    expectColour (fill (false, true, false), juce::Colour (0xFF282726u), "highlighted");
    // An alpha of 0.23 is about 59 of 255, above the limit of 40, so the colour channels are
    // compared as well.
    expectColour (fill (true, false, false), juce::Colour (0xFF20C0F0u).withAlpha (0.23f), "toggled");
    expectColour (fill (false, false, true), juce::Colour (0xFF20C0F0u).withAlpha (0.23f), "pressed");
    // The half-pixel outline covers row 0 half: its colour shows, at reduced cover.
    EXPECT_GT (outline (true, false).getBlue(), outline (true, false).getRed()) << "toggled: accent outline";
    // Grey has nearly equal red and blue, whereas the accent would put them far apart.
    EXPECT_NEAR (outline (false, true).getRed(), outline (false, true).getBlue(), 8) << "pressed keeps the grey line";
}

TEST (OneShotPanelLook, DisabledSliderAndButtonText)
{
    auto& look = OneShotPanelLook::shared();
    juce::Slider slider;
    // The position passed below is 0, the minimum, so the pixel at x 60 shows the bare track.
    slider.setBounds (0, 0, 100, 30);
    const auto track = [&]
    {
        return pixelOf ([&] (juce::Graphics& g)
                        { look.drawLinearSlider (g, 0, 0, 100, 30, 0.0f, 0.0f, 1.0f, juce::Slider::LinearHorizontal, slider); },
                        60, 15);
    };
    expectColour (track(), juce::Colour (0xFF0E100Fu), "enabled track");
    slider.setEnabled (false);
    // The same track colour is expected with its alpha cut to 0.3, about 77 of 255, so disabling
    // fades it but does not recolour it.
    expectColour (track(), juce::Colour (0xFF0E100Fu).withAlpha (0.3f), "disabled track at 0.3");
    const auto bar = pixelOf ([&] (juce::Graphics& g)
                              { look.drawLinearSlider (g, 0, 0, 100, 30, 0.0f, 0.0f, 1.0f,
                                                       juce::Slider::LinearHorizontal, slider); },
                              1, 15);
    EXPECT_NE (bar.getRed(), OneShotPanelLook::accent().withAlpha (0.3f).getRed()) << "no value bar at the minimum";

    juce::TextButton close ("Close");
    close.setComponentID ("oneshot.close");
    close.setSize (28, 28);
    close.setEnabled (false);
    // Pixel 14, 14 is the middle of the 28 by 28 button, where the strokes of the cross meet.
    const auto cross = pixelOf ([&] (juce::Graphics& g) { look.drawButtonText (g, close, false, false); }, 14, 14, 28, 28);
    expectColour (cross, juce::Colour (0xFF949B9Cu).withAlpha (0.5f), "disabled cross");
    close.setEnabled (true);
    const auto lit = pixelOf ([&] (juce::Graphics& g) { look.drawButtonText (g, close, false, false); }, 14, 14, 28, 28);
    // The enabled cross has a lighter base colour too, so it differs from the disabled one by more
    // than its alpha.
    expectColour (lit, juce::Colour (0xFFDCE0DEu), "cross centre");
}

TEST (OneShotPanelLook, IconShapes)
{
    const juce::Point<float> c (20.0f, 20.0f);
    // The cross reaches 4 to each side of its centre: 20 - 4 = 16, with a width of 8.
    EXPECT_EQ (OneShotPanelLook::closeCross (c).getBounds(), juce::Rectangle<float> (16.0f, 16.0f, 8.0f, 8.0f));
    // The body sits left of the centre, from x 12 to 21. The arc starts at 24, which leaves a gap
    // of 3 between them.
    EXPECT_EQ (OneShotPanelLook::speakerBody (c).getBounds(), juce::Rectangle<float> (12.0f, 13.0f, 9.0f, 14.0f));
    EXPECT_TRUE (OneShotPanelLook::speakerArc (c).getBounds().getX() == 24.0f);
}
} // namespace
