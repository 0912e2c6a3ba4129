// Targets: a warm scan of 2000 presets under 300 ms, a cold one under 3 s,
// loading one preset under 20 ms.

#include "FactoryLibraryBuilder.h"
#include "Plugin/PluginProcessor.h"
#include "State/Content/ContentLibrary.h"
#include "State/MacroNameCodec.h"
#include "State/Presets/PresetFileWriter.h"
#include "State/Presets/PresetManager.h"
#include "State/ShapeCodec.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{
using vornith::state::PresetManager;

// Both scan benchmarks write this many files. Spread over ten categories, that is 200 presets per
// category folder.
constexpr int libraryPresets = 2000;

/** A scratch library root; every call gets a new folder. */
juce::File freshFolder (const juce::String& name)
{
    // The process id names a parent folder shared by all roots of this run, and the Uuid makes
    // each root below it new. The benchmarks clean up by deleting that parent, so no root may
    // still be needed when another benchmark finishes.
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("quarmelo-preset-bench-" + juce::String (::getpid()))
                      .getChildFile (name + "-" + juce::Uuid().toString());
    folder.createDirectory();
    return folder;
}

/** Writes `count` distinct presets (each run gets texts never seen before, so
    the content cache cannot help a cold scan) across the ten user categories. */
void writeLibrary (const juce::File& userFolder, int count)
{
    // One salt per call goes into the comment of every preset. Names and values repeat from call
    // to call, so the salt is what makes the texts differ from those of an earlier round.
    const auto salt = juce::Uuid().toString();
    vornith::state::PresetFileContent content;
    content.rackOrder = "2,3,4,0,1";
    content.editableShapes = vornith::state::encodeEditableShapes ({});
    content.macroNames = vornith::state::encodeMacroNames (vornith::state::defaultMacroNames());
    content.arpeggiator = vornith::midi::Arpeggiator::saveState ({});

    for (int i = 0; i < vornith::state::parameterCount; ++i)
        content.values[(size_t) i] = vornith::state::parameterDefaults[(size_t) i];

    for (int n = 0; n < count; ++n)
    {
        const auto& category = PresetManager::userCategories[n % PresetManager::userCategories.size()];
        content.name = "Preset " + juce::String (n);
        content.category = category;
        content.comment = salt;
        // Sets the presets of one call apart by value as well as by name: preset 0 gets 100,
        // preset 1999 gets 2099.
        content.values[28] = 100.0f + (float) n;
        const auto file = userFolder.getChildFile (category).getChildFile (content.name + ".quarmelopreset");
        file.getParentDirectory().createDirectory();
        // Written without UTF-16 or a byte order mark and with plain line feeds, so the bytes do
        // not depend on the platform.
        file.replaceWithText (vornith::state::presetText (*vornith::state::makePresetElement (content)), false, false,
                              "\n");
    }
}

// Only the user folder is given; the other sources stay empty, so the row count comes from the
// presets written here. The error text is not passed on to the caller.
std::vector<PresetManager::Source> scan (const juce::File& userFolder, bool reuse,
                                         PresetManager::ScanStatistics& statistics)
{
    juce::String error;
    return PresetManager::scanFolders ({}, userFolder, {}, {}, statistics, error, reuse);
}

// Reuse stays on as in the warm scan. What makes a round cold is that the whole library is deleted
// and rewritten with a new salt while the timer is paused.
void coldScan (benchmark::State& state)
{
    const auto root = freshFolder ("cold");
    const juce::File userFolder = root.getChildFile ("User");
    size_t rows = 0;
    int parsed = 0;

    for (auto _ : state)
    {
        state.PauseTiming();
        userFolder.deleteRecursively();
        writeLibrary (userFolder, libraryPresets);
        state.ResumeTiming();

        PresetManager::ScanStatistics statistics;
        rows = scan (userFolder, true, statistics).size();
        // Overwritten in each round, so the counters describe the last scan and not a sum.
        parsed = statistics.filesParsed;
    }

    state.counters["rows"] = (double) rows;
    state.counters["parsed"] = parsed;
    root.getParentDirectory().deleteRecursively();
}

void warmScan (benchmark::State& state)
{
    const auto root = freshFolder ("warm");
    const juce::File userFolder = root.getChildFile ("User");
    writeLibrary (userFolder, libraryPresets);
    PresetManager::ScanStatistics first;
    // This untimed scan fills the caches that the timed rounds then hit. Its figures go to a
    // separate object to keep them out of the counters.
    scan (userFolder, true, first);
    PresetManager::ScanStatistics statistics;

    for (auto _ : state)
    {
        statistics = {};
        benchmark::DoNotOptimize (scan (userFolder, true, statistics));
    }

    state.counters["pathHits"] = statistics.pathCacheHits;
    state.counters["contentHits"] = statistics.contentCacheHits;
    state.counters["parsed"] = statistics.filesParsed;
    root.getParentDirectory().deleteRecursively();
}

void loadPreset (benchmark::State& state)
{
    // Declared first so that JUCE is still running when the processor further down is destroyed.
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto root = freshFolder ("load");
    quarmelo::factory::FactoryLibrary library;
    juce::String error;
    quarmelo::factory::FactoryLibrary::build (juce::File (QUARMELO_FACTORY_RECIPE).loadFileAsString(), library, error);
    // The library is installed and the three variables are set before the processor is
    // constructed, so anything it reads while starting up already points into the scratch root.
    library.install (root.getChildFile ("Factory/RC3"));
    ::setenv ("QUARMELO_PRESET_FACTORY_FOLDER", root.getChildFile ("Factory/RC3").getFullPathName().toRawUTF8(), 1);
    ::setenv ("QUARMELO_PRESET_USER_FOLDER", root.getChildFile ("User").getFullPathName().toRawUTF8(), 1);
    ::setenv ("QUARMELO_DEFAULT_STATE_FILE", root.getChildFile ("none.bin").getFullPathName().toRawUTF8(), 1);

    {
        // The enclosing block ends the processor's life before the folders it works on are
        // deleted.
        auto processor = std::make_unique<VornithAudioProcessor>();
        auto& manager = processor->getPresetManager();
        int row = 0;
        bool loaded = true;

        for (auto _ : state)
        {
            // Moves to another row in each round and wraps at the end: with three presets the
            // order is 1, 2, 0, 1. The remainder needs at least one preset.
            row = (row + 1) % manager.getNumPresets();
            // The call stands left of && so that loading goes on after a failure, while one
            // failure keeps the flag false to the end.
            loaded = manager.loadPreset (row) && loaded;
        }

        state.counters["presets"] = manager.getNumPresets();

        if (! loaded)
            state.SkipWithError (manager.lastError.toRawUTF8());
    }

    root.getParentDirectory().deleteRecursively();
}

// The count is fixed at three because each round also writes 2000 files outside the measurement;
// the other two leave the count to the library.
BENCHMARK (coldScan)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (warmScan)->Unit (benchmark::kMillisecond);
BENCHMARK (loadPreset)->Unit (benchmark::kMillisecond);
} // namespace
