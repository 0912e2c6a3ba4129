// The picture plane of a projected control, and the refusals of quads that
// cannot be one.

#include "UI/SkinSession/NativeSkinContent.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace
{
using vornith::skin::native::planeFor;

// The quad is spliced in as raw JSON, so a test can pass a string or a malformed array as easily
// as four proper corners.
juce::var control (const juce::String& quadJson)
{
    return juce::JSON::parse (R"({"sourceId": "r73-scope", "ref": "SCOPE-001", "sourcePlaneQuadFullPixels": )" + quadJson
                              + "}");
}

// An empty result means that the quad was accepted, so a case that fails to throw shows up as a
// mismatch with the expected message.
std::string errorOf (const juce::var& projected, juce::Point<int> canvas = { 200, 100 })
{
    try
    {
        planeFor (projected, canvas);
    }
    catch (const std::exception& e)
    {
        return e.what();
    }
    return {};
}

TEST (ContentPlane, IsNamedAfterTheSourceAndSpansTheQuad)
{
    const auto plane = planeFor (control ("[[10, 20], [110.5, 22], [108, 80], [12, 78]]"), { 200, 100 });

    EXPECT_EQ (plane.id, "r73-scope");
    EXPECT_EQ (plane.quad[1], juce::Point<double> (110.5, 22.0));
    // The bounds are the smallest whole-pixel rectangle around the corners: x runs from 10 to
    // 110.5, which needs 101 columns, and y from 20 to 80.
    EXPECT_EQ (plane.bounds, juce::Rectangle<int> (10, 20, 101, 60));
    // Content coordinates run from 0 to 1 across the quad, with the first corner at the start and
    // the third at the end.
    EXPECT_NEAR (plane.contentPointAt ({ 10.0, 20.0 }).x, 0.0, 1.0e-9);
    EXPECT_NEAR (plane.contentPointAt ({ 108.0, 80.0 }).y, 1.0, 1.0e-9);
}

TEST (ContentPlane, RefusesQuadsThatAreNoPlane)
{
    struct Case
    {
        const char* quad;
        const char* error;
    };
    // The cases cover a wrong number of corners, a value that is no array, corners without exactly
    // two coordinates, x 250 on a canvas 200 wide, and swapped corners that make the outline cross
    // itself.
    const Case cases[] = {
        { "[[10, 20], [110, 20], [110, 80]]", "Missing projected widget quad" },
        { "[[10, 20], [110, 20], [110, 80], [10, 80], [5, 5]]", "Missing projected widget quad" },
        { "\"none\"", "Missing projected widget quad" },
        { "[[10, 20], [110], [110, 80], [10, 80]]", "Invalid projected widget corner" },
        { "[[10, 20], [110, 20, 3], [110, 80], [10, 80]]", "Invalid projected widget corner" },
        { "[[10, 20], 7, [110, 80], [10, 80]]", "Invalid projected widget corner" },
        { "[[10, 20], [250, 20], [250, 80], [10, 80]]", "Display quad outside canvas" },
        { "[[10, 20], [110, 80], [110, 20], [10, 80]]", "Display quad must be convex and ordered" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (errorOf (control (c.quad)), c.error) << c.quad;
}

// The table above compares messages only, so the exception type is checked here, once for an
// absent quad and once for a bad corner.
TEST (ContentPlane, MissingQuadIsAnInvalidArgument)
{
    EXPECT_THROW (planeFor (juce::JSON::parse (R"({"sourceId": "x"})"), { 10, 10 }), std::invalid_argument);
    EXPECT_THROW (planeFor (control ("[[1, 1], [2], [2, 2], [1, 2]]"), { 10, 10 }), std::invalid_argument);
}
} // namespace
