#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vornith::wireframe
{
/** The width, in the context's own units, of a line one device pixel wide:
    wireframe outlines stay one crisp pixel at any window size and display
    scale. A scale that is not a positive finite number counts as 1. */
float hairlineWidth (juce::Graphics& g);

/** The same for a known physical pixel scale. */
float hairlineWidthAtScale (float pixelScale);

/** The rectangle an outline of `lineWidth` is drawn on so that its ink stays
    inside `area`: inset by half the line on every side, never below 0. */
juce::Rectangle<float> insetForOutline (juce::Rectangle<float> area, float lineWidth);

/** The part of a box framed by a hairline that its lettering may fill: at
    least `minimum` units in from each side, and always far enough for the
    frame's hairline, the glow the lettering draws past its outline and some
    clear space (a pixel and a half beside the frame's sides, half a pixel
    above and below). At small window sizes a fixed inset leaves no pixel
    between the frame and the first or last letter, which then reads as cut
    off. */
juce::Rectangle<int> textAreaInFrame (juce::Graphics& g, juce::Rectangle<int> box, juce::Point<int> minimum);
} // namespace vornith::wireframe
