/*
 * Shows one control as an on/off picture and turns clicks and keys into edits of it. The cached on
 * flag is the stored value cut at 0.5. Edits go out through the gesture helpers first, and
 * refreshFromModel then reads the result back, so the picture follows the model and not the click.
 */
#include "UI/Controls/ActiveSwitch.h"

#include "UI/Controls/FallbackLook.h"

namespace vornith::ui
{
ActiveSwitch::ActiveSwitch (const ControlEnvironment& environment, preview::Control controlToShow, bool bypass)
    : RegisteredControl (environment), control (controlToShow), bypassStyle (bypass)
{
    setComponentID (controlIdText (control));
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setWantsKeyboardFocus (true);
    on = readOn();
}

wireframe::QuarmeloLookAndFeel& ActiveSwitch::fallbackLookAndFeel()
{
    return fallbackLookFor<ActiveSwitch>();
}

bool ActiveSwitch::readOn() const
{
    return storedValue (environment(), control) >= 0.5f;
}

void ActiveSwitch::refreshFromModel()
{
    const auto now = readOn();
    if (now == on)
        return;
    on = now;
    repaint();
}

void ActiveSwitch::toggle()
{
    if (environment().model == nullptr)
        return;
    // The target is the opposite of the cached flag, so a stale cache would write the value
    // already stored.
    editAsOneGesture (environment(), control, on ? 0.0f : 1.0f);
    refreshFromModel();
}

void ActiveSwitch::mouseDown (const juce::MouseEvent&)
{
    pressed = isEnabled();
    repaint();
}

void ActiveSwitch::mouseUp (const juce::MouseEvent& event)
{
    // Cleared before the early return below, so a double-click or a release outside the bounds
    // cannot leave the button drawn as pressed.
    pressed = false;
    repaint();
    // The second release of a double-click belongs to the double-click, which
    // the framework delivers right after it: toggling here as well would turn
    // one double-click into two more undo steps than the user asked for.
    if (event.getNumberOfClicks() > 1)
        return;
    if (isEnabled() && getLocalBounds().contains (event.getPosition()))
        toggle();
}

void ActiveSwitch::mouseDoubleClick (const juce::MouseEvent&)
{
    if (isEnabled())
    {
        resetToHostDefault (environment(), control);
        refreshFromModel();
    }
}

bool ActiveSwitch::keyPressed (const juce::KeyPress& key)
{
    // Returning false leaves the key unused, so JUCE can offer it to a parent component.
    if (! isEnabled() || (key != juce::KeyPress::spaceKey && key != juce::KeyPress::returnKey))
        return false;
    toggle();
    return true;
}

void ActiveSwitch::paint (juce::Graphics& g)
{
    auto& look = lookFor<ActiveSwitch> (environment());
    if (bypassStyle)
        look.drawBypassButton (g, getLocalBounds().toFloat(), on, isEnabled(), pressed);
    else
        look.drawSwitch (g, getLocalBounds().toFloat(), on, isEnabled());
}
} // namespace vornith::ui
