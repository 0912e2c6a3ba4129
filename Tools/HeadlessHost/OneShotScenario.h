#pragma once

#include "EditorSession.h"

namespace quarmelo::host
{
/** Switches oscillator 1 to one-shot, opens its panel from the synth page and
    loads the first factory sample from the list. */
bool oneShotBrowse (EditorSession& editor, juce::String& failure);

/** As oneShotBrowse, then the EDIT page, with START dragged to about an
    eighth of the sample; checks that the saved state holds the sample and
    the new start, and that an instance restored from it shows the sample. */
bool oneShotEdit (EditorSession& editor, juce::String& failure);
} // namespace quarmelo::host
