// Writes the seed corpora of the skin package fuzz targets, for timed
// fuzzing: quarmelo_skin_package_fuzz_seeds <folder> leaves glass-optics/,
// keyboard-art/, display-plane/ and skin-package/ in the folder.

#include "SkinPackageFuzzInput.h"
#include "SkinPackageSeeds.h"

#include <iostream>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: " << argv[0] << " <folder>\n";
        return 2;
    }

    const auto root = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    const std::pair<const char*, quarmelo::test::SkinPackageSeeds> corpora[] = {
        { "glass-optics", quarmelo::test::glassOpticsSeeds() },
        { "keyboard-art", quarmelo::test::keyboardArtSeeds() },
        { "display-plane", quarmelo::test::displayPlaneSeeds() },
        { "skin-package", quarmelo::test::skinPackageSeeds() },
    };

    for (const auto& [folder, seeds] : corpora)
    {
        const auto target = root.getChildFile (folder);

        if (! target.createDirectory())
            return 1;

        for (const auto& [name, bytes] : seeds)
            if (! target.getChildFile (name).replaceWithData (bytes.getData(), bytes.getSize()))
                return 1;
    }

    return 0;
}
