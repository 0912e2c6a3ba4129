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
} // namespace quarmelo::host
