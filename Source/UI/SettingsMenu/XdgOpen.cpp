#include "UI/SettingsMenu/XdgOpen.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace vornith::ui
{
namespace
{
/** Started openers, kept until they have exited: xdg-open returns at once,
    but a child that ends stays a zombie until its parent asks for its status,
    which asking whether it still runs does. */
std::vector<std::unique_ptr<juce::ChildProcess>>& startedOpeners()
{
    static std::vector<std::unique_ptr<juce::ChildProcess>> openers;
    return openers;
}

void forgetFinishedOpeners()
{
    auto& openers = startedOpeners();
    openers.erase (std::remove_if (openers.begin(), openers.end(),
                                   [] (const auto& opener) { return ! opener->isRunning(); }),
                   openers.end());
}
} // namespace

juce::StringArray xdgOpenArguments (const juce::String& target)
{
    return { "xdg-open", target };
}

bool startXdgOpen (const juce::String& target)
{
    forgetFinishedOpeners();

    auto opener = std::make_unique<juce::ChildProcess>();

    if (! opener->start (xdgOpenArguments (target), 0))
        return false;

    startedOpeners().push_back (std::move (opener));
    return true;
}

juce::Result revealFolderWithXdgOpen (const juce::File& folder)
{
    if (! startXdgOpen (folder.getFullPathName()))
        return juce::Result::fail ("the file browser could not be started");
    return juce::Result::ok();
}
} // namespace vornith::ui
