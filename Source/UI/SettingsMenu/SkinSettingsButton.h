#pragma once

#include "UI/Look/ProductionChromeLook.h"
#include "UI/Preferences/ScopePreference.h"
#include "UI/Preferences/SkinPreference.h"
#include "UI/SettingsMenu/SettingsMenuActions.h"
#include "UI/SettingsMenu/SettingsMenuContent.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vornith::skin
{
/** The chrome's settings button: a click opens the settings menu (skins,
    interface size, scope view, macro MIDI mapping, pitch-wheel range, light
    CPU mode, preset actions, links, tour and About). The editor wires the
    actions (the SettingsMenuActions members) and keeps the content members
    up to date; the button reads both when it opens the menu. */
class SkinSettingsButton : public juce::Button,
                           public SettingsMenuContent,
                           public SettingsMenuActions
{
public:
    /** `skinPreference` is the editor's process-wide skin choice; it must
        outlive the button. */
    explicit SkinSettingsButton (SkinPreference& skinPreference);

    /** Dismisses every open popup menu of the application first. */
    ~SkinSettingsButton() override;

    /** Refreshes the expansion list when that is wired, then shows the menu;
        a click while a refresh is running replaces the earlier request, so
        quick clicks show one menu. */
    void openMenu();

    /** Builds the menu and shows it. */
    virtual void showCurrentMenu();

    juce::PopupMenu buildMenu (juce::StringArray& ids);

    /** Shows the menu beside the button without waiting; its result is
        dispatched while the button exists, with the ids captured here. */
    void showMenu (juce::PopupMenu menu, juce::StringArray ids);

    /** Where and how the menu shows: beside the button, at least 200 wide,
        items 28 high. */
    juce::PopupMenu::Options menuOptions();

    /** Carries out a menu result; 0 (dismissed) does nothing. */
    void dispatchResult (int result, const juce::StringArray& ids);

    static juce::PopupMenu::Item linkItem (int id, const juce::String& text);
    bool openLinkForChoice (int id) const;

    juce::LookAndFeel& getMenuLook() noexcept { return look; }

    /** Numbers the openings that wait for an expansion-list refresh. */
    unsigned menuRequest = 0;

protected:
    using juce::Button::clicked;
    void clicked() override;
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

private:
    SkinPreference& skinPreference;
    juce::SharedResourcePointer<ui::orbelisk::Preference> scopePreference;
    ui::ProductionChromeLook look;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SkinSettingsButton)
};
} // namespace vornith::skin
