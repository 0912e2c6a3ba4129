// Writes the seed corpora of the effects skin fuzz targets, for timed
// fuzzing and the replay tests: quarmelo_skin_effects_fuzz_seeds <folder>
// leaves effects-load/ and effects-projection/ in the folder.

#include "EffectsFuzzInput.h"

#include <iostream>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: " << argv[0] << " <folder>\n";
        return 2;
    }

    const auto root = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    const std::pair<const char*, quarmelo::test::EffectsSeeds> corpora[] = {
        { "effects-load", quarmelo::test::effectsLoadSeeds() },
        { "effects-projection", quarmelo::test::effectsProjectionSeeds() },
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
