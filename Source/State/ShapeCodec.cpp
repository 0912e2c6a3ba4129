#include "State/ShapeCodec.h"

#include "Text/OutsideJson.h"

#include <cmath>
#include <optional>

namespace vornith::state
{
namespace
{
    using dsp::mod::EditableShape;

    constexpr int currentFormat = 2;
    constexpr int firstFormat = 1;
    constexpr int fieldHeaderElements = 2;            // time grid, value grid
    constexpr int pointElements = 4;                  // x, y, curve, hold
    constexpr int shapeArrayElements = 5;             // F, wave, mode, level, edge
    constexpr int writtenDecimalPlaces = 17;

    // Edge widths are kept in single precision: the accepted interval is that
    // of the single-precision values of 1e-9 and 0.49.
    constexpr float smallestEdgeWidth = 1.0e-9f;
    constexpr float largestEdgeWidth = 0.49f;

    bool isInteger (const juce::var& v) noexcept
    {
        return v.isInt() || v.isInt64();
    }

    bool isNumber (const juce::var& v) noexcept
    {
        return v.isInt() || v.isInt64() || v.isDouble();
    }

    /** The value of an integer element within lo..hi, or nothing. */
    std::optional<int> integerWithin (const juce::var& v, int lo, int hi) noexcept
    {
        if (! isInteger (v))
            return std::nullopt;
        const auto value = static_cast<juce::int64> (v);
        if (value < lo || value > hi)
            return std::nullopt;
        return static_cast<int> (value);
    }

    /** The value of a finite number element, or nothing. */
    std::optional<double> finiteNumber (const juce::var& v) noexcept
    {
        if (! isNumber (v))
            return std::nullopt;
        const auto value = static_cast<double> (v);
        if (! std::isfinite (value))
            return std::nullopt;
        return value;
    }

    /** An edge width whose single-precision value lies in the allowed range.
        The writer widens the stored float to double and the text form may round
        it to a neighbouring double, so the bound is applied to the value as it
        will be stored; otherwise a shape with the widest edge could not be read
        back from its own text. */
    std::optional<float> edgeWidth (const juce::var& v) noexcept
    {
        const auto value = finiteNumber (v);
        if (! value || *value < 0.0 || *value > 1.0)
            return std::nullopt;
        const auto stored = static_cast<float> (*value);
        if (stored < smallestEdgeWidth || stored > largestEdgeWidth)
            return std::nullopt;
        return stored;
    }

    std::optional<EditableShape::Point> decodePoint (const juce::var& element)
    {
        const auto* values = element.getArray();
        if (values == nullptr || values->size() != pointElements)
            return std::nullopt;

        const auto x = finiteNumber (values->getReference (0));
        const auto y = finiteNumber (values->getReference (1));
        const auto curve = finiteNumber (values->getReference (2));
        const auto hold = integerWithin (values->getReference (3), 0, 1);
        if (! x || ! y || ! curve || ! hold)
            return std::nullopt;
        if (*x < 0.0 || *x > 1.0 || std::abs (*y) > 1.0 || std::abs (*curve) > 1.0)
            return std::nullopt;

        return EditableShape::Point { static_cast<float> (*x), static_cast<float> (*y),
                                      static_cast<float> (*curve), *hold };
    }

    /** Exact x of the ends and strictly rising x, as stored in single precision. */
    bool pointOrderHolds (const EditableShape::Point& point, std::size_t index, std::size_t count,
                          const EditableShape& shape) noexcept
    {
        if (index == 0)
            return point.x == 0.0f;
        if (! (point.x > shape.points[index - 1].x))
            return false;
        return index + 1 < count || point.x == 1.0f;
    }

    bool sameSignificantPoints (const EditableShape& a, const EditableShape& b) noexcept
    {
        if (a.count != b.count)
            return false;
        for (std::uint32_t i = 0; i < a.count; ++i)
            if (! (a.points[i] == b.points[i]))
                return false;
        return true;
    }

    juce::var encodePoint (const EditableShape::Point& p)
    {
        return juce::Array<juce::var> { (double) p.x, (double) p.y, (double) p.curve, (int) p.hold };
    }

    juce::var encodeFields (const EditableShape& shape)
    {
        juce::Array<juce::var> fields { (int) shape.timeGrid, (int) shape.valueGrid };
        for (std::uint32_t i = 0; i < shape.count; ++i)
            fields.add (encodePoint (shape.points[i]));
        return fields;
    }

    /** Parses "editableShapes" text into its top-level array, or nothing. */
    std::optional<juce::var> parseShapesText (const juce::var& value)
    {
        if (! value.isString())
            return std::nullopt;
        const auto text = value.toString();
        if (text.length() > maximumEditableShapesTextLength)
            return std::nullopt;

        const auto parsed = text::parseOutsideJson (text);
        if (! parsed.isArray())
            return std::nullopt;
        return parsed;
    }
} // namespace

juce::var encodeEditableShapeFieldsV2 (const EditableShape& shape)
{
    const auto clean = dsp::mod::sanitizeShape (shape);
    return juce::Array<juce::var> { encodeFields (clean), (int) clean.baseline, (int) clean.baselineMode,
                                    (double) clean.baselineLevel, (double) clean.baselineWidth };
}

juce::String encodeEditableShapes (const EditableShapes& shapes)
{
    juce::Array<juce::var> list { currentFormat };
    for (const auto& shape : shapes)
        list.add (encodeEditableShapeFieldsV2 (shape));
    return juce::JSON::toString (juce::var (list), true, writtenDecimalPlaces);
}

bool decodeEditableShapes (const juce::var& value, EditableShapes& shapes, int requiredVersion)
{
    const auto parsed = parseShapesText (value);
    if (! parsed)
        return false;

    const auto& list = *parsed->getArray();
    if (list.isEmpty())
        return false;
    const auto version = integerWithin (list.getReference (0), firstFormat, currentFormat);
    if (! version)
        return false;
    const int shapeCount = *version == currentFormat ? 3 : 2;
    if (list.size() != shapeCount + 1 || (requiredVersion != 0 && requiredVersion != *version))
        return false;

    EditableShapes decoded {};
    for (int i = 0; i < shapeCount; ++i)
    {
        const auto& element = list.getReference (i + 1);
        const bool ok = *version == currentFormat ? decodeEditableShapeFieldsV2 (element, decoded[(size_t) i])
                                                  : decodeEditableShapeFields (element, decoded[(size_t) i]);
        if (! ok)
            return false;
    }
    shapes = decoded;
    return true;
}

bool decodeEditableShapeFields (const juce::var& fields, EditableShape& shape)
{
    const auto* elements = fields.getArray();
    if (elements == nullptr || elements->size() < fieldHeaderElements + 2
        || elements->size() > fieldHeaderElements + (int) EditableShape::maximumPoints)
        return false;

    const auto timeGrid = integerWithin (elements->getReference (0), 0, (int) EditableShape::maximumGrid);
    const auto valueGrid = integerWithin (elements->getReference (1), 0, (int) EditableShape::maximumGrid);
    if (! timeGrid || ! valueGrid)
        return false;

    EditableShape decoded;
    decoded.timeGrid = (std::uint32_t) *timeGrid;
    decoded.valueGrid = (std::uint32_t) *valueGrid;
    decoded.count = (std::uint32_t) (elements->size() - fieldHeaderElements);

    for (std::size_t i = 0; i < decoded.count; ++i)
    {
        const auto point = decodePoint (elements->getReference ((int) i + fieldHeaderElements));
        if (! point || ! pointOrderHolds (*point, i, decoded.count, decoded))
            return false;
        decoded.points[i] = *point;
    }

    // The stored shape must already be what the editor and the LFO would make
    // of it; a shape the sanitiser would alter is refused, never changed.
    const auto clean = dsp::mod::sanitizeShape (decoded);
    if (! sameSignificantPoints (clean, decoded))
        return false;

    shape = clean;
    return true;
}

bool decodeEditableShapeFieldsV2 (const juce::var& shapeArray, EditableShape& shape)
{
    const auto* elements = shapeArray.getArray();
    if (elements == nullptr || elements->size() != shapeArrayElements)
        return false;

    const auto wave = integerWithin (elements->getReference (1), 0, (int) EditableShape::maximumBaseline);
    const auto mode = integerWithin (elements->getReference (2), 0, 3);
    const auto level = finiteNumber (elements->getReference (3));
    const auto edge = edgeWidth (elements->getReference (4));
    if (! wave || ! mode || ! level || std::abs (*level) > 1.0 || ! edge)
        return false;

    EditableShape decoded;
    if (! decodeEditableShapeFields (elements->getReference (0), decoded))
        return false;

    decoded.baseline = (std::uint32_t) *wave;
    decoded.baselineMode = (std::uint32_t) *mode;
    decoded.baselineLevel = static_cast<float> (*level);
    decoded.baselineWidth = *edge;
    shape = decoded;
    return true;
}
} // namespace vornith::state
