#pragma once

#include "DSP/Common/LaneVectors.h"
#include "DSP/Common/VectorClones.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>

#if QUARMELO_WIDER_VECTORS
 #include <immintrin.h>
#endif

namespace vornith::dsp::tembra_v2
{
/** Eight lanes in one value, with their masks and bit patterns. */
namespace wideLanes
{
using lanes::Doubles8;
typedef long long Mask8 __attribute__ ((vector_size (64)));
typedef unsigned long long Words8 __attribute__ ((vector_size (64)));
} // namespace wideLanes

/** a * b + c rounded once, through the library's fma lane by lane. Fused
    multiply-adds are correctly rounded, so this gives the same bits as the
    processor's own instruction; it is the form for code built for any
    processor (and the slow one where the library has to work it out). */
struct PortableMultiplyAdd
{
    [[gnu::always_inline]] static double apply (double a, double b, double c) noexcept { return std::fma (a, b, c); }

    template <typename Doubles>
    [[gnu::always_inline]] static Doubles apply (Doubles a, Doubles b, Doubles c) noexcept
    {
        Doubles result;
        for (std::size_t i = 0; i < sizeof (Doubles) / sizeof (double); ++i)
            result[i] = std::fma (a[i], b[i], c[i]);
        return result;
    }
};

#if QUARMELO_WIDER_VECTORS
/** The same fused multiply-add as one instruction: only for code built for
    processors that have it (FMA for one value, AVX2 with FMA for four lanes,
    AVX-512 for eight). Not forced inline: the generic helpers that call it
    are built for any processor, and the compiler inlines it once they have
    been inlined into the code built for these processors. */
struct HardwareMultiplyAdd
{
    [[gnu::target ("fma")]] static double apply (double a, double b, double c) noexcept { return std::fma (a, b, c); }

    [[gnu::target ("avx2,fma")]] static lanes::Doubles4
        apply (lanes::Doubles4 a, lanes::Doubles4 b, lanes::Doubles4 c) noexcept
    {
        return _mm256_fmadd_pd (a, b, c);
    }

    [[gnu::target ("avx512f")]] static wideLanes::Doubles8
        apply (wideLanes::Doubles8 a, wideLanes::Doubles8 b, wideLanes::Doubles8 c) noexcept
    {
        return _mm512_fmadd_pd (a, b, c);
    }
};
#endif

namespace ladderTanhDetail
{
constexpr double twoOverLn2 = 2.0 * 1.4426950408889634; // doubling is exact
constexpr double ln2 = 0x1.62e42fefa39efp-1;
constexpr double roundingShift = 0x1.8p52; // adding it rounds to an integer
constexpr std::uint64_t shiftBits = 0x4338000000000000ull;
constexpr std::uint64_t oneBits = 0x3FF0000000000000ull;
constexpr std::uint64_t magnitudeBits = 0x7FFFFFFFFFFFFFFFull;
constexpr std::uint64_t signBit = 0x8000000000000000ull;
/** Below this magnitude tanh (x) = x - x^3/3 + ... rounds to x itself. */
constexpr double linearBelow = 0x1.0p-27;
/** Past this magnitude tanh rounds to +-1 in double. */
constexpr double saturatedAbove = 20.0;

/** The value `v` in every lane (or `v` itself for one lane). */
template <typename Value>
[[gnu::always_inline]] inline Value splat (double v) noexcept
{
    return Value {} + v;
}

/** 2^-27 <= |x| <= 20 (a NaN is not), from x's bits in one unsigned compare:
    magnitudes order as their bit patterns do, and the ones below the range
    wrap round to the top. Taking the range in one compare keeps it a single
    mask on any vector width. */
template <typename Words>
[[gnu::always_inline]] inline auto withinComputedRange (Words bits) noexcept
{
    constexpr std::uint64_t low = std::bit_cast<std::uint64_t> (linearBelow);
    constexpr std::uint64_t high = std::bit_cast<std::uint64_t> (saturatedAbove);
    return ((bits & magnitudeBits) - low) <= high - low;
}

/** Numerator and denominator of tanh (x) = N / D. */
template <typename Value>
struct TanhRatio
{
    Value numerator, denominator;
};

/** expm1 (r) - r = r^2 (1/2! + r/3! + ... + r^11/13!), the Taylor series to
    r^13, with the bracket written as the product of two polynomials (its
    roots split between them: degree five times degree six), coefficients
    rounded to double. On |r| <= 0.35 the product stays within 2e-18 of the
    series, relatively. */
namespace beyondLinear
{
constexpr double a0 = 0.5, a1 = 0x1.59d72e90e92b6p-7, a2 = 0x1.b0f2a59b34e0ep-8, a3 = 0x1.aa9d61e36c0a3p-11,
                 a4 = -0x1.bce698c68d22ap-15, a5 = 0x1.3d9af49cc121fp-16;
constexpr double b0 = 1.0, b1 = 0x1.3fb7e26c46c2ap-2, b2 = 0x1.043847c63d1f5p-4, b3 = 0x1.39afcd4bb22e5p-7,
                 b4 = 0x1.5dc546f0bee30p-10, b5 = 0x1.191d385268610p-13, b6 = 0x1.1ca4d06f3fd6fp-17;
} // namespace beyondLinear

/** expm1 (r) + cN and expm1 (r) + cD side by side, for |r| <= ln(2) / 2 (and
    a hair past it). Each is one fused multiply-add, (r + c) plus the product
    of the two factors of expm1 (r) - r: so the sum is rounded once at the size
    of the result (r + c is exact when c is 0), as it would be after a plain
    series, while the factors are trees of pairs of terms joined by r^2 and r^4,
    ready three steps after r: four steps deep in all, the fewest that reach
    r^13. The factors' own rounding is scaled down by their product's share of
    the sum (a quarter at most). */
template <typename Value, typename MultiplyAdd>
[[gnu::always_inline]] inline TanhRatio<Value> expm1PlusConstants (Value r, Value cN, Value cD) noexcept
{
    using M = MultiplyAdd;
    using namespace beyondLinear;
    const Value r2 = r * r;
    const Value r4 = r2 * r2;

    const Value a01 = M::apply (r, splat<Value> (a1), splat<Value> (a0));
    const Value a23 = M::apply (r, splat<Value> (a3), splat<Value> (a2));
    const Value a45 = M::apply (r, splat<Value> (a5), splat<Value> (a4));
    const Value quadratic = r2 * a01;
    const Value first = M::apply (r4, M::apply (r2, a45, a23), quadratic); // r^2 (a0 + ... + a5 r^5)

    const Value b01 = M::apply (r, splat<Value> (b1), splat<Value> (b0));
    const Value b23 = M::apply (r, splat<Value> (b3), splat<Value> (b2));
    const Value b45 = M::apply (r, splat<Value> (b5), splat<Value> (b4));
    const Value b0to3 = M::apply (r2, b23, b01);
    const Value b4to6 = M::apply (r2, splat<Value> (b6), b45);
    const Value second = M::apply (r4, b4to6, b0to3);

    return { M::apply (first, second, r + cN), M::apply (first, second, r + cD) };
}

/** tanh (x) for 2^-27 <= |x| <= 20 of either sign (elsewhere garbage or NaN,
    never a trap: the callers replace those lanes).

    tanh (x) = e / (e + 2) with e = expm1 (2 x) = 2^k (1 + expm1 (r)) - 1,
    2 x = k ln 2 + r. Divided through by 2^k that is
    (expm1 (r) + 1 - 2^-k) / (expm1 (r) + 1 + 2^-k): the series needs no
    scaling, only its constant term depends on k, and the constants are ready
    before r is. A negative x gives k < 0, where the constant dominates both
    sums, so neither cancels; for k > 0 the numerator keeps at least a quarter
    of its largest term, as it did when only magnitudes were taken. Taking the
    signed argument directly keeps the sign split and its re-application off
    the chain from one stage's tanh to the next. */
template <typename Value, typename Words, typename MultiplyAdd>
[[gnu::always_inline]] inline Value tanhOfModerate (Value x) noexcept
{
    using M = MultiplyAdd;
    const Value shift = splat<Value> (roundingShift);

    const Value shifted = M::apply (x, splat<Value> (twoOverLn2), shift);
    const Value negatedK = shift - shifted; // -k, exactly, without a negation on the way
    // One rounding for 2 x - k ln 2: ln 2's own rounding error (about 2e-17)
    // times k stays far below the last place of tanh, whose slope in r falls
    // as fast as |k| grows.
    const Value r = M::apply (negatedK, splat<Value> (ln2), x * 2.0);

    // 2^-k from k's bits in `shifted` (unsigned words: wrapping is harmless
    // in the lanes that are replaced); k in -58..58 here.
    const Words kInExponent = (std::bit_cast<Words> (shifted) - shiftBits) << 52;
    const Value inverseScale = std::bit_cast<Value> (oneBits - kInExponent);
    const Value one = splat<Value> (1.0);
    const auto ratio = expm1PlusConstants<Value, MultiplyAdd> (r, one - inverseScale, one + inverseScale);
    return ratio.numerator / ratio.denominator;
}
} // namespace ladderTanhDetail

/** The hyperbolic tangent of the ladder's stages, the same number whether it
    runs lane by lane or many lanes wide.

    From a reduction to 2^k (1 + expm1 (r)), |r| <= ln(2) / 2, with expm1 the
    Taylor series to r^13 (see tanhOfModerate). The code has no branches and
    no library calls besides fma, so it runs on whole vectors of lanes; every
    lane takes exactly the same correctly rounded operations in the same order,
    so any vector width, with or without the processor's fused multiply-add,
    gives the same bits. It stays within a few units in the last place of the
    exact tanh. Two ranges are set after the computation, from compares on x
    that run beside it: below 2^-27 tanh (x) rounds to x itself (zeros keep
    their sign, a NaN passes through), past 20 to +-1 (infinities too). */
template <typename MultiplyAdd = PortableMultiplyAdd>
[[gnu::always_inline]] inline double ladderTanhWith (double x) noexcept
{
    using namespace ladderTanhDetail;
    const std::uint64_t bits = std::bit_cast<std::uint64_t> (x);
    const double magnitude = std::bit_cast<double> (bits & magnitudeBits);
    const double saturated = std::bit_cast<double> ((bits & signBit) | oneBits);
    const double outside = magnitude > saturatedAbove ? saturated : x;
    const double t = tanhOfModerate<double, std::uint64_t, MultiplyAdd> (x);
    return withinComputedRange (bits) ? t : outside;
}

[[gnu::always_inline]] inline double ladderTanh (double x) noexcept
{
    return ladderTanhWith (x);
}

/** ladderTanh on a vector of lanes (four or eight doubles; Words the unsigned
    64-bit vector of the same width), operation for operation, with the same
    two ranges set by compares and selects. */
template <typename Doubles, typename Words, typename MultiplyAdd = PortableMultiplyAdd>
[[gnu::always_inline]] inline Doubles ladderTanhLanes (Doubles x) noexcept
{
    using namespace ladderTanhDetail;
    const Words bits = std::bit_cast<Words> (x);
    const Doubles magnitude = std::bit_cast<Doubles> (bits & magnitudeBits);
    const Doubles saturated = std::bit_cast<Doubles> ((bits & signBit) | oneBits);
    const Doubles outside = magnitude > splat<Doubles> (saturatedAbove) ? saturated : x;
    const Doubles t = tanhOfModerate<Doubles, Words, MultiplyAdd> (x);
    return withinComputedRange (bits) ? t : outside;
}

[[gnu::always_inline]] inline lanes::Doubles4 ladderTanh (lanes::Doubles4 x) noexcept
{
    return ladderTanhLanes<lanes::Doubles4, lanes::Words4> (x);
}

[[gnu::always_inline]] inline wideLanes::Doubles8 ladderTanh (wideLanes::Doubles8 x) noexcept
{
    return ladderTanhLanes<wideLanes::Doubles8, wideLanes::Words8> (x);
}
} // namespace vornith::dsp::tembra_v2
