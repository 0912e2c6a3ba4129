#pragma once

#include "EditorSession.h"

namespace quarmelo::host
{
/** Opens the expanded envelope editor from the synth page's envelope button,
    drags the amp envelope's decay handle (decay and sustain together), then
    checks that Undo restores both and Redo brings the drag back; the window
    is left showing the edited envelope. */
bool envelopeEditorDrag (EditorSession& editor, juce::String& failure);
} // namespace quarmelo::host
