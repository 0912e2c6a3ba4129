// Reading the LFOs inside the block just laid out by advance().

#include "DSP/Modulation/LfoEngine.h"

#include "DSP/Modulation/LfoPhase.h"

#include <algorithm>

namespace vornith::dsp::mod
{
namespace
{
    /** The x of the first point beyond phase h, where the shape next bends;
        1 when no point lies beyond it. */
    double nextPointAbove (const EditableShape& shape, double h) noexcept
    {
        const std::uint32_t count = std::min<std::uint32_t> (shape.count, (std::uint32_t) EditableShape::maximumPoints);
        if (count < 2)
            return 1.0;
        for (std::uint32_t i = 0; i < count; ++i)
            if ((double) shape.points[i].x > h)
                return (double) shape.points[i].x;
        return 1.0;
    }
} // namespace

/** On a regular list segment 0 runs to the first grid point and every later
    one spans 16 samples, so the index is a shift; after a mid-grid restart the
    start offsets are searched. */
std::size_t LfoEngine::segmentIndexFor (std::size_t offset) const noexcept
{
    if (segmentTotal == 0)
        return 0;
    if (! irregular)
    {
        const std::size_t firstLength = segments[0].length;
        if (offset < firstLength)
            return 0;
        return std::min (((offset - firstLength) >> 4) + 1, segmentTotal - 1);
    }
    const auto first = segments.begin();
    const auto last = first + (std::ptrdiff_t) segmentTotal;
    const auto after = std::upper_bound (first, last, offset,
                                         [] (std::size_t value, const Segment& seg) { return value < seg.start; });
    return after == first ? 0 : (std::size_t) (after - first - 1);
}

float LfoEngine::valueAtBlockSample (std::size_t lfo, std::size_t offset) const noexcept
{
    const std::size_t i = std::min (lfo, lfoCount - 1);
    if (segmentTotal == 0)
        return currentValue (i);

    const std::size_t index = segmentIndexFor (offset);
    const auto& seg = segments[index];
    std::size_t position = offset > seg.start ? offset - seg.start : 0;
    position = std::min (position, (std::size_t) seg.length - 1);

    if (isUserShape (i))
        return evaluateShape (userShapes[i], customPhaseAt (i, index, position + seg.tick));
    return seg.baseValue[i] + seg.slope[i] * (float) (position + seg.tick);
}

std::size_t LfoEngine::tickIndexAtSample (std::size_t offset) const noexcept
{
    return segmentIndexFor (offset);
}

double LfoEngine::customPhaseAt (std::size_t lfo, std::size_t segment, std::size_t position) const noexcept
{
    const std::size_t i = std::min (lfo, lfoCount - 1);
    if (segmentTotal == 0)
        return renderedPhase (i);
    const std::size_t index = std::min (segment, segmentTotal - 1);
    return lfophase::wrap ((double) position * blockIncrements[i] + phaseBases[index][i]);
}

std::size_t LfoEngine::samplesToNextGrid (std::size_t offset) const noexcept
{
    if (segmentTotal == 0 || segments[0].length == 0 || offset >= samplesCovered)
        return gridStep;
    const auto& seg = segments[segmentIndexFor (offset)];
    const std::size_t span = (std::size_t) seg.start + seg.length - offset;
    return userShapeBoundaryLimit (offset, span);
}

/** Per-voice user shapes are read once per render chunk, so a chunk must not
    run past one of the shape's points: the corner would be cut. The chunk
    ends at the first sample whose phase reaches the next point or wraps. */
std::size_t LfoEngine::userShapeBoundaryLimit (std::size_t offset, std::size_t span) const noexcept
{
    if (span <= 1 || offset >= samplesCovered || perVoiceUserMask == 0)
        return span;

    const std::size_t index = segmentIndexFor (offset);
    const auto& seg = segments[index];
    const std::size_t origin = offset - seg.start + seg.tick;
    std::size_t limit = span;
    for (std::size_t i = 0; i < lfoCount; ++i)
    {
        if (((perVoiceUserMask >> i) & 1u) == 0 || ! isUserShape (i))
            continue;
        const double h = customPhaseAt (i, index, origin);
        const double x = nextPointAbove (userShapes[i], h);
        for (std::size_t k = 1; k < limit; ++k)
        {
            const double phase = customPhaseAt (i, index, origin + k);
            if (phase < h || phase >= x)
            {
                limit = k;
                break;
            }
        }
    }
    return limit;
}

const LfoEngine::Segment& LfoEngine::segment (std::size_t index) const noexcept
{
    return segments[std::min (index, maximumSegments - 1)];
}

} // namespace vornith::dsp::mod
