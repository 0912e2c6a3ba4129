#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

namespace vornith::wireframe
{
/** What a knob needs to be drawn. */
struct RotaryState
{
    float position = 0.0f; // normalised slider position 0..1
    int detents = 0;       // detent positions; 0 or 1 means none
    bool enabled = true;
    bool pressed = false; // the mouse button is down on the knob (not drawn)
};

/** What the modulation ring around a knob shows. */
struct ModRingArc
{
    float value = 0.0f;         // the control's normalised value 0..1
    float depth = 0.0f;         // -1..1, depth of the first assignment (0 when none)
    float marker = 0.0f;        // normalised position of the live modulated value
    std::uint8_t bipolar = 0;   // first assignment's mode: 0 UNI, 1 BI
    bool assigned = false;      // the control has an assignment (the marker shows)
    bool hovered = false;       // the mouse is over the control
    int extraRoutes = 0;        // further assignments beyond the first (badge)
};

/** The knob's scale sweeps 270 degrees clockwise from lower left to lower
    right; angles run clockwise from twelve o'clock, as juce::Path arcs do.
    Positions outside 0..1 stop at the ends of the scale. */
float knobAngle (float position);

/** The point at `angle` and `distance` from `centre` on that scale. */
juce::Point<float> pointOnScale (juce::Point<float> centre, float distance, float angle);

/** The knob's circle inside an area: the largest centred circle whose
    hairline outline stays inside it. */
struct KnobCircle
{
    juce::Rectangle<float> square;
    juce::Point<float> centre;
    float radius = 0.0f;
};

KnobCircle knobCircleIn (juce::Rectangle<float> area, float hairline);

/** The part of the scale a modulation ring covers, as angles. */
struct RingSweep
{
    float startAngle = 0.0f;
    float endAngle = 0.0f;
    bool dashed = false; // a unipolar ring that modulates downwards

    bool isVisible() const noexcept { return endAngle > startAngle; }
};

/** Bipolar rings spread both ways from the value; unipolar ones run from the
    value in the direction of the depth. */
RingSweep ringSweepFor (const ModRingArc& arc);

/** Where the badge counting further routes sits for a knob of `radius`:
    up and to the left of the knob at 45 degrees. */
juce::Point<float> badgeCentre (juce::Point<float> knobCentre, float radius);
} // namespace vornith::wireframe
