#pragma once

#include "UI/Preferences/ScopePreference.h"
#include "UI/SettingsMenu/SettingsMenuActions.h"
#include "UI/SettingsMenu/SettingsMenuContent.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vornith::skin
{
/** Builds the settings menu from the current state: which actions are wired,
    what they report, the skins and the scope view. Built anew at every
    opening, so ticks and texts always show the state of that moment. */
class SettingsMenuBuilder
{
public:
    SettingsMenuBuilder (const SettingsMenuContent& content, const SettingsMenuActions& actions,
                         ui::orbelisk::View view, juce::LookAndFeel* look);

    /** The whole menu, every menu and sub-menu in `look`. `ids` is cleared and
        filled with the listed expansion skins' ids, in list order: entry n
        belongs to items 6000 + n and 7000 + n. */
    juce::PopupMenu build (juce::StringArray& ids) const;

private:
    juce::PopupMenu makeMenu() const;
    juce::PopupMenu skinMenu (juce::StringArray& ids) const;
    juce::PopupMenu skinRemovalMenu() const;
    juce::PopupMenu interfaceSizeMenu() const;
    juce::PopupMenu visualizerMenu() const;
    juce::PopupMenu macroMappingMenu() const;
    juce::PopupMenu macroMenu (int macro) const;
    juce::String macroTitle (int macro) const;
    juce::PopupMenu pitchWheelMenu() const;
    juce::PopupMenu pitchDirectionMenu (bool up) const;
    void addPresetActions (juce::PopupMenu& menu) const;

    const SettingsMenuContent& content;
    const SettingsMenuActions& actions;
    ui::orbelisk::View view;
    juce::LookAndFeel* look;
};
} // namespace vornith::skin
