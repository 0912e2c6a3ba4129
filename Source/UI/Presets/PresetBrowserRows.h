#pragma once

#include "State/Presets/PresetManager.h"
#include "UI/Presets/PresetBrowserState.h"

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

namespace vornith::ui
{
/** Which catalogue rows a browser view lists, in which order, and where the
    previous and next buttons step. Rows are catalogue indices, valid until
    the catalogue next changes. Message thread only; nothing here keeps
    state between calls. */

/** The rows of the state's view in display order. In the bank and type
    views without a choice, one row stands for each group (its first row in
    catalogue order). */
std::vector<int> presetBrowserRows (const state::PresetManager& manager, const juce::PropertiesFile& favourites,
                                    const PresetBrowserState& browserState);

/** A factory preset whose name, author and bank are those of a signature
    preset, ignoring case. */
bool isSignaturePreset (const state::PresetManager::Entry& entry);

/** The rows in previous/next order: signature presets by name, then the
    others as given, then INIT presets, the factory "INIT - POLY" last.
    Without any signature preset the order is returned as it is. */
std::vector<int> signatureFirstPresetOrder (const state::PresetManager& manager, const std::vector<int>& order);

/** Every row that is not hidden, in catalogue order. */
std::vector<int> visiblePresetCatalogRows (const state::PresetManager& manager);

/** Loads the row after (or before) the loaded preset in the signature-first
    form of the order; false when nothing was loaded. */
bool loadAdjacentSignatureFirst (state::PresetManager& manager, const std::vector<int>& order, bool forward);

/** Loads the row after (or before) the loaded preset in the browser's view;
    false when nothing was loaded (a group listing, an empty view, a failed
    load). The untouched default view steps in signature-first order. */
bool loadAdjacentBrowserPreset (state::PresetManager& manager, const juce::PropertiesFile& favourites,
                                const PresetBrowserState& browserState, bool forward);

/** The row a step lands on in a non-empty list: the neighbour of the loaded
    row, wrapping at both ends; the first (forward) or last row when the
    loaded preset is not in the list. */
int adjacentPresetRow (const std::vector<int>& rows, int currentRow, bool forward);

/** The row's type, or its category when it has no type. */
juce::String presetTypeText (const state::PresetManager::Entry& entry);

/** A preset counts as a favourite when the file holds its identity with a
    true value. */
bool isFavouritePreset (const juce::PropertiesFile& favourites, const juce::String& identity);
} // namespace vornith::ui
