#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vornith::ui
{
/** `text` shortened with "..." so that it is at most `maximumWidth` wide in
    `font`: unchanged when it fits (trailing spaces kept), empty when not even
    "..." fits, and never a space before the "...". */
juce::String ellipsizedArtworkText (juce::String text, const juce::Font& font, float maximumWidth);

/** The outline of `text`, ellipsized to the rectangle's width, at its natural
    size, placed left, right or centred by the justification's horizontal
    flags and centred vertically on its ink. */
juce::Path menuTextPath (const juce::String& text, const juce::Font& font, juce::Rectangle<float> area,
                         juce::Justification justification);

/** The outline of `text` with letter spacing `tracking` (1 = the font's own),
    scaled uniformly to fit the rectangle without growing past the font's cap
    height, placed by the justification's horizontal flags and centred
    vertically on its ink. */
juce::Path artworkTextPath (const juce::String& text, const juce::Font& font, juce::Rectangle<float> area,
                            juce::Justification justification, float tracking);

/** The left edge of ink `inkWidth` wide placed in `area` by the
    justification's horizontal flags: at the left, at the right, else centred.
    Every text builder places its ink this way. */
float justifiedLeft (juce::Rectangle<float> area, juce::Justification justification, float inkWidth);

/** Fills artworkTextPath of the same arguments in the context's colour. */
void drawArtworkText (juce::Graphics& g, const juce::String& text, const juce::Font& font,
                      juce::Rectangle<float> area, juce::Justification justification, float tracking);
} // namespace vornith::ui
