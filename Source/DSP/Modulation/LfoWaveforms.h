#pragma once

#include <cmath>
#include <cstdint>

namespace vornith::dsp::mod::wave
{
/** Largest phase an LFO keeps: phases stay strictly below one cycle. */
inline constexpr double maximumPhase = 0.999999999999;

inline double clampPhase (double phase) noexcept
{
    if (! (phase > 0.0)) // also catches NaN
        return 0.0;
    return phase > maximumPhase ? maximumPhase : phase;
}

inline double clampUnit (double value) noexcept
{
    return value < -1.0 ? -1.0 : (value > 1.0 ? 1.0 : value);
}

/** sin (2 pi p) from the odd series of sin (pi x) up to x^11, x = 2p - 1.
    A fixed polynomial costs the same everywhere and gives the same bits on
    every platform, unlike the library sine. */
inline double sine (double p) noexcept
{
    const double x = 2.0 * p - 1.0;
    const double x2 = x * x;
    return clampUnit (-x * (3.141592653589793
                            - x2 * (5.16771278004997
                            - x2 * (2.5501640398773455
                            - x2 * (0.5992645293207921
                            - x2 * (0.08214588661112825
                            - x2 * 0.007370430945714351))))));
}

/** 0 at p = 0, +1 at 0.25, -1 at 0.75. */
inline double triangle (double p) noexcept
{
    if (p < 0.25)
        return 4.0 * p;
    if (p < 0.75)
        return 2.0 - 4.0 * p;
    return 4.0 * p - 4.0;
}

inline double sawDown (double p) noexcept { return 1.0 - 2.0 * p; }
inline double sawUp (double p) noexcept   { return 2.0 * p - 1.0; }

/** A square whose edges rise and fall linearly over `width` of a cycle, so a
    square LFO never clicks. */
inline double square (double p, double width) noexcept
{
    if (p < width)
        return 2.0 * p / width - 1.0;
    if (p < 0.5)
        return 1.0;
    if (p < 0.5 + width)
        return 1.0 - 2.0 * (p - 0.5) / width;
    return -1.0;
}

/** One random step per cycle: a 32-bit xorshift of the LFO's seed mixed with
    the cycle number, so a cycle always holds the same value. */
inline double randomStep (std::uint32_t seed, std::int64_t cycle) noexcept
{
    const std::uint64_t product = (std::uint64_t) cycle * 0x9E3779B97F4A7C15ull;
    const std::uint32_t h = (std::uint32_t) (product >> 32) ^ (std::uint32_t) product;
    std::uint32_t s = h == seed ? seed : (seed ^ h); // never start the xorshift from 0
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return (double) (s >> 8) * 0x1.0p-23 - 1.0;
}
} // namespace vornith::dsp::mod::wave
