#pragma once

#include "EditorSession.h"

namespace quarmelo::host
{
/** Clicks the chrome's settings button and leaves its menu open. */
bool openSettingsMenu (EditorSession& editor, juce::String& failure);

/** Chooses "Interface size" > "125%" from the settings menu by keyboard and
    checks the window became 1512 x 849. The default width goes to a
    settings file of the run's own, never the user's. */
bool chooseInterfaceSize125 (EditorSession& editor, juce::String& failure);

/** Opens a new editor as after a fresh installation: the installer's id in
    a factory folder of the run's own and no marker yet, so the welcome tour
    shows itself at its first step. */
bool firstRunTour (EditorSession& editor, juce::String& failure);

/** Chooses "About QUARMELO", the menu's last item, and checks that the
    panel dims the window. */
bool openAboutPanel (EditorSession& editor, juce::String& failure);
} // namespace quarmelo::host
