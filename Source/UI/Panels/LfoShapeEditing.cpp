/*
 * Geometry and point editing for LFO shapes, without any state of its own. A screen position is
 * converted to shape coordinates, with x from 0 to 1 and y from -1 to 1, and can then be snapped
 * and inserted. Insertion does not snap by itself, so the caller must do that first. The point
 * functions rely on points ordered by x and leave the first and last in place.
 */
#include "UI/Panels/LfoShapeEditing.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vornith::ui044::lfoedit
{
namespace
{
    constexpr float minimumGap = 1.0e-6f;
    constexpr float tinySpan = 1.0e-8f;
    constexpr float infinity = std::numeric_limits<float>::infinity();
} // namespace

// Leaves a margin of 8 on each side: 200 by 100 at the origin gives a plot of 184 by 84 at (8, 8).
// Smaller bounds end at size 0, not below.
PlotArea PlotArea::of (juce::Rectangle<float> bounds) noexcept
{
    return { bounds.getX() + 8.0f, bounds.getY() + 8.0f, std::max (bounds.getWidth() - 16.0f, 0.0f),
             std::max (bounds.getHeight() - 16.0f, 0.0f) };
}

// Screen y grows downwards, so shape y 1 is the top edge and -1 the bottom.
juce::Point<float> PlotArea::toScreen (float x, float y) const noexcept
{
    return { x0 + x * w, y0 + h * 0.5f - y * h * 0.5f };
}

juce::Point<float> PlotArea::toShape (juce::Point<float> screen) const noexcept
{
    // An empty plot gives 0 instead of dividing by zero. Positions outside the plot are not
    // clamped here.
    return { w > 0.0f ? (screen.x - x0) / w : 0.0f, h > 0.0f ? (y0 + h * 0.5f - screen.y) * 2.0f / h : 0.0f };
}

bool PlotArea::contains (juce::Point<float> screen) const noexcept
{
    return screen.x >= x0 && screen.y >= y0 && screen.x < x0 + w && screen.y < y0 + h;
}

bool isVisiblePoint (const dsp::mod::EditableShape& shape, int index) noexcept
{
    const int count = (int) shape.count;
    if (index < 0 || index >= count)
        return false;
    if (shape.baseline == 0 || (index > 0 && index < count - 1))
        return true;
    // Over a baseline, bit 0 of the mode shows the first point and bit 1 the last.
    return index == 0 ? (shape.baselineMode & 1u) != 0 : (shape.baselineMode & 2u) != 0;
}

int visiblePointCount (const dsp::mod::EditableShape& shape) noexcept
{
    int visible = 0;
    for (int i = 0; i < (int) shape.count; ++i)
        visible += isVisiblePoint (shape, i) ? 1 : 0;
    return visible;
}

float roundHalfAway (float v) noexcept
{
    return std::round (v);
}

float snapX (const dsp::mod::EditableShape& shape, float x) noexcept
{
    x = std::isfinite (x) ? std::clamp (x, 0.0f, 1.0f) : 0.0f;
    if (shape.timeGrid != 0)
    {
        const float n = (float) std::min<std::uint32_t> (shape.timeGrid, 64);
        // With 12 divisions, 0.3 becomes 3.6, rounds to 4 and returns 0.333.
        x = roundHalfAway (x * n) / n;
    }
    return x;
}

float snapY (const dsp::mod::EditableShape& shape, const PitchGrid& grid, float y) noexcept
{
    y = std::isfinite (y) ? std::clamp (y, -1.0f, 1.0f) : 0.0f;
    // An active pitch step takes precedence, and the value grid is then not used.
    if (grid.step > 0.0f)
    {
        // A route that sweeps almost nothing cannot be divided by below, so the value stays
        // unsnapped.
        if (std::abs (grid.span) < tinySpan)
            return y;
        float semitones = grid.span * y + grid.offset;
        if (! std::isfinite (semitones))
            semitones = 0.0f;
        if (std::isfinite (grid.step))
            semitones = roundHalfAway (semitones / grid.step) * grid.step;
        const float snapped = (semitones - grid.offset) / grid.span;
        // The nearest step can lie outside the sweep: with span 7 and step 12, y 1 rounds to 12
        // semitones, or 1.71, and is clamped to 1.
        return std::isfinite (snapped) ? std::clamp (snapped, -1.0f, 1.0f) : y;
    }
    if (shape.valueGrid != 0)
    {
        const float n = (float) std::min<std::uint32_t> (shape.valueGrid, 64);
        const float u = std::clamp ((y + 1.0f) * 0.5f, 0.0f, 1.0f);
        y = roundHalfAway (u * n) / n * 2.0f - 1.0f;
    }
    return y;
}

FreeRange freeRange (float previousX, float nextX) noexcept
{
    // Each bound moves one float further inwards past the gap. Neighbours closer than two gaps
    // leave a low end above the high end, so nothing fits between them.
    return { std::nextafter (previousX + minimumGap, infinity), std::nextafter (nextX - minimumGap, -infinity) };
}

bool insertPoint (dsp::mod::EditableShape& shape, float x, float y, int& inserted) noexcept
{
    const int count = (int) shape.count;
    if (count >= (int) dsp::mod::EditableShape::maximumPoints || count < 2)
        return false;
    // Finds the first point at or beyond x: with points at 0, 0.5 and 1, x 0.7 gives index 2. The
    // last index is the limit, so a new point cannot follow the endpoint.
    int j = 1;
    while (j < count - 1 && x > shape.points[(std::size_t) j].x)
        ++j;
    if (! freeRange (shape.points[(std::size_t) j - 1].x, shape.points[(std::size_t) j].x).contains (x))
        return false;
    // Copied from the back so that no point is overwritten before it has moved.
    for (int i = count; i > j; --i)
        shape.points[(std::size_t) i] = shape.points[(std::size_t) i - 1];
    shape.points[(std::size_t) j] = { x, y, 0.0f, 0 };
    shape.count = (std::uint32_t) count + 1;
    inserted = j;
    return true;
}

bool removePoint (dsp::mod::EditableShape& shape, int index) noexcept
{
    const int count = (int) shape.count;
    if (index <= 0 || index >= count - 1)
        return false;
    for (int i = index; i < count - 1; ++i)
        shape.points[(std::size_t) i] = shape.points[(std::size_t) i + 1];
    // Clears the slot left over by the shift, so no old point remains beyond the count.
    shape.points[(std::size_t) count - 1] = {};
    shape.count = (std::uint32_t) count - 1;
    return true;
}

float bentCurve (float start, float dy) noexcept
{
    // A movement of 100 changes the curve by 1, and downward movement lowers it: 50 from 0 gives
    // -0.5.
    const float curve = start - dy / 100.0f;
    return std::isfinite (curve) ? std::clamp (curve, -1.0f, 1.0f) : start;
}
} // namespace vornith::ui044::lfoedit
