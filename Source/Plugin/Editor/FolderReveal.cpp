/*
 * Passes folder reveals on to the shared xdg-open helpers, one taking the path as text and the
 * other the File.
 */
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
    return ui::revealFolderWithXdgOpen (folder);
}
} // namespace vornith::plugin
