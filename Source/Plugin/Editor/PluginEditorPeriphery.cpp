// The editor's periphery: its notices, the file drops it takes and the
// chooser content is imported and the user presets are exported through.

#include "Plugin/Editor/PluginEditor.h"

#include "Plugin/Editor/EditorFileDrops.h"
#include "UI/Preferences/SkinPreference.h"

void VornithAudioProcessorEditor::showNotice (const juce::String& text, int milliseconds)
{
    notices.show (text, milliseconds);
}

void VornithAudioProcessorEditor::noteMissingSkin (const juce::String& chosenSkinId, const juce::String& fallbackSkinId)
{
    // The stored display name belongs to the preference's current choice,
    // which is the chosen skin unless the choice moved on meanwhile.
    const juce::SharedResourcePointer<vornith::skin::SkinPreference> preference;
    const auto displayName = preference->getIdentifier() == chosenSkinId ? preference->getExpansionDisplayName()
                                                                         : juce::String();
    notices.noteMissingSkin (chosenSkinId, fallbackSkinId, displayName);
}

bool VornithAudioProcessorEditor::isInterestedInFileDrag (const juce::StringArray& files)
{
    return vornith::plugin::filedrops::isAcceptedDrop (files);
}

void VornithAudioProcessorEditor::filesDropped (const juce::StringArray& files, int, int)
{
    if (! vornith::plugin::filedrops::isAcceptedDrop (files))
        return;
    // The dropped file replaces whatever was being chosen or picked.
    juce::PopupMenu::dismissAllActiveMenus();
    contentChooser.discard();
    importPresetBank (juce::File (files[0]));
}

void VornithAudioProcessorEditor::choosePresetBankFile (bool exportPresets, bool)
{
    contentChooser.choose (exportPresets);
}
