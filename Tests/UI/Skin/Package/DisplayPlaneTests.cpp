// Display planes: the quad rules of fromQuad, the bounds, and the projective
// mapping between the content square and the quad in both directions.

#include "TestFolders.h"

#include "UI/Skin/DisplayPlane.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace
{
using quarmelo::test::refusalOf;
using namespace vornith::skin::native;

const juce::Point<int> canvas { 200, 100 };

juce::String refusalOfQuad (const DisplayQuad& quad)
{
    return refusalOf ([&] { DisplayPlane::fromQuad ("display", quad, canvas); });
}

void expectNear (juce::Point<double> actual, juce::Point<double> expected, double tolerance, const char* what)
{
    EXPECT_NEAR (actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR (actual.y, expected.y, tolerance) << what;
}

const std::array<juce::Point<double>, 4> unitCorners { { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } } };

TEST (DisplayPlane, QuadRulesInCheckOrder)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        const char* what;
        DisplayQuad quad;
        const char* refusal;
    } cases[] = {
        { "a clockwise quad", { { { 10, 10 }, { 90, 12 }, { 85, 60 }, { 12, 55 } } }, "" },
        { "the same quad counter-clockwise", { { { 10, 10 }, { 12, 55 }, { 85, 60 }, { 90, 12 } } }, "" },
        { "corners on the canvas edges", { { { 0, 0 }, { 200, 0 }, { 200, 100 }, { 0, 100 } } }, "" },
        { "corners 2 and 3 swapped", { { { 10, 10 }, { 90, 12 }, { 12, 55 }, { 85, 60 } } },
          "Display quad must be convex and ordered" },
        { "a concave corner", { { { 10, 10 }, { 90, 10 }, { 40, 30 }, { 10, 90 } } }, "Display quad must be convex and ordered" },
        { "a corner on the line of its neighbours", { { { 10, 10 }, { 50, 10 }, { 90, 10 }, { 10, 90 } } },
          "Display quad must be convex and ordered" },
        { "a corner past the right edge", { { { 10, 10 }, { 200.5, 12 }, { 85, 60 }, { 12, 55 } } }, "Display quad outside canvas" },
        { "a corner above the canvas", { { { 10, -0.01 }, { 90, 12 }, { 85, 60 }, { 12, 55 } } }, "Display quad outside canvas" },
        { "a corner that is not a number", { { { nan, 10 }, { 90, 12 }, { 85, 60 }, { 12, 55 } } }, "Display quad outside canvas" },
        // Corner by corner: the failed first turn is found before corner 1
        // is seen to lie outside.
        { "a crossed quad with a corner outside", { { { 10, 10 }, { 300, 10 }, { 300, 10 }, { 10, 90 } } },
          "Display quad must be convex and ordered" },
    };

    for (const auto& row : cases)
        EXPECT_EQ (refusalOfQuad (row.quad), juce::String (row.refusal)) << row.what;
}

TEST (DisplayPlane, BoundsAreTheWholePixelsHoldingTheQuad)
{
    const auto plane = DisplayPlane::fromQuad ("display", { { { 10.5, 10.2 }, { 90.9, 12 }, { 85, 60.01 }, { 12, 55 } } }, canvas);

    EXPECT_EQ (plane.id, "display");
    EXPECT_EQ (plane.bounds, juce::Rectangle<int> (10, 10, 81, 51));
}

TEST (DisplayPlane, ParallelogramMapsAffinely)
{
    const DisplayQuad quad { { { 20, 10 }, { 120, 30 }, { 140, 90 }, { 40, 70 } } };
    const auto forward = squareToQuad (quad);

    EXPECT_NEAR (forward[6], 0.0, 1e-12);
    EXPECT_NEAR (forward[7], 0.0, 1e-12);

    for (size_t k = 0; k < 4; ++k)
        expectNear (applyProjective (forward, unitCorners[k]), quad[k], 1e-9, "corner");

    // An affine map keeps midpoints: the square's centre lands on the centroid.
    expectNear (applyProjective (forward, { 0.5, 0.5 }), { 80, 50 }, 1e-9, "centre");
    expectNear (applyProjective (forward, { 0.25, 0.0 }), { 45, 15 }, 1e-9, "quarter of the top edge");
}

TEST (DisplayPlane, TrapezoidMapsProjectively)
{
    const DisplayQuad quad { { { 40, 10 }, { 160, 10 }, { 190, 90 }, { 10, 90 } } };
    const auto forward = squareToQuad (quad);

    EXPECT_GT (std::abs (forward[7]), 1e-6); // foreshortened along v

    for (size_t k = 0; k < 4; ++k)
        expectNear (applyProjective (forward, unitCorners[k]), quad[k], 1e-9, "corner");

    // A projective map keeps lines: the square's centre, where its diagonals
    // cross, lands where the quad's diagonals cross. For this symmetric
    // trapezoid that is x = 100, y where the diagonal 40,10 -> 190,90 meets x = 100.
    const auto crossing = 10.0 + (100.0 - 40.0) / (190.0 - 40.0) * 80.0;
    expectNear (applyProjective (forward, { 0.5, 0.5 }), { 100, crossing }, 1e-9, "centre");
    // Straight lines stay straight: the top edge's midpoint stays on it.
    EXPECT_NEAR (applyProjective (forward, { 0.5, 0.0 }).y, 10.0, 1e-9);
}

/** A convex quad with corners on an ellipse at sorted random angles. */
DisplayQuad randomConvexQuad (std::mt19937& random)
{
    std::uniform_real_distribution<double> angle (0.0, juce::MathConstants<double>::twoPi);
    std::uniform_real_distribution<double> radius (10.0, 45.0);
    std::array<double, 4> angles;

    for (;;)
    {
        for (auto& a : angles)
            a = angle (random);

        std::sort (angles.begin(), angles.end());
        const auto smallestGap = std::min ({ angles[1] - angles[0], angles[2] - angles[1], angles[3] - angles[2],
                                             angles[0] + juce::MathConstants<double>::twoPi - angles[3] });

        if (smallestGap > 0.2)
            break;
    }

    const auto rx = radius (random) * 2.0, ry = radius (random);
    DisplayQuad quad;

    for (size_t k = 0; k < 4; ++k)
        quad[k] = { 100.0 + rx * std::cos (angles[k]), 50.0 + ry * std::sin (angles[k]) };

    return quad;
}

TEST (DisplayPlane, ForwardThenInverseIsTheIdentityOverRandomConvexQuads)
{
    std::mt19937 random (20261215);
    std::uniform_real_distribution<double> unit (0.0, 1.0);

    for (int trial = 0; trial < 500; ++trial)
    {
        const auto quad = randomConvexQuad (random);
        const auto plane = DisplayPlane::fromQuad ("display", quad, canvas);
        const auto forward = squareToQuad (quad);

        for (size_t k = 0; k < 4; ++k)
            expectNear (plane.contentPointAt (quad[k]), unitCorners[k], 1e-9, "corner back to the square");

        for (int sample = 0; sample < 20; ++sample)
        {
            const juce::Point<double> content { unit (random), unit (random) };
            const auto onCanvas = applyProjective (forward, content);

            EXPECT_TRUE (plane.bounds.toDouble().expanded (1e-9).contains (onCanvas));
            expectNear (plane.contentPointAt (onCanvas), content, 1e-9, "round trip");
        }
    }
}

TEST (DisplayPlane, ReaderFormChecksTurnsOnly)
{
    // The manifest reader has already placed every corner; it gets the
    // convexity rule and the same bounds and mapping.
    const DisplayQuad quad { { { 10, 10 }, { 90, 12 }, { 85, 60 }, { 12, 55 } } };
    const auto fromReader = DisplayPlane::fromCornersInsideCanvas ("display", quad);
    const auto checked = DisplayPlane::fromQuad ("display", quad, canvas);

    EXPECT_EQ (fromReader.bounds, checked.bounds);
    EXPECT_EQ (fromReader.inverse, checked.inverse);
    EXPECT_EQ (refusalOf ([] { DisplayPlane::fromCornersInsideCanvas ("d", { { { 10, 10 }, { 90, 12 }, { 12, 55 }, { 85, 60 } } }); }),
               "Display quad must be convex and ordered");
}
} // namespace
