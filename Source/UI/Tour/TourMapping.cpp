/*
 * Fits the design space into given bounds once, at construction; later calls only scale by `k` and
 * add the content's origin.
 */
#include "UI/Tour/TourMapping.h"

#include <algorithm>
#include <cmath>

namespace vornith::ui::tour
{
namespace
{
// Halves go to the even neighbour (562.5 -> 562), as in the current
// floating-point rounding mode.
int roundToNearestEven (double value)
{
    return (int) std::nearbyint (value);
}
} // namespace

TourMapping::TourMapping (juce::Rectangle<int> bounds)
{
    // Bounds of 1000 x 900 allow a width of 1600 by height, so 1000 wins; the height becomes 562,
    // the top offset 169 and `k` 0.625.
    const auto width = std::min (bounds.getWidth(), roundToNearestEven (bounds.getHeight() * 16.0 / 9.0));
    const auto height = roundToNearestEven (width * 0.5625);

    contentArea = { bounds.getX() + (bounds.getWidth() - width) / 2, bounds.getY() + (bounds.getHeight() - height) / 2,
                    width, height };
    k = width / (double) designWidth;
}

int TourMapping::length (double designUnits) const
{
    return roundToNearestEven (designUnits * k);
}

juce::Rectangle<int> TourMapping::map (const DesignRect& rectangle) const
{
    return { contentArea.getX() + length (rectangle.x), contentArea.getY() + length (rectangle.y),
             length (rectangle.w), length (rectangle.h) };
}
} // namespace vornith::ui::tour
