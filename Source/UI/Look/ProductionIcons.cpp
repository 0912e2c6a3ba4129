/*
 * Builds the undo, redo and settings icons as open paths and strokes them in one ink over a
 * background showing the button's state. paintProductionIcon looks up the skin's ink and passes
 * everything to paintProductionIconInInk, which takes one inner area for both the state background
 * and the glyph so that they stay aligned. ProductionIconButton uses this route only while
 * drawsIcon is set.
 */
#include "UI/Look/ProductionIcons.h"

#include "UI/Skin/ActiveSkinPalette.h"

namespace vornith::ui
{
namespace
{
constexpr float glyphStroke = 1.5f;

// The coordinates are in a drawing space of their own, with the tip at (4, 7). Mirroring negates x
// and leaves the arrow left of the origin, so the path is usable only after productionIconGlyph
// has fitted it into place.
juce::Path arrowOutline (bool mirrored)
{
    juce::Path arrow;
    arrow.startNewSubPath (18.5f, 17.5f);
    arrow.cubicTo (21.0f, 11.0f, 17.0f, 7.0f, 12.0f, 7.0f);
    arrow.lineTo (4.0f, 7.0f);
    arrow.startNewSubPath (8.5f, 2.5f);
    arrow.lineTo (4.0f, 7.0f);
    arrow.lineTo (8.5f, 11.5f);

    if (mirrored)
        arrow.applyTransform (juce::AffineTransform::scale (-1.0f, 1.0f));

    return arrow;
}

juce::Path settingsLines (juce::Rectangle<float> inner, float length)
{
    // The spacing follows the height within limits: 22 gives 3.74, while 40 would give 6.8 and is
    // held at 5.
    const float gap = juce::jlimit (3.0f, 5.0f, 0.17f * inner.getHeight());
    const float left = inner.getCentreX() - length * 0.5f;
    juce::Path lines;

    for (const float offset : { -gap, 0.0f, gap })
    {
        const float y = inner.getCentreY() + offset;
        lines.startNewSubPath (left, y);
        lines.lineTo (left + length, y);
    }

    return lines;
}

float glyphSize (juce::Rectangle<float> inner)
{
    // Only the width counts: 28 gives 17.36, 15 is raised to 12 and 40 is held at 20.
    return juce::jlimit (12.0f, 20.0f, 0.62f * inner.getWidth());
}

juce::Rectangle<float> innerArea (juce::Rectangle<float> area)
{
    return { area.getX() + 1.0f, area.getY() + 1.0f, juce::jmax (0.0f, area.getWidth() - 2.0f),
             juce::jmax (0.0f, area.getHeight() - 2.0f) };
}

void paintButtonState (juce::Graphics& g, juce::Rectangle<float> inner, IconButtonState state, juce::Colour ink)
{
    // A disabled button shows no reaction to the mouse or the keyboard.
    if (! state.enabled)
        return;

    if (state.highlighted || state.down || state.focused)
    {
        // A press outweighs hover and focus, which share the fainter tint.
        g.setColour (ink.withAlpha (state.down ? 0.24f : 0.13f));
        g.fillRoundedRectangle (inner, 3.0f);
    }

    if (state.focused)
    {
        // The line is centred on its rectangle's edge, so moving in by half a unit keeps its full
        // width of 1 inside the filled area.
        g.setColour (ink.withAlpha (0.55f));
        g.drawRoundedRectangle (inner.getX() + 0.5f, inner.getY() + 0.5f, juce::jmax (0.0f, inner.getWidth() - 1.0f),
                                juce::jmax (0.0f, inner.getHeight() - 1.0f), 3.0f, 1.0f);
    }
}
} // namespace

juce::Path productionIconGlyph (ProductionIcon icon, juce::Rectangle<float> inner)
{
    const float size = glyphSize (inner);

    if (icon == ProductionIcon::settings)
        return settingsLines (inner, size);

    auto arrow = arrowOutline (icon == ProductionIcon::redo);
    const auto square = juce::Rectangle<float> (size, size).withCentre (inner.getCentre());
    // The fit keeps the arrow's proportions and measures the bare path. The stroke is added
    // afterwards, so its width stays 1.5 at every icon size and reaches past the square by about
    // half of that.
    arrow.applyTransform (arrow.getTransformToScaleToFit (square, true, juce::Justification::centred));
    return arrow;
}

void paintProductionIconInInk (juce::Graphics& g, juce::Rectangle<float> area, ProductionIcon icon,
                               IconButtonState state, juce::Colour ink)
{
    const auto inner = innerArea (area);
    paintButtonState (g, inner, state, ink);

    // Set after paintButtonState, which leaves its own translucent colour in the context.
    g.setColour (ink.withAlpha (state.enabled ? 1.0f : 0.3f));
    // Butt ends keep the settings lines exactly as long as the glyph size;
    // the arrows get round ends like a pen stroke.
    const auto caps = icon == ProductionIcon::settings ? juce::PathStrokeType::butt : juce::PathStrokeType::rounded;
    g.strokePath (productionIconGlyph (icon, inner), juce::PathStrokeType (glyphStroke, juce::PathStrokeType::curved, caps));
}

void paintProductionIcon (juce::Graphics& g, juce::Rectangle<float> area, ProductionIcon icon,
                          bool enabled, bool highlighted, bool down, bool focused)
{
    // The four flags fill IconButtonState by position and are all bool, so a changed order would
    // still compile; keep them in the order of its members.
    paintProductionIconInInk (g, area, icon, { enabled, highlighted, down, focused },
                              skin::ActiveSkinPalette::storage().palette.navigationInk);
}

ProductionIconButton::ProductionIconButton (const juce::String& name, ProductionIcon iconToDraw)
    : juce::TextButton (name.toUpperCase()), icon (iconToDraw)
{
    // The base constructor took the upper-case caption as the component name too; this restores
    // the spelling the caller gave, while the visible text stays in capitals.
    setName (name);
    setTitle (name);
    setWantsKeyboardFocus (true);
}

void ProductionIconButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    // As a text button it is drawn by the current look; as an icon it bypasses the look entirely.
    if (! drawsIcon)
    {
        juce::TextButton::paintButton (g, highlighted, down);
        return;
    }

    paintProductionIcon (g, getLocalBounds().toFloat(), icon, isEnabled(), highlighted, down, hasKeyboardFocus (true));
}
} // namespace vornith::ui
