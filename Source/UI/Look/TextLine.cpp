/*
 * Cuts a text into runs of ordinary characters and single vector symbols, and appends both to one
 * glyph list. The last glyph's right edge serves as the pen position, so runs and symbols must be
 * appended in reading order. The finished list is then merged into one path.
 */
#include "UI/Look/TextLine.h"

#include "UI/Look/Fonts.h"
#include "UI/Look/SymbolGlyphs.h"

namespace vornith::ui
{
TextLine::TextLine (const juce::Font& font, const juce::String& text)
{
    auto runStart = text.getCharPointer();

    for (auto position = runStart; ! position.isEmpty();)
    {
        const auto here = position;
        const auto character = position.getAndAdvance();

        if (! isVectorSymbol (character))
            continue;

        // The pending run goes in first because the symbol starts at the current width. Two
        // adjacent symbols give an empty run here, which addFontRun ignores.
        addFontRun (font, juce::String (runStart, here));
        addSymbol (character, font);
        runStart = position;
    }

    addFontRun (font, juce::String (runStart));
}

void TextLine::addFontRun (const juce::Font& font, const juce::String& run)
{
    if (run.isEmpty())
        return;

    juce::GlyphArrangement arrangement;
    arrangement.addLineOfText (font, run, getWidth(), 0.0f);

    for (const auto& positioned : arrangement)
    {
        Glyph glyph;
        positioned.createPath (glyph.outline);
        glyph.right = positioned.getRight();
        glyphs.push_back (std::move (glyph));
    }
}

void TextLine::addSymbol (juce::juce_wchar symbol, const juce::Font& font)
{
    if (capHeight < 0.0f)
        capHeight = measuredCapHeight (font);

    auto drawn = vectorSymbol (symbol, capHeight);
    jassert (drawn.has_value());

    const auto left = getWidth();
    drawn->outline.applyTransform (juce::AffineTransform::translation (left, 0.0f));
    glyphs.push_back ({ std::move (drawn->outline), left + drawn->advance });
}

juce::Path TextLine::createPath (float spacingPerGlyph) const
{
    juce::Path path;

    // Blank glyphs add no outline but still count: in "A B" the B has index 2 and moves by two
    // spacings.
    for (size_t i = 0; i < glyphs.size(); ++i)
        if (! glyphs[i].outline.isEmpty())
            path.addPath (glyphs[i].outline, juce::AffineTransform::translation ((float) i * spacingPerGlyph, 0.0f));

    return path;
}
} // namespace vornith::ui
