#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace vornith::skin
{
/** The built-in skins installed below a skin root and the one to show for a
    selection. Looks at the disk once, when made. */
class BuiltInSkinRoad
{
public:
    /** Finds each built-in skin's main and effects manifests. Never throws. */
    BuiltInSkinRoad (const juce::File& skinRoot, bool proofAllowed);

    /** Entry i is true when built-in skin i has both pages' manifests. */
    const std::array<bool, 3>& complete() const noexcept { return completeSkins; }

    struct Choice
    {
        juce::String skinId;
        juce::String manifest;
        bool complete = false;
    };

    /** The selected built-in skin, or "silver-console" when the selected one
        is incomplete and silver is complete; any id that is not a built-in
        one selects silver. The effects page names its fixed effects
        manifest. Never throws. */
    Choice choose (const juce::String& selectedSkinId, bool effectsPage) const;

    /** Throws "Complete Synth and FX artwork is not installed for " and the
        chosen id when the chosen skin is incomplete. */
    static void requireComplete (const Choice& choice);

private:
    juce::File root;
    std::array<juce::File, 3> mainManifests;
    std::array<bool, 3> completeSkins { false, false, false };
};
} // namespace vornith::skin
