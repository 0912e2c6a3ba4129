// Writes the seed corpora of the skin container fuzz targets, for timed
// fuzzing: quarmelo_skin_container_fuzz_seeds <folder> leaves art-package/,
// art-png/ and order-archive/ in the folder.

#include "../SeedCorpora.h"
#include "SkinContainerSeeds.h"

int main (int argc, char** argv)
{
    return quarmelo::fuzz::writeSeedCorpora (argc, argv, {
        { "art-package", quarmelo::test::artPackageSeeds() },
        { "art-png", quarmelo::test::artPngSeeds() },
        { "order-archive", quarmelo::test::orderArchiveSeeds() },
    });
}
