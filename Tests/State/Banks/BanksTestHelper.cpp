// A child process for the bank tests: an import that kills itself at the
// n-th question of its cancel test (a crash at that point), and bank work
// under a file-size limit (a full disk for every write above the limit).
//
//   import-crash <source> <user-folder> <n>
//   import-limited <source> <user-folder> <limit-bytes>
//   export-limited <target> <bank> <limit-bytes>       (library from QUARMELO_*)
//   delete-limited <bank> <limit-bytes>                (library from QUARMELO_*)
//
// Prints the outcome ("done <calls>", "ok" or the library's sentence).

#include "DiskFaults.h"
#include "Plugin/PluginProcessor.h"
#include "State/Presets/PresetManager.h"

#include <juce_events/juce_events.h>

#include <csignal>
#include <iostream>

namespace
{
using vornith::state::PresetManager;
using quarmelo::test::limitFileSize;

int report (bool ok, const juce::String& error)
{
    std::cout << (ok ? juce::String ("ok") : error) << std::endl;
    return 0;
}

int importCrash (const juce::StringArray& args)
{
    const auto crashAt = args[4].getIntValue();
    int calls = 0;
    std::vector<PresetManager::Source> imported;
    juce::String error;

    const auto ok = PresetManager::importBankFiles (juce::File (args[2]), juce::File (args[3]), {}, [&]
    {
        if (++calls == crashAt)
            std::raise (SIGKILL);
        return false;
    }, imported, error);

    std::cout << "done " << calls << " " << (ok ? juce::String ("ok") : error) << std::endl;
    return 0;
}

int importLimited (const juce::StringArray& args)
{
    limitFileSize (args[4].getLargeIntValue());
    std::vector<PresetManager::Source> imported;
    juce::String error;
    return report (PresetManager::importBankFiles (juce::File (args[2]), juce::File (args[3]), {}, {}, imported, error),
                   error);
}

int exportLimited (const juce::StringArray& args)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    VornithAudioProcessor processor;
    processor.getPresetManager().rescan();
    limitFileSize (args[4].getLargeIntValue());
    juce::String error;
    return report (processor.getPresetManager().exportSelectedBank (juce::File (args[2]), args[3], error), error);
}

int deleteLimited (const juce::StringArray& args)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    VornithAudioProcessor processor;
    auto& manager = processor.getPresetManager();
    manager.rescan();
    PresetManager::UserBankDeletionPlan plan;
    juce::String error;

    if (! manager.planUserBankDeletion (args[2], plan, error))
        return report (false, error);

    limitFileSize (args[3].getLargeIntValue());
    return report (manager.deleteUserBank (plan, error), error);
}
} // namespace

int main (int argc, char** argv)
{
    const juce::StringArray args (argv, argc);

    if (args[1] == "import-crash" && args.size() == 5)
        return importCrash (args);

    if (args[1] == "import-limited" && args.size() == 5)
        return importLimited (args);

    if (args[1] == "export-limited" && args.size() == 5)
        return exportLimited (args);

    if (args[1] == "delete-limited" && args.size() == 4)
        return deleteLimited (args);

    std::cerr << "unknown request" << std::endl;
    return 3;
}
