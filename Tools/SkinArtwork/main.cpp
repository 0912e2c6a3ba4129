// quarmelo-skin-artwork: draws the instrument's built-in skins from its own
// live pages and writes them in every format the skin loaders read.
//
//   quarmelo-skin-artwork write --out <root> [--scale s] [--fx-v2]
//   quarmelo-skin-artwork install [--bundle <QUARMELO.vst3>] [--scale s] [--default-order-only]
//   quarmelo-skin-artwork expansion --out <name>.quarmeloskin [--scale s]
//   quarmelo-skin-artwork contact-sheet --out <folder> [--root <root> | --bundle <bundle>] [--expansion <file>] [--scale s]
//   quarmelo-skin-artwork check --root <root> [--default-order-only] [--expansion <folder>]
//
// The output is the same, byte for byte, on every run: fixed seeds and codec
// settings, sorted JSON keys, no time stamps.

#include "ToolArtworkSource.h"
#include "WriteCommand.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <iostream>
#include <map>

namespace
{
using Command = std::function<int (const juce::StringArray&)>;

/** Every command by name; each takes the arguments after its name. */
const std::map<juce::String, Command>& commands()
{
    static const std::map<juce::String, Command> table {
        { "write", quarmelo::skinart::runWriteCommand },
        { "install", quarmelo::skinart::installCommand },
        { "expansion", quarmelo::skinart::expansionCommand },
        { "contact-sheet", quarmelo::skinart::contactSheetCommand },
        { "check", quarmelo::skinart::checkCommand },
    };
    return table;
}

int usage()
{
    std::cerr << "usage: quarmelo-skin-artwork <command> [options]; commands:";
    for (const auto& [name, command] : commands())
        std::cerr << " " << name;
    std::cerr << "\n";
    return 2;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
        return usage();

    const auto found = commands().find (juce::String (argv[1]));
    if (found == commands().end())
        return usage();

    juce::StringArray arguments;
    for (int i = 2; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    // The live pages are built and painted on this thread, which JUCE's
    // components take to be the message thread.
    const juce::ScopedJuceInitialiser_GUI gui;
    return found->second (arguments);
}
