/*
 * Runs the settings menu's preset commands against the processor and its preset manager. Opening
 * the folder and saving the default report through tell(), while initializing a preset reports
 * only through its return value. Opening the folder stays silent on success.
 */
#include "Plugin/Editor/PresetCommands.h"

#include "Midi/Arpeggiator.h"
#include "Plugin/PluginProcessor.h"
#include "State/UserDefaultState.h"

namespace vornith::plugin
{
bool isFactoryInitEntry (bool factory, const juce::String& category, const juce::String& name)
{
    return factory && category == "INIT" && (name == "Init" || name == "INIT - POLY");
}

PresetCommands::PresetCommands (VornithAudioProcessor& p)
    : processor (p)
{
}

void PresetCommands::tell (const juce::String& title, const juce::String& text) const
{
    // With no message function set the text is dropped, but the command itself still runs.
    if (showMessage)
        showMessage (title, text);
}

void PresetCommands::openUserPresetsFolder()
{
    const auto folder = processor.getPresetManager().getUserFolder();
    const auto failed = [this, &folder] (const juce::Result& result)
    {
        tell (userPresetsTitle, folder.getFullPathName() + ": " + result.getErrorMessage());
    };

    // createDirectory() also succeeds when the folder already exists, so only a real failure ends
    // the command here, before the reveal.
    if (const auto created = folder.createDirectory(); created.failed())
        return failed (created);
    if (! revealFolder)
        return;
    if (const auto revealed = revealFolder (folder); revealed.failed())
        failed (revealed);
}

bool PresetCommands::initializePreset()
{
    auto& presets = processor.getPresetManager();
    const int row = firstFactoryInitRow (presets);
    // Both failures return before the session and arpeggiator are touched: no init entry gives row
    // -1, and a refused load gives false.
    if (row < 0 || ! presets.loadPreset (row))
        return false;

    // The load itself clears the edit history, as every preset load does, so
    // what follows is part of the fresh start rather than an undo step.
    processor.getOneNote().resetSession();
    processor.setArpeggiatorSettingsWord (vornith::midi::Arpeggiator::defaultSettingsWord);

    juce::MemoryBlock state;
    processor.getStateInformation (state);
    processor.setStateInformation (state.getData(), (int) state.getSize());
    return true;
}

void PresetCommands::setAsDefault()
{
    juce::MemoryBlock sound;
    processor.getSoundStateInformation (sound);
    const auto written = vornith::state::UserDefaultState::write (sound);
    tell (defaultPresetTitle, written.wasOk() ? juce::String (defaultSavedText) : written.getErrorMessage());
}
} // namespace vornith::plugin
