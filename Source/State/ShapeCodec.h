#pragma once

#include <juce_core/juce_core.h>

#include "DSP/Modulation/EditableShape.h"

#include <array>

namespace vornith::state
{
/** The three user LFO shapes, LFO 1 to 3. */
using EditableShapes = std::array<dsp::mod::EditableShape, 3>;

/** Longest "editableShapes" text accepted, in characters. */
inline constexpr int maximumEditableShapesTextLength = 49152;

/** The three shapes as "editableShapes" text: [2, S1, S2, S3] on one line. */
juce::String encodeEditableShapes (const EditableShapes& shapes);

/** One shape as the array S = [F, baseline wave, mode, level, edge width], where
    F = [time grid, value grid, [x, y, curve, hold] per point]. The shape is
    sanitised first, so what is written is always readable. */
juce::var encodeEditableShapeFieldsV2 (const dsp::mod::EditableShape& shape);

/** Reads "editableShapes". `requiredVersion` 0 accepts both formats, 1 or 2
    only that one. The format 1 text holds two shapes; the third stays default.
    The output is written only on success. */
bool decodeEditableShapes (const juce::var& value, EditableShapes& shapes, int requiredVersion);

/** Reads one field array F (a format 1 shape; also the body of a format 2 one).
    A shape that sanitising would change is refused rather than altered.
    The output is written only on success. */
bool decodeEditableShapeFields (const juce::var& fields, dsp::mod::EditableShape& shape);

/** Reads one array S of format 2. The output is written only on success. */
bool decodeEditableShapeFieldsV2 (const juce::var& shapeArray, dsp::mod::EditableShape& shape);
} // namespace vornith::state
