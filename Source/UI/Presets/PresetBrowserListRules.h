#pragma once

#include "UI/Presets/PresetBrowserPainting.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace vornith::ui
{
/** The banks are listed in the bank view before a bank is chosen, the types
    in the types view while "All Types" (id 1) is chosen. */
PresetBrowserListKind presetListKind (int view, const juce::String& bankFilter, int typeFilterId);

/** A right click, or a click with control held: the popup-menu click. The
    framework's own test counts only the right button on Linux. */
bool isContextClick (const juce::ModifierKeys& mods);

/** What a click on a results row does. */
enum class PresetListClick
{
    open,            // load the preset, or open the group
    toggleFavourite, // star or unstar without loading
    bankActions,     // the bank menu of the row's bank
    libraryActions,  // LIBRARY ACTIONS for the row (or for nothing)
};

/** `x` is the click's position in the row; `validRow` whether the row is
    one of the list's rows. */
PresetListClick presetListClick (PresetBrowserListKind kind, bool contextClick, int x, bool validRow);

/** The position in `rows` shuffle loads: any row, but never the loaded one
    (`currentRow`) while another is there to draw. `rows` is not empty. */
int pickShuffleRow (const std::vector<int>& rows, int currentRow, juce::Random& random);

/** One existing folder, or one file the owner or the bank import can take. */
bool isAcceptedPresetDrop (const juce::StringArray& files);

namespace presetBrowserTexts
{
inline const juce::String importing { "Importing bank..." };
inline const juce::String imported { "Presets imported. Choose their bank under Sound Banks." };
inline const juce::String favouriteNotSaved { "Favorite could not be saved." };
} // namespace presetBrowserTexts
} // namespace vornith::ui
