#include "Plugin/Editor/FolderReveal.h"

#include <memory>
#include <vector>

namespace vornith::plugin
{
namespace
{
    /** The browsers started and not yet seen to end. xdg-open returns at
        once, but a child that ends stays a zombie until its parent asks for
        its status; each launch asks for those of the earlier ones. */
    std::vector<std::unique_ptr<juce::ChildProcess>>& launched()
    {
        static std::vector<std::unique_ptr<juce::ChildProcess>> processes;
        return processes;
    }

    void forgetFinished()
    {
        auto& processes = launched();
        processes.erase (std::remove_if (processes.begin(), processes.end(),
                                         [] (const auto& process) { return ! process->isRunning(); }),
                         processes.end());
    }
} // namespace

juce::StringArray xdgOpenArguments (const juce::File& folder)
{
    return { "xdg-open", folder.getFullPathName() };
}

juce::Result revealWithXdgOpen (const juce::File& folder)
{
    forgetFinished();
    auto process = std::make_unique<juce::ChildProcess>();
    if (! process->start (xdgOpenArguments (folder), 0))
        return juce::Result::fail ("the file browser could not be started");
    launched().push_back (std::move (process));
    return juce::Result::ok();
}
} // namespace vornith::plugin
