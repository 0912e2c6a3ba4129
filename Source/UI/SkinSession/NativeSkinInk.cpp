// Texts, grids and traces in the skin's inks.

#include "UI/SkinSession/NativeSkinInk.h"

#include "UI/Look/Fonts.h"
#include "UI/Look/QuarmeloLookAndFeel.h"
#include "UI/Look/TextPaths.h"
#include "UI/SkinSession/NativeSkinContent.h"

namespace vornith::skin::native::paint
{
namespace
{
// The screen faces have no glyph for it, so it is drawn.
constexpr juce::juce_wchar downChevron = 0x25be;

/** Strokes the chevron at the right of `area` and returns what is left. */
juce::Rectangle<float> drawChevron (const SkinInk& ink, juce::Rectangle<float> area)
{
    // An area narrower than 10 goes wholly to the arrow. For x 0 and width 50, cx is 50 - 10 + 5 =
    // 45, so the chevron spans 43 to 47.
    const auto arrowWidth = std::min (area.getWidth(), 10.0f);
    const auto cx = area.getRight() - arrowWidth + arrowWidth / 2.0f;
    const auto cy = area.getCentreY();

    juce::Path chevron;
    chevron.startNewSubPath (cx - 2.0f, cy - 1.0f);
    chevron.lineTo (cx, cy + 1.0f);
    chevron.lineTo (cx + 2.0f, cy - 1.0f);
    ink.g.setColour (ink.ink.withAlpha (ink.alpha));
    ink.g.strokePath (chevron, juce::PathStrokeType (0.85f));

    const auto remaining = area.getWidth() - arrowWidth;
    // The gap of 2 before the arrow is capped by what remains, so the width cannot go negative: 50
    // leaves 38, and 11 leaves 0.
    return area.withWidth (remaining - std::min (remaining, 2.0f));
}
} // namespace

void SkinInk::text (juce::String shown, juce::Rectangle<float> area, TextStyle style, bool arrow, float fontHeight) const
{
    // An empty text has 0 as its last character and so never matches. Spaces before the chevron go
    // too, or they would push the centred text off the middle.
    if (shown.getLastCharacter() == downChevron)
    {
        shown = shown.dropLastCharacters (1).trimEnd();
        arrow = true;
    }

    // This comes before the text because it narrows the area in which the text is centred.
    if (arrow)
        area = drawChevron (*this, area);

    const auto colour = ink.withAlpha (alpha);

    switch (style)
    {
        case TextStyle::display:
        {
            // This style takes its size from the area and ignores fontHeight. The halo, at 9
            // percent of the text's alpha, goes down first so that the fill stays crisp on top.
            const auto path = wireframe::QuarmeloLookAndFeel::displayTextPath (shown, area, juce::Justification::centred);
            g.setColour (ink.withAlpha (alpha * 0.09f));
            g.strokePath (path, juce::PathStrokeType (1.15f));
            g.setColour (colour);
            g.fillPath (path);
            return;
        }
        case TextStyle::selector:
            g.setColour (colour);
            g.fillPath (nativeSelectorTextPath (shown, area, fontHeight));
            return;
        case TextStyle::artwork:
            g.setColour (colour);
            g.fillPath (ui::artworkTextPath (shown, ui::artworkFont (fontHeight, 1), area, juce::Justification::centred, 1.0f));
            return;
    }
}

void SkinInk::grid (juce::Rectangle<float> area, int columns, int rows) const
{
    g.setColour (colours::grid.withAlpha (colours::gridAlpha));

    // Only inner lines are drawn: 8 columns give 7 lines. A count of 1 or less gives none, so the
    // division never meets a zero.
    for (int i = 1; i < columns; ++i)
    {
        const auto x = area.getX() + static_cast<float> (i) * area.getWidth() / static_cast<float> (columns);
        g.drawLine (x, area.getY(), x, area.getBottom(), 0.5f);
    }

    for (int j = 1; j < rows; ++j)
    {
        const auto y = area.getY() + static_cast<float> (j) * area.getHeight() / static_cast<float> (rows);
        g.drawLine (area.getX(), y, area.getRight(), y, 0.5f);
    }
}

void SkinInk::glow (const juce::Path& path, juce::Colour colour, float width) const
{
    // Painted from widest to narrowest so each layer lies on the one before: width 1.05 gives
    // strokes of 7.05, 3.25 and 1.05. withAlpha replaces the alpha of `colour`, so a translucent
    // colour does not weaken its halos.
    g.setColour (colour.withAlpha (0.07f));
    g.strokePath (path, juce::PathStrokeType (6.0f + width));
    g.setColour (colour.withAlpha (0.2f));
    g.strokePath (path, juce::PathStrokeType (2.2f + width));
    g.setColour (colour);
    g.strokePath (path, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void SkinInk::stroke (const juce::Path& path, juce::Colour colour, float width) const
{
    g.setColour (colour);
    g.strokePath (path, juce::PathStrokeType (width));
}

juce::Rectangle<float> box (float x, float y, float w, float h)
{
    return { x, y, std::max (0.0f, w), std::max (0.0f, h) };
}
} // namespace vornith::skin::native::paint
