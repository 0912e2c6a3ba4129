#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vornith::wireframe
{
/** How a caption is printed on the instrument's panel: its (possibly
    shortened) text, the face and size, and the letter spacing. */
struct PrintedCaption
{
    juce::String text;
    juce::Font font;
    float tracking = 1.0f;
    bool brand = false; // the brand word, printed without the thickening stroke
};

/** Long captions keep to the panel's short forms ("FEEDBACK" -> "FDBK");
    exact, case-sensitive matches only. */
juce::String abbreviatedCaption (const juce::String& caption);

/** Section headings ("OSC 1", "FILTER 2", "MASTER", ...) print larger. */
bool isSectionCaption (const juce::String& caption);

/** The printed form of `caption` asked for at `size`: section headings at a
    cap height of 11.5 when asked for 10 or more, every other caption at
    9.29, the brand word in the brand face at 16. */
PrintedCaption printedCaptionFor (const juce::String& caption, float size);
} // namespace vornith::wireframe
