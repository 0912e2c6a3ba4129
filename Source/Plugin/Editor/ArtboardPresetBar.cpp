/*
 * Sets up the preset bar's callbacks and runs the preset commands that come from the main page.
 * The bar reaches the processor, the One Note actions and the page switches through the lambdas
 * set in addPresetBar. Page switches prefer the enclosing editor's own command and fall back to
 * the Artboard when there is no such parent.
 */
#include "Plugin/Editor/Artboard.h"

#include "Plugin/PluginProcessor.h"
#include "Plugin/Editor/ControllerSettings.h"

using Artboard = VornithAudioProcessorEditor::Artboard;

void Artboard::addPresetBar()
{
    auto& bar = presetBar;
    bar.overlayHost = this;

    bar.popupAnchor = [this] (juce::Component& component)
    {
        // Without an anchor hook in the environment the bar gets an empty rectangle.
        return environment.popupAnchor != nullptr ? environment.popupAnchor (component) : juce::Rectangle<int>();
    };
    bar.getPitchWheelRange = [this] (bool up) { return vornith::plugin::controllersettings::pitchWheelRange (processor, up); };
    bar.setPitchWheelRange = [this] (bool up, int semitones)
    {
        vornith::plugin::controllersettings::setPitchWheelRange (processor, up, semitones);
    };
    bar.isLightCpuMode = [this] { return processor.isLightCpuRequested(); };
    bar.onToggleLightCpuMode = [this]
    {
        // The transaction makes the toggle an undo step; the editor's control is refreshed once it
        // has ended.
        processor.beginEditTransaction();
        processor.setLightCpuRequested (! processor.isLightCpuRequested());
        processor.endEditTransaction();
        if (auto* editor = findParentComponentOfClass<VornithAudioProcessorEditor>())
            editor->refreshLightCpuControl();
    };
    bar.isOneNoteEnabled = [this] { return processor.getOneNote().publishedEnabled(); };
    // The page's own One Note switch, so switching it on turns the
    // arpeggiator off here too, in the same undo step.
    bar.onToggleOneNote = [this]
    {
        // The bar can be used before a main page has created the actions, so they are made here if
        // needed.
        createOneNoteActionsIfNeeded();
        oneNoteActions->invoke ("enable", nullptr);
        refreshFromModel();
    };
    // A file dropped on the browser goes where a file dropped on the editor goes.
    bar.onImportFile = [this] (const juce::File& file)
    {
        // The drop position is passed as 0, 0 because the bar supplies only the file. Outside an
        // editor the file is ignored.
        if (auto* editor = findParentComponentOfClass<VornithAudioProcessorEditor>())
            editor->filesDropped ({ file.getFullPathName() }, 0, 0);
    };
    bar.onOpenEffects = [this]
    {
        if (auto* editor = findParentComponentOfClass<VornithAudioProcessorEditor>())
            editor->openProductionEffects();
        else
            openEffects();
    };
    bar.onOpenMainPanel = [this]
    {
        if (auto* editor = findParentComponentOfClass<VornithAudioProcessorEditor>())
            editor->openProductionPanel();
        else
            openProductionPanel();
    };

    addAndMakeVisible (bar);
}

void Artboard::runPresetBarAction (const juce::String& commandId, juce::Component* anchor)
{
    // "previous" and "next" share one call whose argument is true for "next". An unknown command
    // changes nothing but still reaches the refresh.
    if (commandId == "browse" || commandId == "menu")
        presetBar.openPresetMenu (anchor);
    else if (commandId == "save")
        presetBar.openSaveDialog();
    else if (commandId == "previous" || commandId == "next")
        presetBar.loadAdjacentPreset (commandId == "next");
    presetBar.refresh();
}
