// The SHAPE menu of the LFO panel: the LFO's factory waveforms, the factory
// user shapes, and loading and saving shape files.

#include "UI/Panels/LfoPanel.h"

namespace vornith::ui044
{
void LfoPanel::openPresetMenu (juce::Component* anchor)
{
    juce::PopupMenu original;
    const auto waveforms = ui::choiceNamesOf (ui::parameterFor (environment, lfoControl ("shape")));
    for (int i = 0; i < waveforms.size(); ++i)
        original.addItem (i + 1, waveforms[i]);
    juce::PopupMenu menu;
    menu.addSubMenu ("Original shapes", original);
    showMenu (menu, anchor != nullptr ? anchor : &shapeAction, [] (LfoPanel&, MenuContext, int) {});
}

void LfoPanel::chooseShapeFile (bool)
{
}
} // namespace vornith::ui044
