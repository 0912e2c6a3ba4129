// What the editor wires into its settings button and its overlays: every
// menu action goes to the processor or to the editor's own commands, the
// button sits at the chrome's place for it, the welcome tour covers the whole
// window and waits while the About card shows.

#include "Plugin/Editor/PluginEditor.h"

#include "Build/ProductVersion.h"
#include "Plugin/Editor/ControllerSettings.h"
#include "Plugin/Editor/InterfaceSize.h"
#include "Plugin/PluginProcessor.h"
#include "UI/Dialogs/PresetDialog.h"
#include "UI/Preferences/InterfaceSizePreference.h"

namespace controllers = vornith::plugin::controllersettings;

void VornithAudioProcessorEditor::wireSettingsMenu()
{
    auto& menu = settingsButton;
    menu.versionText = vornith::build::visibleVersionLabel;

    menu.getMacroController = [this] (int macro) { return processor.macroMidiController (macro); };
    menu.setMacroController = [this] (int macro, int cc) { processor.setMacroMidiController (macro, cc); };
    menu.learnMacroController = [this] (int macro) { processor.requestMacroLearn (macro); };
    menu.getLearningMacro = [this] { return controllers::learningMacro (processor); };

    menu.getPitchWheelRange = [this] (bool up) { return controllers::pitchWheelRange (processor, up); };
    menu.setPitchWheelRange = [this] (bool up, int semitones)
    { controllers::setPitchWheelRange (processor, up, semitones); };

    menu.isLightCpu = [this] { return processor.isLightCpuRequested(); };
    menu.toggleLightCpu = [this] { toggleLightCpu(); };
    menu.setInterfaceScale = [this] (float scale) { setInterfaceScale (scale); };

    menu.openUserPresetsFolder = [this] { presetCommands.openUserPresetsFolder(); };
    menu.initializePreset = [this] { presetCommands.initializePreset(); };
    menu.setAsDefault = [this] { presetCommands.setAsDefault(); };
    menu.replayTour = [this] { tour.replay(); };
    menu.showAbout = [this] { aboutPanel.open(); };

    menu.importContent = [this] { choosePresetBankFile (false, false); };
    menu.exportUserPresets = [this] { choosePresetBankFile (true, false); };

    wirePresetCommands();
    wireSkinCommands();

    menu.setAlwaysOnTop (true);
    addChildComponent (menu);
}

void VornithAudioProcessorEditor::wirePresetCommands()
{
    presetCommands.showMessage = [this] (const juce::String& title, const juce::String& text)
    { vornith::ui::PresetDialog::showMessage (title, text, this); };
}

void VornithAudioProcessorEditor::unwireSettingsMenu()
{
    static_cast<vornith::skin::SettingsMenuActions&> (settingsButton) = {};
    tour.canShow = nullptr;
    presetCommands.showMessage = nullptr;
}

void VornithAudioProcessorEditor::addTour()
{
    // The tour waits while the About card is up, and shows once it is gone.
    tour.canShow = [this] { return ! aboutPanel.isVisible(); };
    addChildComponent (tour);
    tour.setBounds (getLocalBounds());

    // Closing About hands the keyboard back to the menu it was opened from.
    aboutPanel.onClose = [this]
    {
        if (getPeer() != nullptr)
            settingsButton.grabKeyboardFocus();
    };
}

void VornithAudioProcessorEditor::placeSettingsButton()
{
    settingsButton.setBounds (chrome.layout().settings);
    settingsButton.setVisible (true);
    settingsButton.toFront (false);
}

void VornithAudioProcessorEditor::setInterfaceScale (float scale)
{
    vornith::plugin::interfacesize::apply (
        *this, scale,
        { [this] { return processor.getViewStateWord(); },
          [this] (std::uint32_t word) { processor.setViewStateWord (word); },
          [] (int width) { return vornith::ui::InterfaceSizePreference::save (width); },
          [this] (const juce::String& text, int milliseconds) { showNotice (text, milliseconds); } });
}
