#pragma once

// Measuring text the way a reader of the screen would: the ink of a string
// laid out plainly with JUCE, independent of the code under test.

#include <juce_graphics/juce_graphics.h>

namespace quarmelo::test
{
inline juce::Path plainOutline (const juce::Font& font, const juce::String& text)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    juce::Path path;
    glyphs.createPath (path);
    return path;
}

inline float inkHeight (const juce::Font& font, const juce::String& text)
{
    return plainOutline (font, text).getBounds().getHeight();
}

inline float advanceWidth (const juce::Font& font, const juce::String& text)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    return glyphs.getBoundingBox (0, -1, true).getWidth();
}
} // namespace quarmelo::test
