/*
 * Runs one command per launch: the first argument picks a handler, which gets the whole argument
 * list, and its return value becomes the exit code. A missing or unknown command prints the usage
 * and exits with 2.
 */
#include "ContentCommands.h"
#include "EditorCommands.h"
#include "HostCommands.h"
#include "LibraryCommands.h"

#include <juce_events/juce_events.h>

int main (int argc, char* argv[])
{
    // The hosted plug-in expects a message thread; this thread is it.
    juce::ScopedJuceInitialiser_GUI juce;

    juce::ArgumentList args (argc, argv);
    if (args.size() == 0)
    {
        quarmelo::host::printUsage();
        return 2;
    }

    // The list leaves out the program's name, so index 0 is the command. Matching is exact: "Info"
    // ends at the usage.
    const auto command = args[0].text;
    if (command == "info")
        return quarmelo::host::runInfoCommand (args);
    if (command == "render")
        return quarmelo::host::runRenderCommand (args);
    if (command == "bench")
        return quarmelo::host::runBenchCommand (args);
    if (command == "onenote")
        return quarmelo::host::runOneNoteCommand (args);
    if (command == "presets")
        return quarmelo::host::runPresetsCommand (args);
    if (command == "bank")
        return quarmelo::host::runBankCommand (args);
    if (command == "content")
        return quarmelo::host::runContentCommand (args);
    if (command == "editor")
        return quarmelo::host::runEditorCommand (args);
    if (command == "skin")
        return quarmelo::host::runSkinCommand (args);

    quarmelo::host::printUsage();
    return 2;
}
