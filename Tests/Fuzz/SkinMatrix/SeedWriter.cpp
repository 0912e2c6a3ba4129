// Writes the seed corpus of the macro knob manifest fuzz target:
// quarmelo_matrix_macro_fuzz_seeds <folder> leaves matrix-macros/ in it.

#include "MatrixMacroSeeds.h"

int main (int argc, char** argv)
{
    return quarmelo::fuzz::writeSeedCorpora (argc, argv, { { "matrix-macros", quarmelo::test::matrixMacroSeeds() } });
}
