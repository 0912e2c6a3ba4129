#pragma once

#include "UI/Preferences/ScopePreference.h"
#include "UI/Preferences/SkinPreference.h"
#include "UI/SettingsMenu/SettingsMenuActions.h"
#include "UI/SettingsMenu/SettingsMenuContent.h"

namespace vornith::skin
{
/** Carries out the item chosen from the settings menu. Results that no
    longer fit the state (an unavailable built-in skin, an expansion index
    beyond the list captured when the menu opened, an unwired action, a
    controller number above 119) do nothing. */
class SettingsMenuDispatcher
{
public:
    SettingsMenuDispatcher (const SettingsMenuContent& content, const SettingsMenuActions& actions,
                            SkinPreference& skinPreference, ui::orbelisk::Preference& scopePreference);

    /** `ids` is the expansion id list captured when the menu was built. */
    void dispatch (int result, const juce::StringArray& ids) const;

private:
    bool dispatchSkin (int result, const juce::StringArray& ids) const;
    bool dispatchCommand (int result) const;
    bool dispatchScopeOrSize (int result) const;
    bool dispatchMacro (int result) const;
    bool dispatchPitchWheel (int result) const;

    const SettingsMenuContent& content;
    const SettingsMenuActions& actions;
    SkinPreference& skinPreference;
    ui::orbelisk::Preference& scopePreference;
};
} // namespace vornith::skin
