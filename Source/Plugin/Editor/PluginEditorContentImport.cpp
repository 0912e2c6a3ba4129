// What the editor's content import and user-preset export reach of the
// editor: the processor's presets, its notices and dialogs, and the skin in
// use.

#include "Plugin/Editor/PluginEditor.h"

#include "Plugin/PluginProcessor.h"
#include "UI/Dialogs/PresetDialog.h"
#include "UI/Preferences/SkinPreference.h"

#include <algorithm>

void VornithAudioProcessorEditor::wireContentImport()
{
    auto& services = contentImport.services;
    auto& presets = processor.getPresetManager();

    services.userPresetFolder = [&presets] { return presets.getUserFolder(); };
    services.rescanPresets = [&presets] { presets.rescanAsync (false); };
    services.exportUserBank = [&presets] (const juce::File& target, const juce::String& bank, juce::String& error)
    { return presets.exportUserBank (target, bank, error); };

    services.showNotice = [this] (const juce::String& text, int milliseconds) { showNotice (text, milliseconds); };
    services.showMessage = [this] (const juce::String& title, const juce::String& text)
    { vornith::ui::PresetDialog::showMessage (title, text, this); };

    services.currentSkinIdentifier = [this] { return skinPreference->getIdentifier(); };
    // The installed expansion skins are kept where the settings menu lists them.
    services.hasExpansionSkin = [this] (const juce::String& id)
    {
        const auto& listed = settingsButton.expansionSkins;
        return std::any_of (listed.begin(), listed.end(), [&id] (const auto& skin) { return skin.id == id; });
    };
    services.refreshExpansionSkinList = [this] (std::function<void()> done) { refreshExpansionSkinList (std::move (done)); };
    services.cacheMainArtwork = [this] (const juce::String& skinId, const vornith::plugin::MainArtworkCache& entry)
    { skins->cacheMainArtwork (skinId, entry); };
    services.setSelectedSkinIdentifier = [this] (const juce::String& id, bool persist)
    { setSelectedSkinIdentifier (id, persist); };
    services.reloadNativeSkin = [this] { reloadNativeSkin(); };

    contentChooser.onChosen = [this] (bool exportPresets, const juce::File& file)
    { contentImport.chosen (exportPresets, file); };
}

void VornithAudioProcessorEditor::unwireContentImport()
{
    // The panel goes while the editor is whole; an installation it started
    // still finishes, and its report then finds no editor to tell.
    contentImport.panels().close();
    contentChooser.onChosen = nullptr;
    contentImport.services = {};
}

void VornithAudioProcessorEditor::importPresetBank (const juce::File& package)
{
    contentImport.importPackage (package);
}
