#pragma once

#include <juce_core/juce_core.h>

namespace vornith::skin::native
{
/** The folder every built-in skin lives below, or the empty File when there
    is none. Never throws; looks at the environment and the disk on every
    call.

    QUARMELO_SKIN_ROOT, when set and not empty, decides alone: an absolute
    path is the root as written (a developer's override, not checked), a
    relative one means no root. Otherwise the root comes from the resources
    of the plug-in bundle this code was loaded from, either its own "skins"
    folder or the shared artwork store its reference file names. */
juce::File resolveNativeSkinRoot();

/** The skin root a bundle resources folder leads to, given the folder that
    holds the shared artwork stores; the empty File when none. Never throws.

    A reference file "shared-artwork.json" (a plain file of at most 4096
    bytes) names a store by the SHA-256 of its "inventory.json"; the store's
    "skins" folder is the root only when that inventory still hashes to the
    name, so a store is trusted by its content. Without a reference file the
    resources' own "skins" folder is the root. */
juce::File resolveArtworkResources (const juce::File& resources, const juce::File& storesFolder);

/** The bundle resources folder for the loaded plug-in image: the image lies
    in <bundle>/Contents/<architecture>/, the resources in
    <bundle>/Contents/Resources/QUARMELO. */
juce::File bundleResourcesFor (const juce::File& loadedImage);

/** True exactly when QUARMELO_ALLOW_SKIN_PROOF is the one character "1":
    only then may artwork marked as a proof be listed, installed or loaded. */
bool expansionProofPermitted();
} // namespace vornith::skin::native
