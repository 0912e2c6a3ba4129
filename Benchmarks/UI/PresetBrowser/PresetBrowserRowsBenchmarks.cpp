// Target: the rows of one view over 2000 presets in 4 ms or less (the rows
// are recomputed on every keystroke in the search field).

#include "Plugin/PluginProcessor.h"
#include "State/Presets/PresetManager.h"
#include "UI/Presets/PresetBrowserRows.h"
#include "UI/Presets/PresetBrowserSettings.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{
using vornith::state::PresetManager;
using vornith::ui::PresetBrowserState;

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
std::vector<PresetManager::Source> libraryRows (juce::PropertiesFile& favourites)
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

void rowsOfView (benchmark::State& state, const PresetBrowserState& view)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const ScratchLibrary library;
    auto processor = std::make_unique<VornithAudioProcessor>();
    auto& manager = processor->getPresetManager();
    juce::PropertiesFile favourites (vornith::ui::PresetFavourites::settingsFile(),
                                     vornith::ui::PresetFavourites::settingsOptions());
    manager.publishCatalog (libraryRows (favourites));
    size_t listed = 0;

    for (auto _ : state)
    {
        const auto rows = vornith::ui::presetBrowserRows (manager, favourites, view);
        listed = rows.size();
        benchmark::DoNotOptimize (rows.data());
    }

    state.counters["catalogue"] = manager.getNumPresets();
    state.counters["listed"] = (double) listed;
}

PresetBrowserState makeView (int view, const juce::String& search, int column, bool ascending)
{
    PresetBrowserState s;
    s.view = view;
    s.searchText = search;
    s.sortColumn = column;
    s.sortAscending = ascending;
    return s;
}

void allPresetsByName (benchmark::State& state) { rowsOfView (state, makeView (0, {}, 0, true)); }
void searchKeystroke (benchmark::State& state) { rowsOfView (state, makeView (0, "preset 1", 1, false)); }
void favouritesFirst (benchmark::State& state) { rowsOfView (state, makeView (0, {}, 4, true)); }
void bankGroups (benchmark::State& state) { rowsOfView (state, makeView (5, {}, 0, true)); }

BENCHMARK (allPresetsByName)->Unit (benchmark::kMillisecond);
BENCHMARK (searchKeystroke)->Unit (benchmark::kMillisecond);
BENCHMARK (favouritesFirst)->Unit (benchmark::kMillisecond);
BENCHMARK (bankGroups)->Unit (benchmark::kMillisecond);
} // namespace
