#pragma once

#include <cfloat>
#include <cstdint>
#include <cstring>

namespace oskel::dsp::stability::lanes
{
/** Both channels of a frame side by side (left in lane 0, right in lane 1, lanes 2 and
    3 idle), as a GCC/Clang vector that baseline SSE2 runs. Each lane gets exactly the
    arithmetic one channel gets on its own. */
using Float4 = float __attribute__ ((vector_size (16)));
using Int4 = std::int32_t __attribute__ ((vector_size (16)));

inline Float4 splat (float x) noexcept { return Float4 { x, x, x, x }; }
inline Float4 frame (float left, float right) noexcept { return Float4 { left, right, 0.0f, 0.0f }; }

inline Float4 absOf (Float4 v) noexcept
{
    Int4 bits;
    std::memcpy (&bits, &v, sizeof (v));
    bits &= Int4 { 0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff };
    std::memcpy (&v, &bits, sizeof (v));
    return v;
}

/** The lanes' bit patterns. */
inline Int4 bitsOf (Float4 v) noexcept
{
    Int4 bits;
    std::memcpy (&bits, &v, sizeof (v));
    return bits;
}

/** `finiteOrZero` lane by lane. */
inline Float4 finiteOrZero (Float4 v) noexcept { return absOf (v) <= splat (FLT_MAX) ? v : splat (0.0f); }

/** `suppressDenormal` lane by lane. "Inside +-1e-20" is "magnitude below 1e-20" for
    every value, NaN (neither) and -0 (both) included, and the magnitude takes one AND. */
inline Float4 suppressDenormal (Float4 v) noexcept
{
    return absOf (v) < splat (1.0e-20f) ? splat (0.0f) : v;
}
/** `suppressDenormal (finiteOrZero (v))` lane by lane with one test: a lane keeps its
    value when its magnitude lies in [1e-20, FLT_MAX], and becomes +0 otherwise (an
    infinity or NaN becomes 0 and then stays 0; a tiny value, -0 included, becomes +0).
    The two comparisons run side by side, which keeps a recursion through it short. */
inline Float4 finiteAboveDenormal (Float4 v) noexcept
{
    const Float4 magnitude = absOf (v);
    const Int4 keep = (splat (1.0e-20f) <= magnitude) & (magnitude <= splat (FLT_MAX));
    Int4 bits;
    std::memcpy (&bits, &v, sizeof (v));
    bits &= keep;
    std::memcpy (&v, &bits, sizeof (v));
    return v;
}
} // namespace oskel::dsp::stability::lanes
