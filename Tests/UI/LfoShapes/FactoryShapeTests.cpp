// The eighteen factory shapes, point by point, and their names.

#include "DSP/Modulation/FactoryShapes.h"
#include "DSP/Modulation/LfoWaveforms.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

namespace
{
using vornith::dsp::mod::EditableShape;
using vornith::dsp::mod::factoryShapeNames;
using vornith::dsp::mod::makeFactoryShape;

// Holds a hand-written copy of the factory shapes and compares it with what makeFactoryShape
// builds, value by value and without tolerance. The row number in the table is the factory index,
// so names, points and the indices used by the later tests all depend on the order of the rows.
// Those later tests check that sanitising changes nothing, that other indices fall back to the
// triangle, and that the evaluator plays the sine and the held steps as intended. The flag below
// marks a point whose level lasts until the next point.
constexpr std::int32_t H = 1; // hold segment

// The defaults let most rows stop after their points. A row that sets a baseline must also write
// its time grid, because the values are filled in by position.
struct Expected
{
    std::string name;
    std::vector<EditableShape::Point> points;
    std::uint32_t timeGrid = 16;
    std::uint32_t baseline = 0;
};

/** The sine's value at phase 0 as the engine plays it. */
float sineStart()
{
    // Built from its bits so that no decimal rounding can come between this value and the
    // engine's.
    return std::bit_cast<float> (std::uint32_t { 0xb9e96465u });
}

/** Eight steps at k/8, every one held, and the closing point. */
std::vector<EditableShape::Point> steps (const std::vector<float>& levels, float last)
{
    std::vector<EditableShape::Point> points;
    // The spacing is fixed at 1/8 whatever the number of levels, so a caller passes eight: the
    // last step then starts at 7/8 and the closing point at 1 stays last.
    for (std::size_t k = 0; k < levels.size(); ++k)
        points.push_back ({ (float) k / 8.0f, levels[k], 0.0f, H });
    // The closing point is not held, since no segment follows it.
    points.push_back ({ 1.0f, last, 0.0f, 0 });
    return points;
}

const std::vector<Expected>& expectedShapes()
{
    // Built once, on first use. The long decimals name exact floats. The stairs rise by 2/7 per
    // step, and rounding leaves -0.142857134 and 0.142857194 on either side of zero, so the two
    // halves are not mirror images and must not be tidied into ones.
    static const std::vector<Expected> table {
        { "Sine", { { 0.0f, sineStart(), 0.0f, 0 }, { 1.0f, sineStart(), 0.0f, 0 } }, 16, EditableShape::sine },
        { "Triangle", { { 0.0f, 0.0f, 0.0f, 0 }, { 0.25f, 1.0f, 0.0f, 0 }, { 0.75f, -1.0f, 0.0f, 0 }, { 1.0f, 0.0f, 0.0f, 0 } } },
        { "Saw Down", { { 0.0f, 1.0f, 0.0f, 0 }, { 1.0f, -1.0f, 0.0f, 0 } } },
        { "Ramp Up", { { 0.0f, -1.0f, 0.0f, 0 }, { 1.0f, 1.0f, 0.0f, 0 } } },
        { "Square", { { 0.0f, 1.0f, 0.0f, H }, { 0.5f, -1.0f, 0.0f, H }, { 1.0f, 1.0f, 0.0f, 0 } } },
        { "Pulse 25%", { { 0.0f, 1.0f, 0.0f, H }, { 0.25f, -1.0f, 0.0f, H }, { 1.0f, 1.0f, 0.0f, 0 } } },
        { "Stairs Up 8",
          steps ({ -1.0f, -0.714285731f, -0.428571403f, -0.142857134f, 0.142857194f, 0.428571463f, 0.714285731f, 1.0f }, -1.0f),
          8 },
        { "Stairs Down 8",
          steps ({ 1.0f, 0.714285731f, 0.428571403f, 0.142857134f, -0.142857194f, -0.428571463f, -0.714285731f, -1.0f }, 1.0f),
          8 },
        { "Octave Alternator", steps ({ 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f }, 0.0f), 8 },
        { "Syncopated Steps", steps ({ 1.0f, -1.0f, -0.5f, -1.0f, 0.5f, 1.0f, -1.0f, 0.0f }, 1.0f), 8 },
        { "Sharp Ramps",
          { { 0.0f, 1.0f, -0.65f, 0 }, { 0.21875f, -1.0f, 0.0f, H }, { 0.25f, 1.0f, -0.65f, 0 }, { 0.46875f, -1.0f, 0.0f, H },
            { 0.5f, 1.0f, -0.65f, 0 }, { 0.71875f, -1.0f, 0.0f, H }, { 0.75f, 1.0f, -0.65f, 0 }, { 0.96875f, -1.0f, 0.0f, H },
            { 1.0f, 1.0f, 0.0f, 0 } } },
        { "Triplet Ramps",
          { { 0.0f, 1.0f, -0.65f, 0 }, { 0.291666657f, -1.0f, 0.0f, H }, { 0.333333343f, 1.0f, -0.65f, 0 },
            { 0.625f, -1.0f, 0.0f, H }, { 0.666666687f, 1.0f, -0.65f, 0 }, { 0.958333313f, -1.0f, 0.0f, H },
            { 1.0f, 1.0f, 0.0f, 0 } },
          12 },
        { "Soft Wobble", { { 0.0f, -1.0f, -0.35f, 0 }, { 0.5f, 1.0f, 0.45f, 0 }, { 1.0f, -1.0f, 0.0f, 0 } } },
        { "Double Wub",
          { { 0.0f, -1.0f, -0.35f, 0 }, { 0.25f, 1.0f, 0.45f, 0 }, { 0.5f, -1.0f, -0.35f, 0 }, { 0.75f, 1.0f, 0.45f, 0 },
            { 1.0f, -1.0f, 0.0f, 0 } } },
        { "Triplet Wub",
          { { 0.0f, -1.0f, -0.35f, 0 }, { 0.5f / 3.0f, 1.0f, 0.45f, 0 }, { 1.0f / 3.0f, -1.0f, -0.35f, 0 },
            { 1.5f / 3.0f, 1.0f, 0.45f, 0 }, { 2.0f / 3.0f, -1.0f, -0.35f, 0 }, { 2.5f / 3.0f, 1.0f, 0.45f, 0 },
            { 1.0f, -1.0f, 0.0f, 0 } },
          12 },
        { "Growl Gate",
          { { 0.0f, 1.0f, -0.5f, 0 }, { 0.125f, -1.0f, 0.0f, H }, { 0.25f, 0.75f, -0.5f, 0 }, { 0.375f, -1.0f, 0.0f, H },
            { 0.5f, 0.5f, -0.5f, 0 }, { 0.625f, -1.0f, 0.0f, H }, { 0.75f, 0.25f, -0.5f, 0 }, { 0.875f, -1.0f, 0.0f, H },
            { 1.0f, 1.0f, 0.0f, 0 } } },
        { "Dubstep Bounce",
          { { 0.0f, 1.0f, -0.75f, 0 }, { 0.125f, -1.0f, 0.0f, H }, { 0.25f, 0.75f, 0.6f, 0 }, { 0.4375f, -1.0f, 0.0f, H },
            { 0.5f, 1.0f, -0.5f, 0 }, { 0.75f, -1.0f, 0.0f, H }, { 0.8125f, 0.5f, -0.8f, 0 }, { 0.9375f, -1.0f, 0.0f, H },
            { 1.0f, 1.0f, 0.0f, 0 } } },
        { "Half-Time Wub",
          { { 0.0f, -1.0f, -0.6f, 0 }, { 0.25f, 1.0f, 0.8f, 0 }, { 0.5f, -1.0f, 0.0f, H }, { 0.875f, -1.0f, -0.25f, 0 },
            { 1.0f, -1.0f, 0.0f, 0 } } },
    };
    return table;
}

void expectShape (const EditableShape& shape, const Expected& expected)
{
    // Stops before the loops below if the counts differ, as the expected points would otherwise be
    // read against the wrong slots. It leaves only this helper; the calling test goes on to the
    // next shape.
    ASSERT_EQ (shape.count, expected.points.size());
    EXPECT_EQ (shape.timeGrid, expected.timeGrid);
    EXPECT_EQ (shape.valueGrid, 0u);
    EXPECT_EQ (shape.baseline, expected.baseline);
    EXPECT_EQ (shape.baselineMode, 0u) << "both ends hidden";
    EXPECT_EQ (shape.baselineLevel, 0.0f);
    EXPECT_EQ (shape.baselineWidth, 0.01f);
    for (std::size_t i = 0; i < expected.points.size(); ++i)
    {
        SCOPED_TRACE ("point " + std::to_string (i));
        // Exact comparison on purpose: a value off by one float step is a different shape.
        EXPECT_EQ (shape.points[i].x, expected.points[i].x);
        EXPECT_EQ (shape.points[i].y, expected.points[i].y);
        EXPECT_EQ (shape.points[i].curve, expected.points[i].curve);
        EXPECT_EQ (shape.points[i].hold, expected.points[i].hold);
    }
    // The default shape already fills four slots, so a two-point shape such as Saw Down that was
    // built on top of it would leave old points in slots 2 and 3 unless they were cleared.
    for (std::size_t i = expected.points.size(); i < EditableShape::maximumPoints; ++i)
        EXPECT_TRUE (shape.points[i] == EditableShape::Point {}) << "unused slot " << i;
}

//==============================================================================
TEST (FactoryShapes, EveryShapeHasItsNameAndPoints)
{
    const auto& table = expectedShapes();
    // Must hold before the loop, which uses one index for both lists. An index past the last
    // factory shape would silently yield the triangle instead of failing.
    ASSERT_EQ (table.size(), factoryShapeNames.size());
    for (std::size_t index = 0; index < table.size(); ++index)
    {
        SCOPED_TRACE (table[index].name);
        EXPECT_EQ (std::string (factoryShapeNames[index]), table[index].name);
        expectShape (makeFactoryShape (index), table[index]);
    }
}

TEST (FactoryShapes, EveryShapeIsAlreadySanitised)
{
    for (std::size_t index = 0; index < factoryShapeNames.size(); ++index)
    {
        const auto shape = makeFactoryShape (index);
        // Sanitising a shape that already obeys the rules must return it unchanged, so a factory
        // shape keeps its exact values when it passes through that step.
        EXPECT_TRUE (vornith::dsp::mod::sanitizeShape (shape) == shape) << factoryShapeNames[index];
    }
}

TEST (FactoryShapes, AnyOtherIndexGivesTheTriangle)
{
    const auto triangle = makeFactoryShape (1);
    // 18 is the first index past the last shape, and the complement of 0 is the largest possible
    // one, which would show an index that wraps or turns negative on the way.
    for (const std::size_t index : { std::size_t { 18 }, std::size_t { 117 }, ~std::size_t { 0 } })
        EXPECT_TRUE (makeFactoryShape (index) == triangle) << index;
}

TEST (FactoryShapes, TheSineStartsOnTheEnginesSineSoItsPointsAddNothing)
{
    // The constant in the table is the engine's own sine at phase 0; if the
    // engine's sine ever changed, the factory sine would no longer sit on it.
    EXPECT_EQ ((float) vornith::dsp::mod::wave::sine (0.0), sineStart());

    // Both ends sit on the baseline's own starting value, so the line between them adds nothing at
    // any phase, and what remains is the engine's sine.
    const auto sine = makeFactoryShape (0);
    for (const double phase : { 0.0, 0.1, 0.25, 0.5, 0.75, 0.9 })
        EXPECT_NEAR (vornith::dsp::mod::evaluateShape (sine, phase), vornith::dsp::mod::wave::sine (phase), 1.0e-6)
            << phase;
}

TEST (FactoryShapes, HeldStepsPlayTheirLevelsAcrossTheWholeStep)
{
    const auto stairs = makeFactoryShape (6);
    // 0.06 lies in the first step, which ends at 0.125, and 0.99 in the last, which starts at
    // 0.875. The closing point is at -1, so without the hold the level at 0.99 would have dropped
    // to about -0.84 on a straight line.
    EXPECT_FLOAT_EQ (vornith::dsp::mod::evaluateShape (stairs, 0.06), -1.0f);
    EXPECT_FLOAT_EQ (vornith::dsp::mod::evaluateShape (stairs, 0.99), 1.0f);
    const auto pulse = makeFactoryShape (5);
    // The two phases lie on either side of the pulse's edge at 0.25.
    EXPECT_FLOAT_EQ (vornith::dsp::mod::evaluateShape (pulse, 0.2), 1.0f);
    EXPECT_FLOAT_EQ (vornith::dsp::mod::evaluateShape (pulse, 0.3), -1.0f);
}
} // namespace
