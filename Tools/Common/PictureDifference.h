#pragma once

// How far two pictures of one window differ, for tools and tests that check
// what a window shows.

#include <juce_graphics/juce_graphics.h>

#include <cstdlib>

namespace quarmelo::tools
{
/** The share of pixels two pictures of one size disagree on: a pixel differs
    when its red, green and blue differ by more than `tolerance` in sum. 1
    when the sizes differ or the pictures are empty. */
inline double differingShare (const juce::Image& a, const juce::Image& b, int tolerance = 0)
{
    if (a.getBounds() != b.getBounds() || a.getWidth() * a.getHeight() == 0)
        return 1.0;
    const juce::Image::BitmapData first (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData second (b, juce::Image::BitmapData::readOnly);
    const auto differs = [tolerance] (int red, int green, int blue, int otherRed, int otherGreen, int otherBlue)
    {
        return std::abs (red - otherRed) + std::abs (green - otherGreen) + std::abs (blue - otherBlue) > tolerance;
    };

    int differing = 0;
    // Window captures are RGB, compared many times a second while a window
    // opens: their rows are read directly rather than through Colours.
    if (first.pixelFormat == juce::Image::RGB && second.pixelFormat == juce::Image::RGB
        && first.pixelStride == (int) sizeof (juce::PixelRGB) && second.pixelStride == (int) sizeof (juce::PixelRGB))
    {
        for (int y = 0; y < a.getHeight(); ++y)
        {
            const auto* p = reinterpret_cast<const juce::PixelRGB*> (first.getLinePointer (y));
            const auto* q = reinterpret_cast<const juce::PixelRGB*> (second.getLinePointer (y));
            for (int x = 0; x < a.getWidth(); ++x)
                differing += differs (p[x].getRed(), p[x].getGreen(), p[x].getBlue(), q[x].getRed(), q[x].getGreen(),
                                      q[x].getBlue()) ? 1 : 0;
        }
    }
    else
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
            {
                const auto p = first.getPixelColour (x, y), q = second.getPixelColour (x, y);
                differing += differs (p.getRed(), p.getGreen(), p.getBlue(), q.getRed(), q.getGreen(), q.getBlue()) ? 1 : 0;
            }
    }
    return (double) differing / (double) (a.getWidth() * a.getHeight());
}
} // namespace quarmelo::tools
