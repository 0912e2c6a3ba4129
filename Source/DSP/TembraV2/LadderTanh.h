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
constexpr std::int64_t shiftBits = 0x4338000000000000;

/** The value `v` in every lane (or `v` itself for one lane). */
template <typename Value>
[[gnu::always_inline]] inline Value splat (double v) noexcept
{
    return Value {} + v;
}

/** expm1 (r) for |r| <= ln(2) / 2 by its Taylor series to r^13, without its
    first term: r^2/2! + ... + r^13/13!, as r^2 (1/2! + r/3!) + r^4 (1/4! + ...
    + r^3/7!) + r^8 (1/8! + ... + r^5/13!). The brackets are trees of fused
    multiply-adds on r, r^2 and r^4 (pairs, then fours) that are ready when
    r^8 is, so the whole is four operations deep from r, the fewest that reach
    r^13. The caller adds r itself last, in the step that scales by 2^k: the
    rounding of this sum then stays far below the last place of the result. */
template <typename Value, typename MultiplyAdd>
[[gnu::always_inline]] inline Value ladderExpm1BeyondLinear (Value r) noexcept
{
    using M = MultiplyAdd;
    const Value r2 = r * r;
    const Value r4 = r2 * r2;
    const Value r8 = r4 * r4;

    const Value p23 = M::apply (r, splat<Value> (1.0 / 6.0), splat<Value> (1.0 / 2.0));
    const Value p45 = M::apply (r, splat<Value> (1.0 / 120.0), splat<Value> (1.0 / 24.0));
    const Value p67 = M::apply (r, splat<Value> (1.0 / 5040.0), splat<Value> (1.0 / 720.0));
    const Value p89 = M::apply (r, splat<Value> (1.0 / 362880.0), splat<Value> (1.0 / 40320.0));
    const Value p1011 = M::apply (r, splat<Value> (1.0 / 39916800.0), splat<Value> (1.0 / 3628800.0));
    const Value p1213 = M::apply (r, splat<Value> (1.0 / 6227020800.0), splat<Value> (1.0 / 479001600.0));

    const Value t23 = r2 * p23;
    const Value p4to7 = M::apply (r2, p67, p45);
    const Value p8to11 = M::apply (r2, p1011, p89);

    const Value t2to7 = M::apply (r4, p4to7, t23);
    const Value p8to13 = M::apply (r4, p1213, p8to11);
    return M::apply (r8, p8to13, t2to7);
}

/** 2^k from `shifted` = k + roundingShift (k a small whole number), built
    from its bit pattern; Integer is the signed 64-bit type of Value's width. */
template <typename Value, typename Integer>
[[gnu::always_inline]] inline Value powerOfTwo (Value shifted) noexcept
{
    const Integer k = std::bit_cast<Integer> (shifted) - shiftBits;
    return std::bit_cast<Value> ((k + 1023) << 52);
}

/** tanh of a magnitude a in [0, 20] (NaN passes through). Larger ones give
    garbage, never a trap: the callers replace it by 1.

    tanh (a) = e / (e + 2) with e = expm1 (2 a) = 2^k (1 + expm1 (r)) - 1 and
    2 a = k ln 2 + r; numerator and denominator run side by side, each
    one fused multiply-add after the series, so one division follows. */
template <typename Value, typename Integer, typename MultiplyAdd>
[[gnu::always_inline]] inline Value tanhOfMagnitude (Value a) noexcept
{
    using M = MultiplyAdd;
    const Value shift = splat<Value> (roundingShift);

    const Value shifted = M::apply (a, splat<Value> (twoOverLn2), shift);
    const Value negatedK = shift - shifted; // -k, exactly, without a negation on the way
    const Value y = 2.0 * a;
    // One rounding for 2 a - k ln 2: ln 2's own rounding error (about 2e-17)
    // times k stays far below the last place of tanh, whose slope in r falls
    // as fast as k grows.
    const Value r = M::apply (negatedK, splat<Value> (ln2), y);

    const Value beyondLinear = ladderExpm1BeyondLinear<Value, MultiplyAdd> (r);

    // 2^k (1 + r + beyondLinear) -/+ 1: the parts without beyondLinear are
    // ready long before it, so only the last multiply-add waits for it.
    const Value scale = powerOfTwo<Value, Integer> (shifted); // 2^k, k in 0..58
    const Value numeratorStart = M::apply (scale, r, scale - 1.0);
    const Value denominatorStart = M::apply (scale, r, scale + 1.0);
    const Value numerator = M::apply (scale, beyondLinear, numeratorStart);
    const Value denominator = M::apply (scale, beyondLinear, denominatorStart);
    return numerator / denominator;
}
} // namespace ladderTanhDetail

/** The hyperbolic tangent of the ladder's stages, the same number whether it
    runs lane by lane or many lanes wide.

    From a reduction to 2^k (1 + expm1 (r)), |r| <= ln(2) / 2, with expm1 the
    Taylor series to r^13 (see tanhOfMagnitude). The code has no branches and
    no library calls besides fma, so it runs on whole vectors of lanes; every
    lane takes exactly the same correctly rounded operations in the same order,
    so any vector width, with or without the processor's fused multiply-add,
    gives the same bits. It stays within a few units in the last place of the
    exact tanh (the filter tests hold it to that). Past |x| = 20 tanh rounds
    to 1 in double (as tanhOfMagnitude (20) does): those lanes are set to 1
    after the computation, so the compare stays off the chain from x to
    tanh (x). */
template <typename MultiplyAdd = PortableMultiplyAdd>
[[gnu::always_inline]] inline double ladderTanhWith (double x) noexcept
{
    const std::uint64_t bits = std::bit_cast<std::uint64_t> (x);
    const std::uint64_t sign = bits & 0x8000000000000000ull;
    // Saturated past 20 on the bit pattern (integer compares keep the code
    // free of branches); a NaN passes through.
    const std::uint64_t magnitudeBits = bits ^ sign;
    constexpr std::uint64_t capBits = 0x4034000000000000ull; // 20.0
    constexpr std::uint64_t infinityBits = 0x7FF0000000000000ull;
    const bool saturated = magnitudeBits > capBits && magnitudeBits <= infinityBits;

    const double t = ladderTanhDetail::tanhOfMagnitude<double, std::int64_t, MultiplyAdd> (
        std::bit_cast<double> (magnitudeBits));
    return std::bit_cast<double> (std::bit_cast<std::uint64_t> (saturated ? 1.0 : t) | sign);
}

[[gnu::always_inline]] inline double ladderTanh (double x) noexcept
{
    return ladderTanhWith (x);
}

/** ladderTanh on a vector of lanes (four or eight doubles; Words and Mask the
    unsigned and signed 64-bit vectors of the same width), operation for
    operation. Saturation past 20 is one compare and select on the magnitude:
    a NaN fails the compare and passes through, infinity saturates, as in the
    scalar form. */
template <typename Doubles, typename Words>
struct TanhLanes
{
    Doubles magnitude; // |tanh (x)|
    Words sign;        // the sign bit of x (tanh is odd)
};

/** ladderTanhLanes in two parts, for a caller that multiplies the result:
    it can give the sign to the other factor beside the computation instead
    of to the result after it. */
template <typename Doubles, typename Words, typename Mask, typename MultiplyAdd = PortableMultiplyAdd>
[[gnu::always_inline]] inline TanhLanes<Doubles, Words> ladderTanhLaneParts (Doubles x) noexcept
{
    const Words bits = (Words) x;
    const Words sign = bits & 0x8000000000000000ull;
    const Doubles magnitude = (Doubles) (bits ^ sign);
    const Doubles t = ladderTanhDetail::tanhOfMagnitude<Doubles, Mask, MultiplyAdd> (magnitude);
    const Doubles one = Doubles {} + 1.0;
    const Doubles cap = Doubles {} + 20.0;
    return { cap < magnitude ? one : t, sign };
}

template <typename Doubles, typename Words, typename Mask, typename MultiplyAdd = PortableMultiplyAdd>
[[gnu::always_inline]] inline Doubles ladderTanhLanes (Doubles x) noexcept
{
    const auto parts = ladderTanhLaneParts<Doubles, Words, Mask, MultiplyAdd> (x);
    return (Doubles) ((Words) parts.magnitude | parts.sign);
}

[[gnu::always_inline]] inline lanes::Doubles4 ladderTanh (lanes::Doubles4 x) noexcept
{
    return ladderTanhLanes<lanes::Doubles4, lanes::Words4, lanes::Mask4> (x);
}

[[gnu::always_inline]] inline wideLanes::Doubles8 ladderTanh (wideLanes::Doubles8 x) noexcept
{
    return ladderTanhLanes<wideLanes::Doubles8, wideLanes::Words8, wideLanes::Mask8> (x);
}
} // namespace vornith::dsp::tembra_v2
