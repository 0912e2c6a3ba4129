#include "UI/SkinReload/ExpansionSkinRoad.h"

#include "UI/SkinReload/ReloadManifestReading.h"

#include <stdexcept>

namespace vornith::skin
{
ExpansionSkinRoad::Choice ExpansionSkinRoad::resolve (const native::ExpansionSkinPackage& expansion,
                                                      const Inputs& inputs)
{
    Choice choice;
    choice.validationKey = playbackKey (expansion, inputs);

    if (! alreadyValidated (choice.validationKey, inputs))
    {
        expansion.validate (inputs.skinRoot, inputs.expansionProofAllowed, inputs.cancel, &choice.validatedPackage,
                            false);

        // Validation proves the files as they were when the first key was
        // taken; a change since then would be trusted under that key.
        if (playbackKey (expansion, inputs) != choice.validationKey)
            throw std::runtime_error ("Expansion artwork changed during validation");

        native::ExpansionSkinPackage::markValidated (choice.validationKey);
    }

    const auto& entry = inputs.effectsPage ? expansion.effects : expansion.main;
    choice.manifest = expansion.folder.getChildFile (entry).getFullPathName();

    // The listed projection may be any size the package format allows, so it
    // is read under the same bounds as a built-in skin's.
    if (! inputs.effectsPage)
        choice.projection = ReloadManifestReading::readProjection (expansion.folder.getChildFile (expansion.projection));

    return choice;
}

juce::String ExpansionSkinRoad::playbackKey (const native::ExpansionSkinPackage& expansion, const Inputs& inputs)
{
    return expansion.validationKey (inputs.skinRoot, inputs.expansionProofAllowed, inputs.cancel) + playbackSuffix;
}

bool ExpansionSkinRoad::alreadyValidated (const juce::String& key, const Inputs& inputs)
{
    return key == inputs.lastValidatedExpansionKey || native::ExpansionSkinPackage::wasValidated (key)
           || native::ExpansionSkinPackage::wasValidated (key.dropLastCharacters (playbackSuffix.length()));
}
} // namespace vornith::skin
