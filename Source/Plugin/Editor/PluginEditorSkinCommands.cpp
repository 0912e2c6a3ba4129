// The editor's skin status and the settings menu's skin commands: the
// status follows the readiness the skin state reports, and the commands
// reach the editor's selection, notices, dialogs and content import.

#include "Plugin/Editor/PluginEditor.h"

#include "Plugin/Editor/Artboard.h"
#include "Plugin/PluginProcessor.h"
#include "UI/Dialogs/PresetDialog.h"

void VornithAudioProcessorEditor::wireSkinCommands()
{
    skinStatus.addTo (*this);
    skinCommands = std::make_unique<vornith::plugin::EditorSkinCommands> (settingsButton, skinCommandEditor());

    auto& menu = settingsButton;
    menu.refreshExpansionSkins = [this] (vornith::skin::SettingsMenuActions::Completion done)
    { refreshExpansionSkinList (std::move (done)); };
    menu.installSkin = [this] { chooseSkinFile(); };
    menu.requestSkinRemoval = [this] (const juce::String& id, const juce::String& name) { confirmSkinRemoval (id, name); };

    // Nothing is mounted yet: the status starts hidden with the tooltip set.
    updateNativeSkinStatus ({});
}

vornith::plugin::EditorSkinCommands::Editor VornithAudioProcessorEditor::skinCommandEditor()
{
    vornith::plugin::EditorSkinCommands::Editor editor;
    editor.userFolder = [this] { return processor.getPresetManager().getUserFolder(); };
    editor.selectedIdentifier = [this] { return skinPreference->getIdentifier(); };
    editor.setSelectedIdentifier = [this] (const juce::String& id, bool persist)
    {
        if (persist)
            skinPreference->setIdentifier (id, {});
        else
            skinPreference->setIdentifierForSession (id);
    };
    editor.showNotice = [this] (const juce::String& text, int milliseconds) { showNotice (text, milliseconds); };
    editor.confirm = [this] (const juce::String& title, const juce::String& message, const juce::String& confirm,
                             std::function<void (bool)> answer)
    { vornith::ui::PresetDialog::showConfirmation (title, message, confirm, this, std::move (answer)); };
    // A chosen skin file takes the way of every imported file.
    editor.importFile = [this] (const juce::File& file)
    {
        if (contentChooser.onChosen)
            contentChooser.onChosen (false, file);
    };
    // What is on screen and the reload belong to the skin state, made after
    // the settings menu is wired; both are asked only once a command runs.
    editor.displayedFamily = [this] { return skins->state().displayedSkinFamily; };
    editor.reload = [this] { reloadNativeSkin(); };
    return editor;
}

void VornithAudioProcessorEditor::updateNativeSkinStatus (const vornith::plugin::NativeSkinReadiness& readiness)
{
    skinStatus.update (readiness, isProductionPageOpen());
}

bool VornithAudioProcessorEditor::isProductionPageOpen() const
{
    return artboard != nullptr && (artboard->isMainPageOpen() || artboard->isEffectsPageOpen());
}

void VornithAudioProcessorEditor::refreshExpansionSkinList (std::function<void()> completion)
{
    skinCommands->refreshExpansionSkinList (std::move (completion));
}

void VornithAudioProcessorEditor::chooseSkinFile()
{
    skinCommands->chooseSkinFile();
}

void VornithAudioProcessorEditor::confirmSkinRemoval (const juce::String& id, const juce::String& name)
{
    skinCommands->confirmSkinRemoval (id, name);
}

void VornithAudioProcessorEditor::removeExpansionSkin (const juce::String& id,
                                                       std::function<void (const juce::String&)> completion)
{
    skinCommands->removeExpansionSkin (id, std::move (completion));
}
