#pragma once

#include "UI/Skin/ExpansionSkinPackage.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <map>
#include <vector>

namespace vornith::skin
{
/** What the settings menu shows besides the actions' own state: the header,
    which skins exist and which one is on screen. The editor's skin code
    keeps it up to date; the menu reads it at every opening. */
struct SettingsMenuContent
{
    /** The menu's header after "QUARMELO "; no header when empty. */
    juce::String versionText;

    /** Why no skin artwork can be shown (the last skin reload's error), as
        a disabled line under the header; no line when empty. */
    juce::String artworkStatus;

    /** Whether the artwork of each built-in skin (silver console, ember
        walnut, black console) is installed; only those can be chosen. */
    std::array<bool, 3> builtInAvailable { false, false, false };

    /** The skin whose artwork is on screen. */
    juce::String displayedSkinId { "silver-console" };

    /** The installed expansion skins, in the order delivered. */
    std::vector<native::ExpansionSkinPackage> expansionSkins;

    /** Preview pictures by expansion id. */
    std::map<juce::String, juce::Image> expansionPreviews;

    /** The display name of the listed expansion skin with the id; empty when
        it is no longer listed. */
    juce::String expansionName (const juce::String& id) const;
};
} // namespace vornith::skin
