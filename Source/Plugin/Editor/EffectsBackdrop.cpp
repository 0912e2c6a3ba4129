#include "Plugin/Editor/EffectsBackdrop.h"

namespace vornith::plugin
{
EffectsBackdrop::EffectsBackdrop()
{
    setOpaque (true);
    setWantsKeyboardFocus (false);
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);
}

void EffectsBackdrop::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (colour));
}

bool EffectsBackdrop::keyPressed (const juce::KeyPress& key)
{
    if (key != juce::KeyPress::escapeKey || ! onEscape)
        return false;
    onEscape();
    return true;
}
} // namespace vornith::plugin
