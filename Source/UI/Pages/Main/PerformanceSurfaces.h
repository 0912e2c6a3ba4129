#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vornith::ui::r73
{
/** The dice's angle in radians for a roll `progress` of 0..1: it eases out of
    one full turn, (1 - (1 - p)^3) * 2 pi. Outside the open range 0..1, and
    for a value that is no number, the dice rests at 0. The skin painter
    turns its dice by the same angle, so both pictures agree. */
float oneNoteDiceRotation (float progress);

/** Draws the ribbed face of a performance wheel turned to `value` (0..1,
    0.5 when not finite) inside `bounds`: a dark drum with lit ridges that
    roll with the value, shading towards the edges and a position mark. The
    skin painter draws its wheels with the same function. */
void paintPerformanceWheelSurface (juce::Graphics& g, juce::Rectangle<float> bounds, float value, bool enabled);
} // namespace vornith::ui::r73
