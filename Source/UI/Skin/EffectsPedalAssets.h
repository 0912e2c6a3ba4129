#pragma once

#include <juce_core/juce_core.h>

namespace vornith::skin::native
{
/** Where a version 2 or 3 effects descriptor's pedal view manifests (and a
    shared order archive) are found.

    Without "pedalAssetSource" that is the descriptor's own folder. A
    Silver-family skin may borrow the built-in "silver-console" pedals: the
    installed silver folder below `skinRoot` when its view files are exactly
    the ones the descriptor names, else its own folder when that holds them.
    The Ember skin takes the pedals of the "silver-console" skin beside it,
    after proving that skin's descriptor declares the very same pedals.

    `skinRoot` is the built-in skin root, or the empty File when there is
    none. Throws std::runtime_error with the sentence the user is shown. */
juce::File choosePedalAssetFolder (const juce::var& descriptor, int version, const juce::File& descriptorFolder,
                                   const juce::File& skinRoot);

/** Pedal view manifests of a sharing candidate are at most this large. */
inline constexpr juce::int64 largestSharedViewManifestBytes = 8 * 1024 * 1024;
} // namespace vornith::skin::native
