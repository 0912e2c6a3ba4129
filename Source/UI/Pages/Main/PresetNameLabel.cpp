#include "UI/Pages/Main/PresetNameLabel.h"

namespace vornith::ui::r73
{
void PresetNameLabel::mouseUp (const juce::MouseEvent& event)
{
    if (isEnabled() && getLocalBounds().contains (event.getPosition()) && onClick != nullptr)
        onClick();
}
} // namespace vornith::ui::r73
