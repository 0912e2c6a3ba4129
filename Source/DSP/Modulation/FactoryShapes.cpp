/*
 * Builds the built-in LFO shapes from an index. A switch picks either a literal point list or a
 * small generator for steps, ramps or swells, and all of them start from shapeOf so the remaining
 * fields agree. The result goes through sanitizeShape before it leaves, so callers get a shape
 * that meets the same rules as a user-drawn one. Nothing is stored between calls.
 */
#include "DSP/Modulation/FactoryShapes.h"

#include "DSP/Modulation/LfoWaveforms.h"

#include <initializer_list>

namespace vornith::dsp::mod
{
namespace
{
    using Point = EditableShape::Point;

    constexpr std::int32_t held = 1;

    /** A shape of these points over no baseline, every other field at the
        factory start values. */
    EditableShape shapeOf (std::initializer_list<Point> points, std::uint32_t timeGrid) noexcept
    {
        EditableShape shape;
        // A new EditableShape already holds the four triangle points, so points and count are
        // cleared before the list is appended. The append has no bounds check: a list may hold at
        // most 33 points.
        shape.points = {};
        shape.count = 0;
        for (const auto& p : points)
            shape.points[shape.count++] = p;
        shape.timeGrid = timeGrid;
        shape.valueGrid = 0;
        shape.baseline = EditableShape::none;
        shape.baselineMode = 0;
        shape.baselineLevel = 0.0f;
        shape.baselineWidth = 0.01f;
        return shape;
    }

    /** Eight held steps on the eighths of the cycle and a ninth point closing
        the cycle at `last`. */
    EditableShape eightSteps (const std::array<float, 8>& levels, float last) noexcept
    {
        // Starts with no points, since the loop writes by index and count is set once at the end.
        // Step k begins at k / 8, so step 3 holds its level from 0.375 to 0.5.
        auto shape = shapeOf ({}, 8);
        for (std::size_t k = 0; k < levels.size(); ++k)
            shape.points[k] = { (float) k / 8.0f, levels[k], 0.0f, held };
        // The eighth step holds right up to this point, so `last` is heard only at phase 1 itself.
        shape.points[8] = { 1.0f, last, 0.0f, 0 };
        shape.count = 9;
        return shape;
    }

    /** An even staircase from -1 to 1 (or back); the levels are worked out in
        single precision, step by step, as the shapes were first drawn. */
    EditableShape stairs (bool up) noexcept
    {
        std::array<float, 8> levels {};
        for (std::size_t k = 0; k < levels.size(); ++k)
        {
            // Dividing by 7 rather than 8 lets the eight levels reach both extremes: k = 0 gives
            // -1, k = 3 gives about -0.143 and k = 7 gives 1.
            const float rising = -1.0f + 2.0f * (float) k / 7.0f;
            levels[k] = up ? rising : -rising;
        }
        // The closing value equals the first level, so the cycle ends where it starts again.
        return eightSteps (levels, up ? -1.0f : 1.0f);
    }

    /** `ramps` bent falls per cycle, each ending in a short hold at -1. */
    EditableShape sharpRamps (int ramps, std::uint32_t timeGrid) noexcept
    {
        // Writes 2 * ramps + 1 points, so ramps must stay within 1..16 to fit the array. With 4
        // ramps the first fall runs from 0 to 0.21875 and holds -1 until 0.25, where the next one
        // starts at 1. The bend of -0.65 makes each fall steep at first: halfway through it the
        // value is already about -0.57.
        auto shape = shapeOf ({}, timeGrid);
        for (int i = 0; i < ramps; ++i)
        {
            shape.points[shape.count++] = { (float) i / (float) ramps, 1.0f, -0.65f, 0 };
            shape.points[shape.count++] = { ((float) i + 0.875f) / (float) ramps, -1.0f, 0.0f, held };
        }
        shape.points[shape.count++] = { 1.0f, 1.0f, 0.0f, 0 };
        return shape;
    }

    /** `wubs` rounded swells per cycle from -1 up to 1 and back. */
    EditableShape wobbles (int wubs, std::uint32_t timeGrid) noexcept
    {
        // Two points per swell plus a closing one, so wubs has the same 1..16 limit. With 2 swells
        // the peaks sit at 0.25 and 0.75. The rise is bent early and the fall late, so the curve
        // lingers near the top and turns sharply at -1.
        auto shape = shapeOf ({}, timeGrid);
        for (int k = 0; k < wubs; ++k)
        {
            shape.points[shape.count++] = { (float) k / (float) wubs, -1.0f, -0.35f, 0 };
            shape.points[shape.count++] = { ((float) k + 0.5f) / (float) wubs, 1.0f, 0.45f, 0 };
        }
        shape.points[shape.count++] = { 1.0f, -1.0f, 0.0f, 0 };
        return shape;
    }

    /** The sine itself as the baseline, with both ends on it and hidden, so
        the points add nothing until the user moves them. */
    EditableShape sineOverBaseline() noexcept
    {
        // Taken from the wave itself rather than written as a number, so both end offsets cancel
        // against the baseline, up to float rounding. The end at x = 1 matches as well because
        // evaluateBaseline reads the sine there at phase 0.
        const auto start = (float) wave::sine (0.0);
        auto shape = shapeOf ({ { 0.0f, start, 0.0f, 0 }, { 1.0f, start, 0.0f, 0 } }, 16);
        shape.baseline = EditableShape::sine;
        return shape;
    }

    EditableShape unsanitisedFactoryShape (std::size_t index) noexcept
    {
        switch (index)
        {
            case 0: return sineOverBaseline();
            case 2: return shapeOf ({ { 0.0f, 1.0f, 0.0f, 0 }, { 1.0f, -1.0f, 0.0f, 0 } }, 16);
            case 3: return shapeOf ({ { 0.0f, -1.0f, 0.0f, 0 }, { 1.0f, 1.0f, 0.0f, 0 } }, 16);
            // Two held halves, 1 then -1. The last point only closes the cycle at the starting
            // level.
            case 4: return shapeOf ({ { 0.0f, 1.0f, 0.0f, held }, { 0.5f, -1.0f, 0.0f, held }, { 1.0f, 1.0f, 0.0f, 0 } }, 16);
            case 5: return shapeOf ({ { 0.0f, 1.0f, 0.0f, held }, { 0.25f, -1.0f, 0.0f, held }, { 1.0f, 1.0f, 0.0f, 0 } }, 16);
            case 6: return stairs (true);
            case 7: return stairs (false);
            case 8: return eightSteps ({ 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f }, 0.0f);
            case 9: return eightSteps ({ 1.0f, -1.0f, -0.5f, -1.0f, 0.5f, 1.0f, -1.0f, 0.0f }, 1.0f);
            case 10: return sharpRamps (4, 16);
            case 11: return sharpRamps (3, 12);
            case 12: return wobbles (1, 16);
            case 13: return wobbles (2, 16);
            case 14: return wobbles (3, 12);
            case 15:
                // Four falls to -1, each an eighth long and followed by an eighth of hold,
                // starting from 1, 0.75, 0.5 and 0.25.
                return shapeOf ({ { 0.0f, 1.0f, -0.5f, 0 }, { 0.125f, -1.0f, 0.0f, held },
                                  { 0.25f, 0.75f, -0.5f, 0 }, { 0.375f, -1.0f, 0.0f, held },
                                  { 0.5f, 0.5f, -0.5f, 0 }, { 0.625f, -1.0f, 0.0f, held },
                                  { 0.75f, 0.25f, -0.5f, 0 }, { 0.875f, -1.0f, 0.0f, held },
                                  { 1.0f, 1.0f, 0.0f, 0 } },
                                16);
            case 16:
                return shapeOf ({ { 0.0f, 1.0f, -0.75f, 0 }, { 0.125f, -1.0f, 0.0f, held },
                                  { 0.25f, 0.75f, 0.6f, 0 }, { 0.4375f, -1.0f, 0.0f, held },
                                  { 0.5f, 1.0f, -0.5f, 0 }, { 0.75f, -1.0f, 0.0f, held },
                                  { 0.8125f, 0.5f, -0.8f, 0 }, { 0.9375f, -1.0f, 0.0f, held },
                                  { 1.0f, 1.0f, 0.0f, 0 } },
                                16);
            case 17:
                // The movement fills the first half: up to 1 by a quarter, back to -1 by a half,
                // then at -1 for the rest.
                return shapeOf ({ { 0.0f, -1.0f, -0.6f, 0 }, { 0.25f, 1.0f, 0.8f, 0 }, { 0.5f, -1.0f, 0.0f, held },
                                  { 0.875f, -1.0f, -0.25f, 0 }, { 1.0f, -1.0f, 0.0f, 0 } },
                                16);
            // Shares its body with the default, so an index above 17 yields the triangle instead
            // of an empty shape.
            case 1:
            default:
                return shapeOf ({ { 0.0f, 0.0f, 0.0f, 0 }, { 0.25f, 1.0f, 0.0f, 0 }, { 0.75f, -1.0f, 0.0f, 0 },
                                  { 1.0f, 0.0f, 0.0f, 0 } },
                                16);
        }
    }
} // namespace

EditableShape makeFactoryShape (std::size_t index) noexcept
{
    return sanitizeShape (unsanitisedFactoryShape (index));
}
} // namespace vornith::dsp::mod
