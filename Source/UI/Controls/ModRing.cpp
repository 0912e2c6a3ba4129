/*
 * Draws the modulation ring through the shared look, inset from the component's own bounds, and
 * draws nothing without a look.
 */
#include "UI/Controls/ModRing.h"

namespace vornith::ui
{
ModRing::ModRing (wireframe::QuarmeloLookAndFeel* lookToUse, preview::Control controlToShow)
    : look (lookToUse), control (controlToShow)
{
    setInterceptsMouseClicks (false, false);
    setComponentID ("mod.ring." + juce::String ((int) preview::indexOf (control)));
}

void ModRing::paint (juce::Graphics& g)
{
    if (look == nullptr)
        return;
    auto area = getLocalBounds().toFloat();
    // Takes 8 px off each side, which gives back the knob's own size: 66 px becomes 50.
    area = area.withSizeKeepingCentre (std::max (0.0f, area.getWidth() - 16.0f), std::max (0.0f, area.getHeight() - 16.0f));
    look->drawModulationRing (g, area, ring);
}
} // namespace vornith::ui
