#pragma once

#include "Plugin/Editor/FolderReveal.h"

#include <juce_core/juce_core.h>

#include <functional>

class VornithAudioProcessor;

namespace vornith::plugin
{
/** The settings menu's preset commands on the processor: showing the user
    preset folder, going back to the factory init sound and keeping the
    current sound as the default of new instances. What they tell the user
    goes through `showMessage` (the editor's modal message). */
class PresetCommands
{
public:
    explicit PresetCommands (VornithAudioProcessor& processor);

    /** Creates the user preset folder (with its parents) when missing and
        reveals it; on failure a "User presets" message names the folder and
        the error. */
    void openUserPresetsFolder();

    /** Loads the first factory init preset of the catalogue, then starts a
        fresh One Note session and the initial arpeggiator settings, and
        passes the whole state out and back in so they travel the ordinary
        state path. True when a preset was loaded. */
    bool initializePreset();

    /** Writes the current sound as the default of new instances and says how
        that went in a "Default preset" message. */
    void setAsDefault();

    static constexpr const char* userPresetsTitle = "User presets";
    static constexpr const char* defaultPresetTitle = "Default preset";
    static constexpr const char* defaultSavedText =
        "This sound will load in new QUARMELO instances. Existing projects keep their saved sound.";

    std::function<void (const juce::String& title, const juce::String& text)> showMessage;
    FolderReveal revealFolder = revealWithXdgOpen;

private:
    void tell (const juce::String& title, const juce::String& text) const;

    VornithAudioProcessor& processor;
};

/** Whether a catalogue entry is a factory init sound: category "INIT",
    named "Init" or "INIT - POLY". */
bool isFactoryInitEntry (bool factory, const juce::String& category, const juce::String& name);

/** The row of the first factory init sound in catalogue order, -1 when
    there is none. `Catalogue` has getNumPresets() and getPreset(row) with
    the entry's factory flag, category and name. */
template <typename Catalogue>
int firstFactoryInitRow (const Catalogue& catalogue)
{
    for (int row = 0; row < catalogue.getNumPresets(); ++row)
    {
        const auto entry = catalogue.getPreset (row);
        if (isFactoryInitEntry (entry.factory, entry.category, entry.name))
            return row;
    }
    return -1;
}
} // namespace vornith::plugin
