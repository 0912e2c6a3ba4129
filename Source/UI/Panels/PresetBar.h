#pragma once

#include "State/Presets/PresetManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vornith::wireframe
{
class QuarmeloLookAndFeel;
}

namespace vornith::ui
{
/** The preset bar of the editor's companion layer. The pages show its text
    and step through presets with it: the loaded preset's name, " / " and
    the author when there is one, and " *" while the sound differs from the
    preset; "INIT" without a preset manager. */
class PresetBar : public juce::Component
{
public:
    PresetBar (wireframe::QuarmeloLookAndFeel* look, state::PresetManager* presets, juce::String versionText);

    /** Recomputes the display text from the preset manager; repaints on change. */
    void refresh();

    const juce::String& getDisplayText() const noexcept { return displayText; }
    const juce::String& getVersionText() const noexcept { return version; }

    /** Loads the previous or next preset of the catalogue, wrapping, and
        refreshes; nothing without a preset manager. */
    void loadAdjacentPreset (bool next);

    /** The preset browser and save card open over the editor; they belong
        to the browser and are not part of this bar yet. */
    void openPresetMenu (juce::Component* anchor);
    void openSaveDialog();

    /** The text for a preset manager's current state. */
    static juce::String displayTextFor (const state::PresetManager* presets);

    void paint (juce::Graphics&) override;

private:
    /** What the text is made of. */
    struct Source
    {
        juce::String name, author;
        bool dirty = false;
        bool operator== (const Source&) const = default;
    };
    static Source sourceOf (const state::PresetManager* presets);
    static juce::String textOf (const Source& source);

    state::PresetManager* manager;
    Source shown;
    juce::String version;
    juce::String displayText { "INIT" };
};
} // namespace vornith::ui
