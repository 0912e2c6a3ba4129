// Target: the rows of one view over 2000 presets in 4 ms or less (the rows
// are recomputed on every keystroke in the search field).

#include "PresetBrowserBenchLibrary.h"

#include "Plugin/PluginProcessor.h"
#include "State/Presets/PresetManager.h"
#include "UI/Presets/PresetBrowserRows.h"
#include "UI/Presets/PresetBrowserSettings.h"

#include <benchmark/benchmark.h>

namespace
{
using namespace quarmelo::bench;
using vornith::ui::PresetBrowserState;

// Everything up to the loop is set up once and stays outside the timing, so an iteration costs one
// computation of the rows from an already published catalogue.
void rowsOfView (benchmark::State& state, const PresetBrowserState& view)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    // Must come before the processor: its constructor sets the environment variables that point
    // the instrument at the scratch folder. Being declared earlier, it is also destroyed later, so
    // the folder goes only after the favourites file and the processor.
    const ScratchLibrary library;
    auto processor = std::make_unique<VornithAudioProcessor>();
    auto& manager = processor->getPresetManager();
    juce::PropertiesFile favourites (vornith::ui::PresetFavourites::settingsFile(),
                                     vornith::ui::PresetFavourites::settingsOptions());
    // This call also stars 200 of the 2000 rows (n % 10 == 3) in the same favourites object that
    // the loop reads, so no save to disk is needed first.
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
// The names are a permutation of 0 to 1999, so 1111 of them begin with "Preset 1" (1 + 10 + 100 +
// 1000).
void searchKeystroke (benchmark::State& state) { rowsOfView (state, makeView (0, "preset 1", 1, false)); }
void favouritesFirst (benchmark::State& state) { rowsOfView (state, makeView (0, {}, 4, true)); }
void bankGroups (benchmark::State& state) { rowsOfView (state, makeView (5, {}, 0, true)); }

BENCHMARK (allPresetsByName)->Unit (benchmark::kMillisecond);
BENCHMARK (searchKeystroke)->Unit (benchmark::kMillisecond);
BENCHMARK (favouritesFirst)->Unit (benchmark::kMillisecond);
BENCHMARK (bankGroups)->Unit (benchmark::kMillisecond);
} // namespace
