/*
 * Paints the bar's fixed artwork: the logo in one colour, the glass panel, the engraved title and
 * a divider. The logo is cropped to its visible pixels first, so a transparent margin neither
 * shrinks nor shifts it when drawImage centres it in its box.
 */
#include "UI/Presets/PresetBarPainting.h"

#include "UI/Look/QuarmeloLookAndFeel.h"
#include "UI/Presets/PresetBar.h"
#include "UI/Resources/EmbeddedResources.h"

namespace vornith::ui
{
juce::Image cropToVisiblePixels (const juce::Image& image)
{
    if (! image.isValid())
        return image;

    // The box starts inside out, so the first visible pixel sets all four edges, and a `right`
    // still at -1 means that none was found.
    int left = image.getWidth(), top = image.getHeight(), right = -1, bottom = -1;
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (pixels.getPixelColour (x, y).getAlpha() != 0)
            {
                left = std::min (left, x);
                right = std::max (right, x);
                top = std::min (top, y);
                bottom = std::max (bottom, y);
            }

    if (right < 0)
        return image;
    // The edges are inclusive, hence the + 1: visible columns 3 to 7 give a width of 5.
    return image.getClippedImage ({ left, top, right - left + 1, bottom - top + 1 });
}

const juce::Image& suppliedVendorLogo()
{
    static const juce::Image logo = cropToVisiblePixels (
        juce::ImageFileFormat::loadFrom (QuarmeloArtworkFontData::trelmlogo_png, (size_t) QuarmeloArtworkFontData::trelmlogo_pngSize));
    return logo;
}

void PresetBar::paint (juce::Graphics& g)
{
    // The logo as a one-colour silhouette of its alpha.
    g.setColour (juce::Colour (0xff182425));
    g.drawImage (suppliedVendorLogo(), juce::Rectangle<float> (16.0f, 8.0f, 198.0f, 50.0f),
                 juce::RectanglePlacement::centred, true);

    look.drawGlassPanel (g, { 589.0f, 12.0f, 710.0f, 42.0f }, 6.0f, true);
    look.drawEngravedText (g, "QUARMELO", { 616, 19, 210, 28 }, 22.0f, 6.0f, 1.0f, juce::Justification::centredLeft);

    g.setColour (juce::Colour (24, 24, 24).withAlpha (0.35f));
    g.fillRect (856, 20, 1, 26);
}
} // namespace vornith::ui
