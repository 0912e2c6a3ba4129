/*
 * Fits the board canvas into a component and maps canvas rectangles to the component pixels that
 * must be repainted. Both public functions take scale and origin from the same float calculation,
 * so a repaint lands where the picture was drawn. Repaint edges are then rounded outwards and
 * clamped, so extreme sizes cannot overflow an int.
 */
#include "UI/SkinSession/Effects/EffectsCanvasFit.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vornith::skin::native::effects
{
namespace
{
    struct Fit
    {
        float scale, originX, originY;
    };

    Fit fitOf (juce::Point<int> canvas, int width, int height) noexcept
    {
        const auto canvasWidth = (float) canvas.x;
        const auto canvasHeight = (float) canvas.y;
        // The smaller ratio lets the whole canvas fit. An 800 x 400 canvas in a 400 x 400
        // component gets scale 0.5 and a y origin of 100. Both canvas sides must be non-zero.
        const float scale = std::min ((float) width / canvasWidth, (float) height / canvasHeight);
        return { scale, ((float) width - canvasWidth * scale) * 0.5f, ((float) height - canvasHeight * scale) * 0.5f };
    }

    juce::int64 clampedToInt (double value) noexcept
    {
        constexpr auto lowest = (double) std::numeric_limits<int>::min();
        constexpr auto highest = (double) std::numeric_limits<int>::max();
        if (! (value >= lowest)) // also NaN
            return std::numeric_limits<int>::min();
        if (value >= highest + 1.0)
            return std::numeric_limits<int>::max();
        // The result is 64 bits wide so that callers can subtract two extreme edges without
        // overflow.
        return (juce::int64) value;
    }

    int toInt (juce::int64 value) noexcept
    {
        return (int) std::clamp<juce::int64> (value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    }
} // namespace

juce::AffineTransform canvasFit (juce::Point<int> canvas, int width, int height) noexcept
{
    const auto fit = fitOf (canvas, width, height);
    return juce::AffineTransform::scale (fit.scale).translated (fit.originX, fit.originY);
}

juce::Rectangle<int> canvasRepaintArea (juce::Rectangle<int> canvasArea, juce::Point<int> canvas, int width,
                                        int height) noexcept
{
    // Tested before the fit, which divides by these sides.
    if (canvas.x <= 0 || canvas.y <= 0)
        return {};

    const auto fit = fitOf (canvas, width, height);
    const float x0 = (float) canvasArea.getX() * fit.scale + fit.originX;
    const float y0 = (float) canvasArea.getY() * fit.scale + fit.originY;
    const float x1 = x0 + (float) canvasArea.getWidth() * fit.scale;
    const float y1 = y0 + (float) canvasArea.getHeight() * fit.scale;

    const auto left = clampedToInt (std::floor (x0));
    const auto top = clampedToInt (std::floor (y0));
    const auto right = clampedToInt (std::ceil (x1));
    const auto bottom = clampedToInt (std::ceil (y1));
    // Moving the origin back by 1 and adding 2 to the size gives the margin on both sides: edges
    // 10 and 20 become x 9 and width 12. A negative size becomes 0.
    return { toInt (left - 1), toInt (top - 1), toInt (std::max<juce::int64> (right - left + 2, 0)),
             toInt (std::max<juce::int64> (bottom - top + 2, 0)) };
}
} // namespace vornith::skin::native::effects
