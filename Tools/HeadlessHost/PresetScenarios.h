#pragma once

#include "EditorSession.h"

namespace quarmelo::host
{
/** Opens a fresh instance on a factory library, user folder and browser
    settings of the run's own, clicks the synth page's preset name, searches,
    loads with Down and Return, stars the loaded preset, shows the Types
    view and the LIBRARY ACTIONS menu, and ends on the plain browser.
    Pictures: preset-browser-search, -types, -library-actions. */
bool browsePresets (EditorSession& editor, juce::String& failure);

/** Loads a preset, opens the save card from the synth page, saves without a
    name (preset-save-card-error), then under a new name; checks the saved
    state names it and its file exists, and ends with the card open again. */
bool saveThroughTheCard (EditorSession& editor, juce::String& failure);

/** Opens the preset browser from the synth page's preset name, searches for
    `text`, loads the first match with a click on its row and Return, and
    closes the browser. Returns the name the host's saved state then holds,
    or "" with the reason. */
juce::String loadFirstBrowserMatch (EditorSession& editor, const juce::String& text, juce::String& failure);
} // namespace quarmelo::host
