// Writes the seed corpora of the skin container fuzz targets, for timed
// fuzzing: quarmelo_skin_container_fuzz_seeds <folder> leaves art-package/,
// art-png/ and order-archive/ in the folder.

#include "SkinContainerSeeds.h"

#include <iostream>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: " << argv[0] << " <folder>\n";
        return 2;
    }

    const auto root = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    const std::pair<const char*, quarmelo::test::Seeds> corpora[] = {
        { "art-package", quarmelo::test::artPackageSeeds() },
        { "art-png", quarmelo::test::artPngSeeds() },
        { "order-archive", quarmelo::test::orderArchiveSeeds() },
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
