/*
 * Draws a ring with a bright arc whose position follows a millisecond clock. Because the angle
 * comes from the time and not from a count of frames, late or skipped repaints do not slow the
 * turning. The clock can be supplied by the caller, which makes the drawn angle predictable; an
 * empty one is replaced by the system's millisecond counter.
 */
#include "UI/Controls/LoadingSpinner.h"

#include "UI/Skin/ActiveSkinPalette.h"

namespace vornith::ui
{
LoadingSpinner::LoadingSpinner (Clock source)
    : clock (source ? std::move (source) : Clock ([] { return juce::Time::getMillisecondCounter(); }))
{
}

float LoadingSpinner::angleAt (juce::uint32 milliseconds) noexcept
{
    // The remainder is taken on integers first, so a large clock value loses no precision in the
    // conversion to float.
    return (float) (milliseconds % turnMilliseconds) / (float) turnMilliseconds * juce::MathConstants<float>::twoPi;
}

void LoadingSpinner::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const float m = juce::jmin (bounds.getWidth(), bounds.getHeight());
    const auto centre = bounds.getCentre();
    const float radius = 0.36f * m;
    // At 100 pixels the ring has radius 36 and thickness 5.5; at 10 pixels the thickness would be
    // 0.55 and is held at 1.
    const float thickness = juce::jmax (0.055f * m, 1.0f);

    g.setColour (juce::Colour (0xFF3C3B3Au));
    g.drawEllipse (juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (centre), thickness);

    const float start = angleAt (clock());
    juce::Path arc;
    arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, start, start + arcRadians, true);
    g.setColour (skin::ActiveSkinPalette::storage().palette.menuAccent);
    g.strokePath (arc, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void LoadingSpinner::visibilityChanged()
{
    if (! isVisible())
        stopTimer();
}
} // namespace vornith::ui
