/*
 * Turns vertical drags into a value of 0..1 and keeps it in step with the property and the
 * picture. Both the owner's updates and the user's changes end in store(), but only the user's
 * path calls onSend, so a display update is not echoed back. A drag starts at mouseDown and ends
 * by release, stopDrag() or disabling, which all meet in endDrag().
 */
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

PerformanceWheel::PerformanceWheel (bool springLoaded, std::function<void (float)> sendCallback)
    : onSend (std::move (sendCallback)), spring (springLoaded), value (springLoaded ? centre : 0.0f)
{
    setTooltip (spring ? "Pitch bend (returns to center)" : "Modulation wheel (CC1)");
    getProperties().set (valueProperty, value);
    setEnabled (false);
}

void PerformanceWheel::store (float newValue)
{
    value = juce::jlimit (0.0f, 1.0f, newValue);
    getProperties().set (valueProperty, value);
    repaint();
}

void PerformanceWheel::setValue (float newValue)
{
    // A value that is no number would repaint on every tick and reach the
    // skin painter; the wheel keeps what it shows instead.
    if (dragging || ! std::isfinite (newValue) || juce::jlimit (0.0f, 1.0f, newValue) == value)
        return;
    store (newValue);
}

void PerformanceWheel::send (float newValue)
{
    if (! std::isfinite (newValue))
        return;
    store (newValue);
    // Reports the stored value, which is already clamped, not the raw argument.
    if (onSend != nullptr)
        onSend (value);
}

void PerformanceWheel::follow (const juce::MouseEvent& event)
{
    const auto height = getHeight() < 2 ? 1.0f : (float) getHeight();
    // Dragging a wheel of height 100 up by 25 gives a distance of -25 and adds 0.25. The sum
    // starts from the value at mouseDown, so rounding does not build up over a drag.
    send (valueAtDragStart - (float) event.getDistanceFromDragStartY() / height);
}

void PerformanceWheel::endDrag()
{
    if (! dragging)
        return;
    // Cleared before sending, since setValue ignores updates while this is set and a callback may
    // answer with one.
    dragging = false;
    if (spring)
        send (centre);
}

void PerformanceWheel::stopDrag()
{
    endDrag();
}

void PerformanceWheel::mouseDown (const juce::MouseEvent& event)
{
    if (! isEnabled())
        return;
    dragging = true;
    valueAtDragStart = value;
    follow (event);
}

void PerformanceWheel::mouseDrag (const juce::MouseEvent& event)
{
    if (dragging && isEnabled())
        follow (event);
}

void PerformanceWheel::mouseUp (const juce::MouseEvent&)
{
    endDrag();
}

void PerformanceWheel::enablementChanged()
{
    // A pitch wheel disabled in mid-drag still sends its return to the centre, so the bend does
    // not stay hanging.
    if (! isEnabled())
        endDrag();
}

void PerformanceWheel::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (juce::Colour (isEnabled() ? 0xFF343A39 : 0xFF777C75));
    g.fillRoundedRectangle (bounds, 4.0f);
    paintPerformanceWheelSurface (g, bounds, value, isEnabled());
}
} // namespace vornith::ui::r73
