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
    const juce::Rectangle<float> band (300.0f, 194.0f, (float) canvasWidth - 600.0f, 24.0f);
    if (band.isEmpty()) // a board too narrow for the band has no hint
        return;
    ui::drawArtworkText (g, reorderHint, ui::artworkFont (12.0f, 1), band, juce::Justification::centred, 1.0f);
}

void drawDropMarker (juce::Graphics& g, const MarkerGeometry& marker)
{
    g.setColour (ActiveSkinPalette::storage().palette.accent);
    g.drawLine ({ marker.lineStart, marker.lineEnd }, markerThickness);
    g.drawLine ({ marker.leftArmStart, marker.leftArmEnd }, markerThickness);
    g.drawLine ({ marker.rightArmStart, marker.rightArmEnd }, markerThickness);
}
} // namespace vornith::skin::native::effects
