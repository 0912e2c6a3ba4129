#include "Plugin/Editor/EditorFileDrops.h"

#include <algorithm>

namespace vornith::plugin::filedrops
{
namespace
{
    constexpr int largestPanelWidth = 732;
    constexpr int largestPanelHeight = 522;
    constexpr int panelInset = 32;

    bool hasContentExtension (const juce::File& file)
    {
        const auto extension = file.getFileExtension().substring (1);
        return std::any_of (std::begin (contentExtensions), std::end (contentExtensions),
                            [&extension] (const char* known) { return extension.equalsIgnoreCase (known); });
    }
} // namespace

bool isAcceptedDrop (const juce::StringArray& paths)
{
    if (paths.size() != 1 || ! juce::File::isAbsolutePath (paths[0]))
        return false;
    const juce::File item (paths[0]);
    return item.isDirectory() || hasContentExtension (item);
}

juce::Rectangle<int> importPanelBounds (int parentWidth, int parentHeight) noexcept
{
    const int w = std::max (0, std::min (parentWidth, largestPanelWidth) - panelInset);
    const int h = std::max (0, std::min (parentHeight, largestPanelHeight) - panelInset);
    return { (parentWidth - w) / 2, (parentHeight - h) / 2, w, h };
}
} // namespace vornith::plugin::filedrops
