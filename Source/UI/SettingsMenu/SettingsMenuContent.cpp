/*
 * Finds an expansion skin's name by scanning the list in order; the first match wins.
 */
#include "UI/SettingsMenu/SettingsMenuContent.h"

namespace vornith::skin
{
juce::String SettingsMenuContent::expansionName (const juce::String& id) const
{
    for (const auto& skin : expansionSkins)
        if (skin.id == id)
            return skin.name;

    return {};
}
} // namespace vornith::skin
