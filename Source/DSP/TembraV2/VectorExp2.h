#pragma once

#include <bit>
#include <cstdint>

// exp2Series also runs on GCC vector types; the note about passing wide
// vectors without AVX concerns no real call (it is always inlined).
#if defined(__GNUC__) && ! defined(__clang__)
 #pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace vornith::dsp::tembra_v2
{
/** The base-2 exponential of the oscillators' pitch drift, the same number
    whether it runs lane by lane or many lanes wide.

    2^x = 2^k 2^r with k the nearest integer to x and |r| <= 1/2, 2^r from its
    Taylor series in r to r^13 (the next term is below 1e-17). No branches and
    no library calls, so the compiler can run it on whole vectors; every lane
    still takes exactly the same operations in the same order, so any vector
    width gives the same bits. Within about an ulp of the exact value for
    |x| <= 1022, exactly 1 at 0; x is held to -1022..1023 so that 2^k stays a
    normal number; a NaN passes through. */
/** 2^r for |r| <= 1/2: the Taylor series of driftExp2 on its own, for a
    double or a vector of them (the same operations lane by lane). */
template <typename Value>
[[gnu::always_inline]] inline Value exp2Series (Value r) noexcept
{
    // (ln 2)^n / n!
    Value p = Value {} + 0x1.816193166d0f9p-40;
    p = 0x1.c3bd650fc2986p-36 + r * p;
    p = 0x1.e8cac7351bb25p-32 + r * p;
    p = 0x1.e4cf5158b8ecap-28 + r * p;
    p = 0x1.b5253d395e7c4p-24 + r * p;
    p = 0x1.62c0223a5c824p-20 + r * p;
    p = 0x1.ffcbfc588b0c7p-17 + r * p;
    p = 0x1.430912f86c787p-13 + r * p;
    p = 0x1.5d87fe78a6731p-10 + r * p;
    p = 0x1.3b2ab6fba4e77p-7 + r * p;
    p = 0x1.c6b08d704a0c0p-5 + r * p;
    p = 0x1.ebfbdff82c58fp-3 + r * p;
    p = 0x1.62e42fefa39efp-1 + r * p;
    return 1.0 + r * p;
}

[[gnu::always_inline]] inline double driftExp2 (double x) noexcept
{
    constexpr double roundingShift = 0x1.8p52; // adding it rounds to an integer
    constexpr std::int64_t shiftBits = 0x4338000000000000;

    const double held = x < -1022.0 ? -1022.0 : (x > 1023.0 ? 1023.0 : x);
    const double shifted = held + roundingShift;
    const double k = shifted - roundingShift;
    const double r = held - k; // exact

    const double m = exp2Series (r);
    const std::int64_t kBits = std::bit_cast<std::int64_t> (shifted) - shiftBits;
    const double scale = std::bit_cast<double> ((std::uint64_t) (kBits + 1023) << 52);
    return m * scale;
}

/** driftExp2 for |x| < 1/2, the whole range of the pitch drift: there k is 0,
    r is x itself and the scale is exactly 1, so the series alone gives the
    same bits without the reduction. */
[[gnu::always_inline]] inline double driftExp2NearZero (double x) noexcept
{
    return exp2Series (x);
}

/** Signature of a platform's vectorised base-2 exponential
    (out[i] = 2^in[i] for *count values). */
using VectorExp2Function = void (*) (double* out, const double* in, const int* count);

/** The platform's vectorised exponential, looked up once per process
    (thread-safe) and kept only when it gives exactly driftExp2's bits on a set
    of probe values; null otherwise, which means the lane loop. */
VectorExp2Function resolvedVectorExp2() noexcept;

/** Whether a candidate gives exactly driftExp2's bits on the probe values. */
bool verifyVectorExp2 (VectorExp2Function candidate) noexcept;

/** out[i] = driftExp2 (in[i]) for 0 <= i < count, many lanes at a time; a
    batch wholly inside +-1/2 skips the range reduction. */
void exp2Batch (double* out, const double* in, int count) noexcept;
} // namespace vornith::dsp::tembra_v2
