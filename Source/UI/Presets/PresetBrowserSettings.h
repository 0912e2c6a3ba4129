#pragma once

#include "State/Presets/PresetManager.h"
#include "UI/Presets/PresetBrowserState.h"

#include <juce_data_structures/juce_data_structures.h>

namespace vornith::ui
{
/** The favourites file: one key per preset identity ever starred, true
    while it is a favourite. */
struct PresetFavourites
{
    /** QUARMELO_FAVORITES_SETTINGS_FILE when absolute, else
        "QuarmeloPresetFavorites.settings" in the instrument's data folder. */
    static juce::File settingsFile();
    static juce::PropertiesFile::Options settingsOptions();

    /** Opens the favourites file (none given: `settingsFile()`) for one step
        through the browser's view and closes it again. */
    static bool loadAdjacent (state::PresetManager& manager, const PresetBrowserState& browserState, bool forward,
                              const juce::File& favouritesFile = {});

    /** Stars or unstars a preset. Another instance or host may have starred
        presets since `favourites` was read, so the file is read again and
        written while holding a lock that other processes honour; on success
        `favourites` holds what the file now holds. False, with nothing
        written, when the lock stays taken or the write fails. */
    static bool setFavourite (juce::PropertiesFile& favourites, const juce::String& identity, bool favourite);

    /** The name of the lock that keeps writers of one favourites file apart. */
    static juce::String lockNameFor (const juce::File& file);

    static constexpr int lockWaitMs = 500;
};

/** The sort file: the browser's sort column and direction. */
struct PresetBrowserPreference
{
    static juce::PropertiesFile::Options options();

    /** QUARMELO_BROWSER_SETTINGS_FILE when absolute; else, when
        QUARMELO_FAVORITES_SETTINGS_FILE is absolute, the sibling
        "QuarmeloPresetBrowser.settings"; else the instrument's data folder. */
    static juce::File defaultFile();

    /** Copies a complete stored sort into the state; anything else leaves
        the state as it was. */
    static void loadSort (PresetBrowserState& browserState, const juce::File& file);

    /** Stores the state's sort; true when the file holds it afterwards
        (nothing is written when it already did). */
    static bool saveSort (const PresetBrowserState& browserState, const juce::File& file);
};
} // namespace vornith::ui
