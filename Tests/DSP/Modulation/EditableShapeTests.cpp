/*
 * Exercises the path a modulation shape takes: raw points or decoded words go through
 * sanitizeShape, which repairs them, and evaluateShape then reads the result at a phase from 0 to
 * 1. Small builders turn short point lists into shapes, and tables of named cases pair them with
 * expected points or values. The evaluation tests sanitise first and then set baseline fields or a
 * curve by hand, so those later values must already be in range. The last test feeds seeded random
 * words through decoding, sanitising and evaluation, and checks the rules a valid shape keeps.
 */
#include "DSP/Modulation/EditableShape.h"
#include "DSP/Modulation/ShapeWords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace
{
using vornith::dsp::mod::EditableShape;
using vornith::dsp::mod::evaluateShape;
using vornith::dsp::mod::sanitizeShape;

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// Lets a case leave out curve and hold, which then read as a straight segment that does not hold.
struct P
{
    float x, y, curve = 0.0f;
    std::int32_t hold = 0;
};

// Builds a shape exactly as listed, with nothing sorted or clamped, so that bad input reaches
// sanitizeShape intact. The list must fit in the shape's fixed point array, because no length is
// checked here.
EditableShape shapeOf (const std::vector<P>& points)
{
    EditableShape shape;
    // A new shape starts with the default triangle. Without this clearing, a two-point list would
    // leave the triangle's last two points in the slots behind it, and the cases that expect a
    // zero slot there would read those instead.
    shape.points = {};
    for (std::size_t i = 0; i < points.size(); ++i)
        shape.points[i] = { points[i].x, points[i].y, points[i].curve, points[i].hold };
    shape.count = (std::uint32_t) points.size();
    return shape;
}

// Makes the count disagree with the points that were filled in, which shapeOf alone cannot do. The
// points themselves stay as they are.
EditableShape withCount (EditableShape shape, std::uint32_t count)
{
    shape.count = count;
    return shape;
}

void expectPoints (const EditableShape& shape, const std::vector<P>& expected)
{
    // A mismatch ends this helper only, before the loops compare points that do not correspond.
    // The calling test carries on with its next case.
    ASSERT_EQ (shape.count, expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE ("point " + std::to_string (i));
        EXPECT_FLOAT_EQ (shape.points[i].x, expected[i].x);
        EXPECT_FLOAT_EQ (shape.points[i].y, expected[i].y);
        EXPECT_FLOAT_EQ (shape.points[i].curve, expected[i].curve);
        EXPECT_EQ (shape.points[i].hold, expected[i].hold);
    }
    // Merging or dropping points shortens the list, so the slots this frees must be zeroed along
    // with those that never held a point.
    for (std::size_t i = expected.size(); i < EditableShape::maximumPoints; ++i)
        EXPECT_TRUE (shape.points[i] == EditableShape::Point {}) << "unused slot " << i << " not zeroed";
}

TEST (EditableShape, DefaultIsATriangleOnASixteenStepGrid)
{
    const EditableShape shape;
    expectPoints (shape, { { 0.0f, 0.0f }, { 0.25f, 1.0f }, { 0.75f, -1.0f }, { 1.0f, 0.0f } });
    EXPECT_EQ (shape.timeGrid, 16u);
    EXPECT_EQ (shape.valueGrid, 0u);
    EXPECT_EQ (shape.baseline, 0u);
    EXPECT_EQ (shape.baselineMode, 0u);
    EXPECT_EQ (shape.baselineLevel, 0.0f);
    EXPECT_FLOAT_EQ (shape.baselineWidth, 0.01f);
    EXPECT_TRUE (sanitizeShape (shape) == shape);
}

// The expected list holds only the points that survive; expectPoints checks that the remaining
// slots are zero.
struct SanitiseCase
{
    const char* name;
    EditableShape input;
    std::vector<P> expected;
};

TEST (EditableShape, SanitiseSortsPinsMergesAndRepairsPoints)
{
    // Order matters in the sorting case: both points at 0.6 end up side by side, and the stable
    // sort keeps (0.6, 0.6) ahead of (0.6, 0.7), so the first one listed survives the merge. In
    // the non-finite case an infinity becomes 0 and is not clamped to the nearest limit, while the
    // finite 5 and -3 clamp to 1 and -1.
    const std::vector<SanitiseCase> cases {
        { "count 1 becomes 2, zero slot sorts first, ends pinned",
          withCount (shapeOf ({ { 0.4f, 0.7f } }), 1), { { 0.0f, 0.0f }, { 1.0f, 0.7f } } },
        { "count 0 becomes 2",
          withCount (shapeOf ({ { 0.2f, 0.5f }, { 0.6f, -0.5f } }), 0), { { 0.0f, 0.5f }, { 1.0f, -0.5f } } },
        { "points closer than 1e-6 merge (the later one is dropped)",
          shapeOf ({ { 0.0f, 0.0f }, { 0.5f, 0.3f }, { 0.5000005f, 0.9f }, { 1.0f, 0.0f } }),
          { { 0.0f, 0.0f }, { 0.5f, 0.3f }, { 1.0f, 0.0f } } },
        { "an interior point at 0.9999995 is dropped",
          shapeOf ({ { 0.0f, 0.0f }, { 0.9999995f, 0.4f }, { 1.0f, 0.0f } }),
          { { 0.0f, 0.0f }, { 1.0f, 0.0f } } },
        { "disordered points sort stably by x",
          shapeOf ({ { 0.0f, 0.1f }, { 0.6f, 0.6f }, { 0.3f, 0.3f }, { 0.6f, 0.7f }, { 1.0f, 0.0f } }),
          { { 0.0f, 0.1f }, { 0.3f, 0.3f }, { 0.6f, 0.6f }, { 1.0f, 0.0f } } },
        { "non-finite values become 0, out-of-range values clamp",
          shapeOf ({ { nan, 5.0f, inf }, { 0.5f, nan, -3.0f }, { 2.0f, -inf, nan } }),
          { { 0.0f, 1.0f, 0.0f }, { 0.5f, 0.0f, -1.0f }, { 1.0f, 0.0f, 0.0f } } },
        { "hold 1 is kept, hold 2 and -1 become 0",
          shapeOf ({ { 0.0f, 0.2f, 0.0f, 1 }, { 0.5f, 0.4f, 0.0f, 2 }, { 1.0f, 0.0f, 0.0f, -1 } }),
          { { 0.0f, 0.2f, 0.0f, 1 }, { 0.5f, 0.4f, 0.0f, 0 }, { 1.0f, 0.0f, 0.0f, 0 } } },
        { "ends move to 0 and 1",
          shapeOf ({ { 0.2f, 0.5f }, { 0.5f, 0.0f }, { 0.8f, -0.5f } }),
          { { 0.0f, 0.5f }, { 0.5f, 0.0f }, { 1.0f, -0.5f } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        expectPoints (sanitizeShape (c.input), c.expected);
    }
}

TEST (EditableShape, SanitiseClampsCountGridsAndBaselineFields)
{
    EditableShape shape;
    shape.count = 1000;
    // Steps of 1/32 are exact in float and far wider than the merge distance, so the points from 0
    // to 1 all survive. The expected count of 33 therefore comes from the clamp on 1000 alone.
    for (std::size_t i = 0; i < EditableShape::maximumPoints; ++i)
        shape.points[i] = { (float) i / 32.0f, 0.0f, 0.0f, 0 };
    // The cast wraps to the largest 32-bit value, which must clamp to the top limit of 64 and not
    // be taken for a negative number.
    shape.timeGrid = (std::uint32_t) -1;
    shape.valueGrid = 65;
    shape.baseline = 7;
    shape.baselineMode = 0xFFu;
    shape.baselineLevel = -2.0f;
    shape.baselineWidth = nan;

    const auto s = sanitizeShape (shape);
    EXPECT_EQ (s.count, 33u);
    EXPECT_EQ (s.timeGrid, 64u);
    EXPECT_EQ (s.valueGrid, 64u);
    EXPECT_EQ (s.baseline, 6u);
    EXPECT_EQ (s.baselineMode, 3u);
    EXPECT_EQ (s.baselineLevel, -1.0f);
    EXPECT_FLOAT_EQ (s.baselineWidth, 0.01f);

    // A width of zero rises to a tiny positive minimum, whereas the NaN above fell back to the
    // default 0.01. The level has no such special default: its NaN becomes 0.
    shape.baselineWidth = 0.0f;
    shape.baselineLevel = nan;
    EXPECT_FLOAT_EQ (sanitizeShape (shape).baselineWidth, 1.0e-9f);
    EXPECT_EQ (sanitizeShape (shape).baselineLevel, 0.0f);
    shape.baselineWidth = 0.8f;
    EXPECT_FLOAT_EQ (sanitizeShape (shape).baselineWidth, 0.49f);
}

TEST (EditableShape, SanitiseIsIdempotent)
{
    // Combines disorder, a NaN position, a duplicate x and an out-of-range y, so that several
    // repairs act on one shape. A second pass must find nothing left to change.
    auto messy = shapeOf ({ { 0.7f, 0.2f, 0.5f }, { nan, 3.0f }, { 0.1f, -0.2f, -0.7f, 1 }, { 0.7f, 0.9f }, { 0.4f, 0.0f } });
    messy.baselineWidth = -1.0f;
    const auto once = sanitizeShape (messy);
    EXPECT_TRUE (sanitizeShape (once) == once);
}

// The shape goes to evaluateShape as it stands, so a case has to supply one that is already
// sanitised, or the default.
struct EvaluateCase
{
    const char* name;
    EditableShape shape;
    double phase;
    float expected;
};

// Running from -1 to 1 makes the value 2t - 1, which exposes the warped position t directly: t =
// 1/6 gives -2/3 and t = 5/6 gives 2/3.
EditableShape rampWithCurve (float curve)
{
    return sanitizeShape (shapeOf ({ { 0.0f, -1.0f, curve }, { 1.0f, 1.0f } }));
}

// Both points lie at 0, so whatever evaluation returns comes from the baseline. The baseline and
// level are set after sanitising and are not clamped here; the width keeps its default.
EditableShape withBaseline (std::uint32_t baseline, float level = 0.0f)
{
    auto shape = sanitizeShape (shapeOf ({ { 0.0f, 0.0f }, { 1.0f, 0.0f } }));
    shape.baseline = baseline;
    shape.baselineLevel = level;
    return shape;
}

TEST (EditableShape, EvaluateWorkedValues)
{
    const std::vector<EvaluateCase> cases {
        { "default triangle at 0.25", EditableShape {}, 0.25, 1.0f },
        { "default triangle at 0.5", EditableShape {}, 0.5, 0.0f },
        { "default triangle at 0.125", EditableShape {}, 0.125, 0.5f },
        { "phase 1.0 gives the last point", sanitizeShape (shapeOf ({ { 0.0f, 0.1f }, { 1.0f, 0.8f } })), 1.0, 0.8f },
        { "phase NaN reads as phase 0", sanitizeShape (shapeOf ({ { 0.0f, 0.1f }, { 1.0f, 0.8f } })), std::nan (""), 0.1f },
        { "phase below 0 reads as 0", sanitizeShape (shapeOf ({ { 0.0f, 0.1f }, { 1.0f, 0.8f } })), -3.0, 0.1f },
        { "curve 0 ramp at 0.5", rampWithCurve (0.0f), 0.5, 0.0f },
        { "curve 1 bends late: t(0.5) = 1/6", rampWithCurve (1.0f), 0.5, -2.0f / 3.0f },
        { "curve -1 bends early: t(0.5) = 5/6", rampWithCurve (-1.0f), 0.5, 2.0f / 3.0f },
        { "hold keeps the segment flat", sanitizeShape (shapeOf ({ { 0.0f, 0.3f, 0.0f, 1 }, { 0.5f, -0.6f }, { 1.0f, 0.0f } })), 0.49, 0.3f },
        { "hold 2 is sanitised to a slope", sanitizeShape (shapeOf ({ { 0.0f, 0.4f, 0.0f, 2 }, { 1.0f, -0.4f } })), 0.5, 0.0f },
        { "baseline triangle with flat points is a triangle", withBaseline (EditableShape::triangle), 0.75, -1.0f },
        // The curve meets its points; between them it adds the baseline's
        // departure from the straight line, and a linear or constant baseline
        // departs nowhere.
        { "baseline 6 with flat points stays on the points", withBaseline (EditableShape::constantLevel, 0.5f), 0.37, 0.0f },
        { "baseline saw down with flat points stays on the points", withBaseline (EditableShape::sawDown), 0.25, 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_NEAR (evaluateShape (c.shape, c.phase), c.expected, 1.0e-6);
    }

    // Baseline sine with flat points is a sine, lifted by the fixed
    // polynomial's small residue at phase 0 (-0.000445), which the points pin.
    const auto sine = withBaseline (EditableShape::sine);
    // The tolerance of 1e-3 leaves room for the 0.000445 residue between the points, while phase 0
    // is held to 1e-9 below.
    for (double phase : { 0.1, 0.25, 0.3, 0.5, 0.8 })
        EXPECT_NEAR (evaluateShape (sine, phase), std::sin (2.0 * M_PI * phase), 1.0e-3) << phase;
    EXPECT_NEAR (evaluateShape (sine, 0.0), 0.0f, 1.0e-9) << "the points are met exactly";
}

TEST (EditableShape, BaselineShapesPointsAsOffsets)
{
    // Points (0, 0), (0.5, 0.5), (1, 0) over a rising saw W(p) = 2p - 1: the
    // offsets are +1, +0.5 and -1; the value is the interpolated offset plus
    // the saw at the phase.
    auto shape = sanitizeShape (shapeOf ({ { 0.0f, 0.0f }, { 0.5f, 0.5f }, { 1.0f, 0.0f } }));
    shape.baseline = EditableShape::sawUp;
    // This and the next line both come to 0.25, the straight line between the points, because a
    // linear baseline cancels out of the offsets.
    EXPECT_NEAR (evaluateShape (shape, 0.25), 0.75 - 0.5, 1.0e-6);
    EXPECT_NEAR (evaluateShape (shape, 0.75), -0.25 + 0.5, 1.0e-6);
    EXPECT_NEAR (evaluateShape (shape, 0.5), 0.5, 1.0e-6); // the points themselves are met

    // A curve warps the baseline's phase too: with curve 1, u = 0.5 gives
    // t = 1/6 and the saw is read at 0.5 / 6 + 0 instead of 0.25.
    shape.points[0].curve = 1.0f;
    const double t = 1.0 / 6.0;
    // In numbers: the offset is 1 - 0.5/6 = 0.9167 and the saw at 1/12 is -0.8333, which add up to
    // 0.0833. That is one sixth of the way from 0 to 0.5.
    EXPECT_NEAR (evaluateShape (shape, 0.25), 1.0 + (0.5 - 1.0) * t + (2.0 * (0.5 * t) - 1.0), 1.0e-6);

    // Results clamp to -1..1 even when offsets push past.
    auto loud = sanitizeShape (shapeOf ({ { 0.0f, 1.0f }, { 1.0f, 1.0f } }));
    loud.baseline = EditableShape::constantLevel;
    loud.baselineLevel = -1.0f;
    EXPECT_EQ (evaluateShape (loud, 0.5), 1.0f);
}

TEST (EditableShape, SquareBaselineUsesItsWidth)
{
    // End points at -1, where the square starts and ends, draw the plain square.
    auto shape = withBaseline (EditableShape::square);
    shape.points[0].y = -1.0f;
    shape.points[1].y = -1.0f;
    // With this width the edges run from 0 to 0.1 and from 0.5 to 0.6, so 0.05 and 0.55 fall on
    // their midpoints, and 0.3 and 0.8 on the flat parts.
    shape.baselineWidth = 0.1f;
    EXPECT_NEAR (evaluateShape (shape, 0.05), 0.0f, 1.0e-6);  // halfway up the rising edge
    EXPECT_NEAR (evaluateShape (shape, 0.3), 1.0f, 1.0e-6);
    EXPECT_NEAR (evaluateShape (shape, 0.55), 0.0f, 1.0e-6);  // halfway down
    EXPECT_NEAR (evaluateShape (shape, 0.8), -1.0f, 1.0e-6);

    // Ends at 0 lift the whole square by one (and clamp at the top).
    shape.points[0].y = 0.0f;
    // Each end offset is now 0 - (-1) = 1. At 0.8 the sum is -1 + 1 = 0; at 0.3 it is 1 + 1 = 2,
    // which clamps to 1.
    shape.points[1].y = 0.0f;
    EXPECT_NEAR (evaluateShape (shape, 0.8), 0.0f, 1.0e-6);
    EXPECT_NEAR (evaluateShape (shape, 0.3), 1.0f, 1.0e-6);
}

TEST (EditableShape, AnyBytesSanitiseToAValidShape)
{
    // The fixed seed makes a failing trial repeat on the next run.
    std::mt19937 random (1234);
    for (int trial = 0; trial < 2000; ++trial)
    {
        vornith::dsp::mod::ShapeWords words;
        for (auto& w : words)
            w = random();
        // Half the trials keep a small count so that compaction and sorting
        // see plausible point sets, not only NaN soup.
        if (trial % 2 == 0)
            words[132] = random() % 40;
        const auto s = sanitizeShape (vornith::dsp::mod::decodeShapeWords (words));

        ASSERT_GE (s.count, 2u);
        ASSERT_LE (s.count, 33u);
        ASSERT_EQ (s.points[0].x, 0.0f);
        ASSERT_EQ (s.points[s.count - 1].x, 1.0f);
        // Only interior points are visited, since the last one sits at exactly 1 and would fail
        // the upper bound. Keeping interior points below 0.999999 also preserves the gap before
        // that last point.
        for (std::uint32_t i = 1; i + 1 < s.count; ++i)
        {
            // The gap is compared in double, because floats just below 1 are about 6e-8 apart and
            // a sum rounded to float could shift the 1e-6 limit.
            ASSERT_GE ((double) s.points[i].x, (double) s.points[i - 1].x + 1.0e-6);
            ASSERT_LT (s.points[i].x, 0.999999f);
        }
        for (std::uint32_t i = 0; i < s.count; ++i)
        {
            ASSERT_LE (std::abs (s.points[i].y), 1.0f);
            ASSERT_LE (std::abs (s.points[i].curve), 1.0f);
            ASSERT_TRUE (s.points[i].hold == 0 || s.points[i].hold == 1);
        }
        ASSERT_TRUE (sanitizeShape (s) == s);
        // Sixty-fourths are exact in binary, so the first and last phases are exactly 0 and 1 and
        // both ends are covered.
        for (int k = 0; k <= 64; ++k)
        {
            const float v = evaluateShape (s, k / 64.0);
            ASSERT_TRUE (std::isfinite (v));
            ASSERT_LE (std::abs (v), 1.0f);
        }
    }
}
} // namespace
