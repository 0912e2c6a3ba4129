#pragma once

#include "DSP/Common/LaneVectors.h"

#include <bit>
#include <cstdint>

namespace vornith::dsp::tembra_v2
{
/** expm1 (r) for |r| <= ln(2) / 2 by its Taylor series to r^13, for one value
    or for four lanes with the same operations in the same order. */
template <typename Value>
[[gnu::always_inline]] inline Value ladderExpm1 (Value r) noexcept
{
    Value p = Value {} + 1.0 / 6227020800.0; // 1/13!
    p = 1.0 / 479001600.0 + r * p;           // 1/12!
    p = 1.0 / 39916800.0 + r * p;
    p = 1.0 / 3628800.0 + r * p;
    p = 1.0 / 362880.0 + r * p;
    p = 1.0 / 40320.0 + r * p;
    p = 1.0 / 5040.0 + r * p;
    p = 1.0 / 720.0 + r * p;
    p = 1.0 / 120.0 + r * p;
    p = 1.0 / 24.0 + r * p;
    p = 1.0 / 6.0 + r * p;
    p = 0.5 + r * p;
    return r + (r * r) * p;
}

/** The hyperbolic tangent of the ladder's stages, the same number whether it
    runs lane by lane or many lanes wide.

    tanh(|x|) = e / (e + 2) with e = expm1(2 |x|), and expm1 from a reduction
    to 2^k (1 + p(r)), |r| <= ln(2) / 2, with p the Taylor series to r^13. The
    code has no branches and no library calls, so the compiler can run it on
    whole vectors of lanes; every lane still takes exactly the same operations
    in the same order, so any vector width gives the same bits. It stays within
    a few units in the last place of the exact tanh (the filter tests hold it to
    that). |x| is capped at 20, past which tanh rounds to 1 in double anyway. */
[[gnu::always_inline]] inline double ladderTanh (double x) noexcept
{
    constexpr double inverseLn2 = 1.4426950408889634;
    constexpr double ln2High = 0x1.62e42fee00000p-1; // trailing zeros: k * ln2High is exact
    constexpr double ln2Low = 0x1.a39ef35793c76p-33;
    constexpr double roundingShift = 0x1.8p52;       // adding it rounds to an integer
    constexpr std::int64_t shiftBits = 0x4338000000000000;

    const std::uint64_t bits = std::bit_cast<std::uint64_t> (x);
    const std::uint64_t sign = bits & 0x8000000000000000ull;
    // |x| capped at 20 on the bit pattern (integer compares keep the lanes
    // free of branches); a NaN passes through.
    const std::uint64_t magnitudeBits = bits ^ sign;
    constexpr std::uint64_t capBits = 0x4034000000000000ull;      // 20.0
    constexpr std::uint64_t infinityBits = 0x7FF0000000000000ull;
    const bool capped = magnitudeBits > capBits && magnitudeBits <= infinityBits;
    const double a = std::bit_cast<double> (capped ? capBits : magnitudeBits);
    const double y = 2.0 * a;

    const double shifted = y * inverseLn2 + roundingShift;
    const double k = shifted - roundingShift;
    const double r = (y - k * ln2High) - k * ln2Low;

    const double em = ladderExpm1 (r);

    const std::int64_t kBits = std::bit_cast<std::int64_t> (shifted) - shiftBits;
    const double scale = std::bit_cast<double> ((kBits + 1023) << 52); // 2^k, k in 0..58
    const double e = scale * em + (scale - 1.0);

    const double t = e / (e + 2.0);
    return std::bit_cast<double> (std::bit_cast<std::uint64_t> (t) | sign);
}
/** Eight lanes in one value, for processors whose registers hold eight doubles
    (elsewhere the compiler splits each operation into narrower ones, with the
    same per-lane results). */
namespace wideLanes
{
typedef double Doubles8 __attribute__ ((vector_size (64)));
typedef long long Mask8 __attribute__ ((vector_size (64)));
typedef unsigned long long Words8 __attribute__ ((vector_size (64)));
} // namespace wideLanes

/** ladderTanh on a vector of lanes (four or eight doubles; Words and Mask the
    unsigned and signed 64-bit vectors of the same width), operation for
    operation. The cap at 20 is one compare and select on the magnitude: a NaN
    fails the compare and passes through, infinity is capped, as in the scalar
    form. */
template <typename Doubles, typename Words, typename Mask>
[[gnu::always_inline]] inline Doubles ladderTanhLanes (Doubles x) noexcept
{
    constexpr double inverseLn2 = 1.4426950408889634;
    constexpr double ln2High = 0x1.62e42fee00000p-1;
    constexpr double ln2Low = 0x1.a39ef35793c76p-33;
    constexpr double roundingShift = 0x1.8p52;
    constexpr long long shiftBits = 0x4338000000000000;

    const Words bits = (Words) x;
    const Words sign = bits & 0x8000000000000000ull;
    const Doubles magnitude = (Doubles) (bits ^ sign);
    const Doubles cap = Doubles {} + 20.0;
    const Doubles a = cap < magnitude ? cap : magnitude;
    const Doubles y = 2.0 * a;

    const Doubles shifted = y * inverseLn2 + roundingShift;
    const Doubles k = shifted - roundingShift;
    const Doubles r = (y - k * ln2High) - k * ln2Low;

    const Doubles em = ladderExpm1 (r);

    const Mask kBits = (Mask) shifted - shiftBits;
    const Doubles scale = (Doubles) ((kBits + 1023) << 52);
    const Doubles e = scale * em + (scale - 1.0);

    const Doubles t = e / (e + 2.0);
    return (Doubles) ((Words) t | sign);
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
