#pragma once

#include "UI/Preferences/SkinPreference.h"

namespace vornith::plugin
{
/** How the editor reads and changes the chosen skin: through the
    process-wide skin preference, stored in its file or for this session
    only. Every change reaches every open editor through the preference's
    change broadcast. Message thread only. */
class SkinSelection
{
public:
    explicit SkinSelection (skin::SkinPreference& skinPreference) : preference (skinPreference) {}

    /** The built-in skin of the choice; the silver console for an expansion. */
    skin::SkinId getSelectedSkin() const;
    void setSelectedSkin (skin::SkinId skin, bool persist);

    const juce::String& getSelectedSkinIdentifier() const { return preference.getIdentifier(); }
    void setSelectedSkinIdentifier (const juce::String& id, bool persist);

    /** The identifier of getSelectedSkin(). */
    juce::String builtInIdentifier() const { return skin::skinIdentifier (getSelectedSkin()); }

private:
    skin::SkinPreference& preference;
};
} // namespace vornith::plugin
