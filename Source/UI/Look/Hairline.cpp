#include "UI/Look/Hairline.h"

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

juce::Rectangle<float> insetForOutline (juce::Rectangle<float> area, float lineWidth)
{
    return { area.getX() + lineWidth * 0.5f, area.getY() + lineWidth * 0.5f,
             std::max (0.0f, area.getWidth() - lineWidth), std::max (0.0f, area.getHeight() - lineWidth) };
}
} // namespace vornith::wireframe
