// The effects board's own pictures of LEDs and selector tabs.

#include "UI/SkinSession/Effects/EffectsDisplayRendering.h"

#include "UI/Controls/SegmentedTab.h"
#include "UI/Look/Fonts.h"
#include "UI/Look/TextPaths.h"
#include "UI/Skin/ActiveSkinPalette.h"

#include <algorithm>

namespace vornith::skin::native::effectsDisplays
{
namespace
{
// Must agree with the factor 2 in the image sizes below, or a tab would not fill its picture.
constexpr float scale = 2.0f;

juce::Image clearedSoftwareImage (int width, int height)
{
    // The minimum of 1 keeps the image valid for a widget without size, and the `true` clears it
    // to full transparency.
    return { juce::Image::ARGB, std::max (1, width), std::max (1, height), true, juce::SoftwareImageType() };
}
} // namespace

juce::Image renderLiveLed (int width, int height, bool lit, double offOpacity)
{
    auto image = clearedSoftwareImage (2 * width, 2 * height);

    // A lit LED skips the drawing, so the cleared image is returned as it is.
    if (! lit)
    {
        juce::Graphics g (image);
        g.setColour (juce::Colours::black.withAlpha (static_cast<float> (offOpacity)));
        // Inset by one pixel on each side: a widget 10 wide gives an image 20 wide and an ellipse
        // from 1 to 19.
        g.fillEllipse (1.0f, 1.0f, static_cast<float> (std::max (0, image.getWidth() - 2)),
                       static_cast<float> (std::max (0, image.getHeight() - 2)));
    }

    return image;
}

juce::MemoryBlock liveLedKey (const juce::String& sourceId, bool lit, double offOpacity, int width, int height)
{
    juce::MemoryOutputStream stream;
    // Strings are written with their terminator, so neighbouring fields cannot run together and
    // make different inputs look equal.
    stream.writeString (sourceId);
    stream.writeString ("r17-live-led");
    stream.writeBool (lit);
    stream.writeDouble (offOpacity);
    stream.writeInt (width);
    stream.writeInt (height);
    return stream.getMemoryBlock();
}

juce::Image renderSegmentedTab (const ui::SegmentedTab& tab)
{
    const auto width = tab.getWidth();
    const auto height = static_cast<float> (tab.getHeight());
    auto image = clearedSoftwareImage (2 * width, 2 * tab.getHeight());

    juce::Graphics g (image);
    // Everything below is drawn in the widget's own coordinates.
    g.addTransform (juce::AffineTransform::scale (scale));

    const auto& palette = ActiveSkinPalette::storage().palette;
    const auto& names = tab.getNames();
    // Three names on a width of 90 give cells of 30; the minimum of 1 avoids dividing by zero when
    // there are no names.
    const auto cellWidth = static_cast<float> (width) / static_cast<float> (std::max (1, names.size()));
    const auto font = ui::artworkFont (8.0f, 1);

    for (int i = 0; i < names.size(); ++i)
    {
        const auto selected = i == tab.getSelectedIndex();
        const auto left = static_cast<float> (i) * cellWidth;

        g.setColour (palette.tabInk.withAlpha (selected ? 1.0f : 0.5f));
        g.fillPath (ui::artworkTextPath (names[i], font, { left, 0.0f, cellWidth, height },
                                         juce::Justification::centred, 1.0f));

        if (selected)
        {
            g.setColour (palette.accent);
            // In the second of those cells the line runs from 35 to 55.
            g.drawLine (left + 5.0f, height - 2.0f, left + cellWidth - 5.0f, height - 2.0f, 0.8f);
        }
    }

    return image;
}

} // namespace vornith::skin::native::effectsDisplays
