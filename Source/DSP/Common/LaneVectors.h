#pragma once

#include <cstddef>
#include <cstring>

// GCC's vector types: four doubles (or 64-bit words) as one value. Every
// operation on them is element by element IEEE arithmetic, the same bits as
// the scalar code, at whatever width the processor runs them. The helpers are
// inlined, so the note about passing 32-byte vectors without AVX concerns no
// real call.
#if defined(__GNUC__) && ! defined(__clang__)
 #pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace vornith::dsp::lanes
{
typedef double Doubles4 __attribute__ ((vector_size (32)));
typedef long long Mask4 __attribute__ ((vector_size (32)));
typedef unsigned long long Words4 __attribute__ ((vector_size (32)));

[[gnu::always_inline]] inline Doubles4 splat (double v) noexcept
{
    return Doubles4 { v, v, v, v };
}

[[gnu::always_inline]] inline Words4 bitsOf (Doubles4 v) noexcept
{
    Words4 w;
    std::memcpy (&w, &v, sizeof w);
    return w;
}

[[gnu::always_inline]] inline Doubles4 doublesOf (Words4 w) noexcept
{
    Doubles4 v;
    std::memcpy (&v, &w, sizeof v);
    return v;
}

[[gnu::always_inline]] inline bool any (Mask4 m) noexcept
{
    return (m[0] | m[1] | m[2] | m[3]) != 0;
}

[[gnu::always_inline]] inline Doubles4 load (const double* p) noexcept
{
    Doubles4 v;
    std::memcpy (&v, p, sizeof v);
    return v;
}

[[gnu::always_inline]] inline void store (double* p, Doubles4 v) noexcept
{
    std::memcpy (p, &v, sizeof v);
}

/** Eight lanes in one value, for processors whose registers hold eight doubles
    (elsewhere the compiler splits each operation into narrower ones, with the
    same per-lane results). */
typedef double Doubles8 __attribute__ ((vector_size (64)));

/** How many doubles a vector of lanes holds, and the mask type its compares give. */
template <typename Lanes>
constexpr std::size_t widthOf = sizeof (Lanes) / sizeof (double);

template <typename Lanes>
using MaskOf = decltype (Lanes {} < Lanes {});

/** Loads and stores for a vector of lanes of any width (four or eight doubles). */
template <typename Lanes>
[[gnu::always_inline]] inline Lanes loadLanes (const double* p) noexcept
{
    Lanes v;
    std::memcpy (&v, p, sizeof v);
    return v;
}

template <typename Lanes>
[[gnu::always_inline]] inline void storeLanes (double* p, Lanes v) noexcept
{
    std::memcpy (p, &v, sizeof v);
}
} // namespace vornith::dsp::lanes
