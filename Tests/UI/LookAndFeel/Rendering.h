#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace quarmelo::looktest
{
/** A transparent picture of `width` x `height` design units drawn at the
    given pixel scale by `paint`, which draws in design units. */
inline juce::Image render (int width, int height, float pixelScale, const std::function<void (juce::Graphics&)>& paint)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) width * pixelScale),
                       juce::roundToInt ((float) height * pixelScale), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (pixelScale));
    paint (g);
    return image;
}

/** The pixel under the design point (x, y) of a picture drawn at `pixelScale`. */
inline juce::Colour pixelAt (const juce::Image& image, float x, float y, float pixelScale = 1.0f)
{
    return image.getPixelAt ((int) (x * pixelScale), (int) (y * pixelScale));
}

/** The largest alpha in a region of the picture, in pixels. */
inline juce::uint8 maxAlphaIn (const juce::Image& image, juce::Rectangle<int> pixels)
{
    juce::uint8 most = 0;
    const auto region = pixels.getIntersection (image.getBounds());

    for (int y = region.getY(); y < region.getBottom(); ++y)
        for (int x = region.getX(); x < region.getRight(); ++x)
            most = std::max (most, image.getPixelAt (x, y).getAlpha());

    return most;
}

/** The two pictures differ in at least one pixel. */
inline bool differ (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return true;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return true;

    return false;
}
} // namespace quarmelo::looktest
