#include "UI/Pages/Main/PerformanceWheel.h"

#include "UI/Pages/Main/PerformanceSurfaces.h"

#include <cmath>

namespace vornith::ui::r73
{
namespace
{
const juce::Identifier valueProperty { "performance.value" };
constexpr float centre = 0.5f;
} // namespace

Wheel::Wheel (bool springLoaded, std::function<void (float)> sendCallback)
    : onSend (std::move (sendCallback)), spring (springLoaded), value (springLoaded ? centre : 0.0f)
{
    setTooltip (spring ? "Pitch bend (returns to center)" : "Modulation wheel (CC1)");
    getProperties().set (valueProperty, value);
    setEnabled (false);
}

void Wheel::store (float newValue)
{
    value = juce::jlimit (0.0f, 1.0f, newValue);
    getProperties().set (valueProperty, value);
    repaint();
}

void Wheel::setValue (float newValue)
{
    // A value that is no number would repaint on every tick and reach the
    // skin painter; the wheel keeps what it shows instead.
    if (dragging || ! std::isfinite (newValue) || juce::jlimit (0.0f, 1.0f, newValue) == value)
        return;
    store (newValue);
}

void Wheel::send (float newValue)
{
    if (! std::isfinite (newValue))
        return;
    store (newValue);
    if (onSend != nullptr)
        onSend (value);
}

void Wheel::follow (const juce::MouseEvent& event)
{
    const auto height = getHeight() < 2 ? 1.0f : (float) getHeight();
    send (valueAtDragStart - (float) event.getDistanceFromDragStartY() / height);
}

void Wheel::endDrag()
{
    if (! dragging)
        return;
    dragging = false;
    if (spring)
        send (centre);
}

void Wheel::cancelDrag()
{
    endDrag();
}

void Wheel::mouseDown (const juce::MouseEvent& event)
{
    if (! isEnabled())
        return;
    dragging = true;
    valueAtDragStart = value;
    follow (event);
}

void Wheel::mouseDrag (const juce::MouseEvent& event)
{
    if (dragging && isEnabled())
        follow (event);
}

void Wheel::mouseUp (const juce::MouseEvent&)
{
    endDrag();
}

void Wheel::enablementChanged()
{
    if (! isEnabled())
        endDrag();
}

void Wheel::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (juce::Colour (isEnabled() ? 0xFF343A39 : 0xFF777C75));
    g.fillRoundedRectangle (bounds, 4.0f);
    paintPerformanceWheelSurface (g, bounds, value, isEnabled());
}
} // namespace vornith::ui::r73
