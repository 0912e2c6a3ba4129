/*
 * Sizes a bitmap to fit the queued rows, then paints them into it from top to bottom. Both passes
 * step by row height plus gap, so a change to one must be made to the other.
 */
#include "Sheet.h"

#include "UI/Look/Fonts.h"
#include "UI/Look/TextPaths.h"

namespace quarmelo::looksheet
{
namespace
{
constexpr float margin = 12.0f;
constexpr float rowGap = 8.0f;
} // namespace

void outlineArea (juce::Graphics& g, juce::Rectangle<float> area)
{
    g.setColour (juce::Colour (0xFFC8CCD0u));
    g.drawRect (area, 0.5f);
}

juce::Image Sheet::render (float pixelScale) const
{
    // One row of 40 units gives 12 + 48 + 12 = 72 units, or 144 pixels at scale 2.
    auto height = margin;
    for (const auto& row : rows)
        height += row.height + rowGap;
    height += margin;

    juce::Image sheet (juce::Image::ARGB, juce::roundToInt (width * pixelScale), juce::roundToInt (height * pixelScale),
                       true, juce::SoftwareImageType());
    juce::Graphics g (sheet);
    g.addTransform (juce::AffineTransform::scale (pixelScale));
    g.fillAll (juce::Colours::white);

    auto y = margin;
    for (const auto& row : rows)
    {
        const juce::Rectangle<float> label { margin, y, labelWidth - margin, row.height };
        g.setColour (juce::Colour (0xFF606468u));
        g.fillPath (vornith::ui::menuTextPath (row.label, vornith::ui::menuFont (7.0f, false), label,
                                               juce::Justification::centredLeft));

        // Keeps a row's colour, clip or transform out of the next row.
        g.saveState();
        row.draw (g, { labelWidth, y, width - labelWidth - margin, row.height });
        g.restoreState();
        y += row.height + rowGap;
    }

    return sheet;
}
} // namespace quarmelo::looksheet
