/*
 * Packs an editable shape into a fixed array of 32-bit words and unpacks it again without losing a
 * bit. Encoder and decoder share one set of index constants, which keeps their layouts the same.
 * Neither checks the values it moves.
 */
#include "DSP/Modulation/ShapeWords.h"

#include <bit>

namespace vornith::dsp::mod
{
namespace
{
    constexpr std::size_t wordsPerPoint = 4;
    constexpr std::size_t trailerStart = EditableShape::maximumPoints * wordsPerPoint;

    // The settings follow the last point slot: with 139 words in all, the 33 points take 0 to 131,
    // countWord is 132 and baselineWidthWord is 138.
    enum TrailerWord : std::size_t
    {
        countWord = trailerStart,
        timeGridWord,
        valueGridWord,
        baselineWord,
        baselineModeWord,
        baselineLevelWord,
        baselineWidthWord
    };
    // Catches a trailer word added here without the shared word count growing with it.
    static_assert (baselineWidthWord + 1 == shapeWordCount);
} // namespace

ShapeWords encodeShapeWords (const EditableShape& shape) noexcept
{
    ShapeWords words {};
    // Every point slot is copied, whatever shape.count says, so the words do not depend on how
    // many points are in use.
    for (std::size_t i = 0; i < EditableShape::maximumPoints; ++i)
    {
        const auto& p = shape.points[i];
        // The bits are kept as they are; a numeric conversion would turn 0.25 into 0.
        words[i * wordsPerPoint + 0] = std::bit_cast<std::uint32_t> (p.x);
        words[i * wordsPerPoint + 1] = std::bit_cast<std::uint32_t> (p.y);
        words[i * wordsPerPoint + 2] = std::bit_cast<std::uint32_t> (p.curve);
        words[i * wordsPerPoint + 3] = std::bit_cast<std::uint32_t> (p.hold);
    }
    words[countWord] = shape.count;
    words[timeGridWord] = shape.timeGrid;
    words[valueGridWord] = shape.valueGrid;
    words[baselineWord] = shape.baseline;
    words[baselineModeWord] = shape.baselineMode;
    words[baselineLevelWord] = std::bit_cast<std::uint32_t> (shape.baselineLevel);
    words[baselineWidthWord] = std::bit_cast<std::uint32_t> (shape.baselineWidth);
    return words;
}

EditableShape decodeShapeWords (const ShapeWords& words) noexcept
{
    EditableShape shape;
    for (std::size_t i = 0; i < EditableShape::maximumPoints; ++i)
    {
        auto& p = shape.points[i];
        p.x = std::bit_cast<float> (words[i * wordsPerPoint + 0]);
        p.y = std::bit_cast<float> (words[i * wordsPerPoint + 1]);
        p.curve = std::bit_cast<float> (words[i * wordsPerPoint + 2]);
        // Hold is signed, so its bits are cast back too: -1 travels as 0xFFFFFFFF.
        p.hold = std::bit_cast<std::int32_t> (words[i * wordsPerPoint + 3]);
    }
    shape.count = words[countWord];
    shape.timeGrid = words[timeGridWord];
    shape.valueGrid = words[valueGridWord];
    shape.baseline = words[baselineWord];
    shape.baselineMode = words[baselineModeWord];
    shape.baselineLevel = std::bit_cast<float> (words[baselineLevelWord]);
    shape.baselineWidth = std::bit_cast<float> (words[baselineWidthWord]);
    return shape;
}

} // namespace vornith::dsp::mod
