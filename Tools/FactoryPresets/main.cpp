// Builds the instrument's factory content library from the bank recipe.
//
//   quarmelo-factory-presets install [--recipe <file>] [--library <folder>]
//       writes the library where the instrument looks for it (the
//       QUARMELO_PRESET_FACTORY_FOLDER setting, else the user's
//       "QUARMELO Factory/RC3"), after checking that the program carries its
//       digests;
//   quarmelo-factory-presets write-sources [--recipe <file>] <Source folder>
//       rewrites the digests and macro captions the program builds in;
//   quarmelo-factory-presets list [--recipe <file>]
//       prints category, name and SHA-256 of every preset.

#include "FactoryLibraryBuilder.h"

#include "State/Content/FactoryContentDigests.h"
#include "State/Files/LibraryLocations.h"

#include <iostream>

namespace
{
juce::String option (const juce::StringArray& args, const juce::String& name, const juce::String& fallback)
{
    const auto at = args.indexOf (name);
    return at >= 0 && at + 1 < args.size() ? args[at + 1] : fallback;
}

int fail (const juce::String& message)
{
    std::cerr << message << std::endl;
    return 1;
}
} // namespace

int main (int argc, char** argv)
{
    juce::StringArray args (argv + 1, argc - 1);
    const juce::File recipeFile (option (args, "--recipe", QUARMELO_FACTORY_RECIPE));
    quarmelo::factory::FactoryLibrary library;
    juce::String error;

    if (! quarmelo::factory::FactoryLibrary::build (recipeFile.loadFileAsString(), library, error))
        return fail (recipeFile.getFullPathName() + ": " + error);

    const auto command = args[0];

    if (command == "list")
    {
        for (size_t n = 0; n < library.presets.size(); ++n)
            std::cout << library.presets[n].content.category << " | " << library.presets[n].content.name << " | "
                      << library.items[n].sha256 << "\n";

        std::cout << library.presets.size() << " presets, index " << library.indexDigest << std::endl;
        return 0;
    }

    if (command == "write-sources" && args.size() >= 2)
    {
        const juce::File source (args[args.size() - 1]);
        const auto ok = source.getChildFile ("State/Content/FactoryContentDigests.cpp")
                            .replaceWithText (library.digestsSource(), false, false, "\n")
                     && source.getChildFile ("State/Presets/FactoryMacroCaptions.cpp")
                            .replaceWithText (library.macroCaptionsSource(), false, false, "\n");
        return ok ? 0 : fail ("Cannot write the sources below " + source.getFullPathName());
    }

    if (command == "install")
    {
        if (library.indexDigest != vornith::state::builtInFactoryIndexDigest
            || library.packageDigest != vornith::state::builtInFactoryPackageDigest)
            return fail ("The program's factory digests do not match the recipe: run write-sources and rebuild.");

        const juce::File target (option (args, "--library",
                                         vornith::state::LibraryLocations::factoryLibraryFolder().getFullPathName()));

        if (target == juce::File())
            return fail ("No factory library folder: QUARMELO_PRESET_FACTORY_FOLDER is not an absolute path.");

        if (const auto result = library.install (target); result.failed())
            return fail (result.getErrorMessage());

        std::cout << "Installed " << library.presets.size() << " factory presets in " << target.getFullPathName()
                  << std::endl;
        return 0;
    }

    return fail ("usage: quarmelo-factory-presets install|write-sources|list [--recipe <file>] ...");
}
