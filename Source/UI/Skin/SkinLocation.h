#pragma once

#include <juce_core/juce_core.h>

namespace vornith::skin::native
{
/** The folder of the built-in skin artwork: QUARMELO_SKIN_ROOT when it holds
    an absolute path (a relative value means none), else the "skins" folder
    in the resources of the plug-in bundle this code was loaded from; the
    empty File when there is none. Never throws.

    Interim: the shared artwork store that an installer may point the bundle
    at is not followed yet. */
juce::File resolveNativeSkinRoot();

/** True exactly when QUARMELO_ALLOW_SKIN_PROOF is the one character "1":
    only then may artwork marked as a proof be listed, installed or loaded. */
bool expansionProofPermitted();
} // namespace vornith::skin::native
