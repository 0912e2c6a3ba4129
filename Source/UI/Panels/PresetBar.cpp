/*
 * Shows the loaded preset as one line of text and steps through the presets. The constructor,
 * preset steps and periodic calls all go through refresh(), which takes a small snapshot of the
 * manager's state, compares it with the one last shown, and rebuilds the text and repaints only on
 * a difference. Painting draws the cached text and never asks the manager.
 */
#include "UI/Panels/PresetBar.h"

#include "UI/Look/Fonts.h"
#include "UI/Look/QuarmeloLookAndFeel.h"
#include "UI/Look/TextPaths.h"

namespace vornith::ui
{
PresetBar::PresetBar (wireframe::QuarmeloLookAndFeel* look, state::PresetManager* presets, juce::String versionText)
    : manager (presets), version (std::move (versionText))
{
    setComponentID ("preset.bar");
    if (look != nullptr)
        setLookAndFeel (look);
    refresh();
}

PresetBar::Source PresetBar::sourceOf (const state::PresetManager* presets)
{
    Source source;
    if (presets == nullptr)
        return source;
    source.name = presets->getCurrentName();
    const auto index = presets->getCurrentIndex();
    // An index outside the catalogue leaves the author empty, so the text carries the name alone.
    if (index >= 0 && index < presets->getNumPresets())
        source.author = presets->getPreset (index).author;
    source.dirty = presets->isDirty();
    return source;
}

juce::String PresetBar::textOf (const Source& source)
{
    auto text = source.name.isEmpty() ? juce::String ("INIT") : source.name;
    // Name "Glass" and author "Lab" with unsaved changes give "Glass / Lab *"; an unnamed sound
    // with changes gives "INIT *".
    if (source.author.isNotEmpty())
        text << " / " << source.author;
    if (source.dirty)
        text << " *";
    return text;
}

juce::String PresetBar::displayTextFor (const state::PresetManager* presets)
{
    return textOf (sourceOf (presets));
}

void PresetBar::refresh()
{
    // The text is rebuilt only when what it shows changed: the artboard
    // refreshes the bar thirty times a second.
    auto source = sourceOf (manager);
    // A default snapshot equals the initial `shown`, so without a manager this returns at once;
    // the member's initial "INIT" must therefore match what textOf() gives for an empty snapshot.
    if (source == shown)
        return;
    shown = std::move (source);
    displayText = textOf (shown);
    repaint();
}

void PresetBar::loadAdjacentPreset (bool next)
{
    if (manager != nullptr)
    {
        if (next)
            manager->loadNext();
        else
            manager->loadPrevious();
    }
    refresh();
}

void PresetBar::openPresetMenu (juce::Component*) {}

void PresetBar::openSaveDialog() {}

void PresetBar::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xff181818));
    drawArtworkText (g, displayText, artworkFont (9.0f, 0), getLocalBounds().toFloat().reduced (6.0f, 2.0f),
                     juce::Justification::centredLeft, 1.0f);
}
} // namespace vornith::ui
