#pragma once

#include "DSP/Modulation/EditableShape.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace vornith::dsp::mod
{

/** A shape as consecutive 32-bit words, the form in which it crosses from the
    message thread to the audio thread: per point x, y, curve (float bits) and
    hold, then count, timeGrid, valueGrid, baseline, baselineMode and the float
    bits of baselineLevel and baselineWidth. */
inline constexpr std::size_t shapeWordCount = EditableShape::maximumPoints * 4 + 7;
static_assert (shapeWordCount == 139);

using ShapeWords = std::array<std::uint32_t, shapeWordCount>;

ShapeWords encodeShapeWords (const EditableShape& shape) noexcept;

/** Exact inverse of encodeShapeWords; any words give some shape, which the
    reader sanitises before use. */
EditableShape decodeShapeWords (const ShapeWords& words) noexcept;

} // namespace vornith::dsp::mod
