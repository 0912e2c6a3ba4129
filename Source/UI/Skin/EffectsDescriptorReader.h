#pragma once

#include "UI/Skin/EffectsSkinPackage.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <map>

namespace vornith::skin::native
{
/** The two keys of a version 3 descriptor that reach beyond its own files,
    read by the effects loader at the point of the descriptor read where
    they belong. Each sees the parsed descriptor, its version (1 to 3) and
    the folder holding it, runs its own checks and throws its own
    sentences. */
struct EffectsDescriptorSources
{
    /** The folder pedal view manifests and a "shared-pedals" order archive
        are resolved in; asked only when the descriptor has
        "pedalAssetSource". */
    std::function<juce::File (const juce::var& descriptor, int version, const juce::File& folder)> pedalAssetFolder;

    /** Reads "compositeSource" and the manifest it names: every composite
        part id with the source scene hash it was rendered from. Asked for
        every version 3 descriptor. */
    std::function<std::map<juce::String, juce::String> (const juce::var& descriptor, const juce::File& folder,
                                                          const CancelTest& cancelled)>
        compositeParts;
};

/** Reads "effects.json" into `package`: verifies the descriptor against
    `sha256` (either case), checks every key, loads the chassis and, for
    version 1, every pedal with its shadows, so a version 1 package comes
    out whole. Version 2 and 3 packages come out fully declared (view
    sources, projections, shadows, markers and the 120 order backgrounds)
    with nothing of the pedals decoded: choosing the views for `positions`
    is the caller's next step. Parts go through the process-wide Package
    cache when `shared`.

    Throws std::runtime_error with the sentence the user is shown; the
    package is then half filled and only fit to be released. `sources` must
    provide compositeParts for version 3 and pedalAssetFolder for any
    descriptor with "pedalAssetSource" (a std::logic_error otherwise). */
void readEffectsDescriptor (EffectsSkinPackage& package, const juce::File& descriptor, const juce::String& sha256,
                            const EffectsPositions& positions, const CancelTest& cancelled, bool shared,
                            const EffectsDescriptorSources& sources);

namespace effects
{
    /** The module position of board slot 0..4. */
    constexpr int slotOrigin (int slot) noexcept
    {
        return EffectsSkinPackage::firstSlotOrigin + EffectsSkinPackage::slotPitch * slot;
    }

    /** The rotaries each engine's pedal carries: delay 6, reverb 6,
        saturation 4, lo-fi 5, modulation 6. */
    inline constexpr std::array<int, 5> rotariesPerEngine { 6, 6, 4, 5, 6 };

    /** Frames a production rotary has: values 0, 1/128, ..., 1. */
    inline constexpr int productionRotaryFrames = 129;

    /** The multi-line JSON text two descriptor values are compared by. */
    juce::String comparisonJson (const juce::var& value);
} // namespace effects
} // namespace vornith::skin::native
