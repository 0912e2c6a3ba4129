// Writes the seed corpora of the skin package fuzz targets, for timed
// fuzzing: quarmelo_skin_package_fuzz_seeds <folder> leaves glass-optics/,
// keyboard-art/, display-plane/ and skin-package/ in the folder.

#include "../SeedCorpora.h"
#include "SkinPackageFuzzInput.h"
#include "SkinPackageSeeds.h"

int main (int argc, char** argv)
{
    return quarmelo::fuzz::writeSeedCorpora (argc, argv, {
        { "glass-optics", quarmelo::test::glassOpticsSeeds() },
        { "keyboard-art", quarmelo::test::keyboardArtSeeds() },
        { "display-plane", quarmelo::test::displayPlaneSeeds() },
        { "skin-package", quarmelo::test::skinPackageSeeds() },
    });
}
