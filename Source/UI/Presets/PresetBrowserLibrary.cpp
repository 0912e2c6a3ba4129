#include "UI/Presets/PresetBrowser.h"

namespace vornith::ui
{
void PresetBrowser::showLibraryActions (int) {}
void PresetBrowser::editPresetCopy (const juce::String&) {}
void PresetBrowser::deletePreset (const juce::String&) {}
void PresetBrowser::exportCuratedLibrary (const juce::String&) {}
void PresetBrowser::showBankActions (const juce::String&, juce::Component*) {}
void PresetBrowser::confirmDeleteBank (const juce::String&) {}
} // namespace vornith::ui
