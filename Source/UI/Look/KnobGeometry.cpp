/*
 * Pure geometry for drawing a knob and its modulation ring. Normalised positions become angles
 * through knobAngle, which ringSweepFor relies on to stop a ring at the ends of the scale, and
 * pointOnScale turns angles into coordinates.
 */
#include "UI/Look/KnobGeometry.h"

#include <algorithm>
#include <cmath>

namespace vornith::wireframe
{
namespace
{
constexpr float scaleStart = 3.926991f; // 5 pi / 4, lower left
constexpr float scaleSweep = 4.7123895f; // 3 pi / 2
} // namespace

float knobAngle (float position)
{
    if (position < 0.0f)
        return scaleStart;

    // Angles run on past 2 pi instead of wrapping: position 0.5 gives about 6.283, straight up,
    // and 1 gives about 8.639. A larger position thus never has a smaller angle, which
    // RingSweep::isVisible needs.
    return std::min (position, 1.0f) * scaleSweep + scaleStart;
}

juce::Point<float> pointOnScale (juce::Point<float> centre, float distance, float angle)
{
    return { centre.x + distance * std::sin (angle), centre.y - distance * std::cos (angle) };
}

KnobCircle knobCircleIn (juce::Rectangle<float> area, float hairline)
{
    const float d = std::min (area.getWidth(), area.getHeight());
    const float side = std::max (d - hairline, 0.0f);
    // In a 40 by 30 area with a hairline of 1, the side is 29 and the radius 14.5, so the stroke's
    // outer edge lies 15 from the centre.
    const juce::Rectangle<float> square (area.getCentreX() - d * 0.5f + hairline * 0.5f,
                                         area.getCentreY() - d * 0.5f + hairline * 0.5f, side, side);
    return { square, square.getCentre(), side * 0.5f };
}

RingSweep ringSweepFor (const ModRingArc& arc)
{
    const float value = std::clamp (arc.value, 0.0f, 1.0f);
    const float depth = std::clamp (arc.depth, -1.0f, 1.0f);

    if (arc.bipolar != 0)
        return { knobAngle (value - std::abs (depth)), knobAngle (value + std::abs (depth)), false };

    // Value 0.5 with depth -0.2 covers 0.3 to 0.5, dashed. Depth 0 gives equal angles, hence no
    // visible ring.
    return { knobAngle (std::min (value, value + depth)), knobAngle (std::max (value, value + depth)), depth < 0.0f };
}

juce::Point<float> badgeCentre (juce::Point<float> knobCentre, float radius)
{
    const float distance = radius + 8.0f;
    return { knobCentre.x - 0.70710653f * distance, knobCentre.y - 0.70710701f * distance };
}
} // namespace vornith::wireframe
