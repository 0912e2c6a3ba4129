#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace vornith::skin
{
/** Everything the settings menu can do, as callbacks the editor wires. The
    menu knows nothing of the processor; an action left empty counts as not
    wired, and its item is shown disabled or left out. */
struct SettingsMenuActions
{
    /** Runs when the expansion list has been refreshed, on the message thread. */
    using Completion = std::function<void()>;

    /** The macro's MIDI controller 0..119, or -1 for none. */
    std::function<int (int macro)> getMacroController;
    /** Waits for the next controller for the macro; -1 cancels the wait. */
    std::function<void (int macro)> learnMacroController;
    /** Maps the macro to a controller; -1 clears the mapping. */
    std::function<void (int macro, int cc)> setMacroController;
    /** The macro waiting for a controller, or -1. */
    std::function<int()> getLearningMacro;

    std::function<int (bool up)> getPitchWheelRange;
    std::function<void (bool up, int semitones)> setPitchWheelRange;

    std::function<bool()> isLightCpu;
    std::function<void()> toggleLightCpu;

    std::function<void (float scale)> setInterfaceScale;

    std::function<void()> openUserPresetsFolder;
    std::function<void()> initializePreset;
    std::function<void()> setAsDefault;
    std::function<void()> importContent;
    std::function<void()> exportUserPresets;
    std::function<void()> installSkin;
    std::function<void()> replayTour;
    std::function<void()> showAbout;

    std::function<void (const juce::String& id, const juce::String& displayName)> requestSkinRemoval;
    std::function<void (Completion completion)> refreshExpansionSkins;

    /** Opens a web address; by default in the user's web browser. */
    std::function<bool (const juce::URL& url)> openUrl;
};
} // namespace vornith::skin
