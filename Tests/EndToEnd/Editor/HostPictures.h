#pragma once

// What the editor host's scenario tests read from the pictures it writes.

#include <juce_graphics/juce_graphics.h>

namespace quarmelo::test
{
/** The mean brightness of a grid of points under the chrome band. */
inline float meanBrightnessBelowTheBand (const juce::Image& image)
{
    float sum = 0.0f;
    int count = 0;
    for (int y = 60; y < image.getHeight(); y += 10)
        for (int x = 0; x < image.getWidth(); x += 10, ++count)
            sum += image.getPixelAt (x, y).getBrightness();
    return count > 0 ? sum / (float) count : 0.0f;
}
} // namespace quarmelo::test
