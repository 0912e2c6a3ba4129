/*
 * Turns the `presets` and `bank` command lines into calls on the instrument's preset manager. The
 * two run functions pick the action, and each action checks its argument count or required option
 * before it builds a Library, which creates a whole processor and scans the presets. Results go to
 * standard output and complaints to standard error; the exit code is 0 for success, 1 for a
 * refusal by the library and 2 for wrong usage.
 */
#include "LibraryCommands.h"

#include "Plugin/PluginProcessor.h"
#include "UI/Skin/ExpansionBankSkinChecks.h"

#include <iostream>

namespace quarmelo::host
{
namespace
{
using vornith::state::PresetManager;

/** The instrument's library, scanned once, as a plug-in instance has it. */
struct Library
{
    Library()
    {
        vornith::skin::native::ExpansionBankSkinChecks::installForProcess();
        processor = std::make_unique<VornithAudioProcessor>();
        manager().rescan();
    }

    PresetManager& manager() { return processor->getPresetManager(); }

    std::unique_ptr<VornithAudioProcessor> processor;
};

int refused (const juce::String& sentence)
{
    std::cerr << sentence << std::endl;
    return 1;
}

int usage()
{
    std::cerr << "usage: quarmelo-host presets list [--bank=N]\n"
                 "       quarmelo-host bank export --out=FILE (--bank=N | --user=NAME | --curated=NAME)\n"
                 "       quarmelo-host bank import SOURCE\n"
                 "       quarmelo-host bank delete N [--yes]"
              << std::endl;
    return 2;
}

// A relative path starts at the working directory; getChildFile returns an absolute one unchanged.
juce::File fileArgument (const juce::String& text)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (text);
}

int exportBank (const juce::ArgumentList& args)
{
    if (! args.containsOption ("--out"))
        return usage();

    Library library;
    const auto target = fileArgument (args.getValueForOption ("--out"));
    juce::String error;
    bool ok = false;

    // If several sources are given, only the first in this order counts: --bank, then --user, then
    // --curated.
    if (args.containsOption ("--bank"))
        ok = library.manager().exportSelectedBank (target, args.getValueForOption ("--bank"), error);
    else if (args.containsOption ("--user"))
        ok = library.manager().exportUserBank (target, args.getValueForOption ("--user"), error);
    else if (args.containsOption ("--curated"))
        ok = library.manager().exportCuratedBank (target, args.getValueForOption ("--curated"), error);
    else
        return usage();

    if (! ok)
        return refused (error);

    std::cout << "exported " << target.getFullPathName() << std::endl;
    return 0;
}

int importBank (const juce::ArgumentList& args)
{
    // The command and action words are arguments 0 and 1, so the source is argument 2.
    if (args.size() < 3)
        return usage();

    Library library;
    const auto before = library.manager().getNumPresets();
    juce::String error;

    if (! library.manager().importBank (fileArgument (args[2].text), error))
        return refused (error);

    // Prints the growth of the whole list: 120 presets before and 132 after give 12.
    std::cout << "imported " << (library.manager().getNumPresets() - before) << " presets" << std::endl;
    return 0;
}

int deleteBank (const juce::ArgumentList& args)
{
    if (args.size() < 3)
        return usage();

    Library library;
    PresetManager::UserBankDeletionPlan plan;
    juce::String error;

    // Planning comes first and its result is printed in either case; the same plan object then
    // goes to deleteUserBank, so the deletion works from what was shown.
    if (! library.manager().planUserBankDeletion (args[2].text, plan, error))
        return refused (error);

    std::cout << "bank " << plan.bank << "\npresets " << plan.presetCount << "\ninstalled library "
              << (plan.installedLibrary ? "yes" : "no") << "\nfingerprint " << plan.fingerprint << std::endl;

    // Stopping after the plan counts as success, so a script sees 0 although nothing was deleted.
    if (! args.containsOption ("--yes"))
        return 0;

    if (! library.manager().deleteUserBank (plan, error))
        return refused (error);

    std::cout << (plan.installedLibrary ? "hidden" : "deleted") << std::endl;
    return 0;
}
} // namespace

int runPresetsCommand (const juce::ArgumentList& args)
{
    if (args.size() < 2 || args[1].text != "list")
        return usage();

    Library library;
    auto& manager = library.manager();
    const auto bank = args.getValueForOption ("--bank");

    // The printed index is the place in the full list, so filtering by bank leaves gaps instead of
    // renumbering. An empty --bank value filters nothing.
    for (int i = 0; i < manager.getNumPresets(); ++i)
    {
        const auto row = manager.getPreset (i);

        if (bank.isNotEmpty() && row.bank != bank)
            continue;

        std::cout << i << "\t" << row.bank << "\t" << row.category << "\t" << row.name << "\t" << row.identity
                  << (row.hidden ? "\thidden" : "") << "\n";
    }

    std::cout.flush();
    return 0;
}

int runBankCommand (const juce::ArgumentList& args)
{
    // A missing action becomes an empty string, which matches none of the names below and ends in
    // the usage text.
    const auto action = args.size() > 1 ? args[1].text : juce::String();

    if (action == "export")
        return exportBank (args);

    if (action == "import")
        return importBank (args);

    if (action == "delete")
        return deleteBank (args);

    return usage();
}
} // namespace quarmelo::host
