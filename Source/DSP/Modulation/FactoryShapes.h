#pragma once

#include "DSP/Modulation/EditableShape.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace vornith::dsp::mod
{
/** How many factory shapes there are. */
inline constexpr std::size_t factoryShapeCount = 18;

/** The names of the factory shapes, in the order of `makeFactoryShape`. */
inline constexpr std::array<std::string_view, factoryShapeCount> factoryShapeNames {
    "Sine",           "Triangle",          "Saw Down",         "Ramp Up",
    "Square",         "Pulse 25%",         "Stairs Up 8",      "Stairs Down 8",
    "Octave Alternator", "Syncopated Steps", "Sharp Ramps",    "Triplet Ramps",
    "Soft Wobble",    "Double Wub",        "Triplet Wub",      "Growl Gate",
    "Dubstep Bounce", "Half-Time Wub"
};

/** Factory shape `index` (0..17), sanitised, ready to become a user shape.
    Any other index gives the triangle (shape 1). Pure. */
EditableShape makeFactoryShape (std::size_t index) noexcept;
} // namespace vornith::dsp::mod
