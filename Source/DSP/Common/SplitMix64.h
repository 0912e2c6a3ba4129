#pragma once

#include <cstdint>

namespace vornith::dsp
{
/** The published SplitMix64 generator. The engine derives every seed and random
    start phase from it, so its output must never change. */
struct SplitMix64
{
    std::uint64_t state = 0;

    constexpr explicit SplitMix64 (std::uint64_t seed = 0) noexcept : state (seed) {}

    /** The finaliser on its own: a strong 64-bit mix of one value. */
    static constexpr std::uint64_t mix (std::uint64_t z) noexcept
    {
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    /** One full step: advance by the golden-ratio increment, then mix. */
    static constexpr std::uint64_t step (std::uint64_t value) noexcept
    {
        return mix (value + 0x9E3779B97F4A7C15ull);
    }

    constexpr std::uint64_t next() noexcept
    {
        state += 0x9E3779B97F4A7C15ull;
        return mix (state);
    }

    /** Uniform in [0, 1) from the top 53 bits. */
    double nextUnit() noexcept { return (double) (next() >> 11) * 0x1.0p-53; }
};

/** 64-bit FNV-1a over bytes, used to derive per-purpose stream masks. */
constexpr std::uint64_t fnv1a64 (const char* text, std::uint64_t hash = 0xCBF29CE484222325ull) noexcept
{
    for (; *text != 0; ++text)
        hash = (hash ^ (std::uint8_t) *text) * 0x100000001B3ull;
    return hash;
}
} // namespace vornith::dsp
