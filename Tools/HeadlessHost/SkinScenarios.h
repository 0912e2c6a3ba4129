#pragma once

#include "EditorSession.h"

namespace quarmelo::host
{
/** Opens the editor without a skin root (the plug-in's vector mode) and
    checks that the synth page shows with no loading status in the band. */
bool openWithoutSkinRoot (EditorSession& editor, juce::String& failure);

/** Selects the built-in skin `skinId` in appearance settings of the run's
    own, opens the page ("synth" or "fx") first without a skin root and then
    with the run's one (QUARMELO_SKIN_ROOT when set, else the installed
    bundle's), and waits until the page shows under the skin with the band's
    loading status gone. */
bool showUnderSkin (EditorSession& editor, const juce::String& skinId, const juce::String& page,
                    juce::String& failure);

/** Starts under "silver-console", chooses "Ember Walnut" from the settings
    menu's Skin sub-menu and checks that the synth page and the pedal board
    change to it and that the choice is saved. The pedal board's picture is
    an extra picture "<name>-fx". */
bool chooseEmberWalnutFromTheMenu (EditorSession& editor, juce::String& failure);
} // namespace quarmelo::host
