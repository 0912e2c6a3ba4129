#pragma once

// Loops whose lanes give the same bits at any vector width are built twice,
// for AVX2 and for the x86-64 baseline, and the loader picks the one the
// processor can run. Sanitizer builds keep the baseline only: the loader runs
// that choice before the sanitizer's runtime is ready, and an instrumented
// chooser crashes the program before main.
// QUARMELO_WIDER_VECTORS says whether code may be built for wider vectors
// than the baseline at all (and pick the width at run time).
// QUARMELO_WIDEST_VECTOR_CLONES adds an AVX-512 build for short loops whose
// lanes stay independent, so eight doubles go in each step.
#if defined(__x86_64__) && defined(__GNUC__) && ! defined(__clang__) \
    && ! defined(__SANITIZE_THREAD__) && ! defined(__SANITIZE_ADDRESS__)
 #define QUARMELO_WIDER_VECTORS 1
 #define QUARMELO_VECTOR_CLONES __attribute__ ((target_clones ("avx2", "default")))
 #define QUARMELO_WIDEST_VECTOR_CLONES __attribute__ ((target_clones ("avx512f", "avx2", "default")))
#else
 #define QUARMELO_WIDER_VECTORS 0
 #define QUARMELO_VECTOR_CLONES
 #define QUARMELO_WIDEST_VECTOR_CLONES
#endif
