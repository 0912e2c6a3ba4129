/*
 * Maps points between a control's flat source frame and the four-cornered area it covers in the
 * picture, in both directions. Construction reads and checks the frame and corners, builds the
 * matrix from the unit square to the quad and inverts it, throwing if any step fails. The mappings
 * go through the unit square, so the matrices know nothing of the frame's position or size. They
 * do not throw: a point without a finite image gives an empty result.
 */
#include "UI/SkinSurface/PerspectivePlane.h"

#include "UI/SkinSurface/JsonNumber.h"

#include <cmath>
#include <stdexcept>

namespace vornith::skin::r27
{
namespace
{
using Corners = std::array<juce::Point<double>, 4>;

// Compared with the cross product of two neighbouring edges, so it is an area in squared pixels
// and not an angle.
constexpr double minimumTurn = 1.0e-8;
constexpr double parallelogramTolerance = 1.0e-10;
constexpr double minimumDeterminant = 1.0e-10;
constexpr double minimumHomogeneous = 1.0e-10;

[[noreturn]] void refuse (const char* message)
{
    throw std::invalid_argument (message);
}

double coordinate (const juce::var& value)
{
    const auto number = finiteJsonNumber (value);

    if (! number)
        refuse ("Non-finite projection coordinate");

    return *number;
}

PerspectivePlane::Frame readFrame (const juce::var& control)
{
    const auto& frame = control["frameNativeDocument"];
    const PerspectivePlane::Frame result { coordinate (frame["x"]), coordinate (frame["y"]),
                                           coordinate (frame["width"]), coordinate (frame["height"]) };

    // nativeToPicture() divides by both sizes, so neither may be zero.
    if (result.width <= 0.0 || result.height <= 0.0)
        refuse ("Empty native source frame");

    return result;
}

// An object that names the source quad commits to it, valid or not; the hit
// quad stands in only when that key is missing altogether.
const juce::var& chosenQuad (const juce::var& control)
{
    static const juce::Identifier sourceKey { "sourcePlaneQuadFullPixels" };

    if (const auto* object = control.getDynamicObject(); object != nullptr && object->hasProperty (sourceKey))
        return control[sourceKey];

    return control["hitQuadFullPixels"];
}

// The order carries meaning: the corners belong to the frame's top left, top right, bottom right
// and bottom left. Starting at another corner would still pass the checks but turn the mapping.
Corners readCorners (const juce::var& quad)
{
    const auto* list = quad.getArray();

    if (list == nullptr || list->size() != 4)
        refuse ("Interaction plane needs four ordered corners");

    Corners corners;

    for (int i = 0; i < 4; ++i)
    {
        const auto* corner = list->getReference (i).getArray();

        if (corner == nullptr || corner->size() != 2)
            refuse ("Invalid interaction plane corner");

        corners[(size_t) i] = { coordinate (corner->getReference (0)), coordinate (corner->getReference (1)) };
    }

    return corners;
}

double cross (juce::Point<double> first, juce::Point<double> second) noexcept
{
    return first.x * second.y - first.y * second.x;
}

// Strictly convex with every turn the same way round, in either direction.
// A turn that overflowed is left to the determinant test.
void checkConvex (const Corners& p)
{
    // Corners (0,0), (100,0), (100,50), (0,50) give four turns of 5000; listed the other way round
    // they give -5000 and pass too. Swapping the last two gives 5000, -5000, -5000, 5000, a
    // crossed shape that is refused.
    const std::array<juce::Point<double>, 4> edges { p[1] - p[0], p[2] - p[1], p[3] - p[2], p[0] - p[3] };
    std::array<double, 4> turns {};

    for (size_t i = 0; i < 4; ++i)
        turns[i] = cross (edges[i], edges[(i + 1) % 4]);

    for (const auto turn : turns)
        if (std::abs (turn) < minimumTurn)
            refuse ("Interaction plane is degenerate or self-intersecting");

    // Three neighbouring products are enough to show that all four signs agree.
    for (size_t i = 0; i < 3; ++i)
        if (turns[i] * turns[i + 1] <= 0.0)
            refuse ("Interaction plane is degenerate or self-intersecting");
}

// The homography taking the unit square's corners (0,0), (1,0), (1,1), (0,1)
// onto the quad's corners in that order.
PerspectivePlane::Matrix squareToQuad (const Corners& p)
{
    // Both sums are zero for a parallelogram, which needs no perspective, so g and h stay 0. For
    // (0,0), (100,0), (80,50), (20,50), sx is -40, sy 0 and den -3000, giving g = 0 and h = 2/3.
    // The square's centre then lands on (50, 31.25), not at half height.
    const auto sx = p[0].x - p[1].x + p[2].x - p[3].x;
    const auto sy = p[0].y - p[1].y + p[2].y - p[3].y;
    auto g = 0.0, h = 0.0;

    if (std::abs (sx) + std::abs (sy) > parallelogramTolerance)
    {
        const auto den = (p[1].x - p[2].x) * (p[3].y - p[2].y) - (p[3].x - p[2].x) * (p[1].y - p[2].y);
        g = (sx * (p[3].y - p[2].y) - (p[3].x - p[2].x) * sy) / den;
        h = ((p[1].x - p[2].x) * sy - sx * (p[1].y - p[2].y)) / den;
    }

    return { p[1].x - p[0].x + g * p[1].x, p[3].x - p[0].x + h * p[3].x, p[0].x,
             p[1].y - p[0].y + g * p[1].y, p[3].y - p[0].y + h * p[3].y, p[0].y,
             g,                            h,                            1.0 };
}

// The cofactors divided by the determinant. For a parallelogram the determinant is its signed
// area, so a 100 by 50 rectangle gives 5000 or -5000, depending on the corner order.
PerspectivePlane::Matrix invert (const PerspectivePlane::Matrix& m)
{
    const auto [a, b, c, d, e, f, g, h, i] = m;
    const auto det = a * (e * i - f * h) + b * (f * g - d * i) + c * (d * h - e * g);

    if (! std::isfinite (det) || std::abs (det) < minimumDeterminant)
        refuse ("Singular interaction plane");

    const auto k = 1.0 / det;
    const PerspectivePlane::Matrix inverse { k * (e * i - f * h), k * (c * h - b * i), k * (b * f - c * e),
                                             k * (f * g - d * i), k * (a * i - c * g), k * (c * d - a * f),
                                             k * (d * h - e * g), k * (b * g - a * h), k * (a * e - b * d) };

    // With enormous corners a cofactor the determinant does not use can
    // still overflow; such a plane could never map a pixel back.
    for (const auto entry : inverse)
        if (! std::isfinite (entry))
            refuse ("Singular interaction plane");

    return inverse;
}

std::optional<juce::Point<double>> project (const PerspectivePlane::Matrix& m, double x, double y) noexcept
{
    const auto w = m[6] * x + m[7] * y + m[8];

    // Near w = 0 the point lies on the plane's horizon and has no usable image. A negative w is
    // accepted.
    if (! std::isfinite (w) || std::abs (w) < minimumHomogeneous)
        return std::nullopt;

    const juce::Point<double> result { (m[0] * x + m[1] * y + m[2]) / w, (m[3] * x + m[4] * y + m[5]) / w };

    if (! std::isfinite (result.x) || ! std::isfinite (result.y))
        return std::nullopt;

    return result;
}
} // namespace

PerspectivePlane::PerspectivePlane (const juce::var& control)
    : frame (readFrame (control))
{
    const auto corners = readCorners (chosenQuad (control));
    // Must precede squareToQuad(): its den is, apart from the sign, the turn at the third corner,
    // so this check keeps it from being zero.
    checkConvex (corners);
    forward = squareToQuad (corners);
    inverse = invert (forward);
}

std::optional<juce::Point<double>> PerspectivePlane::nativeToPicture (juce::Point<double> native) const noexcept
{
    // With a frame at 10, 20 sized 200 by 100, the point (110, 70) becomes (0.5, 0.5). Points
    // outside the frame are not clamped but carried on along the same plane.
    return project (forward, (native.x - frame.x) / frame.width, (native.y - frame.y) / frame.height);
}

// A result does not mean the picture point lies inside the quad: outside it, the native point
// simply falls outside the frame, and the caller must test for that if it matters.
std::optional<juce::Point<double>> PerspectivePlane::pictureToNative (juce::Point<double> picture) const noexcept
{
    const auto unit = project (inverse, picture.x, picture.y);

    if (! unit.has_value())
        return std::nullopt;

    const juce::Point<double> native { frame.x + unit->x * frame.width, frame.y + unit->y * frame.height };

    // An enormous unit point can still overflow once scaled to the frame.
    if (! std::isfinite (native.x) || ! std::isfinite (native.y))
        return std::nullopt;

    return native;
}
} // namespace vornith::skin::r27
