#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vornith::skin::native::effects
{
/** The board canvas scaled uniformly into a width x height component and
    centred; the bands left over stay unpainted. Single precision, as the
    repaint rectangles below, so both agree on every pixel. */
juce::AffineTransform canvasFit (juce::Point<int> canvas, int width, int height) noexcept;

/** The component rectangle that shows a canvas rectangle under that fit,
    grown by one pixel on every side (the edges of a scaled picture smear
    into their neighbours); edges beyond the int range are clamped. Empty
    for an empty canvas. */
juce::Rectangle<int> canvasRepaintArea (juce::Rectangle<int> canvasArea, juce::Point<int> canvas, int width,
                                        int height) noexcept;
} // namespace vornith::skin::native::effects
