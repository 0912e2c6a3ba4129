// Display planes: the square-to-quad mapping and its inverse, and the
// corner-by-corner checks of planes measured at run time.

#include "TestFolders.h"

#include "UI/Skin/DisplayPlane.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
using vornith::skin::native::DisplayPlane;
using Quad = DisplayPlane::Quad;

void expectNear (juce::Point<double> actual, juce::Point<double> expected, double tolerance, const char* what)
{
    EXPECT_NEAR (actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR (actual.y, expected.y, tolerance) << what;
}

TEST (DisplayPlane, MapsTheUnitSquareOntoAParallelogramAffinely)
{
    const Quad quad { { { 10, 10 }, { 50, 14 }, { 54, 44 }, { 14, 40 } } };
    const auto plane = DisplayPlane::fromQuad ("screen", quad, { 64, 48 });

    // A parallelogram is an affine image of the square: no perspective row.
    EXPECT_NEAR (plane.inverse[6], 0.0, 1e-12);
    EXPECT_NEAR (plane.inverse[7], 0.0, 1e-12);
    expectNear (plane.toCanvas ({ 0.5, 0.5 }), { 32, 27 }, 1e-9, "centre");
    expectNear (plane.toCanvas ({ 0.25, 0.0 }), { 20, 11 }, 1e-9, "top edge");
    expectNear (plane.toContent ({ 32, 27 }), { 0.5, 0.5 }, 1e-9, "centre back");
    EXPECT_EQ (plane.bounds, juce::Rectangle<int> (10, 10, 44, 34));
}

TEST (DisplayPlane, MapsTheUnitSquareOntoATrapezoidInPerspective)
{
    const Quad quad { { { 20, 10 }, { 44, 10 }, { 60, 40 }, { 4, 40 } } };
    const auto plane = DisplayPlane::fromQuad ("screen", quad, { 64, 48 });

    for (size_t k = 0; k < 4; ++k)
    {
        const juce::Point<double> corner { k == 1 || k == 2 ? 1.0 : 0.0, k >= 2 ? 1.0 : 0.0 };
        expectNear (plane.toCanvas (corner), quad[k], 1e-9, "corner");
        expectNear (plane.toContent (quad[k]), corner, 1e-9, "corner back");
    }

    // The far (short) edge is foreshortened: the content's middle row lies
    // nearer it than the canvas middle, and the centre stays on the axis.
    const auto centre = plane.toCanvas ({ 0.5, 0.5 });
    EXPECT_NEAR (centre.x, 32.0, 1e-9);
    EXPECT_LT (centre.y, 25.0);
    EXPECT_NE (plane.inverse[7], 0.0);
    EXPECT_EQ (plane.bounds, juce::Rectangle<int> (4, 10, 56, 30));
}

TEST (DisplayPlane, InverseUndoesForwardOverRandomConvexQuads)
{
    std::mt19937 random (20261215);
    std::uniform_real_distribution<double> jitter (-12.0, 12.0);
    std::uniform_real_distribution<double> unit (0.0, 1.0);
    int planes = 0;

    while (planes < 500)
    {
        const Quad quad { { { 20 + jitter (random), 20 + jitter (random) },
                            { 100 + jitter (random), 20 + jitter (random) },
                            { 100 + jitter (random), 80 + jitter (random) },
                            { 20 + jitter (random), 80 + jitter (random) } } };

        if (! DisplayPlane::isConvexAndOrdered (quad))
            continue;

        const auto plane = DisplayPlane::fromQuad ("screen", quad, { 128, 128 });
        ++planes;

        for (int i = 0; i < 8; ++i)
        {
            const juce::Point<double> content { unit (random), unit (random) };
            expectNear (plane.toContent (plane.toCanvas (content)), content, 1e-9, "round trip");
        }
    }
}

TEST (DisplayPlane, FromQuadChecksEachCornerBeforeItsTurn)
{
    const juce::Point<int> canvas { 64, 48 };
    const struct { const char* name; Quad quad; const char* refusal; } cases[] {
        { "on the edges", { { { 0, 0 }, { 64, 0 }, { 64, 48 }, { 0, 48 } } }, "" },
        { "counter-clockwise", { { { 0, 0 }, { 0, 48 }, { 64, 48 }, { 64, 0 } } }, "" },
        { "corner 0 not finite", { { { std::nan (""), 0 }, { 64, 0 }, { 64, 48 }, { 0, 48 } } }, "Display quad outside canvas" },
        { "corner 1 outside", { { { 0, 0 }, { 65, 0 }, { 64, 48 }, { 0, 48 } } }, "Display quad outside canvas" },
        { "corners 2 and 3 swapped", { { { 0, 0 }, { 64, 0 }, { 0, 48 }, { 64, 48 } } }, "Display quad must be convex and ordered" },
        // Crossed at corner 2 is found before corner 3 is placed.
        { "crossed, then outside", { { { 0, 0 }, { 64, 0 }, { 0, 48 }, { 70, 48 } } }, "Display quad must be convex and ordered" },
        { "corner 1 on the line", { { { 0, 0 }, { 32, 0 }, { 64, 0 }, { 0, 48 } } }, "Display quad must be convex and ordered" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (quarmelo::test::refusalOf ([&] { DisplayPlane::fromQuad ("screen", c.quad, canvas); }), c.refusal)
            << c.name;
}
} // namespace
