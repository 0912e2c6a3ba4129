#include "UI/Skin/DisplayPlane.h"

#include "UI/Skin/SkinRefusal.h"

#include <cmath>

namespace vornith::skin::native
{
namespace
{
using Point = juce::Point<double>;

constexpr double smallestTurn = 1e-6;
constexpr double smallestDeterminant = 1e-10;

double cross (Point a, Point b) noexcept
{
    return a.x * b.y - a.y * b.x;
}

/** The turn at corner k + 1 of the quad: cross (P[k+1] - P[k], P[k+2] - P[k+1]). */
double turnAfter (const DisplayPlane::Quad& quad, int k) noexcept
{
    const auto& a = quad[(size_t) k];
    const auto& b = quad[(size_t) ((k + 1) % 4)];
    const auto& c = quad[(size_t) ((k + 2) % 4)];
    return cross (b - a, c - b);
}

bool insideCanvas (Point corner, juce::Point<int> canvas) noexcept
{
    return std::isfinite (corner.x) && std::isfinite (corner.y) && corner.x >= 0.0 && corner.y >= 0.0
        && corner.x <= (double) canvas.x && corner.y <= (double) canvas.y;
}

/** Coefficients a, b, c, d, e, f, g, h of the square-to-quad mapping
    x = (a u + b v + c) / (g u + h v + 1), y = (d u + e v + f) / (g u + h v + 1). */
std::array<double, 8> squareToQuad (const DisplayPlane::Quad& quad)
{
    const auto [x0, y0] = std::pair { quad[0].x, quad[0].y };
    const auto [x1, y1] = std::pair { quad[1].x, quad[1].y };
    const auto [x2, y2] = std::pair { quad[2].x, quad[2].y };
    const auto [x3, y3] = std::pair { quad[3].x, quad[3].y };

    const auto dx1 = x1 - x2, dx2 = x3 - x2, dy1 = y1 - y2, dy2 = y3 - y2;
    const auto sx = x0 - x1 + x2 - x3, sy = y0 - y1 + y2 - y3;
    const auto den = dx1 * dy2 - dx2 * dy1;

    if (! (std::abs (den) > smallestDeterminant))
        refuse ("Degenerate display quad");

    const auto g = (sx * dy2 - dx2 * sy) / den;
    const auto h = (dx1 * sy - sx * dy1) / den;

    return { x1 - x0 + g * x1, x3 - x0 + h * x3, x0,
             y1 - y0 + g * y1, y3 - y0 + h * y3, y0,
             g, h };
}

/** The inverse of [[a, b, c], [d, e, f], [g, h, 1]] through its adjugate. */
std::array<double, 9> invert (const std::array<double, 8>& m)
{
    const auto [a, b, c, d, e, f, g, h] = m;
    const std::array<double, 9> adjugate { e - f * h, c * h - b,     b * f - c * e,
                                           f * g - d, a - c * g,     c * d - a * f,
                                           d * h - e * g, b * g - a * h, a * e - b * d };
    const auto det = a * adjugate[0] + b * adjugate[3] + c * adjugate[6];

    if (! (std::abs (det) > smallestDeterminant))
        refuse ("Singular display projection");

    std::array<double, 9> inverse {};

    for (size_t i = 0; i < 9; ++i)
        inverse[i] = adjugate[i] / det;

    return inverse;
}

juce::Rectangle<int> boundsOf (const DisplayPlane::Quad& quad)
{
    auto left = quad[0].x, right = quad[0].x, top = quad[0].y, bottom = quad[0].y;

    for (const auto& corner : quad)
    {
        left = std::min (left, corner.x);
        right = std::max (right, corner.x);
        top = std::min (top, corner.y);
        bottom = std::max (bottom, corner.y);
    }

    const auto x = (int) std::floor (left), y = (int) std::floor (top);
    return { x, y, (int) std::ceil (right) - x, (int) std::ceil (bottom) - y };
}
} // namespace

bool DisplayPlane::isConvexAndOrdered (const Quad& quad)
{
    std::array<double, 4> turns {};

    for (int k = 0; k < 4; ++k)
        turns[(size_t) k] = turnAfter (quad, k);

    for (int k = 0; k < 4; ++k)
        if (! (std::abs (turns[(size_t) k]) > smallestTurn))
            return false;

    return turns[0] * turns[1] > 0.0 && turns[1] * turns[2] > 0.0 && turns[2] * turns[3] > 0.0;
}

DisplayPlane DisplayPlane::fromQuad (const juce::String& id, const Quad& quad, juce::Point<int> canvasSize)
{
    // Each corner is placed before its turn is judged, so a quad that is
    // both misplaced and crossed reports the first fault met.
    double previousTurn = 0.0;

    for (int k = 0; k < 4; ++k)
    {
        if (! insideCanvas (quad[(size_t) k], canvasSize))
            refuse ("Display quad outside canvas");

        const auto turn = turnAfter (quad, k);

        if (! (std::abs (turn) > smallestTurn) || (k > 0 && ! (previousTurn * turn > 0.0)))
            refuse ("Display quad must be convex and ordered");

        previousTurn = turn;
    }

    return fromCheckedQuad (id, quad);
}

DisplayPlane DisplayPlane::fromCheckedQuad (const juce::String& id, const Quad& quad)
{
    DisplayPlane plane;
    plane.id = id;
    plane.quad = quad;
    plane.bounds = boundsOf (quad);
    plane.inverse = invert (squareToQuad (quad));
    return plane;
}

juce::Point<double> DisplayPlane::toCanvas (juce::Point<double> content) const
{
    const auto [a, b, c, d, e, f, g, h] = squareToQuad (quad);
    const auto w = g * content.x + h * content.y + 1.0;
    return { (a * content.x + b * content.y + c) / w, (d * content.x + e * content.y + f) / w };
}

juce::Point<double> DisplayPlane::toContent (juce::Point<double> canvas) const
{
    const auto& m = inverse;
    const auto w = m[6] * canvas.x + m[7] * canvas.y + m[8];
    return { (m[0] * canvas.x + m[1] * canvas.y + m[2]) / w, (m[3] * canvas.x + m[4] * canvas.y + m[5]) / w };
}
} // namespace vornith::skin::native
