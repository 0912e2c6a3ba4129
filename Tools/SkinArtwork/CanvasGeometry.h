#pragma once

// Page units to canvas pixels: the skins are painted at 2 x the page's design
// size, times the generation scale.

#include <juce_graphics/juce_graphics.h>

#include <cmath>

namespace quarmelo::skinart
{
struct CanvasGeometry
{
    explicit CanvasGeometry (double scale) : pixelsPerUnit (2.0 * scale) {}

    juce::Point<int> canvas (int pageWidthUnits, int pageHeightUnits) const
    {
        return { juce::roundToInt (pageWidthUnits * pixelsPerUnit), juce::roundToInt (pageHeightUnits * pixelsPerUnit) };
    }

    /** The pixels a page rectangle covers: edges floored, so rectangles that
        only touch on the page only touch on the canvas; at least 1 x 1. */
    juce::Rectangle<int> pixels (juce::Rectangle<int> frame) const
    {
        const auto x0 = (int) std::floor (frame.getX() * pixelsPerUnit);
        const auto y0 = (int) std::floor (frame.getY() * pixelsPerUnit);
        const auto x1 = juce::jmax (x0 + 1, (int) std::floor (frame.getRight() * pixelsPerUnit));
        const auto y1 = juce::jmax (y0 + 1, (int) std::floor (frame.getBottom() * pixelsPerUnit));
        return { x0, y0, x1 - x0, y1 - y0 };
    }

    /** The exact canvas position of a page point. */
    juce::Point<double> point (juce::Point<int> p) const { return { p.x * pixelsPerUnit, p.y * pixelsPerUnit }; }

    double pixelsPerUnit;
};
} // namespace quarmelo::skinart
