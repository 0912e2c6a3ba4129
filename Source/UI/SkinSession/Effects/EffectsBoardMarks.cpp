#include "UI/SkinSession/Effects/EffectsBoardMarks.h"

#include "UI/Look/Fonts.h"
#include "UI/Look/TextPaths.h"
#include "UI/Skin/ActiveSkinPalette.h"

namespace vornith::skin::native::effects
{
namespace
{
    const juce::Colour darkHintInk { 0xFF303330u };
    const juce::Colour lightHintInk { 0xFFDDD8CDu };
    constexpr float markerThickness = 2.0f;
    /** The marker's bounds keep this many canvas pixels round its points;
        a stroke wider than twice that would paint outside them, where no
        repaint clears it. */
    constexpr float markerBoundsMargin = 3.0f;

    /** The hint's outline centred in its band; empty without a band. */
    juce::Path reorderHintPath (int canvasWidth)
    {
        const juce::Rectangle<float> band (300.0f, 194.0f, (float) canvasWidth - 600.0f, 24.0f);
        if (band.isEmpty()) // a board too narrow for the band has no hint
            return {};
        return ui::artworkTextPath (reorderHint, ui::artworkFont (12.0f, 1), band, juce::Justification::centred, 1.0f);
    }
} // namespace

juce::Colour reorderHintInk (const juce::String& packageId)
{
    const auto& active = ActiveSkinPalette::storage();
    if (active.fromExpansion)
        return active.palette.inkOnPanel;
    return packageId.startsWith ("ember") ? lightHintInk : darkHintInk;
}

void drawReorderHint (juce::Graphics& g, int canvasWidth, const juce::String& packageId)
{
    g.setColour (reorderHintInk (packageId));
    g.fillPath (reorderHintPath (canvasWidth));
}

juce::Rectangle<float> reorderHintInkBounds (int canvasWidth)
{
    return reorderHintPath (canvasWidth).getBounds();
}

float dropMarkerThickness (float devicePixelsPerCanvasPixel) noexcept
{
    if (! (devicePixelsPerCanvasPixel > 0.0f))
        return markerThickness;
    return juce::jlimit (markerThickness, 2.0f * markerBoundsMargin, 1.0f / devicePixelsPerCanvasPixel);
}

void drawDropMarker (juce::Graphics& g, const MarkerGeometry& marker)
{
    // A board fitted into a small window shrinks a two-pixel line below a
    // screen pixel, where it all but vanishes.
    const auto thickness = dropMarkerThickness (g.getInternalContext().getPhysicalPixelScaleFactor());
    g.setColour (ActiveSkinPalette::storage().palette.accent);
    g.drawLine ({ marker.lineStart, marker.lineEnd }, thickness);
    g.drawLine ({ marker.leftArmStart, marker.leftArmEnd }, thickness);
    g.drawLine ({ marker.rightArmStart, marker.rightArmEnd }, thickness);
}
} // namespace vornith::skin::native::effects
