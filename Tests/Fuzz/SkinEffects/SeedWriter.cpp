// Writes the seed corpora of the effects skin fuzz targets, for timed
// fuzzing and the replay tests: quarmelo_skin_effects_fuzz_seeds <folder>
// leaves effects-load/ and effects-projection/ in the folder.

#include "../SeedCorpora.h"
#include "EffectsFuzzInput.h"

int main (int argc, char** argv)
{
    return quarmelo::fuzz::writeSeedCorpora (argc, argv, {
        { "effects-load", quarmelo::test::effectsLoadSeeds() },
        { "effects-projection", quarmelo::test::effectsProjectionSeeds() },
    });
}
