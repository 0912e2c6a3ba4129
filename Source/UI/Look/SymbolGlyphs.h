#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>

namespace vornith::ui
{
/** A symbol drawn from vectors instead of a font: its outline on a baseline at
    y = 0 starting at x = 0, and how far it moves the pen. */
struct SymbolGlyph
{
    juce::Path outline;
    float advance = 0.0f;
};

/** The symbols the editor draws that its faces lack (the menu sign "☰", the
    arrows "◀" "▶" and the small drop-down mark "▾"). The embedded faces come
    without them, and a typeface made from memory has no fallback font, so
    they would show as empty boxes. They are drawn the same in every face. */
bool isVectorSymbol (juce::juce_wchar character);

/** The vector glyph of `character` sized for text whose capitals are
    `capHeight` tall; none when it is not a vector symbol. */
std::optional<SymbolGlyph> vectorSymbol (juce::juce_wchar character, float capHeight);
} // namespace vornith::ui
