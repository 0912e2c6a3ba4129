// Perspective planes: construction from a projected control's JSON with
// every refusal, the homography's terms on worked quads, and the mappings
// between native points and picture pixels in both directions.

#include "UI/SkinSurface/PerspectivePlane.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace
{
using vornith::skin::r27::PerspectivePlane;
using Point = juce::Point<double>;

// JUCE's parser answers a syntax error with a void var instead of throwing, so a typo in a test's
// JSON would reach the constructor as a control with no properties and could pass for a refusal.
juce::var parsed (const char* json)
{
    return juce::JSON::parse (juce::String (json));
}

// Gives the message of the refusal, or an empty string when construction succeeds, so a control
// that is wrongly accepted shows up as a mismatch against the expected text. Only
// std::invalid_argument is caught; an exception of another type escapes and fails the test.
juce::String refusalOf (const juce::var& control)
{
    try
    {
        PerspectivePlane plane (control);
        return {};
    }
    catch (const std::invalid_argument& refusal)
    {
        return refusal.what();
    }
}

// Both arguments are pasted in unquoted, so they must be complete JSON values themselves.
juce::var controlWith (const char* frame, const char* quad)
{
    // The raw pointer belongs to a temporary String that lives until this full expression ends,
    // long enough for parsed() to copy the text.
    return parsed ((juce::String ("{\"frameNativeDocument\":") + frame + ",\"sourcePlaneQuadFullPixels\":" + quad + "}")
                       .toRawUTF8());
}

// A 10 x 10 frame at the origin makes the worked numbers easy to follow: a native coordinate
// divided by 10 is its position in the unit square, so (5, 5) is (0.5, 0.5).
constexpr const char* smallFrame = R"({"x":0,"y":0,"width":10,"height":10})";
constexpr const char* wideFrame = R"({"x":0,"y":0,"width":100,"height":50})";
// Corners run top-left, top-right, bottom-right, bottom-left as the frame sees them. The top edge
// is 100 wide and the bottom 60, which is what gives this quad a real perspective term.
constexpr const char* trapezoid = "[[0,0],[100,0],[80,60],[20,60]]";
constexpr const char* rectangle = "[[0,0],[200,0],[200,100],[0,100]]";

// ASSERT needs a function returning void and leaves only this helper, so a missing point is
// reported without reading an empty optional and the calling test goes on to its next row.
void expectPoint (std::optional<Point> actual, Point expected, const char* what)
{
    ASSERT_TRUE (actual.has_value()) << what;
    EXPECT_NEAR (actual->x, expected.x, 1e-9) << what;
    EXPECT_NEAR (actual->y, expected.y, 1e-9) << what;
}

// The terms are stored row by row and map the unit square, not native units, to picture pixels.
// For the trapezoid the corner (1, 1) gives x = 100 + 33.33 = 133.33, y = 100 and w = 1 + 2/3,
// which divides out to (80, 60). A parallelogram has no perspective, so its terms 6 and 7 are 0.
// With the counter-clockwise corners u runs down the picture and v across it, which moves 200 and
// 100 off the diagonal.
TEST (PerspectivePlane, HomographyTermsOfWorkedQuads)
{
    const struct
    {
        const char* what;
        const char* frame;
        const char* quad;
        PerspectivePlane::Matrix forward;
    } cases[] = {
        { "a trapezoid narrowing downward", smallFrame, trapezoid, { 100, 100.0 / 3.0, 0, 0, 100, 0, 0, 2.0 / 3.0, 1 } },
        { "a parallelogram", wideFrame, rectangle, { 200, 0, 0, 0, 100, 0, 0, 0, 1 } },
        { "the rectangle counter-clockwise", wideFrame, "[[0,0],[0,100],[200,100],[200,0]]", { 0, 200, 0, 100, 0, 0, 0, 0, 1 } },
    };

    for (const auto& row : cases)
    {
        const PerspectivePlane plane (controlWith (row.frame, row.quad));

        // The last term is compared as well, so the matrix has to be scaled to end in 1; another
        // multiple would map points identically and still fail here.
        for (size_t i = 0; i < 9; ++i)
            EXPECT_NEAR (plane.forward[i], row.forward[i], 1e-12) << row.what << " term " << i;

        // The stored inverse undoes the forward matrix.
        for (size_t r = 0; r < 3; ++r)
            for (size_t c = 0; c < 3; ++c)
            {
                // One entry of inverse times forward: row r of the inverse against column c of the
                // forward matrix. The product must be the identity itself and not just a multiple
                // of it, so the stored inverse has to be divided by the determinant. For the
                // trapezoid that is 10000, which makes the inverse's first term 100 / 10000 =
                // 0.01.
                auto sum = 0.0;
                for (size_t k = 0; k < 3; ++k)
                    sum += plane.inverse[r * 3 + k] * plane.forward[k * 3 + c];
                EXPECT_NEAR (sum, r == c ? 1.0 : 0.0, 1e-12) << row.what << " product " << r << c;
            }
    }
}

TEST (PerspectivePlane, MapsNativePointsAndPicturePixelsBothWays)
{
    const struct
    {
        const char* what;
        const char* frame;
        const char* quad;
        Point native;
        Point picture;
    } cases[] = {
        { "trapezoid top-left", smallFrame, trapezoid, { 0, 0 }, { 0, 0 } },
        { "trapezoid top-right", smallFrame, trapezoid, { 10, 0 }, { 100, 0 } },
        { "trapezoid bottom-right", smallFrame, trapezoid, { 10, 10 }, { 80, 60 } },
        { "trapezoid bottom-left", smallFrame, trapezoid, { 0, 10 }, { 20, 60 } },
        // Perspective foreshortening: the centre is not at the quad's mid-height 30.
        { "trapezoid centre", smallFrame, trapezoid, { 5, 5 }, { 50, 37.5 } },
        { "parallelogram point", wideFrame, rectangle, { 50, 25 }, { 100, 50 } },
        { "counter-clockwise top-right", wideFrame, "[[0,0],[0,100],[200,100],[200,0]]", { 100, 0 }, { 0, 100 } },
        { "an offset frame", R"({"x":300,"y":40,"width":10,"height":10})", trapezoid, { 305, 45 }, { 50, 37.5 } },
        // No clamping: outside the frame maps outside the quad.
        { "left of the frame", wideFrame, rectangle, { -50, 25 }, { -100, 50 } },
    };

    // Each row is checked in both directions, so a row added here needs a picture point that maps
    // back to exactly one native point.
    for (const auto& row : cases)
    {
        const PerspectivePlane plane (controlWith (row.frame, row.quad));
        expectPoint (plane.nativeToPicture (row.native), row.picture, row.what);
        expectPoint (plane.pictureToNative (row.picture), row.native, row.what);
    }
}

// Many rows also pin the order of the checks. Controls with no quad are still refused for their
// frame first: text or null values, then an empty size. The corner count comes next, then the
// shape of a corner, then its numbers, and only then the geometry. Text such as "10" and booleans
// are refused although a var could convert them to numbers.
TEST (PerspectivePlane, RefusesEachFaultWithItsMessage)
{
    // The geometry rows rest on the turn at each corner, the cross product of the edges meeting
    // there, which must have one sign all round. The bow-tie turns by -20000 twice and then +20000
    // twice; the concave quad turns by 3000 at its second corner and -4000 at its third; the
    // collinear one has a turn of 0. The tiny quad turns consistently, but by only about 1e-10,
    // which counts as no turn.
    const struct
    {
        const char* what;
        const char* json;
        const char* refusal;
    } cases[] = {
        { "no frame", R"({"sourcePlaneQuadFullPixels":[[0,0],[1,0],[1,1],[0,1]]})", "Non-finite projection coordinate" },
        { "a frame value as text", R"({"frameNativeDocument":{"x":"0","y":0,"width":10,"height":10}})",
          "Non-finite projection coordinate" },
        { "a null frame value", R"({"frameNativeDocument":{"x":0,"y":null,"width":10,"height":10}})",
          "Non-finite projection coordinate" },
        { "a width of 0, before any corner", R"({"frameNativeDocument":{"x":0,"y":0,"width":0,"height":10}})",
          "Empty native source frame" },
        { "a negative height", R"({"frameNativeDocument":{"x":0,"y":0,"width":10,"height":-1},
              "sourcePlaneQuadFullPixels":[[0,0],[1,0],[1,1],[0,1]]})",
          "Empty native source frame" },
        { "no quad at all", R"({"frameNativeDocument":{"x":0,"y":0,"width":10,"height":10}})",
          "Interaction plane needs four ordered corners" },
        { "three corners", R"({"frameNativeDocument":{"x":0,"y":0,"width":10,"height":10},
              "sourcePlaneQuadFullPixels":[[0,0],[1,0],[1,1]]})",
          "Interaction plane needs four ordered corners" },
        { "a quad that is an object", R"({"frameNativeDocument":{"x":0,"y":0,"width":10,"height":10},
              "sourcePlaneQuadFullPixels":{"0":[0,0]}})",
          "Interaction plane needs four ordered corners" },
        { "a corner of three numbers", R"({"frameNativeDocument":{"x":0,"y":0,"width":10,"height":10},
              "sourcePlaneQuadFullPixels":[[0,0],[1,0,0],[1,1],[0,1]]})",
          "Invalid interaction plane corner" },
        { "a corner that is a number", R"({"frameNativeDocument":{"x":0,"y":0,"width":10,"height":10},
              "sourcePlaneQuadFullPixels":[[0,0],[1,0],[1,1],7]})",
          "Invalid interaction plane corner" },
        { "a corner coordinate as text", R"({"frameNativeDocument":{"x":0,"y":0,"width":10,"height":10},
              "sourcePlaneQuadFullPixels":[["10",20],[1,0],[1,1],[0,1]]})",
          "Non-finite projection coordinate" },
        { "a corner coordinate as a boolean", R"({"frameNativeDocument":{"x":0,"y":0,"width":10,"height":10},
              "sourcePlaneQuadFullPixels":[[true,20],[1,0],[1,1],[0,1]]})",
          "Non-finite projection coordinate" },
        { "a bow-tie", R"({"frameNativeDocument":{"x":0,"y":0,"width":10,"height":10},
              "sourcePlaneQuadFullPixels":[[0,0],[200,100],[200,0],[0,100]]})",
          "Interaction plane is degenerate or self-intersecting" },
        { "three collinear corners", R"({"frameNativeDocument":{"x":0,"y":0,"width":10,"height":10},
              "sourcePlaneQuadFullPixels":[[0,0],[100,0],[200,0],[0,100]]})",
          "Interaction plane is degenerate or self-intersecting" },
        { "a concave corner", R"({"frameNativeDocument":{"x":0,"y":0,"width":10,"height":10},
              "sourcePlaneQuadFullPixels":[[0,0],[100,0],[30,30],[0,100]]})",
          "Interaction plane is degenerate or self-intersecting" },
        { "a quad too small to turn", R"({"frameNativeDocument":{"x":0,"y":0,"width":10,"height":10},
              "sourcePlaneQuadFullPixels":[[0,0],[1e-5,0],[1e-5,1e-5],[0,1e-5]]})",
          "Interaction plane is degenerate or self-intersecting" },
        // Turns overflow to infinity and pass the convexity test; the
        // determinant catches them.
        { "enormous corners", R"({"frameNativeDocument":{"x":0,"y":0,"width":10,"height":10},
              "sourcePlaneQuadFullPixels":[[0,0],[1e200,0],[1e200,1e200],[0,1e200]]})",
          "Singular interaction plane" },
        // A finite determinant, but a cofactor it does not use overflows: the
        // plane could never map a pixel back.
        { "an inverse that overflows", R"({"frameNativeDocument":{"x":0,"y":0,"width":10,"height":10},
              "sourcePlaneQuadFullPixels":[[-4.7414516115384923e296,-5.3719497830304298e-169],
                  [4.9571431421863255e85,-4.3161903399321414e-7],[3.648244082280682e25,-8.004973891406808e-117],
                  [-5.9680403137611208e215,2.2157026795805118e-202]]})",
          "Singular interaction plane" },
    };

    // The whole message is compared, so rewording a refusal in the constructor means changing
    // these rows too.
    for (const auto& row : cases)
        EXPECT_EQ (refusalOf (parsed (row.json)), juce::String (row.refusal)) << row.what;
}

// JSON has no spelling for NaN or infinity, so these values are planted in the tree after parsing.
TEST (PerspectivePlane, NonFiniteNumbersAreRefused)
{
    for (const auto bad : { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity() })
    {
        auto control = controlWith (smallFrame, trapezoid);
        // Arrays inside a var are shared by reference, so setting an element through this pointer
        // changes the control itself. It replaces the y of the third corner, the 60 of (80, 60).
        control["sourcePlaneQuadFullPixels"][2].getArray()->set (1, bad);
        EXPECT_EQ (refusalOf (control), "Non-finite projection coordinate") << bad;

        // A fresh control, since the first one already carries a bad corner and could not show
        // which value was refused.
        auto frameControl = controlWith (smallFrame, trapezoid);
        // Negative infinity is also a width below zero, yet the expected message is the one for
        // non-finite numbers: that check has to come before the one for an empty frame.
        frameControl["frameNativeDocument"].getDynamicObject()->setProperty ("width", bad);
        EXPECT_EQ (refusalOf (frameControl), "Non-finite projection coordinate") << bad;
    }
}

TEST (PerspectivePlane, ChoosesTheSourceQuadWheneverItIsPresent)
{
    const auto both = parsed (R"({"frameNativeDocument":{"x":0,"y":0,"width":10,"height":10},
        "sourcePlaneQuadFullPixels":[[0,0],[100,0],[80,60],[20,60]],
        "hitQuadFullPixels":[[0,0],[50,0],[50,50],[0,50]], "ignored":true})");
    // The native point (10, 0) is the frame's top-right corner, so it maps straight to the second
    // corner of whichever quad was used: x is 100 for the source quad and 50 for the hit quad.
    expectPoint (PerspectivePlane (both).nativeToPicture ({ 10, 0 }), { 100, 0 }, "source quad used");

    const auto hitOnly = parsed (R"({"frameNativeDocument":{"x":0,"y":0,"width":10,"height":10},
        "hitQuadFullPixels":[[0,0],[50,0],[50,50],[0,50]]})");
    expectPoint (PerspectivePlane (hitOnly).nativeToPicture ({ 10, 0 }), { 50, 0 }, "hit quad used");

    // The presence of the property decides, not its validity. A source quad that is too short, or
    // explicitly null, is refused even though a usable hit quad stands beside it.
    const struct
    {
        const char* what;
        const char* json;
        const char* refusal;
    } noFallBack[] = {
        { "an invalid source quad", R"({"frameNativeDocument":{"x":0,"y":0,"width":10,"height":10},
              "sourcePlaneQuadFullPixels":[[0,0],[1,0]], "hitQuadFullPixels":[[0,0],[50,0],[50,50],[0,50]]})",
          "Interaction plane needs four ordered corners" },
        { "a null source quad", R"({"frameNativeDocument":{"x":0,"y":0,"width":10,"height":10},
              "sourcePlaneQuadFullPixels":null, "hitQuadFullPixels":[[0,0],[50,0],[50,50],[0,50]]})",
          "Interaction plane needs four ordered corners" },
    };

    for (const auto& row : noFallBack)
        EXPECT_EQ (refusalOf (parsed (row.json)), juce::String (row.refusal)) << row.what;
}

// A projective mapping divides by its third, homogeneous term; where that is 0 the point lies at
// infinity and the optional must come back empty.
TEST (PerspectivePlane, NoResultWhereTheHomogeneousTermVanishes)
{
    const PerspectivePlane plane (controlWith (smallFrame, trapezoid));

    // The inverse's vanishing line i6*X + i7*Y + i8 = 0 is horizontal for
    // this quad (i6 = 0): every picture point on it has no native point.
    ASSERT_EQ (plane.inverse[6], 0.0);
    // For the trapezoid the inverse's last row is 0, -1/150, 1, so the line is at y = 150. That is
    // where the slanted sides meet when extended: the width shrinks from 100 at y = 0 to 60 at y =
    // 60, by 2/3 of a pixel per row.
    const auto lineY = -plane.inverse[8] / plane.inverse[7];
    for (const auto x : { -1000.0, 0.0, 50.0, 1.0e6 })
        EXPECT_FALSE (plane.pictureToNative ({ x, lineY }).has_value()) << x;

    // Forward: w = h*v + 1 vanishes at v = -1.5, a native y of -15.
    EXPECT_FALSE (plane.nativeToPicture ({ 5, -15 }).has_value());

    // Non-finite inputs give no result rather than NaN.
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE (plane.nativeToPicture ({ nan, 0 }).has_value());
    EXPECT_FALSE (plane.pictureToNative ({ 0, std::numeric_limits<double>::infinity() }).has_value());
}

TEST (PerspectivePlane, IsAPlainValue)
{
    const PerspectivePlane original (controlWith (smallFrame, trapezoid));
    PerspectivePlane copy = original;
    // Assigning over an existing plane, unlike copying into a new one, needs members that are not
    // const. The frame has to be replaced along with the matrices: (50, 25) is the middle of the
    // wide frame but lies far outside the small one.
    copy = PerspectivePlane (controlWith (wideFrame, rectangle));
    expectPoint (original.nativeToPicture ({ 5, 5 }), { 50, 37.5 }, "original untouched by the copy");
    expectPoint (copy.nativeToPicture ({ 50, 25 }), { 100, 50 }, "copy holds the new plane");
}
} // namespace
