#include "UI/Look/Hairline.h"

#include <algorithm>
#include <cmath>

namespace vornith::wireframe
{
float hairlineWidthAtScale (float pixelScale)
{
    if (! (pixelScale > 0.0f) || ! std::isfinite (pixelScale))
        pixelScale = 1.0f;

    // A whole number of device pixels, at least one: at 1.5x a line of one
    // pixel would be smeared over two, so it takes two.
    return std::max (1.0f, std::round (pixelScale)) / pixelScale;
}

float hairlineWidth (juce::Graphics& g)
{
    return hairlineWidthAtScale (g.getInternalContext().getPhysicalPixelScaleFactor());
}

juce::Rectangle<int> textAreaInFrame (juce::Graphics& g, juce::Rectangle<int> box, juce::Point<int> minimum)
{
    // The lit read-outs' widest halo reaches 0.45 units past the bars.
    constexpr float glow = 0.5f;
    // Beside an upright frame line an upright bar reads as a doubled line or
    // a lost letter ("VOICES 1"): a pixel and a half stays clear there, so a
    // box at a fractional position still shows one whole clear pixel. Above
    // and below, half a pixel keeps the lettering off the frame without
    // shrinking a low box's caption out of legibility.
    constexpr float clearAcross = 1.5f;
    constexpr float clearUpDown = 0.5f;

    auto pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (! (pixelScale > 0.0f) || ! std::isfinite (pixelScale))
        pixelScale = 1.0f;
    const float frameAndGlow = hairlineWidthAtScale (pixelScale) + glow;
    const auto inset = [pixelScale, frameAndGlow] (float clearPixels)
    {
        return (int) std::ceil (frameAndGlow + clearPixels / pixelScale - 1.0e-3f);
    };
    return box.reduced (std::max (minimum.x, inset (clearAcross)), std::max (minimum.y, inset (clearUpDown)));
}

juce::Rectangle<float> insetForOutline (juce::Rectangle<float> area, float lineWidth)
{
    return { area.getX() + lineWidth * 0.5f, area.getY() + lineWidth * 0.5f,
             std::max (0.0f, area.getWidth() - lineWidth), std::max (0.0f, area.getHeight() - lineWidth) };
}
} // namespace vornith::wireframe
