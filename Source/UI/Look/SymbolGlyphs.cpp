/*
 * Draws a few symbols as vector shapes scaled to the text's capital height. vectorSymbol picks the
 * shape and its proportions, the helpers build the outline and the pen advance, and isVectorSymbol
 * tells which characters qualify. The two must list the same characters, or one that tests true
 * would get no glyph.
 */
#include "UI/Look/SymbolGlyphs.h"

namespace vornith::ui
{
namespace
{
constexpr juce::juce_wchar menuSign = 0x2630;   // ☰
constexpr juce::juce_wchar leftArrow = 0x25C0;  // ◀
constexpr juce::juce_wchar rightArrow = 0x25B6; // ▶
constexpr juce::juce_wchar dropMark = 0x25BE;   // ▾

// Shapes in capital heights (1 = cap height, y up from the baseline is
// negative), each with side bearings that match the faces' own spacing.
constexpr float bearing = 0.12f;

SymbolGlyph menuSignGlyph (float c)
{
    constexpr float width = 1.1f, bar = 0.16f;
    SymbolGlyph glyph;

    // The tops are spread evenly over 1 - 0.16, at -1, -0.58 and -0.16, so the last bar ends on
    // the baseline.
    for (int i = 0; i < 3; ++i)
        glyph.outline.addRectangle (bearing * c, (-1.0f + (float) i * (1.0f - bar) * 0.5f) * c, width * c, bar * c);

    glyph.advance = (width + 2.0f * bearing) * c;
    return glyph;
}

SymbolGlyph triangleGlyph (float c, juce::Point<float> a, juce::Point<float> b, juce::Point<float> tip, float width)
{
    SymbolGlyph glyph;
    // The bearing shifts every corner before scaling: at a cap height of 10 the left arrow's tip
    // lies at 1.2, and the advance is 11.4.
    glyph.outline.addTriangle ((a + juce::Point (bearing, 0.0f)) * c,
                               (b + juce::Point (bearing, 0.0f)) * c,
                               (tip + juce::Point (bearing, 0.0f)) * c);
    glyph.advance = (width + 2.0f * bearing) * c;
    return glyph;
}
} // namespace

bool isVectorSymbol (juce::juce_wchar character)
{
    return character == menuSign || character == leftArrow || character == rightArrow || character == dropMark;
}

std::optional<SymbolGlyph> vectorSymbol (juce::juce_wchar character, float capHeight)
{
    constexpr float arrow = 0.9f, mark = 0.72f;

    switch (character)
    {
        case menuSign:   return menuSignGlyph (capHeight);
        case leftArrow:  return triangleGlyph (capHeight, { arrow, -1.0f }, { arrow, 0.0f }, { 0.0f, -0.5f }, arrow);
        case rightArrow: return triangleGlyph (capHeight, { 0.0f, -1.0f }, { 0.0f, 0.0f }, { arrow, -0.5f }, arrow);
        case dropMark:   return triangleGlyph (capHeight, { 0.0f, -0.62f }, { mark, -0.62f }, { mark * 0.5f, -0.14f }, mark);
        default:         return std::nullopt;
    }
}
} // namespace vornith::ui
