/*
 * Decides whether dragged paths are an accepted drop, looking only at the path, the folder check
 * and the extension, never at file contents.
 */
#include "Plugin/Editor/EditorFileDrops.h"

#include <algorithm>

namespace vornith::plugin::filedrops
{
namespace
{
    bool hasContentExtension (const juce::File& file)
    {
        const auto extension = file.getFileExtension().substring (1);
        return std::any_of (std::begin (contentExtensions), std::end (contentExtensions),
                            [&extension] (const char* known) { return extension.equalsIgnoreCase (known); });
    }
} // namespace

bool isAcceptedDrop (const juce::StringArray& paths)
{
    // juce::File expects an absolute path, so anything else is turned away before one is built.
    if (paths.size() != 1 || ! juce::File::isAbsolutePath (paths[0]))
        return false;
    const juce::File item (paths[0]);
    return item.isDirectory() || hasContentExtension (item);
}
} // namespace vornith::plugin::filedrops
