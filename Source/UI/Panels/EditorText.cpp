/*
 * Supplies the text and box drawing shared by the dark editor panels. Text is converted to a path
 * in the chosen font and filled, so both faces take the same route.
 */
#include "UI/Panels/EditorText.h"

#include "UI/Look/Fonts.h"
#include "UI/Look/TextPaths.h"

namespace vornith::ui044
{
namespace
{
constexpr juce::uint32 darkFill = 0xff202222u;
constexpr juce::uint32 darkEdge = 0xff555651u;
constexpr float boxCorner = 2.0f;
} // namespace

void editorText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, float size,
                 juce::Justification justification, bool artwork, bool medium)
{
    // `medium` has no effect on the printed face.
    const auto font = artwork ? ui::artworkFont (size, ui::printedFace) : ui::menuFont (size, medium);
    g.setColour (juce::Colour (editorInk));
    g.fillPath (ui::menuTextPath (text, font, area.toFloat(), justification));
}

void paintDarkEditorBox (juce::Graphics& g, juce::Rectangle<float> area)
{
    g.setColour (juce::Colour (darkFill));
    g.fillRoundedRectangle (area, boxCorner);
    g.setColour (juce::Colour (darkEdge));
    // The half-pixel inset keeps the 1 px stroke, which is centred on its path, within the filled
    // area.
    g.drawRoundedRectangle (area.reduced (0.5f), boxCorner, 1.0f);
}
} // namespace vornith::ui044
