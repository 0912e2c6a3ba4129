/*
 * Turns a drawn list of points into a playable curve. A shape first passes through sanitizeShape,
 * which clamps its fields, sorts the points, pins the two ends and removes points that leave no
 * segment width. evaluateShape then finds the segment under a phase, bends the position inside it
 * and blends the two end values, either directly or as offsets from a baseline wave. Both work on
 * what they are given and share no state. The evaluator repeats the checks that keep its indexing
 * and division valid, so a raw shape still gives a defined result.
 */
#include "DSP/Modulation/EditableShape.h"

#include "DSP/Modulation/LfoWaveforms.h"

#include <algorithm>
#include <cmath>

namespace vornith::dsp::mod
{
namespace
{
    constexpr double minimumPointSpacing = 1.0e-6;
    constexpr float lastInteriorX = 0.999999f;

    float finiteOr (float value, float fallback) noexcept
    {
        return std::isfinite (value) ? value : fallback;
    }

    // Non-finite numbers are replaced before clamping because std::clamp would let a NaN through,
    // and a NaN x would break the ordering that insertByX relies on. A hold other than 1 becomes
    // 0, so 7 reads as interpolated.
    EditableShape::Point sanitizePoint (EditableShape::Point p) noexcept
    {
        p.x = std::clamp (finiteOr (p.x, 0.0f), 0.0f, 1.0f);
        p.y = std::clamp (finiteOr (p.y, 0.0f), -1.0f, 1.0f);
        p.curve = std::clamp (finiteOr (p.curve, 0.0f), -1.0f, 1.0f);
        p.hold = p.hold == 1 ? 1 : 0;
        return p;
    }

    /** Stable insertion of point i among the sorted points before it. */
    void insertByX (std::array<EditableShape::Point, EditableShape::maximumPoints>& points, std::size_t i) noexcept
    {
        const auto moving = points[i];
        std::size_t j = i;
        // The strict comparison stops at an equal x, so points sharing an x keep the order they
        // were given in. That order matters later, as compactPoints keeps the first interior point
        // of such a group.
        while (j > 0 && points[j - 1].x > moving.x)
        {
            points[j] = points[j - 1];
            --j;
        }
        points[j] = moving;
    }

    /** Drops interior points that sit on top of their left neighbour or on the
        right end, so every segment has a usable width. */
    std::uint32_t compactPoints (std::array<EditableShape::Point, EditableShape::maximumPoints>& points,
                                 std::uint32_t count) noexcept
    {
        // Needs at least two sorted points. The first and last are kept unconditionally and only
        // the interior ones are tested, with kept never overtaking i, so the array can be packed
        // in place.
        std::uint32_t kept = 1;
        for (std::uint32_t i = 1; i + 1 < count; ++i)
        {
            const auto& p = points[i];
            if (p.x < lastInteriorX && (double) p.x >= (double) points[kept - 1].x + minimumPointSpacing)
                points[kept++] = p;
        }
        points[kept++] = points[count - 1];
        return kept;
    }

    // Counts of 0, 1 and 2 all give 2, and 40 gives 33. Callers can therefore read points[count -
    // 1] and always have one segment.
    std::uint32_t usableCount (std::uint32_t count) noexcept
    {
        return count < 3 ? 2u : std::min<std::uint32_t> (count, (std::uint32_t) EditableShape::maximumPoints);
    }

    /** The right point of the segment holding the phase: the first point after
        the first whose x lies above it, at most the last point. */
    std::uint32_t rightPointFor (const EditableShape& shape, std::uint32_t count, double phase) noexcept
    {
        // Binary search over 1..count - 1. A phase exactly on a point belongs to the segment that
        // starts there: for the default triangle at 0.25, mid 2 (0.75) lowers high to 2, mid 1
        // (0.25) raises low to 2, and point 1 is the left end.
        std::uint32_t low = 1, high = count - 1;
        while (low < high)
        {
            const std::uint32_t mid = (low + high) / 2;
            if ((double) shape.points[mid].x > phase)
                high = mid;
            else
                low = mid + 1;
        }
        return low;
    }

    /** Bends u (0..1) towards its end (k > 0) or its start (k < 0). */
    double warp (double u, double k) noexcept
    {
        if (u == 0.0 || u == 1.0 || k == 0.0)
            return u;
        // s runs from 0.2 to 5, so the divisor below lies between s and 1 and never reaches zero.
        // At u = 0.5, k = 1 gives 0.5 / 3 = 0.167 (late) and k = -1 gives 0.5 / 0.6 = 0.833
        // (early).
        const double s = k >= 0.0 ? 4.0 * k + 1.0 : 1.0 / (1.0 - 4.0 * k);
        return u / ((1.0 - s) * u + s);
    }

    double finiteOrZero (double value) noexcept
    {
        return std::isfinite (value) ? value : 0.0;
    }
} // namespace

bool operator== (const EditableShape::Point& a, const EditableShape::Point& b) noexcept
{
    return a.x == b.x && a.y == b.y && a.curve == b.curve && a.hold == b.hold;
}

bool operator== (const EditableShape& a, const EditableShape& b) noexcept
{
    // All 33 slots are compared, including those past count, so two shapes that draw the same
    // curve differ if their unused slots do. sanitizeShape clears those slots.
    return a.points == b.points && a.count == b.count && a.timeGrid == b.timeGrid
        && a.valueGrid == b.valueGrid && a.baseline == b.baseline && a.baselineMode == b.baselineMode
        && a.baselineLevel == b.baselineLevel && a.baselineWidth == b.baselineWidth;
}

EditableShape sanitizeShape (EditableShape shape) noexcept
{
    shape.baselineMode &= 3u;
    shape.baselineLevel = std::clamp (finiteOr (shape.baselineLevel, 0.0f), -1.0f, 1.0f);
    shape.baselineWidth = std::clamp (finiteOr (shape.baselineWidth, 0.01f), 1.0e-9f, 0.49f);

    shape.count = usableCount (shape.count);
    shape.timeGrid = std::min (shape.timeGrid, EditableShape::maximumGrid);
    shape.valueGrid = std::min (shape.valueGrid, EditableShape::maximumGrid);
    shape.baseline = std::min (shape.baseline, (std::uint32_t) EditableShape::maximumBaseline);

    // Each point is sanitised before it is inserted, so the sort never meets a NaN.
    for (std::uint32_t i = 0; i < shape.count; ++i)
    {
        shape.points[i] = sanitizePoint (shape.points[i]);
        insertByX (shape.points, i);
    }

    // Pinning follows the sort, so the outermost points move to the ends: x values 0.2, 0.5, 0.8
    // become 0, 0.5, 1. It precedes compactPoints because spacing must be measured from the final
    // end positions.
    shape.points[0].x = 0.0f;
    shape.points[shape.count - 1].x = 1.0f;
    shape.count = compactPoints (shape.points, shape.count);

    for (std::size_t i = shape.count; i < EditableShape::maximumPoints; ++i)
        shape.points[i] = {};
    return shape;
}

double evaluateBaseline (const EditableShape& shape, double p) noexcept
{
    switch (shape.baseline)
    {
        // Phase 1 is read as phase 0, so both ends of the cycle get the identical sine value.
        case EditableShape::sine:          return wave::sine (p >= 1.0 ? 0.0 : p);
        case EditableShape::triangle:      return wave::triangle (p);
        case EditableShape::sawDown:       return wave::sawDown (p);
        case EditableShape::sawUp:         return wave::sawUp (p);
        case EditableShape::square:        return wave::square (p, (double) shape.baselineWidth);
        case EditableShape::constantLevel: return (double) shape.baselineLevel;
        default:                           return 0.0;
    }
}

float evaluateShape (const EditableShape& shape, double phase) noexcept
{
    phase = std::isfinite (phase) ? std::clamp (phase, 0.0, 1.0) : 0.0;
    const std::uint32_t count = usableCount (shape.count);
    // The end of the cycle is answered before the search, since a held last segment would
    // otherwise return its left value here.
    if (phase >= 1.0)
        return shape.points[count - 1].y;

    const std::uint32_t r = rightPointFor (shape, count, phase);
    const auto& left = shape.points[r - 1];
    const auto& right = shape.points[r];
    if (left.hold == 1)
        return left.y;
    const double dx = (double) right.x - (double) left.x;
    // Written as a negated test so that a NaN width is caught along with zero and negative ones,
    // which an unsanitised shape can contain.
    if (! (dx > 0.0))
        return right.y;

    const double u = std::clamp (finiteOrZero ((phase - (double) left.x) / dx), 0.0, 1.0);
    const double k = std::clamp (finiteOrZero ((double) left.curve), -1.0, 1.0);
    const double t = warp (u, k);

    if (shape.baseline == EditableShape::none)
        return (float) ((double) left.y + ((double) right.y - (double) left.y) * t);

    // Points are offsets from the baseline: interpolate the offsets, then add
    // the baseline at the (warped) phase, so the drawn bend follows the wave.
    const double warpedPhase = std::clamp ((double) left.x + dx * t, 0.0, 1.0);
    const auto baselineAt = [&shape] (double p)
    { return wave::clampUnit (evaluateBaseline (shape, std::clamp (p, 0.0, 1.0))); };
    // The baseline is subtracted at each end and added back at the current phase, so the curve
    // still meets left.y at t = 0 and right.y at t = 1.
    const double leftOffset = (double) left.y - baselineAt ((double) left.x);
    const double rightOffset = (double) right.y - baselineAt ((double) right.x);
    return (float) wave::clampUnit (leftOffset + (rightOffset - leftOffset) * t + baselineAt (warpedPhase));
}

} // namespace vornith::dsp::mod
