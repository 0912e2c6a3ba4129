// Targets: exporting 500 presets within 2 s, importing a 500-preset bank
// (call to published rows) within 3 s, planning and deleting it within 1.5 s.

#include "Plugin/PluginProcessor.h"
#include "State/MacroNameCodec.h"
#include "State/Presets/PresetFileWriter.h"
#include "State/Presets/PresetManager.h"
#include "State/ShapeCodec.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <unistd.h>

namespace
{
using vornith::state::PresetManager;

constexpr int bankPresets = 500;

/** A scratch library and an instrument whose preset manager works on it. */
struct BankLibrary
{
    // The environment is set and the bank written before the processor is built, so whatever it
    // reads while starting up already points into the scratch folder. The last argument of setenv
    // replaces values that the shell may have set. NoFactory and none.bin are not created here.
    BankLibrary()
    {
        root.createDirectory();
        ::setenv ("QUARMELO_PRESET_USER_FOLDER", user().getFullPathName().toRawUTF8(), 1);
        ::setenv ("QUARMELO_PRESET_FACTORY_FOLDER", root.getChildFile ("NoFactory").getFullPathName().toRawUTF8(), 1);
        ::setenv ("QUARMELO_DEFAULT_STATE_FILE", root.getChildFile ("none.bin").getFullPathName().toRawUTF8(), 1);
        writeBank ("Bench");
        processor = std::make_unique<VornithAudioProcessor>();
        // Lists the bank written above whether or not the processor scanned the folder while it
        // was built.
        rescan();
    }

    ~BankLibrary()
    {
        // The processor goes first, while its files still exist; members are destroyed only after
        // this body, which would be too late.
        processor.reset();
        root.deleteRecursively();
    }

    juce::File user() const { return root.getChildFile ("User"); }
    PresetManager& manager() { return processor->getPresetManager(); }
    void rescan() { manager().rescan(); }

    // Writes the files directly, behind the preset manager's back, so a caller must rescan before
    // the manager is asked about the bank. Writing the same bank again replaces the same 500
    // files.
    void writeBank (const juce::String& bank) const
    {
        vornith::state::PresetFileContent content;
        content.rackOrder = "2,3,4,0,1";
        content.editableShapes = vornith::state::encodeEditableShapes ({});
        content.macroNames = vornith::state::encodeMacroNames (vornith::state::defaultMacroNames());
        content.arpeggiator = vornith::midi::Arpeggiator::saveState ({});
        content.bank = bank;

        for (int i = 0; i < vornith::state::parameterCount; ++i)
            content.values[(size_t) i] = vornith::state::parameterDefaults[(size_t) i];

        for (int n = 0; n < bankPresets; ++n)
        {
            // The remainder deals the presets out over the user categories in turn, and each
            // category is a folder of its own below the bank.
            const auto& category = PresetManager::userCategories[n % PresetManager::userCategories.size()];
            content.name = "Preset " + juce::String (n);
            content.category = category;
            // Gives every preset its own value besides its name: preset 0 gets 100 and preset 499
            // gets 599.
            content.values[28] = 100.0f + (float) n;
            const auto file = user().getChildFile (bank + "/" + category + "/" + content.name + ".quarmelopreset");
            file.getParentDirectory().createDirectory();
            file.replaceWithText (vornith::state::presetText (*vornith::state::makePresetElement (content)), false,
                                  false, "\n");
        }
    }

    // Declared first, so JUCE is initialised before the processor is made and shut down after it
    // is gone.
    const juce::ScopedJuceInitialiser_GUI juce;
    juce::File root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("quarmelo-bank-bench-" + juce::String (::getpid()));
    std::unique_ptr<VornithAudioProcessor> processor;
};

void exportBank (benchmark::State& state)
{
    BankLibrary library;
    const auto target = library.root.getChildFile ("Bench.quarmelobank");
    juce::String error;
    bool ok = true;

    // The export stands before "&& ok" so that it still runs after an earlier failure; the other
    // way round, later iterations would time nothing.
    for (auto _ : state)
        ok = library.manager().exportSelectedBank (target, "Bench", error) && ok;

    if (! ok)
        state.SkipWithError (error.toRawUTF8());
}

void importBank (benchmark::State& state)
{
    BankLibrary library;
    const auto archive = library.root.getChildFile ("Bench.quarmelobank");
    juce::String error;
    // The archive comes from the library's own bank, which is then deleted and rescanned away so
    // that the first import starts without it. A failed export stays in ok and is reported after
    // the loop.
    bool ok = library.manager().exportSelectedBank (archive, "Bench", error);
    library.user().getChildFile ("Bench").deleteRecursively();
    library.rescan();

    for (auto _ : state)
    {
        ok = library.manager().importBank (archive, error) && ok;

        // Takes the imported bank away again, untimed, so that each import meets the same library.
        state.PauseTiming();
        library.user().getChildFile ("Bench").deleteRecursively();
        library.rescan();
        state.ResumeTiming();
    }

    if (! ok)
        state.SkipWithError (error.toRawUTF8());
}

void planAndDelete (benchmark::State& state)
{
    BankLibrary library;
    juce::String error;
    bool ok = true;

    for (auto _ : state)
    {
        PresetManager::UserBankDeletionPlan plan;
        // Planning fills the plan that the deletion works from, so a failed plan skips the
        // deletion, and the final "&& ok" keeps any earlier failure.
        ok = library.manager().planUserBankDeletion ("Bench", plan, error) && library.manager().deleteUserBank (plan, error)
          && ok;

        state.PauseTiming();
        // The deletion used the bank up, so the 500 files are written and listed again for the
        // next iteration.
        library.writeBank ("Bench");
        library.rescan();
        state.ResumeTiming();
    }

    if (! ok)
        state.SkipWithError (error.toRawUTF8());
}

BENCHMARK (exportBank)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (importBank)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (planAndDelete)->Unit (benchmark::kMillisecond)->Iterations (3);
} // namespace
