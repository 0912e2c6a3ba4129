#pragma once

#include <cstdint>

namespace tralvek
{
/** SplitMix64 with an unbiased bounded draw and a 24-bit unit float. Stored phrase
    seeds depend on every draw, so the sequence must never change. */
struct Rng
{
    std::uint64_t state = 0;

    static constexpr std::uint64_t golden = 0x9E3779B97F4A7C15ull;

    constexpr Rng() = default;
    constexpr explicit Rng (std::uint64_t initial) noexcept : state (initial) {}

    std::uint64_t next() noexcept;
    /** 0 for n = 0 without drawing; otherwise rejection sampling, so every remainder is equally likely. */
    std::uint32_t pick (std::uint32_t n) noexcept;
    /** (next() >> 40) * 2^-24: exactly representable in a float. */
    float unit() noexcept;

    /** The k-th output after the current state, without advancing (k >= 1). */
    std::uint64_t peek (std::uint32_t k) const noexcept;
    float peekUnit (std::uint32_t k) const noexcept;
    void advance (std::uint32_t k) noexcept { state += golden * k; }
};

/** One SplitMix64 step of x without a generator. */
std::uint64_t nextSeed (std::uint64_t x) noexcept;

/** FNV-1a 64 over the bytes of text, continuing from hash. */
std::uint64_t fnv1a (const char* text, std::uint64_t hash = 0xCBF29CE484222325ull) noexcept;
/** FNV-1a 64 continued over the four bytes of n, least significant first. */
std::uint64_t fnv1aIndex (std::uint64_t hash, std::int32_t n) noexcept;

/** The request seed XOR the hash of the purpose text followed by the index. */
std::uint64_t stream (std::uint64_t seed, const char* purpose, std::int32_t n) noexcept;
/** A stream whose purpose text is already folded into the hash state afterPurpose. */
Rng indexedStream (std::uint64_t seed, std::uint64_t afterPurpose, std::int32_t n) noexcept;
} // namespace tralvek
