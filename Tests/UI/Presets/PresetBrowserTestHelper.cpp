// A second instance for the favourites tests: stars presets in a favourites
// file, or holds the file's writer lock until told to let go.
//
//   star <file> <identity>
//   star-many <file> <identity-prefix> <count>
//   hold-favourites <file> <ready-file> <release-file>

#include "UI/Presets/PresetBrowserSettings.h"

#include <iostream>

namespace
{
using vornith::ui::PresetFavourites;

int star (const juce::StringArray& args)
{
    juce::PropertiesFile favourites (juce::File (args[2]), PresetFavourites::settingsOptions());
    const bool ok = PresetFavourites::setFavourite (favourites, args[3], true);
    std::cout << (ok ? "starred" : "refused") << std::endl;
    return ok ? 0 : 1;
}

int starMany (const juce::StringArray& args)
{
    juce::PropertiesFile favourites (juce::File (args[2]), PresetFavourites::settingsOptions());

    for (int n = 0; n < args[4].getIntValue(); ++n)
        if (! PresetFavourites::setFavourite (favourites, args[3] + "-" + juce::String (n), true))
            return 1;

    return 0;
}

int hold (const juce::StringArray& args)
{
    juce::InterProcessLock lock (PresetFavourites::lockNameFor (juce::File (args[2])));

    if (! lock.enter (0))
        return 1;

    juce::File (args[3]).replaceWithText ("held");
    const juce::File release (args[4]);

    for (int waited = 0; waited < 30000 && ! release.exists(); waited += 5)
        juce::Thread::sleep (5);

    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    juce::StringArray args (argv, argc);

    if (args[1] == "star" && args.size() == 4)
        return star (args);

    if (args[1] == "star-many" && args.size() == 5)
        return starMany (args);

    if (args[1] == "hold-favourites" && args.size() == 5)
        return hold (args);

    std::cerr << "unknown request" << std::endl;
    return 3;
}
