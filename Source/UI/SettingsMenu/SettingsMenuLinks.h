#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vornith::skin
{
/** The web links of the settings menu. */
struct SettingsMenuLinks
{
    using OpenUrl = std::function<bool (const juce::URL&)>;

    static juce::URL downloadPage();
    static juce::URL expansionsPage();

    /** An enabled item with its text in the skin's menu accent, as the
        accent is when the menu is built. */
    static juce::PopupMenu::Item linkItem (int id, const juce::String& text);

    /** Opens the download page for "Check for Update" and the expansions page
        for "Expansions" through `openUrl`; false for any other id, for an
        empty `openUrl` or when it fails. */
    static bool openLinkForChoice (int id, const OpenUrl& openUrl);
};
} // namespace vornith::skin
