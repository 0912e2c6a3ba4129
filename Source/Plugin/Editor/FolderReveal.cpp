#include "Plugin/Editor/FolderReveal.h"

#include "UI/SettingsMenu/XdgOpen.h"

namespace vornith::plugin
{
juce::StringArray xdgOpenArguments (const juce::File& folder)
{
    return ui::xdgOpenArguments (folder.getFullPathName());
}

juce::Result revealWithXdgOpen (const juce::File& folder)
{
    if (! ui::startXdgOpen (folder.getFullPathName()))
        return juce::Result::fail ("the file browser could not be started");
    return juce::Result::ok();
}
} // namespace vornith::plugin
