#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace vornith::ui
{
/** One line of text laid out from x = 0 on a baseline at y = 0, glyph by
    glyph: the font's glyphs, and the vector symbols the faces lack in their
    places (see SymbolGlyphs.h). White space counts as a glyph, as in
    juce::GlyphArrangement. */
class TextLine
{
public:
    TextLine (const juce::Font& font, const juce::String& text);

    int getNumGlyphs() const noexcept { return (int) glyphs.size(); }

    /** The distance from the first glyph's left edge to the last glyph's right
        edge, trailing white space included. */
    float getWidth() const noexcept { return glyphs.empty() ? 0.0f : glyphs.back().right; }

    /** The outline of the line, glyph i moved right by i * spacing. */
    juce::Path createPath (float spacingPerGlyph = 0.0f) const;

private:
    struct Glyph
    {
        juce::Path outline;
        float right = 0.0f;
    };

    void addFontRun (const juce::Font& font, const juce::String& run);
    void addSymbol (juce::juce_wchar symbol, const juce::Font& font);

    std::vector<Glyph> glyphs;
    float capHeight = -1.0f; // measured when the first symbol needs it
};
} // namespace vornith::ui
