#pragma once

#include "SkinParts.h"

#include <juce_core/juce_core.h>

namespace quarmelo::skinart::effects
{
/** The "effects" skin part of a `write` run: paints the live pedal board in
    each console's finish and writes the skin's "effects" folder in the
    skin's effects format. Silver (version 3, translated pedals, composite
    source) also gets the order tile archive of Silver's and Ember's 120
    backgrounds; Ember (version 3, grounded) takes Silver's pedals and that
    archive, so Silver's part must run first; Black is version 1. With the
    job's effectsVersion2, Silver is version 2 with PNG backgrounds and Ember,
    which needs a version 3 Silver, gets no effects folder. The calls of one
    writer share the painted board; make one writer per run. Needs JUCE's
    GUI side initialised; message thread. */
SkinPartWriter effectsSkinPart();
} // namespace quarmelo::skinart::effects
