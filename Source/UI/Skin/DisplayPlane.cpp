/*
 * Turns the four corners of a screen area into a plane that maps canvas points back to content
 * coordinates. Both factories walk the corners and refuse a quad whose edges do not all turn the
 * same way; only fromQuad also tests each corner against a canvas. They meet in planeOf, which
 * solves the square-to-quad matrix, inverts it and stores the inverse beside the integer bounds.
 * contentPointAt then only applies that stored inverse, so changing a plane's quad afterwards has
 * no effect on the mapping.
 */
#include "UI/Skin/DisplayPlane.h"

#include "UI/Skin/SkinRefusal.h"

#include <cmath>

namespace vornith::skin::native
{
namespace
{
constexpr double smallestTurn = 1e-6;
constexpr double smallestDeterminant = 1e-10;

double cross (juce::Point<double> a, juce::Point<double> b) noexcept
{
    return a.x * b.y - a.y * b.x;
}

/** The turn at corner k + 1, between the edges k -> k + 1 and k + 1 -> k + 2. */
double turnAfter (const DisplayQuad& quad, int k) noexcept
{
    const auto& p0 = quad[(size_t) k];
    const auto& p1 = quad[(size_t) ((k + 1) % 4)];
    const auto& p2 = quad[(size_t) ((k + 2) % 4)];
    // For the square (0,0), (1,0), (1,1), (0,1) and k = 0 the edges are (1,0) and (0,1), so the
    // turn is 1 * 1 - 0 * 0 = 1; listing the corners the other way round gives negative turns.
    return cross (p1 - p0, p2 - p1);
}

bool insideCanvas (juce::Point<double> corner, juce::Point<int> canvas) noexcept
{
    // Comparisons with NaN are false, so a corner that is not finite is outside.
    return corner.x >= 0.0 && corner.x <= canvas.x && corner.y >= 0.0 && corner.y <= canvas.y;
}

/** Whether the turn k keeps the direction of the turn before it (the first
    turn only has to be a turn). */
bool turnIsSound (double turn, double previousTurn, int k) noexcept
{
    // The negated comparison also refuses a NaN turn, besides corners that coincide or lie in one
    // line.
    if (! (std::abs (turn) > smallestTurn))
        return false;

    // Equal signs give a positive product, so either winding passes, while a quad that crosses
    // itself changes sign at some corner and fails.
    return k == 0 || turn * previousTurn > 0.0;
}

juce::Rectangle<int> boundsOf (const DisplayQuad& quad)
{
    auto minX = quad[0].x, maxX = quad[0].x, minY = quad[0].y, maxY = quad[0].y;

    for (const auto& corner : quad)
    {
        minX = std::min (minX, corner.x);
        maxX = std::max (maxX, corner.x);
        minY = std::min (minY, corner.y);
        maxY = std::max (maxY, corner.y);
    }

    // Rounding goes outwards: corners from x = 10.2 to 19.5 give left 10 and width 20 - 10 = 10.
    const auto left = (int) std::floor (minX);
    const auto top = (int) std::floor (minY);
    return { left, top, (int) std::ceil (maxX) - left, (int) std::ceil (maxY) - top };
}

DisplayPlane planeOf (const juce::String& id, const DisplayQuad& quad)
{
    DisplayPlane plane;
    plane.id = id;
    plane.quad = quad;
    plane.bounds = boundsOf (quad);
    plane.inverse = invertProjective (squareToQuad (quad));
    return plane;
}
} // namespace

ProjectiveMatrix squareToQuad (const DisplayQuad& quad)
{
    const auto [x0, y0] = std::pair (quad[0].x, quad[0].y);
    const auto [x1, y1] = std::pair (quad[1].x, quad[1].y);
    const auto [x2, y2] = std::pair (quad[2].x, quad[2].y);
    const auto [x3, y3] = std::pair (quad[3].x, quad[3].y);

    const auto dx1 = x1 - x2, dx2 = x3 - x2, dy1 = y1 - y2, dy2 = y3 - y2;
    const auto sx = x0 - x1 + x2 - x3, sy = y0 - y1 + y2 - y3;
    const auto den = dx1 * dy2 - dx2 * dy1;

    // This is the turn at corner 2 with its sign reversed. The factories have already found it
    // larger than smallestTurn, so the refusal matters to direct callers.
    if (! (std::abs (den) > smallestDeterminant))
        refuse ("Degenerate display quad");

    // For a parallelogram sx and sy are 0, so g and h vanish and the mapping is affine.
    const auto g = (sx * dy2 - dx2 * sy) / den;
    const auto h = (dx1 * sy - sx * dy1) / den;
    return { x1 - x0 + g * x1, x3 - x0 + h * x3, x0, y1 - y0 + g * y1, y3 - y0 + h * y3, y0, g, h, 1.0 };
}

ProjectiveMatrix invertProjective (const ProjectiveMatrix& m)
{
    const auto [a, b, c, d, e, f, g, h, i] = m;
    const ProjectiveMatrix adjugate { e * i - f * h, c * h - b * i, b * f - c * e,
                                      f * g - d * i, a * i - c * g, c * d - a * f,
                                      d * h - e * g, b * g - a * h, a * e - b * d };
    // Expands along the first row of m, whose cofactors stand in the adjugate's first column.
    const auto det = a * adjugate[0] + b * adjugate[3] + c * adjugate[6];

    if (! (std::abs (det) > smallestDeterminant))
        refuse ("Singular display projection");

    ProjectiveMatrix inverse {};

    for (size_t k = 0; k < inverse.size(); ++k)
        inverse[k] = adjugate[k] / det;

    return inverse;
}

juce::Point<double> applyProjective (const ProjectiveMatrix& m, juce::Point<double> p) noexcept
{
    const auto w = m[6] * p.x + m[7] * p.y + m[8];
    return { (m[0] * p.x + m[1] * p.y + m[2]) / w, (m[3] * p.x + m[4] * p.y + m[5]) / w };
}

DisplayPlane DisplayPlane::fromQuad (const juce::String& id, const DisplayQuad& quad, juce::Point<int> canvasSize)
{
    double previousTurn = 0.0;

    for (int k = 0; k < 4; ++k)
    {
        // Only corner k is tested here, but the turn reads the two after it, so a bad later corner
        // can be refused as not convex first.
        if (! insideCanvas (quad[(size_t) k], canvasSize))
            refuse ("Display quad outside canvas");

        const auto turn = turnAfter (quad, k);

        if (! turnIsSound (turn, previousTurn, k))
            refuse ("Display quad must be convex and ordered");

        previousTurn = turn;
    }

    return planeOf (id, quad);
}

DisplayPlane DisplayPlane::fromCornersInsideCanvas (const juce::String& id, const DisplayQuad& quad)
{
    double previousTurn = 0.0;

    for (int k = 0; k < 4; ++k)
    {
        const auto turn = turnAfter (quad, k);

        if (! turnIsSound (turn, previousTurn, k))
            refuse ("Display quad must be convex and ordered");

        previousTurn = turn;
    }

    return planeOf (id, quad);
}

juce::Point<double> DisplayPlane::contentPointAt (juce::Point<double> canvasPoint) const noexcept
{
    return applyProjective (inverse, canvasPoint);
}
} // namespace vornith::skin::native
