/*
 * Maps the preference's identifier text to a built-in skin and writes choices back, either stored
 * or for the session only.
 */
#include "Plugin/Editor/Skins/SkinSelection.h"

namespace vornith::plugin
{
skin::SkinId SkinSelection::getSelectedSkin() const
{
    for (const auto builtIn : { skin::SkinId::emberWalnut, skin::SkinId::blackConsole })
        if (preference.getIdentifier() == skin::skinIdentifier (builtIn))
            return builtIn;
    // Silver is not compared above: its own identifier and any unrecognised one both end here.
    return skin::SkinId::silverConsole;
}

void SkinSelection::setSelectedSkin (skin::SkinId chosen, bool persist)
{
    if (persist)
        preference.setSkin (chosen);
    else
        preference.setIdentifierForSession (skin::skinIdentifier (chosen));
}

void SkinSelection::setSelectedSkinIdentifier (const juce::String& id, bool persist)
{
    if (persist)
        preference.setIdentifier (id, {});
    else
        preference.setIdentifierForSession (id);
}
} // namespace vornith::plugin
