/*
 * Builds the menu's link items and turns a chosen link id into one call of the supplied opener,
 * which does the launching and whose answer is handed back unchanged.
 */
#include "UI/SettingsMenu/SettingsMenuLinks.h"

#include "UI/SettingsMenu/SettingsMenuIds.h"
#include "UI/Skin/ActiveSkinPalette.h"

namespace vornith::skin
{
// Placeholder addresses until the instrument's web pages exist: example.com
// is reserved and never leads anywhere unexpected.
juce::URL SettingsMenuLinks::downloadPage()
{
    return juce::URL ("https://www.example.com/quarmelo/download");
}

juce::URL SettingsMenuLinks::expansionsPage()
{
    return juce::URL ("https://www.example.com/quarmelo/expansions");
}

juce::PopupMenu::Item SettingsMenuLinks::linkItem (int id, const juce::String& text)
{
    juce::PopupMenu::Item item (text);
    item.itemID = id;
    item.isEnabled = true;
    item.colour = ActiveSkinPalette::storage().palette.menuAccent;
    return item;
}

bool SettingsMenuLinks::openLinkForChoice (int id, const OpenUrl& openUrl)
{
    // Calling an empty std::function throws std::bad_function_call, so an unwired opener is turned
    // away before an id is compared.
    if (! openUrl)
        return false;

    if (id == SettingsMenuIds::checkForUpdate)
        return openUrl (downloadPage());

    if (id == SettingsMenuIds::expansions)
        return openUrl (expansionsPage());

    return false;
}
} // namespace vornith::skin
