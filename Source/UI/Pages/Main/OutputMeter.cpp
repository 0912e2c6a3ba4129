/*
 * Turns an output level into a row of lit and dark segments. A new level is cleaned to 0..1 and
 * compared with the stored one, and only a change updates the property and asks for a repaint.
 * Painting counts the lit segments again from the stored level with the same function, so picture
 * and property agree.
 */
#include "UI/Pages/Main/OutputMeter.h"

#include <cmath>

namespace vornith::ui::r73
{
namespace
{
const juce::Identifier litProperty { "r73.meter.lit" };
const juce::Colour background { 0xFF1D1110 };
const juce::Colour litSegment { 0xFFFF6255 };
const juce::Colour darkSegment { 0xFF4B2421 };

float usableLevel (float level) noexcept
{
    // Infinity counts as 0 too, not as full level.
    if (! std::isfinite (level) || level < 0.0f)
        return 0.0f;
    return std::min (level, 1.0f);
}
} // namespace

OutputMeter::OutputMeter()
{
    setInterceptsMouseClicks (false, false);
    getProperties().set (litProperty, 0);
}

int OutputMeter::litSegmentsFor (float value) noexcept
{
    // Rounding up lights a segment for the faintest level: 0.01 * 16 = 0.16 gives 1.
    return juce::jlimit (0, segmentCount, (int) std::ceil (usableLevel (value) * (float) segmentCount));
}

void OutputMeter::setLevel (float newLevel)
{
    const auto usable = usableLevel (newLevel);
    if (usable == level)
        return;
    level = usable;
    getProperties().set (litProperty, litSegmentsFor (level));
    repaint();
}

void OutputMeter::paint (juce::Graphics& g)
{
    g.fillAll (background);

    const auto width = (float) getWidth();
    const auto height = (float) getHeight();
    const auto step = std::max (width - 2.0f, 0.0f) / (float) segmentCount;
    const auto lit = litSegmentsFor (level);

    for (int i = 0; i < segmentCount; ++i)
    {
        g.setColour (i < lit ? litSegment : darkSegment);
        g.fillRect (1.0f + (float) i * step, 1.0f, std::max (step - 1.2f, 0.5f), std::max (height - 2.0f, 0.0f));
    }
}
} // namespace vornith::ui::r73
