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
    // The lit read-outs' widest halo reaches 0.45 units past the bars. A
    // pixel and a half stays clear, so that a box at a fractional position
    // still shows at least one whole pixel between frame and lettering.
    constexpr float glow = 0.5f;
    constexpr float clearPixels = 1.5f;
    auto pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (! (pixelScale > 0.0f) || ! std::isfinite (pixelScale))
        pixelScale = 1.0f;
    const float clearance = hairlineWidthAtScale (pixelScale) + clearPixels / pixelScale + glow;
    const int inset = (int) std::ceil (clearance - 1.0e-3f);
    return box.reduced (std::max (minimum.x, inset), std::max (minimum.y, inset));
}

juce::Rectangle<float> insetForOutline (juce::Rectangle<float> area, float lineWidth)
{
    return { area.getX() + lineWidth * 0.5f, area.getY() + lineWidth * 0.5f,
             std::max (0.0f, area.getWidth() - lineWidth), std::max (0.0f, area.getHeight() - lineWidth) };
}
} // namespace vornith::wireframe
