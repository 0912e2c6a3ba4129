/*
 * Opens the settings menu and carries out its result. A click may first wait for a refresh of the
 * expansion list; then the menu is built together with a list of ids, and that same list travels
 * with the asynchronous menu to the dispatcher. A position in the result is therefore looked up in
 * the list the menu was built from, even if the list has changed since. Both waits hold a
 * SafePointer, so a button deleted in the meantime is left alone.
 */
#include "UI/SettingsMenu/SkinSettingsButton.h"

#include "UI/Look/ProductionIcons.h"
#include "UI/SettingsMenu/BrowserLauncher.h"
#include "UI/SettingsMenu/SettingsMenuBuilder.h"
#include "UI/SettingsMenu/SettingsMenuDispatcher.h"
#include "UI/SettingsMenu/SettingsMenuLinks.h"
#include "UI/Skin/ActiveSkinPalette.h"

namespace vornith::skin
{
namespace
{
constexpr int menuMinimumWidth = 200;
constexpr int menuItemHeight = 28;

void giveMenuColours (juce::LookAndFeel& look)
{
    const auto accent = ActiveSkinPalette::storage().palette.menuAccent;
    look.setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xff121211u));
    look.setColour (juce::PopupMenu::textColourId, juce::Colour (0xffdce0deu));
    look.setColour (juce::PopupMenu::highlightedTextColourId, accent);
    // Highlighted text and its row share the accent; the low alpha lets the dark background
    // through, so the text still stands out.
    look.setColour (juce::PopupMenu::highlightedBackgroundColourId, accent.withAlpha (0.18f));
}
} // namespace

SkinSettingsButton::SkinSettingsButton (SkinPreference& preference)
    : juce::Button ("Settings"), skinPreference (preference)
{
    // Link choices call whatever openUrl holds at that moment, so replacing this default redirects
    // them.
    openUrl = [] (const juce::URL& url) { return ui::BrowserLauncher::open (url); };

    giveMenuColours (look);
    setLookAndFeel (&look);
    setComponentID ("quarmelo.settings");
    setTitle ("QUARMELO settings");
    setDescription ("Choose a skin, visualizer or interface size");
    setTooltip ("Settings");
    setWantsKeyboardFocus (true);
}

SkinSettingsButton::~SkinSettingsButton()
{
    // An open menu holds this button's look and would call back into it.
    juce::PopupMenu::dismissAllActiveMenus();
    // The look is a member and is destroyed before the juce::Button base, so the base must let go
    // of it first; JUCE asserts in debug builds when a look is deleted while still in use.
    setLookAndFeel (nullptr);
}

void SkinSettingsButton::clicked()
{
    openMenu();
}

void SkinSettingsButton::openMenu()
{
    if (! refreshExpansionSkins)
    {
        showCurrentMenu();
        return;
    }

    // Two quick clicks take, say, numbers 1 and 2: when refresh 1 ends the counter stands at 2, so
    // only refresh 2 shows a menu. The number is raised before the refresh starts, so a callback
    // that runs at once still matches.
    const auto request = ++menuRequest;
    refreshExpansionSkins ([button = juce::Component::SafePointer<SkinSettingsButton> (this), request]
                           {
                               if (button != nullptr && button->menuRequest == request)
                                   button->showCurrentMenu();
                           });
}

void SkinSettingsButton::showCurrentMenu()
{
    juce::StringArray ids;
    // Fills ids as well, so it must run before ids is moved into showMenu.
    auto menu = buildMenu (ids);
    showMenu (std::move (menu), std::move (ids));
}

juce::PopupMenu SkinSettingsButton::buildMenu (juce::StringArray& ids)
{
    const SettingsMenuBuilder builder (*this, *this, scopePreference->getView(), &look);
    return builder.build (ids);
}

juce::PopupMenu::Options SkinSettingsButton::menuOptions()
{
    return juce::PopupMenu::Options()
        .withTargetComponent (this)
        .withMinimumWidth (menuMinimumWidth)
        .withStandardItemHeight (menuItemHeight);
}

void SkinSettingsButton::showMenu (juce::PopupMenu menu, juce::StringArray ids)
{
    // This returns at once, so the callback owns the ids instead of referring to a local that
    // would be gone.
    menu.showMenuAsync (menuOptions(),
                        [button = juce::Component::SafePointer<SkinSettingsButton> (this),
                         captured = std::move (ids)] (int result)
                        {
                            if (button != nullptr)
                                button->dispatchResult (result, captured);
                        });
}

void SkinSettingsButton::dispatchResult (int result, const juce::StringArray& ids)
{
    const SettingsMenuDispatcher dispatcher (*this, *this, skinPreference, *scopePreference);
    dispatcher.dispatch (result, ids);
}

juce::PopupMenu::Item SkinSettingsButton::linkItem (int id, const juce::String& text)
{
    return SettingsMenuLinks::linkItem (id, text);
}

bool SkinSettingsButton::openLinkForChoice (int id) const
{
    return SettingsMenuLinks::openLinkForChoice (id, openUrl);
}

void SkinSettingsButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    ui::paintProductionIcon (g, getLocalBounds().toFloat(), ui::ProductionIcon::settings, isEnabled(), highlighted,
                             down, hasKeyboardFocus (true));
}
} // namespace vornith::skin
