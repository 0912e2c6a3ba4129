/*
 * Decides what the results list holds, what a click or drop on it means and which row shuffle
 * picks, using only the arguments and, for drops, the file system.
 */
#include "UI/Presets/PresetBrowserListRules.h"

#include "UI/Presets/PresetBrowserLayout.h"
#include "UI/Presets/PresetBrowserState.h"

#include <algorithm>

namespace vornith::ui
{
PresetBrowserListKind presetListKind (int view, const juce::String& bankFilter, int typeFilterId)
{
    if (view == presetViews::banks && bankFilter.isEmpty())
        return PresetBrowserListKind::bankGroups;

    // Ids below 2 mean no single type is chosen.
    if (view == presetViews::types && typeFilterId < 2)
        return PresetBrowserListKind::typeGroups;

    return PresetBrowserListKind::presets;
}

bool isContextClick (const juce::ModifierKeys& mods)
{
    return mods.isRightButtonDown() || mods.isCtrlDown();
}

PresetListClick presetListClick (PresetBrowserListKind kind, bool contextClick, int x, bool validRow)
{
    // Tested first, so a context click over the star column opens a menu and leaves the star
    // alone.
    if (contextClick)
        return kind == PresetBrowserListKind::bankGroups && validRow ? PresetListClick::bankActions
                                                         : PresetListClick::libraryActions;

    if (kind == PresetBrowserListKind::presets && x > presetBrowserLayout::favouriteColumnX)
        return PresetListClick::toggleFavourite;

    return PresetListClick::open;
}

int pickShuffleRow (const std::vector<int>& rows, int currentRow, juce::Random& random)
{
    const auto n = (int) rows.size();
    const auto found = std::find (rows.begin(), rows.end(), currentRow);

    // A single row is drawn again even if it is loaded.
    if (found == rows.end() || n < 2)
        return random.nextInt (n);

    // Draw from the other n - 1 positions, stepping over the loaded one.
    const auto loaded = (int) std::distance (rows.begin(), found);
    const auto drawn = random.nextInt (n - 1);
    // With five rows and position 2 loaded, the draw is 0 to 3: 0 and 1 stay, 2 becomes 3 and 3
    // becomes 4.
    return drawn >= loaded ? drawn + 1 : drawn;
}

bool isAcceptedPresetDrop (const juce::StringArray& files)
{
    if (files.size() != 1)
        return false;

    const juce::File file (files[0]);

    // Folders pass before the extension test, whatever their name.
    if (file.isDirectory())
        return true;

    static const juce::StringArray extensions { ".quarmelopreset", ".quarmelobank", ".quarmelolibrary",
                                                ".quarmeloskin", ".zip" };
    return extensions.contains (file.getFileExtension(), true);
}
} // namespace vornith::ui
