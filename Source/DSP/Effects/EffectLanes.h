#pragma once

#include <cfloat>
#include <cstdint>
#include <cstring>
#include <xmmintrin.h>

namespace vornith::dsp::fx::lanes
{
/** Four floats (or ints) processed together. Plain GCC/Clang vector extensions: on
    x86-64 they become baseline SSE2 instructions, so every machine runs them, and each
    lane does exactly the arithmetic the one-channel (or one-line) code does, with the
    same operations in the same order, so four lines or two channels at a time give the
    same numbers. */
using Float4 = float __attribute__ ((vector_size (16)));
using Int4 = std::int32_t __attribute__ ((vector_size (16)));

inline Float4 splat (float x) noexcept { return Float4 { x, x, x, x }; }
inline Int4 splat (std::int32_t x) noexcept { return Int4 { x, x, x, x }; }

inline Float4 load (const float* p) noexcept
{
    Float4 v;
    std::memcpy (&v, p, sizeof (v));
    return v;
}

inline void store (float* p, Float4 v) noexcept { std::memcpy (p, &v, sizeof (v)); }

/** std::min (a, b) lane by lane, including which operand wins on NaN. */
inline Float4 minOf (Float4 a, Float4 b) noexcept { return b < a ? b : a; }
/** std::max (a, b) lane by lane, including which operand wins on NaN. */
inline Float4 maxOf (Float4 a, Float4 b) noexcept { return a < b ? b : a; }

inline Float4 absOf (Float4 v) noexcept
{
    Int4 bits;
    std::memcpy (&bits, &v, sizeof (v));
    bits &= splat ((std::int32_t) 0x7fffffff);
    std::memcpy (&v, &bits, sizeof (v));
    return v;
}

/** std::sqrt lane by lane (correctly rounded, like the scalar square root). */
inline Float4 sqrtOf (Float4 v) noexcept { return (Float4) _mm_sqrt_ps ((__m128) v); }

/** std::clamp (v, low, high) lane by lane. */
inline Float4 clampOf (Float4 v, Float4 low, Float4 high) noexcept
{
    return v < low ? low : (high < v ? high : v);
}

/** `std::isfinite (v) ? v : 0` lane by lane. */
inline Float4 finiteOrZero (Float4 v) noexcept { return absOf (v) <= splat (FLT_MAX) ? v : splat (0.0f); }

/** The reverb's recursive-state flush: magnitudes below 1e-25 become exactly 0. */
inline Float4 flushTiny (Float4 v) noexcept { return absOf (v) < splat (1.0e-25f) ? splat (0.0f) : v; }

/** The reverb's soft clip, lane by lane. */
inline Float4 softClip (Float4 v) noexcept
{
    const Float4 c = minOf (maxOf (v, splat (-3.0f)), splat (3.0f));
    const Float4 c2 = c * c;
    return c * (c2 + splat (27.0f)) / (splat (9.0f) * c2 + splat (27.0f));
}
} // namespace vornith::dsp::fx::lanes
