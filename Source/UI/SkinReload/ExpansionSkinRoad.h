#pragma once

#include "UI/Skin/ExpansionSkinPackage.h"

#include <memory>

namespace vornith::skin
{
/** The selected expansion skin's side of a reload: its validation against
    the built-in layout, skipped for a key seen before, and the manifest and
    projection it names. Any failure is a std::runtime_error; the caller
    falls back to the built-in skins. */
class ExpansionSkinRoad
{
public:
    struct Inputs
    {
        juce::File skinRoot;
        bool expansionProofAllowed = false;
        bool effectsPage = false;
        juce::String lastValidatedExpansionKey;
        native::ExpansionSkinPackage::CancelTest cancel;
    };

    struct Choice
    {
        juce::String validationKey;
        juce::String manifest;
        juce::var projection;
        std::shared_ptr<const native::Package> validatedPackage;
    };

    /** Marks a validation key that was proven for the editor's playback. */
    static inline const juce::String playbackSuffix { "\nplayback" };

    /** Validates the expansion unless its key was validated already, and
        names its manifest and, on the main page, its projection (read with
        the built-in limits). Throws "Expansion artwork changed during
        validation" when the files changed while validation ran. */
    static Choice resolve (const native::ExpansionSkinPackage& expansion, const Inputs& inputs);

private:
    static juce::String playbackKey (const native::ExpansionSkinPackage& expansion, const Inputs& inputs);
    static bool alreadyValidated (const juce::String& key, const Inputs& inputs);
};
} // namespace vornith::skin
