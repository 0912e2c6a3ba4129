#pragma once

// The main page of one skin: the live page photographed on the skin's
// material, every rotary in 129 positions, the displays behind glass, the
// keyboard in 32 key states, the manifest "skin.json" in the skin's format
// and "projection.json" recording where each live widget lies.

#include "SkinParts.h"

namespace quarmelo::skinart
{
/** The main page skin part; the live page is built on its first call and
    shared by every skin of the run. */
SkinPartWriter mainPageArtWriter();
} // namespace quarmelo::skinart
