/*
 * Paints a plain opaque ground behind a page, confines keyboard focus traversal to it and turns
 * Escape into a callback.
 */
#include "Plugin/Editor/EffectsBackdrop.h"

#include "Plugin/Editor/CoveredChildren.h"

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
    // Clipping affects only later drawing, so this must precede the fill.
    excludeOpaqueTransformedChildren (g, *this);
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
