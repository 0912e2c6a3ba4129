#pragma once

// How the tour's 1600 x 900 design space sits in the tour's bounds.

#include "UI/Tour/TourFrames.h"

#include <juce_graphics/juce_graphics.h>

namespace vornith::ui::tour
{
/** The largest 16:9 area that fits the bounds' width and height, centred, and
    the scale from design units to pixels. Painting, layout and hit-testing all
    place the design rectangles through it, so a highlight is drawn exactly
    where a click on it is taken. */
class TourMapping
{
public:
    static constexpr int designWidth = 1600;
    static constexpr int designHeight = 900;

    explicit TourMapping (juce::Rectangle<int> bounds);

    /** Where the picture is drawn. */
    juce::Rectangle<int> content() const { return contentArea; }

    /** Pixels per design unit. */
    double scale() const { return k; }

    /** A design rectangle in pixels, each value rounded on its own. */
    juce::Rectangle<int> map (const DesignRect& rectangle) const;

    /** A design length in pixels, rounded. */
    int length (double designUnits) const;

private:
    juce::Rectangle<int> contentArea;
    double k = 0.0;
};
} // namespace vornith::ui::tour
