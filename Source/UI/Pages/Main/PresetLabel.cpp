/*
 * Runs the click callback when the mouse is released inside an enabled label.
 */
#include "UI/Pages/Main/PresetLabel.h"

namespace vornith::ui::r73
{
void PresetLabel::mouseUp (const juce::MouseEvent& event)
{
    if (isEnabled() && getLocalBounds().contains (event.getPosition()) && onClick != nullptr)
        onClick();
}
} // namespace vornith::ui::r73
