#pragma once

// Pixel readings the capture tests compare pictures by.

#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace quarmelo::test
{
/** A transparent software ARGB picture of w x h with `paint` run on it at `scale`. */
juce::Image paintedPicture (int width, int height, float scale, const std::function<void (juce::Graphics&)>& paint);

/** The largest alpha of any pixel. */
int largestAlpha (const juce::Image& image);

/** The largest alpha inside `area` (image pixels). */
int largestAlphaIn (const juce::Image& image, juce::Rectangle<int> area);

/** Same size and the same colour at every pixel. */
bool samePictures (const juce::Image& a, const juce::Image& b);

/** Pixels whose channels differ by more than `tolerance` in any channel;
    every pixel when the sizes differ. */
int pixelsDifferingBeyond (const juce::Image& a, const juce::Image& b, int tolerance);

/** The colour (red, green, blue) of the most opaque pixel. */
juce::Colour mostOpaqueColour (const juce::Image& image);
} // namespace quarmelo::test
