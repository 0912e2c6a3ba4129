/*
 * Passes a web address, query parameters included, to xdg-open once its scheme is http or https.
 */
#include "UI/SettingsMenu/BrowserLauncher.h"

#include "UI/SettingsMenu/XdgOpen.h"

namespace vornith::ui
{
bool BrowserLauncher::open (const juce::URL& url)
{
    const auto scheme = url.getScheme();

    if (scheme != "https" && scheme != "http")
        return false;

    return startXdgOpen (url.toString (true));
}
} // namespace vornith::ui
