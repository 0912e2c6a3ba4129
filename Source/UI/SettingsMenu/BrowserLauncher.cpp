#include "UI/SettingsMenu/BrowserLauncher.h"

#include <memory>
#include <vector>

namespace vornith::ui
{
namespace
{
/** Launched openers, kept until they have exited so that each one is reaped
    (asking a finished child whether it runs collects it). */
std::vector<std::unique_ptr<juce::ChildProcess>>& launchedOpeners()
{
    static std::vector<std::unique_ptr<juce::ChildProcess>> openers;
    return openers;
}

void forgetFinishedOpeners()
{
    auto& openers = launchedOpeners();
    openers.erase (std::remove_if (openers.begin(), openers.end(),
                                   [] (const auto& opener) { return ! opener->isRunning(); }),
                   openers.end());
}
} // namespace

bool BrowserLauncher::open (const juce::URL& url)
{
    const auto scheme = url.getScheme();

    if (scheme != "https" && scheme != "http")
        return false;

    forgetFinishedOpeners();

    auto opener = std::make_unique<juce::ChildProcess>();

    if (! opener->start (juce::StringArray { "xdg-open", url.toString (true) }, 0))
        return false;

    launchedOpeners().push_back (std::move (opener));
    return true;
}
} // namespace vornith::ui
