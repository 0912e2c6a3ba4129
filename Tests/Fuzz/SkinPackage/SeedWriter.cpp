// Writes the skin package fuzz seeds into a folder for timed fuzzing:
// quarmelo_skin_package_fuzz_seeds <folder>.

#include "SkinPackageFuzzInput.h"

#include <iostream>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: " << argv[0] << " <folder>\n";
        return 2;
    }

    const auto target = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);

    if (! target.createDirectory())
        return 1;

    for (const auto& [name, bytes] : quarmelo::test::skinPackageSeeds())
        if (! target.getChildFile (name).replaceWithData (bytes.getData(), bytes.getSize()))
            return 1;

    return 0;
}
