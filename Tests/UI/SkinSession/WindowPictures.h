#pragma once

// What the skin session window tests share about the pictures they take: where
// pictures for review by eye go, the size the skins are drawn at, and how far
// two pictures of the window differ.

#include <juce_graphics/juce_graphics.h>

namespace quarmelo::test
{
/** The folder QUARMELO_SCREENSHOT_DIR names, or "" when no pictures are asked for. */
juce::String screenshotFolder();

/** A quarter of the installed size keeps every control and display and is
    drawn in seconds; pictures for review by eye take the skins at their
    installed size. */
double windowTestSkinScale();

/** The share of pixels two pictures of one size disagree on: a pixel differs
    when its red, green and blue differ by more than `tolerance` in sum. 1
    when the sizes differ or the pictures are empty. */
double differingShare (const juce::Image& a, const juce::Image& b, int tolerance = 0);
} // namespace quarmelo::test
