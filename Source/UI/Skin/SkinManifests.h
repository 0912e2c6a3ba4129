#pragma once

#include "UI/Skin/SkinId.h"

#include <juce_core/juce_core.h>

namespace vornith::skin::native
{
/** The main-page manifest to offer for a built-in skin below the root, or
    the empty File. "skin.json" is tried first, then, only when proof artwork
    is admitted, "skin-proof.json". A candidate is offered when it is a file
    of at most 4 MiB whose schema is "quarmelo-native-skin-package/v1", whose
    "proofOnly" is a JSON boolean (false unless proof is admitted), and whose
    "id" is the skin's identifier or begins with it and "-". This is a quick
    look at a few keys: the package reader checks the rest. Never throws. */
juce::File availableSkinManifest (const juce::File& root, SkinId skin, bool proofAllowed);

/** The effects-page manifest "effects/effects.json" of a built-in skin when
    it is a file of 1 byte to 4 MiB with one of the effects schemas v1 to v3
    and passes the same "proofOnly" and "id" tests; else the empty File. There
    is no proof-only second candidate. Never throws. */
juce::File availableEffectsSkinManifest (const juce::File& root, SkinId skin, bool proofAllowed);
} // namespace vornith::skin::native
