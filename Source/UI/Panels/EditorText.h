#pragma once

#include "UI/Controls/ControlEnvironment.h"

namespace vornith::ui044
{
/** The dark editors' ink, the colour of their texts and marks. */
inline constexpr juce::uint32 editorInk = 0xffeee9dfu;

/** Draws `text` in the dark editors' ink into `area`: in the printed face
    when `artwork`, else the menu face (medium weight when `medium`). Too long
    a text is shortened with an ellipsis. */
void editorText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, float size,
                 juce::Justification justification, bool artwork, bool medium);

using ui::isOnDarkEditor;

/** The ground of a tab or a clickable caption in the dark look: a box with
    corners of 2 filled dark and outlined 1 px inside its edge. */
void paintDarkEditorBox (juce::Graphics& g, juce::Rectangle<float> area);
} // namespace vornith::ui044
