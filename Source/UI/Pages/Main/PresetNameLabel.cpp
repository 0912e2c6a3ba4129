/*
 * Runs the click callback, if one is set, when the mouse is released inside the enabled label's
 * bounds.
 */
#include "UI/Pages/Main/PresetNameLabel.h"

namespace vornith::ui::r73
{
PresetNameLabel::PresetNameLabel()
{
    setInterceptsMouseClicks (true, false);
}

void PresetNameLabel::mouseUp (const juce::MouseEvent& event)
{
    if (isEnabled() && getLocalBounds().contains (event.getPosition()) && onLabelClick != nullptr)
        onLabelClick();
}
} // namespace vornith::ui::r73
