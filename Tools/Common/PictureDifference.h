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
    int differing = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = first.getPixelColour (x, y), q = second.getPixelColour (x, y);
            const auto distance = std::abs ((int) p.getRed() - q.getRed()) + std::abs ((int) p.getGreen() - q.getGreen())
                                + std::abs ((int) p.getBlue() - q.getBlue());
            differing += distance > tolerance ? 1 : 0;
        }
    return (double) differing / (double) (a.getWidth() * a.getHeight());
}
} // namespace quarmelo::tools
