#pragma once

// The library the preset browser's benchmarks list: 2000 presets in a
// scratch folder of the run's own, with every location the instrument reads
// pointing into it.

#include "State/Presets/PresetManager.h"

#include <juce_data_structures/juce_data_structures.h>

#include <cstdlib>
#include <unistd.h>
#include <vector>

namespace quarmelo::bench
{
using vornith::state::PresetManager;

constexpr int libraryPresets = 2000;

/** A library folder of its own for the run, with every location the
    instrument reads pointing into it. */
struct ScratchLibrary
{
    ScratchLibrary()
    {
        root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                   .getChildFile ("quarmelo-browser-bench-" + juce::String (::getpid()));
        root.createDirectory();
        point ("QUARMELO_PRESET_FACTORY_FOLDER", "Factory/RC3");
        point ("QUARMELO_PRESET_USER_FOLDER", "User");
        point ("QUARMELO_DEFAULT_STATE_FILE", "none.bin");
        point ("QUARMELO_FAVORITES_SETTINGS_FILE", "Favourites.settings");
        point ("QUARMELO_BROWSER_SETTINGS_FILE", "Sort.settings");
    }

    ~ScratchLibrary() { root.deleteRecursively(); }

    void point (const char* variable, const char* relativePath)
    {
        ::setenv (variable, root.getChildFile (relativePath).getFullPathName().toRawUTF8(), 1);
    }

    juce::File root;
};

/** 2000 rows over twenty banks, the ten user categories and a dozen authors,
    a tenth of them factory rows and one in ten starred. */
inline std::vector<PresetManager::Source> libraryRows (juce::PropertiesFile& favourites)
{
    std::vector<PresetManager::Source> rows;

    for (int n = 0; n < libraryPresets; ++n)
    {
        PresetManager::Source row;
        row.name = "Preset " + juce::String ((n * 7919) % libraryPresets);
        row.bank = "Bank " + juce::String (n % 20);
        row.author = "Author " + juce::String (n % 12);
        row.category = PresetManager::userCategories[n % PresetManager::userCategories.size()];
        row.description = "A designed sound number " + juce::String (n);
        row.identity = "bench-" + juce::String (n);
        row.factory = n % 10 == 0;
        row.index = n;
        rows.push_back (row);

        if (n % 10 == 3)
            favourites.setValue (row.identity, true);
    }

    return rows;
}

} // namespace quarmelo::bench
